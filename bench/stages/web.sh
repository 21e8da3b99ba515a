# The web stage of scripts/bench: the web page's frames against those of a
# plain WebGL page (bench/plain.html) in Chromium, Firefox and WebKit, in
# interleaved rounds (bench/web.mjs), into $results/web.

web_frames() {
    echo "The web page's frames against a plain WebGL page's in Chromium, Firefox and WebKit" >&2
    bash "$root/scripts/web" --build >/dev/null
    NODE_MODULES="$web_tree/npm/node_modules" \
        node "$root/bench/web.mjs" "$web_tree" "$rounds" "$seconds" | tee "$results/web" >&2
    save_fact emscripten "$(dpkg-query -W -f='${Version}' emscripten)"
}
