# The native stage of scripts/bench: the demo's frame rate against three
# references, in interleaved rounds, into $results/rounds; on x86-64 also the
# demo built for 32-bit Windows, under Wine, and for 32-bit Linux. The
# Windows build runs under wine32, on the i386 Mesa; the same source built
# for 32-bit Linux runs on that Mesa without Wine, which tells Wine's own
# cost from that of 32-bit code.

# The variants, in the order each round runs them.
variants=(orvandel floor vbo clear)

# native_builds: on x86-64 Debian, installs what the 32-bit and Windows
# variants need, builds them and adds them to the variants.
native_builds() {
    if [ "$(dpkg --print-architecture 2>/dev/null)" != amd64 ]; then
        echo "Not an x86-64 Debian: the 32-bit and Windows builds are left out" >&2
        return 0
    fi
    need_windows
    # The compiler's own multilib package: the unversioned g++-multilib
    # conflicts with the ARM cross compilers that scripts/arm installs.
    need "g++-$(g++ -dumpversion | cut -d . -f 1)-multilib" $(target_libraries i386)
    target i386
    build "$target_preset" >/dev/null
    i386_tree=$root/build/$target_preset
    # The way scripts/windows builds it, in its folder.
    build_windows >/dev/null
    variants+=(orvandel32 wine)
}

# start_wine: Wine on an X server of its own, where its own hidden windows
# stay, with a private prefix and its server kept running between runs, so
# that a run's start-up is the program's. Sets wine_display.
start_wine() {
    local native_display=$DISPLAY
    start_xserver
    servers+=("$XSERVER_PID")
    wine_display=$DISPLAY
    export DISPLAY=$native_display WINEPREFIX="$work/wine" WINEDEBUG=-all
    mkdir "$WINEPREFIX"
    wineserver -p
    echo "Making a Wine prefix" >&2
    wineboot -i >/dev/null 2>&1
}

# variant RUN NAME ROUND: the frame rate of variant NAME, as run RUN.
variant() {
    case $2 in
    orvandel) fps "$1" "$bench_tree/orvandel" ;;
    floor | vbo | clear) fps "$1" "$bench_tree/bench/bench_$2" ;;
    orvandel32) fps "$1" "$i386_tree/orvandel" ;;
    wine) fps "$1" env DISPLAY="$wine_display" wine "$windows_tree/orvandel.exe" ;;
    *) echo "no variant $2" >&2; return 1 ;;
    esac
}

# native_rates: the variants' rounds, and the GL driver each loaded.
native_rates() {
    local name
    [[ " ${variants[*]} " != *" wine "* ]] || start_wine
    echo "Frame rates, $rounds interleaved rounds of $seconds s a run" >&2
    in_rounds rounds "" variant "${variants[@]}" || return 1
    for name in "${variants[@]}"; do
        save_fact "driver_$name" "$(cat "$work/$rounds.$name.driver")"
    done
    if [[ " ${variants[*]} " == *" wine "* ]]; then
        save_fact wine "$(wine --version)"
        save_fact mesa_i386 "$(dpkg-query -W -f='${Version}' libgl1-mesa-dri:i386)"
    fi
    save_fact mesa "$(dpkg-query -W -f='${Version}' "libgl1-mesa-dri:$(dpkg --print-architecture)" 2>/dev/null || true)"
}
