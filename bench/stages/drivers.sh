# The drivers stage of scripts/bench: the demo's frame rate on each of Mesa's
# GL drivers on Xvfb and with llvmpipe on XWayland under weston, in
# interleaved rounds of their own, into $results/drivers.

# on_display RUN NAME ROUND: the demo's frame rate drawing on GL driver NAME
# on Xvfb, or with llvmpipe on XWayland for NAME xwayland, as run RUN;
# checks first that NAME's renderer is the one that draws, and saves its
# renderer string in the first round.
on_display() {
    local run=$1 name=$2 gl=$2 renderer status=0
    [ "$name" != xwayland ] || { gl=llvmpipe; export DISPLAY=$XWAYLAND_DISPLAY; }
    mkdir "$work/$run"
    use_driver "$gl" "$work/$run" || return 1
    if ! renderer=$("$bench_tree/bench/bench_floor" --info 2>&1) || [[ $renderer != "$gl"* ]]; then
        echo "$name: another driver draws, Expected: the renderer string of $gl, Observed: $renderer" >&2
        stop_virgl
        return 1
    fi
    [ "$3" -gt 1 ] || save_fact "renderer_$name" "$renderer"
    fps "$run" "$bench_tree/orvandel" || status=$?
    stop_virgl
    return "$status"
}

# driver_rates: weston headless with its XWayland, which draws GL through
# llvmpipe, then the rounds.
driver_rates() {
    echo "Frame rates on each GL driver and on XWayland, $rounds interleaved rounds of $seconds s a run" >&2
    mkdir -m 700 "$work/weston"
    XDG_RUNTIME_DIR=$work/weston start_weston headless-backend.so wayland-bench || return 1
    save_fact weston "$(dpkg-query -W -f='${Version}' weston)"
    save_fact xwayland "$(dpkg-query -W -f='${Version}' xwayland)"
    in_rounds drivers drivers. on_display "${gl_drivers[@]}" xwayland
}
