// The web page in a real browser, headless on its software WebGL, served
// from 127.0.0.1 by a server of this test's own.
//
//   node page.mjs BROWSER      BROWSER: chromium or firefox
//
// Environment: PAGE, the folder of index.html, orvandel.js and orvandel.wasm;
// TOOLS, the folder of check_image; NODE_MODULES, where npm ci put
// puppeteer-core; CHROMIUM or FIREFOX, as in browsers.mjs.
// Firefox needs an X display (DISPLAY) for WebGL, even headless.
import { execFileSync, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { browsers, puppeteer } from './browsers.mjs';
import { serve } from '../../web/serve.mjs';

const title = 'C++ & OpenGL Demo';

// Records the modelview matrix of each draw: Emscripten's GL emulation
// hands it to its shader, and its translation is the program's (0, 0, -5).
function recordModelview() {
    const upload = WebGLRenderingContext.prototype.uniformMatrix4fv;
    WebGLRenderingContext.prototype.uniformMatrix4fv = function (location, transpose, m) {
        if (m && m.length === 16 && m[12] === 0 && m[13] === 0 && m[14] === -5 && m[15] === 1)
            window.modelview = Array.from(m);
        return upload.apply(this, arguments);
    };
}

// The turn about (1, 1, 0) that a modelview matrix holds, in quarter
// degrees from 0 to 1439, or null if it is not a whole number of them.
function quarters(m) {
    const r = (row, col) => m[col * 4 + row]; // column-major
    const c = (r(0, 0) + r(1, 1) + r(2, 2) - 1) / 2;
    const s = (r(2, 1) - r(1, 2)) / Math.SQRT2; // 2 sin(a) times the axis' x, 1/sqrt(2)
    const q = (Math.atan2(s, c) * 180) / Math.PI / 0.25;
    const whole = Math.round(q);
    return Math.abs(q - whole) < 0.02 ? ((whole % 1440) + 1440) % 1440 : null;
}

async function capture(page) {
    const png = await (await page.$('canvas')).screenshot({ type: 'png' });
    return execFileSync('convert', ['png:-', '-alpha', 'off', 'ppm:-'], { input: png });
}

// The page's GL is Emscripten's emulation, which works out the turn in double.
function checkImage(ppm, options) {
    const run = spawnSync(join(process.env.TOOLS || '.', 'check_image'),
        ['--turn', 'emscripten', ...options, '--live', '1440'],
        { input: ppm, encoding: 'utf8' });
    if (run.error)
        return { ok: false, text: `check_image did not run (TOOLS=${process.env.TOOLS}): ${run.error.message}` };
    return { ok: run.status === 0, text: (run.stdout + run.stderr).trim() };
}

// The cases, each on a new page of one browser. Each returns what it saw or
// throws what went wrong.
const cases = {
    async layout(page) {
        const seen = await page.evaluate(() => {
            const canvas = document.querySelectorAll('canvas');
            const shown = [...document.body.querySelectorAll('*')].filter(
                (e) => e.tagName !== 'SCRIPT' && e.getClientRects().length > 0);
            const box = canvas[0] && canvas[0].getBoundingClientRect();
            return {
                title: document.title,
                canvases: canvas.length,
                size: canvas[0] ? `${canvas[0].width} x ${canvas[0].height}` : '',
                box: box ? `${box.left},${box.top} ${box.width} x ${box.height}` : '',
                shown: shown.map((e) => e.tagName.toLowerCase()).join(' '),
                text: document.body.innerText.trim(),
                background: getComputedStyle(document.body).backgroundColor,
            };
        });
        const expected = { title, canvases: 1, size: '640 x 480', box: '0,0 640 x 480',
            shown: 'canvas', text: '', background: 'rgb(0, 0, 0)' };
        for (const key of Object.keys(expected))
            if (seen[key] !== expected[key])
                throw new Error(`${key}: Expected ${JSON.stringify(expected[key])} Observed ${JSON.stringify(seen[key])}`);
        return `"${seen.title}", one 640 x 480 canvas on a black page, nothing else`;
    },

    async silent(page, heard) {
        await sleep(3000); // a few seconds of frames
        if (heard.length)
            throw new Error(`Expected silence Observed:\n  ${heard.join('\n  ')}`);
        return 'no console message, page error or failed request in 3 s of drawing';
    },

    async frames(page, heard, browser) {
        const first = await capture(page);
        await sleep(1000);
        let second = await capture(page);
        for (let tries = 0; second.equals(first) && tries < 10; tries++) {
            await sleep(500);
            second = await capture(page);
        }
        const both = Buffer.concat([first, second]);
        const right = checkImage(both, ['--rand', 'musl', '--raster', browser.raster]);
        if (!right.ok)
            throw new Error(right.text);
        // The same captures must not pass as another C library's cloud or
        // another rasteriser's pixels.
        for (const options of [['--rand', 'host', '--raster', browser.raster],
                               ['--rand', 'msvcrt', '--raster', browser.raster],
                               ['--rand', 'musl', '--raster', browser.wrong]]) {
            const wrong = checkImage(both, options);
            if (wrong.ok)
                throw new Error(`check_image ${options.join(' ')} passed: ${wrong.text}`);
        }
        return `${right.text} (musl's cloud, ${browser.raster})`;
    },

    async steps(page) {
        const span = 120;
        const seen = await page.evaluate((span) => new Promise((done) => {
            let count = 0, first = null;
            const tick = () => {
                if (count === 0)
                    first = window.modelview;
                if (count === span)
                    return done({ first, last: window.modelview });
                count++;
                requestAnimationFrame(tick);
            };
            requestAnimationFrame(tick);
        }), span);
        if (!seen.first || !seen.last)
            throw new Error(`Expected a modelview matrix at the first and the last of ${span} animation frames Observed ${seen.first ? 'none at the last' : 'none at the first'}`);
        const [a, b] = [quarters(seen.first), quarters(seen.last)];
        if (a === null || b === null)
            throw new Error(`Expected turns of a whole number of 0.25 degree steps Observed the matrices ${seen.first} and ${seen.last}`);
        const advance = (b - a + 1440) % 1440;
        if (advance !== span)
            throw new Error(`over ${span} animation frames: Expected ${span} steps of 0.25 degrees Observed ${advance}`);
        return `${span} animation frames, ${span} steps (${a / 4} to ${b / 4} degrees)`;
    },

    async responsive(page) {
        // The browser's frame, from a page that draws nothing.
        const url = page.url();
        await page.goto('about:blank');
        const frames = await page.evaluate(() => new Promise((done) => {
            const times = [];
            const frame = (t) => {
                times.push(t);
                if (times.length < 31)
                    requestAnimationFrame(frame);
                else
                    done(times.slice(1).map((t, i) => t - times[i]));
            };
            requestAnimationFrame(frame);
        }));
        const frame = frames.sort((x, y) => x - y)[frames.length >> 1];
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(() => window.modelview, { timeout: 30000 });

        // While it draws: timers of no delay, one a frame, and key presses.
        const timers = await page.evaluate(() => new Promise((done) => {
            const late = [];
            const timer = () => {
                const start = performance.now();
                setTimeout(() => {
                    late.push(performance.now() - start);
                    if (late.length < 30)
                        setTimeout(timer, 17);
                    else
                        done(late);
                }, 0);
            };
            timer();
        }));
        await page.evaluate(() => {
            window.keys = [];
            addEventListener('keydown', (e) => keys.push(performance.now() - e.timeStamp));
        });
        for (let i = 0; i < 10; i++)
            await page.keyboard.press('a');
        const keys = await page.evaluate(() => window.keys);
        const worst = Math.max(...timers, ...keys);
        if (keys.length !== 10)
            throw new Error(`Expected 10 key presses handled Observed ${keys.length}`);
        if (!(worst <= 2 * frame))
            throw new Error(`Expected a timer and a key handled within 2 frames (${(2 * frame).toFixed(1)} ms) Observed ${worst.toFixed(1)} ms`);
        return `timers and keys handled within ${worst.toFixed(1)} ms; a frame is ${frame.toFixed(1)} ms`;
    },
};

// Opens the page, with what it says and what fails to load in heard.
async function open(browser, url, heard) {
    const page = await browser.newPage();
    page.on('console', (m) => heard.push(`console ${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => heard.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => heard.push(`failed request: ${r.url()}`));
    page.on('response', (r) => r.status() >= 400 && heard.push(`HTTP ${r.status()}: ${r.url()}`));
    await page.setViewport({ width: 800, height: 600 });
    await page.evaluateOnNewDocument(recordModelview);
    await page.goto(url, { waitUntil: 'load' });
    // Drawing once a modelview matrix has reached WebGL.
    try {
        await page.waitForFunction(() => window.modelview, { timeout: 30000 });
    } catch (error) {
        await page.close();
        throw new Error(`Expected the page drawing (a modelview matrix reaching WebGL) within 30 s Observed no matrix (${error.message}); ${heard.length ? `heard:\n  ${heard.join('\n  ')}` : 'heard nothing'}`);
    }
    return page;
}

async function main() {
    const name = process.argv[2];
    const browser = browsers[name];
    if (!browser) {
        console.error(`usage: node page.mjs ${Object.keys(browsers).join('|')}`);
        return 2;
    }
    const path = browser.path();
    if (!path) {
        console.error(`FAIL: no ${name} on PATH: install Debian's ${browser.package}`);
        return 1;
    }
    const server = await serve(process.env.PAGE);
    const url = `http://127.0.0.1:${server.address().port}/`;
    let failures = 0;
    try {
        const running = await puppeteer.launch(browser.launch(path, true));
        console.log(`${name}: ${await running.version()}`);
        try {
            for (const [test, run] of Object.entries(cases)) {
                const heard = [];
                let page = null;
                try {
                    page = await open(running, url, heard);
                    console.log(`PASS ${name} ${test}: ${await run(page, heard, browser)}`);
                } catch (error) {
                    console.log(`FAIL ${name} ${test}: ${error.message}`);
                    failures++;
                }
                await page?.close();
            }
        } finally {
            await running.close();
        }

        // Without WebGL the page says so in its own words.
        const bare = await puppeteer.launch(browser.launch(path, false));
        try {
            const page = await bare.newPage();
            await page.goto(url, { waitUntil: 'load' });
            const seen = await page.evaluate(() => ({
                canvases: document.querySelectorAll('canvas').length,
                text: document.body.innerText.trim(),
            }));
            if (seen.canvases === 0 && /WebGL/.test(seen.text)) {
                console.log(`PASS ${name} no-webgl: "${seen.text}"`);
            } else {
                console.log(`FAIL ${name} no-webgl: Expected a text about WebGL Observed ${JSON.stringify(seen)}`);
                failures++;
            }
        } finally {
            await bare.close();
        }
    } finally {
        server.close();
    }
    return failures ? 1 : 0;
}

// What goes wrong outside the cases (the server, a browser that does not
// start) fails the run with its message.
process.exitCode = await main().catch((error) => {
    console.log(`FAIL ${process.argv[2]}: Expected the browser and the page to start Observed ${error.message}`);
    return 1;
});
