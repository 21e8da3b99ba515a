// The web page in a real browser on its software WebGL, served from
// 127.0.0.1 by web/serve.mjs, the server of scripts/web --serve.
//
//   node page.mjs BROWSER [CASE...]    BROWSER: chromium, firefox or webkit;
//                                      CASE: the cases to run, all if none
//
// Environment: PAGE, the folder of index.html, orvandel.js and orvandel.wasm;
// TOOLS, the folder of check_image; NODE_MODULES, where npm ci put the
// drivers; CHROMIUM, FIREFOX or WEBKIT, as in browsers.mjs.
// Firefox needs an X display (DISPLAY) for WebGL, even headless, and WebKit's
// MiniBrowser one for its window.
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { pageFiles, serve } from '../../web/serve.mjs';
import { browsers, within } from './browsers.mjs';

const title = 'C++ & OpenGL Demo';

// Put in the page before its own script, in every engine alike (WebDriver
// neither hears a console nor runs a script before a page's own): keeps what
// the page says in sessionStorage, across a reload but not a new visit;
// counts the browser's animation frames; and records the modelview matrix of
// each draw. The page's GL hands WebGL the product of the projection and the
// modelview, as Mesa does: the product's last column is the projection of the
// program's move of 5 along -z, (0, 0, -5 c + d, 5), and the modelview's
// first two rows are the product's over the projection's scales f / 1.33 and
// f, its third the product's last, negated.
function watch() {
    if (performance.getEntriesByType('navigation')[0]?.type !== 'reload')
        sessionStorage.removeItem('heard');
    const note = (text) => {
        const heard = JSON.parse(sessionStorage.getItem('heard') || '[]');
        heard.push(text);
        sessionStorage.setItem('heard', JSON.stringify(heard));
    };
    for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
        const say = console[type];
        console[type] = function (...args) {
            note(`console ${type}: ${args.join(' ')}`);
            return say.apply(this, args);
        };
    }
    addEventListener('error', (e) => note(e.target === window ? `page error: ${e.message}`
        : `failed to load: ${e.target.src || e.target.href}`), true);
    addEventListener('unhandledrejection', (e) => note(`page error: ${e.reason}`));
    window.animationFrames = 0;
    const count = () => { window.animationFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
    window.draws = 0;
    const f = 1 / Math.tan(Math.PI / 8);
    const upload = WebGLRenderingContext.prototype.uniformMatrix4fv;
    WebGLRenderingContext.prototype.uniformMatrix4fv = function (location, transpose, m) {
        if (m && m.length === 16 && m[12] === 0 && m[13] === 0 && m[15] === 5) {
            const row = (i, scale) => [0, 1, 2, 3].map((col) => m[col * 4 + i] * scale);
            const [r0, r1, r2] = [row(0, 1.33 / f), row(1, 1 / f), row(3, -1)];
            window.modelview = [0, 1, 2, 3].flatMap((col) => [r0[col], r1[col], r2[col], col === 3 ? 1 : 0]);
        }
        return upload.apply(this, arguments);
    };
    // The stacks of the draws while window.stacks is an array of fewer than 5.
    const draw = WebGLRenderingContext.prototype.drawArrays;
    WebGLRenderingContext.prototype.drawArrays = function () {
        window.draws++;
        if (window.stacks && window.stacks.length < 5)
            window.stacks.push(new Error().stack);
        return draw.apply(this, arguments);
    };
}

// The page's files, with watch() in index.html, and blank.html, a page that
// draws nothing, watched alike; the HTML with the header that gives the page
// a browsing context group, and in WebKitGTK a web process, of its own.
const servePage = (folder) => serve(folder, 0, {
    files: { ...pageFiles, '/blank.html': fileURLToPath(new URL('blank.html', import.meta.url)) },
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin' },
    before: `(${watch})();`,
});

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


// A PPM of a PNG, of any size.
const ppmOf = (png, args = []) =>
    execFileSync('convert', ['png:-', ...args, '-alpha', 'off', 'ppm:-'], { input: png, maxBuffer: 1 << 30 });

