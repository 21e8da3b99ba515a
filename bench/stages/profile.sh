# The profile stage of scripts/bench: where a frame's instructions and calls
# go, under callgrind, for the demo and for the floor, summed by
# scripts/bench-report into $results/NAME.objects and NAME.calls.

# Frames left to warm up, then frames counted.
callgrind_warmup=10
callgrind_frames=20

# profile NAME PROGRAM [ARGUMENT...]: callgrind over the program's counted
# frames, with one rasterising thread so that every instruction is counted
# in order. The frame counter is preloaded by its name, found through
# LD_LIBRARY_PATH: LD_PRELOAD splits its paths at spaces.
profile() {
    local name=$1 program=$2
    shift
    LP_NUM_THREADS=0 FRAMES=$((callgrind_warmup + callgrind_frames)) MEASURED=$callgrind_frames \
        valgrind --tool=callgrind --trace-children=yes \
        --callgrind-out-file="$work/$name.callgrind" \
        env LD_LIBRARY_PATH="$bench_tree/bench${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        LD_PRELOAD=libbench_frames.so "$@" >/dev/null 2>&1
    "$root/scripts/bench-report" --profile "$program" "$work/$name.callgrind" "$results/$name"
}

profiles() {
    echo "Instructions and calls per frame under callgrind" >&2
    save_fact callgrind_warmup "$callgrind_warmup"
    save_fact callgrind_frames "$callgrind_frames"
    profile orvandel "$bench_tree/orvandel"
    profile floor "$bench_tree/bench/bench_floor"
}
