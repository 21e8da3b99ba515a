# The points stage of scripts/bench: the floor's frame rate (its call stream
# alone) for other numbers of points, into $results/points: a line each, the
# points and the rate.

point_counts=(1000 3000 10000 30000 100000)

point_rates() {
    local points rate
    echo "Frame time against the number of points (the floor's call stream)" >&2
    : >"$results/points"
    for points in "${point_counts[@]}"; do
        rate=$(fps "points.$points" "$bench_tree/bench/bench_floor" "$points") || return 1
        echo "$points $rate" | tee -a "$results/points" >&2
    done
}