function parsePpm(ppm) {
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 64).toString('latin1'));
    if (!header)
        throw new Error(`Expected a PPM image from convert Observed ${JSON.stringify(ppm.subarray(0, 16).toString('latin1'))}`);
    return { width: Number(header[1]), height: Number(header[2]), rgb: ppm.subarray(header[0].length) };
}

const toPpm = ({ width, height, rgb }) => Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), rgb]);

// The canvas as the screen shows it, in device pixels (the page's top-left
// 640 x 480 CSS pixels, where the layout case holds it), as a PPM; or what
// the page says once the program has ended.
async function capture(page, ratio = 1) {
    const seen = await page.evaluate(() => {
        const canvas = document.querySelector('canvas');
        return { drawing: !!canvas && getComputedStyle(canvas).display !== 'none', text: document.body.innerText.trim() };
    });
    if (!seen.drawing)
        throw new Error(`Expected the program drawing on its canvas Observed the program ended: the page says ${JSON.stringify(seen.text)}`);
    const [width, height] = [Math.round(640 * ratio), Math.round(480 * ratio)];
    return ppmOf(await page.screenshot(), ['-crop', `${width}x${height}+0+0`, '+repage']);
}

// The page's GL works out the turn as Mesa does, check_image's default.
// check_image stops reading at the first image that matches no frame, so a
// write cut short (EPIPE) still has its verdict.
function checkImage(ppm, options, search = ['--live', '1440']) {
    return new Promise((done) => {
        const run = spawn(join(process.env.TOOLS || '.', 'check_image'),
            [...options, ...search], { stdio: ['pipe', 'pipe', 'pipe'] });
        let said = '';
        run.stdout.on('data', (d) => { said += d; });
        run.stderr.on('data', (d) => { said += d; });
        run.stdin.on('error', () => {});
        run.once('error', (error) => done({ ok: false, text: `check_image did not run (TOOLS=${process.env.TOOLS}): ${error.message}` }));
        run.once('close', (status) => done({ ok: status === 0, text: said.trim() }));
        run.stdin.end(ppm);
    });
}

async function waitFor(page, test, seconds, what, ...args) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
        // A page between two documents cannot answer for a moment, and one
        // that never gives the browser its turn answers never.
        let timer;
        const late = new Promise((done) => { timer = setTimeout(() => done(false), Math.max(end - Date.now(), 1000)); });
        const answer = await Promise.race([late, page.evaluate(test, ...args).catch(() => false)]);
        clearTimeout(timer);
        if (answer)
            return;
        if (Date.now() > end)
            throw new Error(`Expected ${what} within ${seconds} s Observed it not; heard: ${JSON.stringify(await page.heard().catch((e) => [e.message]))}`);
        await sleep(200);
    }
}

function percentile(values, share) {
    const sorted = [...values].sort((x, y) => x - y);
    return sorted[Math.floor(share * (sorted.length - 1))];
}

// In the page for a span of ms: how late its main thread takes messages
// that a worker posts every 7 ms, at moments of the worker's own and not of
// the page's.
function probe(span) {
    return new Promise((done) => {
        const source = 'setInterval(() => postMessage(performance.timeOrigin + performance.now()), 7);';
        const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
        const late = [];
        worker.onmessage = (e) => late.push(performance.timeOrigin + performance.now() - e.data);
        setTimeout(() => {
            worker.terminate();
            done({ late });
        }, span);
    });
}

