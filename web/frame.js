// The web page's frame wait (src/web_frame.cpp's), as a
// JavaScript library of emcc's (--js-library): the frame loop keeps its stack
// while the browser draws and runs the page's events, and goes on at the
// browser's next animation frame.
//
// Where the browser has JavaScript Promise Integration (WebAssembly.Suspending
// and WebAssembly.promising), the wait suspends the loop's WebAssembly stack
// as it is, at no cost to the loop's own code. Elsewhere (WebKit), Asyncify,
// which the wasm is built with, unwinds the stack into memory and rewinds it
// at each frame. Both ways come from the same wasm and the same script:
// Module.instantiateWasm, Emscripten's public hook for instantiating, makes the
// suspending wait's import a WebAssembly.Suspending one, and the loop's first
// wait, an Asyncify one, resumes it inside WebAssembly.promising; each wait
// after that suspends. docs/web.md, "What a frame costs", says what each way
// costs.

mergeInto(LibraryManager.library, {
    $orvandelFrames__deps: ['$Asyncify'],
    $orvandelFrames: {
        // The browser's next animation frame, as a promise.
        next: function () {
            return new Promise(function (resume) { requestAnimationFrame(resume); });
        },
        // Whether the loop runs inside WebAssembly.promising: its waits then
        // suspend it.
        promising: false,
        // Set from the loop's Asyncify wait until Asyncify's rewind reaches
        // the wait again, where the wait hands back to Asyncify to end it.
        unwound: false,
        // The exports under way, outermost first; the outermost at the
        // first wait is the call that runs the loop, and at its rewind it is
        // called again, then inside WebAssembly.promising.
        calls: [],
        loop: null,
        // Whether the page instantiated the wasm for JSPI.
        jspi: false,
        entering: false,

        // Asyncify's wait for the next frame: Asyncify rewinds the loop's
        // stack from the animation frame's callback itself.
        asyncifyWait: function () {
            orvandelFrames.unwound = !orvandelFrames.unwound;
            return Asyncify.handleSleep(function (wakeUp) {
                requestAnimationFrame(function () {
                    orvandelFrames.entering = orvandelFrames.loop !== null;
                    wakeUp();
                });
            });
        },

        // The exports, each of which notes that it is under way; the loop's,
        // once marked, runs the loop's rewind inside WebAssembly.promising.
        wrap: function (exports) {
            var wrapped = {};
            Object.keys(exports).forEach(function (name) {
                var original = exports[name];
                if (typeof original !== 'function') {
                    wrapped[name] = original;
                    return;
                }
                wrapped[name] = function () {
                    var frames = orvandelFrames;
                    if (frames.entering && frames.loop === name) {
                        frames.entering = false;
                        frames.promising = true;
                        return WebAssembly.promising(original).apply(null, arguments);
                    }
                    frames.calls.push(name);
                    try {
                        return original.apply(null, arguments);
                    } finally {
                        frames.calls.pop();
                    }
                };
            });
            return wrapped;
        },

        // Module.instantiateWasm where the browser has JSPI and the page
        // has set none of its own: the wasm instantiated as Emscripten
        // would, its frame wait suspending.
        install: function () {
            if (typeof WebAssembly.Suspending !== 'function' || typeof WebAssembly.promising !== 'function' ||
                Module['instantiateWasm'])
                return;
            // The wasm beside this script, as Emscripten's own loading finds it.
            var script = typeof document !== 'undefined' && document.currentScript;
            var url = new URL('orvandel.wasm', script ? script.src : location.href).href;
            orvandelFrames.jspi = true;
            Module['instantiateWasm'] = function (imports, receive) {
                for (var module in imports)
                    for (var name in imports[module])
                        if (imports[module][name] === _orvandel_frame_suspend)
                            imports[module][name] = new WebAssembly.Suspending(_orvandel_frame_suspend);
                // A server that sends the wasm with another type than
                // application/wasm still gets it compiled, from its bytes.
                WebAssembly.instantiateStreaming(fetch(url, { credentials: 'same-origin' }), imports)
                    .catch(function () {
                        return fetch(url, { credentials: 'same-origin' }).then(function (response) {
                            if (!response.ok)
                                throw new Error('HTTP ' + response.status + ' for ' + url);
                            return response.arrayBuffer();
                        }).then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
                    })
                    .then(function (result) {
                        receive({ exports: orvandelFrames.wrap(result.instance.exports) }, result.module);
                    }, function (reason) {
                        abort('the page could not load ' + url + ': ' + reason);
                    });
                return {};
            };
        },
    },
    $orvandelFrames__postset: 'orvandelFrames.install();',

    // Whether the loop runs inside WebAssembly.promising, where it waits in
    // orvandel_frame_suspend; else it waits in orvandel_frame_wait.
    orvandel_frame_promising__deps: ['$orvandelFrames'],
    orvandel_frame_promising: function () {
        return orvandelFrames.promising ? 1 : 0;
    },

    // The suspending wait (JSPI): a WebAssembly.Suspending import.
    orvandel_frame_suspend__deps: ['$orvandelFrames'],
    orvandel_frame_suspend: function () {
        return orvandelFrames.next();
    },

    // Asyncify's wait. Under JSPI only the loop's first wait comes here:
    // the call that runs the loop is then the outermost export under way.
    orvandel_frame_wait__deps: ['$orvandelFrames'],
    orvandel_frame_wait: function () {
        var frames = orvandelFrames;
        if (!frames.unwound && frames.loop === null && frames.jspi && frames.calls.length)
            frames.loop = frames.calls[0];
        return frames.asyncifyWait();
    },
});
