// The web page's frames in each browser: how long the page's own work of a
// frame takes on the browser's main thread, from the start of its
// animation-frame callback to its request for the next one (clearing,
// the 10,000 points through Emscripten's GL emulation into WebGL, the swap,
// and Asyncify's unwinding and rewinding), and how many display frames
// went by without a new picture.
//
//   node web.mjs FOLDER SECONDS     prints one line a browser:
//   browser  version  frames  median  p10  p90  max  (ms of work)  period (ms)  missed
//
// Environment as for tests/web/browsers.mjs; Firefox needs DISPLAY.
import { setTimeout as sleep } from 'node:timers/promises';
import { browsers, puppeteer } from '../tests/web/browsers.mjs';
import { serve } from '../web/serve.mjs';

// Times the page's own animation-frame callbacks; the page's only one is
// the frame loop's.
function timeFrames() {
    const request = window.requestAnimationFrame.bind(window);
    window.frames_seen = { work: [], at: [] };
    let start = null;
    window.requestAnimationFrame = (callback) => {
        if (start !== null)
            frames_seen.work.push(performance.now() - start);
        start = null;
        return request((t) => {
            frames_seen.at.push(t);
            start = performance.now();
            callback(t);
        });
    };
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

const [folder, seconds = '10'] = process.argv.slice(2);
const server = await serve(folder);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
    for (const [name, browser] of Object.entries(browsers)) {
        const path = browser.path();
        if (!path) {
            console.error(`no ${name}: install Debian's ${browser.package}`);
            process.exitCode = 1;
            continue;
        }
        const options = browser.launch(path, true);
        if (name === 'firefox') // its clock is otherwise rounded to the millisecond
            options.extraPrefsFirefox = { 'privacy.reduceTimerPrecision': false };
        const running = await puppeteer.launch(options);
        try {
            const page = await running.newPage();
            await page.setViewport({ width: 800, height: 600 });
            await page.evaluateOnNewDocument(timeFrames);
            await page.goto(url, { waitUntil: 'load' });
            await page.waitForFunction(() => frames_seen.work.length > 60, { timeout: 30000 });
            // From here on: the first second's frames, while the page settles, are left out.
            await page.evaluate(() => { frames_seen.work = []; frames_seen.at = []; });
            await sleep(Number(seconds) * 1000);
            const seen = await page.evaluate(() => frames_seen);
            const work = seen.work.sort((a, b) => a - b);
            const gaps = seen.at.slice(1).map((t, i) => t - seen.at[i]).sort((a, b) => a - b);
            const period = quantile(gaps, 0.5);
            // A gap of one and a half periods or more: a display frame without a new picture.
            const missed = gaps.reduce((n, gap) => n + Math.max(0, Math.round(gap / period) - 1), 0);
            const version = (await running.version()).replace(/\s+/g, '_');
            console.log([name, version, work.length, quantile(work, 0.5), quantile(work, 0.1),
                quantile(work, 0.9), work[work.length - 1], period, missed]
                .map((v) => (typeof v === 'number' && !Number.isInteger(v) ? v.toFixed(3) : v)).join('\t'));
        } finally {
            await running.close();
        }
    }
} finally {
    server.close();
}