// One round of the responsive case: the page must draw all along, handle 10
// keys, and 3 in 4 of its worker's messages and keys within a 60 Hz frame of
// the blank page's 3 in 4: a loop that busy-waits a frame fails it
// (docs/web.md says by how much); a busy machine slows the page's own work,
// so that its last few in 10 may be later.
function judge({ mine, theirs, keys, drawn }) {
    const frame = 1000 / 60;
    if (drawn < 10)
        return { ok: false, text: `Expected the page drawing while measured Observed ${drawn} draws` };
    if (keys.length !== 10)
        return { ok: false, text: `Expected 10 key presses handled Observed ${keys.length}` };
    if (mine.late.length < 20 || theirs.late.length < 20)
        return { ok: false, text: `Expected messages from the workers Observed ${mine.late.length} in the page, ${theirs.late.length} in the blank page` };
    const [mine75, blank75] = [percentile([...mine.late, ...keys], 0.75), percentile(theirs.late, 0.75)];
    if (!(mine75 <= blank75 + frame))
        return { ok: false, text: `Expected 3 in 4 messages and keys handled within a 60 Hz frame (${frame.toFixed(1)} ms) of a page that draws nothing (${blank75.toFixed(1)} ms) Observed ${mine75.toFixed(1)} ms` };
    return { ok: true, text: `3 in 4 messages and keys handled within ${mine75.toFixed(1)} ms, a blank page's within ${blank75.toFixed(1)} ms, while it drew ${drawn} frames` };
}

