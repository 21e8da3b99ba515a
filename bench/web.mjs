// The web page's frames in each browser engine, against a plain WebGL page
// of the benchmark's own (plain.html: the same 10,000 points uploaded with
// bufferData and drawn with one drawArrays each frame): how long a page's
// whole work of a frame takes on the browser's main thread, from the start
// of its animation-frame callback until the browser has its turn again,
// the work that the callback sets going as promise reactions included (the
// page's frame loop resumed through JSPI, or rewound and unwound again by
// Asyncify, after its request for the next frame); how many
// display frames went by without a new picture; and when its first frame's
// points reached WebGL, counted from the start of the navigation. The two
// pages in each engine (Chromium, Firefox, WebKit), in interleaved rounds,
// each in a browser started for it and driven as the web tests drive it;
// served cross-origin isolated, for the browsers' finer clock.
//
//   node web.mjs FOLDER ROUNDS SECONDS [ENGINE...]   prints one line a run:
//   engine  version  page  round  frames  median  p10  p90  max  (ms of work)
//   period (ms)  missed  first frame (ms)
//
// Environment as for tests/web/browsers.mjs; Firefox and WebKit need DISPLAY.
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { browsers } from '../tests/web/browsers.mjs';
import { serve } from '../web/serve.mjs';

// Put in each page before its own script, in every engine alike: times the
// page's own animation-frame callbacks (the frame loop's, and GLUT's first),
// each until the third microtask after it: the browser runs the reactions
// to the promises the callback resolved before it takes its turn, each in
// the order it was queued, and a frame's reaction (the page's frame wait
// resumed) comes one or two promises after the callback; and the first
// draw call.
function timeFrames() {
    const request = window.requestAnimationFrame.bind(window);
    window.frames_seen = { work: [], at: [], first: null };
    window.requestAnimationFrame = (callback) => request((t) => {
        frames_seen.at.push(t);
        const start = performance.now();
        try {
            callback(t);
        } finally {
            queueMicrotask(() => queueMicrotask(() => queueMicrotask(() =>
                frames_seen.work.push(performance.now() - start))));
        }
    });
    for (const name of ['drawArrays', 'drawElements']) {
        const draw = WebGLRenderingContext.prototype[name];
        WebGLRenderingContext.prototype[name] = function () {
            frames_seen.first ??= performance.now();
            return draw.apply(this, arguments);
        };
    }
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

async function until(page, test, seconds, what) {
    const end = Date.now() + seconds * 1000;
    while (!(await page.evaluate(test))) {
        if (Date.now() > end)
            throw new Error(`Expected ${what} within ${seconds} s Observed it not`);
        await sleep(200);
    }
}

async function measure(browser, path, url, seconds) {
    const session = await browser.start(path)({ webgl: true, fineClock: true });
    try {
        const page = await session.open(url);
        try {
            await until(page, () => frames_seen.work.length > 60, 30, '60 frames');
            const first = await page.evaluate(() => frames_seen.first);
            // From here on: the first second's frames, while the page settles, are left out.
            await page.evaluate(() => { frames_seen.work = []; frames_seen.at = []; });
            await sleep(seconds * 1000);
            const seen = await page.evaluate(() => frames_seen);
            const work = seen.work.sort((a, b) => a - b);
            const gaps = seen.at.slice(1).map((t, i) => t - seen.at[i]).sort((a, b) => a - b);
            const period = quantile(gaps, 0.5);
            // A gap of one and a half periods or more: a display frame without a new picture.
            const missed = gaps.reduce((n, gap) => n + Math.max(0, Math.round(gap / period) - 1), 0);
            const version = (session.version ?? `WebKitGTK/${page.version}`).replace(/\s+/g, '_');
            return [version, work.length, quantile(work, 0.5), quantile(work, 0.1), quantile(work, 0.9),
                work[work.length - 1], period, missed, first];
        } finally {
            await page.close();
        }
    } finally {
        await session.close();
    }
}

const [folder, rounds = '3', seconds = '10', ...chosen] = process.argv.slice(2);
const engines = chosen.length ? chosen : Object.keys(browsers);
for (const name of engines)
    if (!browsers[name])
        throw new Error(`Expected an engine of ${Object.keys(browsers).join(', ')} Observed ${name}`);
// The two pages with timeFrames before their own script, and the page's
// program as built.
const server = await serve(folder, 0, {
    files: { '/': 'index.html', '/plain.html': fileURLToPath(new URL('plain.html', import.meta.url)),
        '/orvandel.js': 'orvandel.js', '/orvandel.wasm': 'orvandel.wasm' },
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' },
    before: `(${timeFrames})();`,
});
const base = `http://127.0.0.1:${server.address().port}/`;
const pages = { page: base, plain: `${base}plain.html` };
try {
    for (let round = 1; round <= Number(rounds); round++) {
        for (const name of engines) {
            const browser = browsers[name];
            const path = browser.path();
            if (!path)
                throw new Error(`no ${name}: install Debian's ${browser.package}`);
            // Each page first in every other round.
            const order = Object.entries(pages);
            for (const [which, url] of round % 2 ? order : order.reverse()) {
                const figures = await measure(browser, path, url, Number(seconds));
                console.log([name, figures[0], which, round, ...figures.slice(1)]
                    .map((v) => (typeof v === 'number' && !Number.isInteger(v) ? v.toFixed(3) : v)).join('\t'));
            }
        }
    }
} finally {
    server.close();
}