// The cases, each on a new page of one browser: [name, run, options]. Each
// run(page, context) returns what it saw or throws what went wrong.
const cases = [
    ['layout', async (page) => {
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
    }],

    ['silent', async (page) => {
        await sleep(3000); // a few seconds of frames
        const heard = await page.heard();
        if (heard.length)
            throw new Error(`Expected silence Observed:\n  ${heard.join('\n  ')}`);
        return 'no console message, page error or failed request in 3 s of drawing';
    }],

    // Exact frames, then the long watch on the same page: at least 30 s and
    // 1,500 animation frames from its start, and exact frames at its end.
    ['frames', async (page, context) => {
        const start = Date.now();
        const first = await frames(page, context);
        for (let count = 0; ; await sleep(1000)) {
            count = await page.evaluate(() => window.animationFrames);
            if (Date.now() - start >= 30000 && count >= 1500)
                break;
            if (Date.now() - start > 300000)
                throw new Error(`Expected 1500 animation frames within 300 s Observed ${count}`);
        }
        const count = await page.evaluate(() => window.animationFrames);
        const seconds = ((Date.now() - start) / 1000).toFixed(0);
        let last;
        try {
            last = `${await frames(page, context, false)}; ${await steps(page)}`;
        } catch (error) {
            throw new Error(`after ${seconds} s and ${count} animation frames: ${error.message}`);
        }
        return `${first}; after ${seconds} s and ${count} animation frames, ${last}`;
    }],
    ['steps', steps],

    // Judged against a page that draws nothing, in the same browser at the
    // same moment, so that a busy machine slows both alike; and over up to 3
    // rounds, the first that holds passing: a moment when the machine slowed
    // only the page passes, a loop that is slow in every frame does not.
    ['responsive', async (page, { session, url, browser }) => {
        // A page hidden behind another draws nothing: the blank page opens
        // first, and the page must draw all along.
        const blank = await session.open(new URL('blank.html', url).href);
        const rounds = [];
        let passed = false;
        try {
            const span = 1500, wait = 20000;
            while (!passed && rounds.length < 3) {
                let timer;
                const hung = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(
                    `Expected the page to answer within ${wait / 1000} s Observed no answer: it never gives the browser its turn`)), wait); });
                const seen = await Promise.race([hung, (async () => {
                    await page.front();
                    const draws = await page.evaluate(() => window.draws);
                    const [mine, theirs] = await Promise.all([page.evaluate(probe, span), blank.evaluate(probe, span)]);
                    await page.evaluate(() => {
                        window.keys = [];
                        window.onkeydown = (e) => keys.push(performance.now() - e.timeStamp);
                    });
                    for (let i = 0; i < 10; i++)
                        await page.press('a');
                    const [keys, drawn] = await page.evaluate(() => [window.keys, window.draws]);
                    return { mine, theirs, keys, drawn: drawn - draws };
                })()]).finally(() => clearTimeout(timer));
                const verdict = judge(seen);
                rounds.push(verdict.text);
                passed = verdict.ok;
            }
        } finally {
            await blank.close();
        }
        if (!passed)
            throw new Error(`${browser.name}: in each of 3 rounds: ${rounds.join('; ')}`);
        return rounds.join('; then ');
    }],

    ...[1, 1.5, 2].map((ratio) => [`sharp-${ratio}`, (page, context) => sharp(page, context, ratio), { ratio }]),

    // The browser takes the context away and gives it back, twice, with no
    // new start of the page: each frame is one draw and one 0.25 degree
    // step from 0, so the turn of the last draw is a step for each draw
    // before it, both before the loss and after it (a cloud started again
    // from 0 would be that many steps behind).
    ['lost', async (page, context) => {
        const seen = [];
        await page.evaluate(() => { window.stayed = true; }); // gone if the page loads again
        await waitFor(page, () => window.draws >= 100, 30, '100 frames drawn');
        const turned = async (when) => {
            const now = await page.evaluate(() => ({ m: window.modelview, draws: window.draws, stayed: window.stayed }));
            const q = now.m && quarters(now.m);
            if (!now.stayed)
                throw new Error(`${when}: Expected the same page all along Observed it loaded again`);
            if (q !== (now.draws - 1) % 1440)
                throw new Error(`${when}: Expected the turn of ${now.draws - 1} steps of 0.25 degrees, one for each draw after the first, ${((now.draws - 1) % 1440) / 4} degrees modulo 360 Observed ${q === null ? 'no whole step' : `${q / 4} degrees`}`);
            return now.draws - 1;
        };
        for (const round of [1, 2]) {
            const before = await turned(`round ${round}, before the loss`);
            await page.evaluate(() => {
                window.loser = document.querySelector('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
                window.loser.loseContext();
            });
            // The browser tells the page of the loss in an event of its own
            // time; from then on the text shows.
            await waitFor(page, () => /graphics were lost/.test(document.body.innerText), 30,
                `round ${round}: the page telling of the lost context`);
            const lost = await page.evaluate(() => ({ text: document.body.innerText.trim(), draws: window.draws }));
            await sleep(500);
            const draws = await page.evaluate(() => window.draws);
            if (!/graphics were lost.*come back/.test(lost.text))
                throw new Error(`round ${round}, context lost: Expected a text saying the graphics were lost and will come back Observed ${JSON.stringify(lost.text)}`);
            if (draws !== lost.draws)
                throw new Error(`round ${round}, context lost: Expected no draw Observed ${draws - lost.draws} in 0.5 s`);
            await page.evaluate(() => window.loser.restoreContext());
            await waitFor(page, (n) => window.draws > n + 10, 30, `round ${round}: the page drawing again once restored`, lost.draws);
            const after = await turned(`round ${round}, once restored`);
            seen.push(`round ${round}: from ${before / 4} to ${after / 4} degrees, ${await frames(page, context, false)}; ${await steps(page)}`);
        }
        const heard = await page.heard();
        if (heard.length)
            throw new Error(`Expected silence through the losses Observed:\n  ${heard.join('\n  ')}`);
        return `the text while lost, no draw, then on from the same turn: ${seen.join('; ')}; silent`;
    }],

    // Where the engine has JavaScript Promise Integration, the frame loop
    // waits suspended: each frame's draw comes from the loop's WebAssembly
    // stack alone, resumed by the browser; through Asyncify, the draw's
    // stack holds, below the wasm, the JavaScript that rewinds it.
    ['jspi', async (page, { browser }) => {
        const has = await page.evaluate(() => typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function');
        if (has !== browser.jspi)
            throw new Error(`Expected this engine ${browser.jspi ? 'with' : 'without'} JavaScript Promise Integration Observed it ${has ? 'with' : 'without'}`);
        await page.evaluate(() => { window.stacks = []; });
        await waitFor(page, () => window.stacks.length >= 5, 30, 'the stacks of 5 draws');
        const stacks = await page.evaluate(() => window.stacks);
        const wasm = /wasm-function\[/;
        // Up to where an engine appends the async stack that led there
        // (Firefox's "Label*function@...", V8's "at async ...").
        const async = /^[^@\s]*\*|^at async /;
        for (const stack of stacks) {
            const all = stack.split('\n').map((l) => l.trim()).filter(Boolean);
            const cut = all.findIndex((l) => async.test(l));
            const lines = cut < 0 ? all : all.slice(0, cut);
            const first = lines.findIndex((l) => wasm.test(l));
            if (first < 0)
                throw new Error(`Expected the draw called from the page's wasm Observed the stack:\n  ${lines.join('\n  ')}`);
            const below = lines.slice(first).filter((l) => !wasm.test(l));
            if (browser.jspi && below.length)
                throw new Error(`Expected each draw's stack to hold the page's wasm alone below its GL call, the frame loop waiting through JavaScript Promise Integration Observed ${below[0]} under the wasm (Asyncify's rewind):\n  ${lines.join('\n  ')}`);
            if (!browser.jspi && !below.length)
                throw new Error(`Expected Asyncify's rewind under the draw's wasm in an engine without JavaScript Promise Integration Observed the wasm alone:\n  ${lines.join('\n  ')}`);
        }
        return browser.jspi ? `5 draws, each from the loop's wasm stack alone, resumed through JavaScript Promise Integration`
            : `no JavaScript Promise Integration here: 5 draws, each from the loop's wasm rewound by Asyncify`;
    }],

    // WebKit's web process of the page, which the header of its HTML gives
    // it alone: its minor page faults over at least 200 animation frames and
    // 5 s, a frame. A page in a web process shared with WebDriver's took
    // hundreds a frame; one of its own, a few (docs/web.md says how many).
    ['faults', async (page) => {
        if (!page.processes)
            return null;
        const bound = 40;
        const before = page.processes();
        const start = Date.now();
        const frames = await page.evaluate(() => window.animationFrames);
        await sleep(5000);
        await waitFor(page, (n) => window.animationFrames >= n + 200, 60, '200 animation frames', frames);
        const count = (await page.evaluate(() => window.animationFrames)) - frames;
        const after = page.processes();
        // The page's: the web process that worked the most meanwhile.
        const grown = after.map((p) => {
            const was = before.find((b) => b.pid === p.pid);
            return was && { pid: p.pid, ticks: p.ticks - was.ticks, faults: p.faults - was.faults };
        }).filter(Boolean).sort((a, b) => b.ticks - a.ticks);
        if (!grown.length)
            throw new Error(`Expected WebKit's web processes under the driver Observed ${after.length ? 'none that lasted' : 'none'}`);
        const [mine] = grown;
        const each = mine.faults / count;
        const seconds = ((Date.now() - start) / 1000).toFixed(1);
        if (!(each <= bound))
            throw new Error(`Expected the page's web process to take at most ${bound} minor page faults an animation frame Observed ${each.toFixed(1)} (${mine.faults} in ${count} frames, ${seconds} s; ${grown.length} web processes)`);
        return `the page's web process took ${each.toFixed(1)} minor page faults an animation frame (${mine.faults} in ${count} frames, ${seconds} s), at most ${bound}`;
    }],
];

// How long each case may take, in seconds, its page's opening and closing
// included, on a busy machine; the frames case watches 30 s at least and
// waits up to 300 s for its animation frames.
const deadlines = { frames: 420, lost: 240, responsive: 180 };
const deadline = (test) => deadlines[test] ?? 120;

// Two captures a second apart: each exactly a frame of musl's cloud under
// this engine's point rule, the second a later one; and, unless others is
// false, under no other cloud or rule.
async function frames(page, { browser }, others = true) {
    const first = await capture(page);
    await sleep(1000);
    let second = await capture(page);
    for (const end = Date.now() + 10000; second.equals(first) && Date.now() < end;) {
        await sleep(500);
        second = await capture(page);
    }
    const both = Buffer.concat([first, second]);
    const right = await checkImage(both, ['--rand', 'musl', '--raster', browser.raster]);
    if (!right.ok)
        throw new Error(right.text);
    // The same captures must not pass as another C library's cloud or
    // another rasteriser's pixels; each such check searches every frame, the
    // three at once.
    const wrongOptions = !others ? [] : [['--rand', 'host', '--raster', browser.raster],
        ['--rand', 'msvcrt', '--raster', browser.raster],
        ['--rand', 'musl', '--raster', browser.wrong]];
    const wrongs = await Promise.all(wrongOptions.map((options) => checkImage(both, options)));
    wrongOptions.forEach((options, i) => {
        if (wrongs[i].ok)
            throw new Error(`check_image ${options.join(' ')} passed: ${wrongs[i].text}`);
        if (!/^FAIL: .*matches no frame/.test(wrongs[i].text))
            throw new Error(`check_image ${options.join(' ')}: Expected it to find no frame Observed ${wrongs[i].text}`);
    });
    return `${right.text} (musl's cloud, ${browser.raster})`;
}

// One 0.25 degree step for each of 120 animation frames.
async function steps(page) {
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
}

// At a device pixel ratio the drawing buffer stays 640 x 480 and each of its
// pixels shows as device pixels of its own colour, black or white: a whole
// ratio's blocks are all alike, and the device pixel at the middle of each
// frame pixel's span (wholly inside it at any ratio) gives back an exact frame.
async function sharp(page, { browser }, ratio) {
    const state = await page.evaluate(() => {
        const canvas = document.querySelector('canvas');
        return { ratio: devicePixelRatio, buffer: `${canvas.width} x ${canvas.height}` };
    });
    if (state.ratio !== ratio || state.buffer !== '640 x 480')
        throw new Error(`Expected devicePixelRatio ${ratio} and a 640 x 480 drawing buffer Observed ${state.ratio} and ${state.buffer}`);
    const shown = parsePpm(await capture(page, ratio));
    const [width, height] = [Math.round(640 * ratio), Math.round(480 * ratio)];
    if (shown.width !== width || shown.height !== height)
        throw new Error(`Expected a ${width} x ${height} capture Observed ${shown.width} x ${shown.height}`);
    const at = (x, y) => shown.rgb.readUIntBE((y * width + x) * 3, 3);
    let others = 0, first = '';
    for (let y = 0; y < height; y++)
        for (let x = 0; x < width; x++) {
            const colour = at(x, y);
            if (colour !== 0 && colour !== 0xffffff && others++ === 0)
                first = `#${colour.toString(16).padStart(6, '0')} at (${x}, ${y})`;
        }
    if (others)
        throw new Error(`Expected every device pixel black or white Observed ${others} others, the first ${first}`);
    if (Number.isInteger(ratio))
        for (let y = 0; y < height; y++)
            for (let x = 0; x < width; x++)
                if (at(x, y) !== at(x - (x % ratio), y - (y % ratio)))
                    throw new Error(`Expected each frame pixel an even ${ratio} x ${ratio} block Observed the block at (${x - (x % ratio)}, ${y - (y % ratio)}) uneven at (${x}, ${y})`);
    const frame = Buffer.alloc(640 * 480 * 3);
    for (let j = 0; j < 480; j++)
        for (let i = 0; i < 640; i++)
            frame.writeUIntBE(at(Math.floor((i + 0.5) * ratio), Math.floor((j + 0.5) * ratio)), (j * 640 + i) * 3, 3);
    const right = await checkImage(toPpm({ width: 640, height: 480, rgb: frame }), ['--rand', 'musl', '--raster', browser.raster], ['--find', '1440']);
    if (!right.ok)
        throw new Error(`the frame shown at ${ratio}: ${right.text}`);
    return `at devicePixelRatio ${ratio}, ${width} x ${height} device pixels, black or white, ${right.text.replace(/^a 640 x 480 window/, 'a frame')}`;
}

// Opens the page and waits for it to draw.
async function open(session, url, options) {
    const page = await session.open(url, options);
    try {
        await waitFor(page, () => !!window.modelview, 30, 'the page drawing (a modelview matrix reaching WebGL)');
    } catch (error) {
        await page.close();
        throw error;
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
    browser.name = name;
    const names = [...cases.map(([test]) => test), 'no-webgl'];
    const chosen = process.argv.slice(3);
    const unknown = chosen.filter((test) => !names.includes(test));
    if (unknown.length) {
        console.error(`unknown case ${unknown.join(', ')}: the cases are ${names.join(', ')}`);
        return 2;
    }
    const wanted = (test) => chosen.length === 0 || chosen.includes(test);
    const path = browser.path();
    if (!path) {
        console.error(`FAIL: no ${name} found: install Debian's ${browser.package}`);
        return 1;
    }
    const server = await servePage(process.env.PAGE || '.');
    const url = `http://127.0.0.1:${server.address().port}/`;
    let failures = 0;
    try {
        const session = await browser.start(path)({ webgl: true });
        if (session.version)
            console.log(`${name}: ${session.version}`);
        try {
            for (const [test, run, options = {}] of cases.filter(([test]) => wanted(test))) {
                if (options.ratio && !browser.ratios.includes(options.ratio)) {
                    console.log(`SKIP ${name} ${test}: this engine here takes only the device pixel ratios ${browser.ratios.join(', ')}: ${browser.ratiosWhy}`);
                    continue;
                }
                let page = null;
                const start = Date.now();
                const took = () => `(${((Date.now() - start) / 1000).toFixed(1)} s)`;
                const seconds = deadline(test);
                // The case's page, once open, is closed whenever the case
                // ends, on time or not.
                const opening = open(session, url, options).then((opened) => (page = opened));
                try {
                    const saw = await within(seconds, `the ${name} ${test} case done`, (async () => {
                        await opening;
                        if (page.version && !session.version)
                            console.log(`${name}: ${(session.version = page.version)}`);
                        return run(page, { browser, session, url });
                    })());
                    if (saw === null)
                        console.log(`SKIP ${name} ${test} ${took()}: not for this engine`);
                    else
                        console.log(`PASS ${name} ${test} ${took()}: ${saw}`);
                } catch (error) {
                    console.log(`FAIL ${name} ${test} ${took()}: ${error.message}`);
                    failures++;
                }
                await within(60, `the ${name} ${test} case's page closed`,
                    opening.catch(() => {}).then(() => page?.close())).catch((error) => {
                    console.log(`FAIL ${name} ${test}: ${error.message}`);
                    failures++;
                });
            }
        } finally {
            await within(60, `${name} closed`, session.close());
        }

        // Without WebGL the page says so in its own words.
        if (!wanted('no-webgl'))
            return failures ? 1 : 0;
        const start = Date.now();
        const took = () => `(${((Date.now() - start) / 1000).toFixed(1)} s)`;
        const seen = await within(deadline('no-webgl'), `the ${name} no-webgl case done`, (async () => {
            const bare = await browser.start(path)({ webgl: false });
            try {
                const page = await bare.open(url);
                try {
                    return await page.evaluate(() => ({
                        canvases: document.querySelectorAll('canvas').length,
                        text: document.body.innerText.trim(),
                    }));
                } finally {
                    await page.close();
                }
            } finally {
                await bare.close();
            }
        })()).catch((error) => ({ error: error.message }));
        if (seen.canvases === 0 && /WebGL/.test(seen.text)) {
            console.log(`PASS ${name} no-webgl ${took()}: "${seen.text}"`);
        } else {
            console.log(`FAIL ${name} no-webgl ${took()}: ${seen.error ?? `Expected a text about WebGL Observed ${JSON.stringify(seen)}`}`);
            failures++;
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
