// The three engines the page is proven in, Debian's Chromium, Firefox ESR and
// WebKitGTK, on their software WebGL, and what drives them (from NODE_MODULES,
// where npm ci put it): puppeteer-core drives Chromium and Firefox,
// selenium-webdriver drives WebKit's MiniBrowser through WebKitWebDriver,
// which speaks classic WebDriver only. CHROMIUM, FIREFOX or WEBKIT names a
// browser (for WebKit, its MiniBrowser) other than the one found.
//
// Each engine's start({ webgl, fineClock }) resolves to a session: { version, open(url,
// { ratio }), close() }, and open to a page: { evaluate(fn, ...args),
// screenshot(), press(key), front(), heard(), close() }, with the same
// meaning in all; front() shows the page where another hid it.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

if (!process.env.NODE_MODULES) {
    console.log('FAIL: Expected NODE_MODULES, the folder where npm ci put puppeteer-core and selenium-webdriver Observed it unset');
    process.exit(1);
}
const module = (path) => import(pathToFileURL(join(process.env.NODE_MODULES, ...path)).href);
const { default: puppeteer } = await module(['puppeteer-core', 'lib', 'esm', 'puppeteer', 'puppeteer-core.js']);
const { default: selenium } = await module(['selenium-webdriver', 'index.js']);

const root = process.getuid?.() === 0;

function onPath(...names) {
    for (const dir of (process.env.PATH || '').split(delimiter))
        for (const name of names)
            if (dir && existsSync(join(dir, name)))
                return join(dir, name);
    return null;
}

// What a page heard of itself: the collector that the tests have the server
// put in the page before its own script (page.mjs's watch) keeps it in
// sessionStorage.
const collected = () => JSON.parse(sessionStorage.getItem('heard') || '[]');

// A page of Chromium or Firefox, with what puppeteer hears from it besides.
async function puppeteerPage(browser, url, ratio) {
    const page = await browser.newPage();
    const heard = [];
    let ended = null;
    page.on('console', (m) => heard.push(`console ${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => heard.push(`page error: ${e.message}`));
    page.on('requestfailed', (r) => heard.push(`failed request: ${r.url()}`));
    page.on('response', (r) => r.status() >= 400 && heard.push(`HTTP ${r.status()}: ${r.url()}`));
    page.on('error', (e) => { ended = e.message; });
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: ratio });
    await page.goto(url, { waitUntil: 'load' });
    const alive = () => {
        if (ended !== null || page.isClosed())
            throw new Error(`Expected the page open Observed the page ended (${ended ?? 'closed'})`);
    };
    return {
        evaluate: (fn, ...args) => { alive(); return page.evaluate(fn, ...args); },
        screenshot: () => { alive(); return page.screenshot({ type: 'png' }); },
        press: (key) => page.keyboard.press(key),
        front: () => page.bringToFront(),
        heard: async () => [...heard, ...(ended === null ? await page.evaluate(collected) : [])],
        close: () => page.close(),
    };
}

function puppeteerEngine(launch) {
    return async ({ webgl, fineClock = false }) => {
        const browser = await puppeteer.launch(launch(webgl, fineClock));
        return {
            version: await browser.version(),
            open: (url, { ratio = 1 } = {}) => puppeteerPage(browser, url, ratio),
            close: () => browser.close(),
        };
    };
}

function freePort() {
    return new Promise((done, fail) => {
        const server = createServer().once('error', fail).listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => done(port));
        });
    });
}

// A page of WebKit: a WebKitWebDriver and its MiniBrowser of its own, so
// that two pages can run at once. WebKitGTK takes its device pixel ratio
// from GDK_SCALE, a whole number. Above 1 it runs without accelerated
// compositing: its compositor scales a WebGL canvas up smoothed whatever
// the page's image-rendering says, and its page without it heeds it.
async function webkitDriver(ratio) {
    const port = await freePort();
    const path = process.env.WEBKIT_DRIVER || 'WebKitWebDriver';
    const driver = spawn(path, [`--port=${port}`], {
        stdio: ['ignore', 'ignore', 'pipe'],
        env: { ...process.env, GDK_SCALE: String(ratio),
            ...(ratio === 1 ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }) },
    });
    let said = '';
    driver.stderr.on('data', (d) => { said += d; });
    driver.once('error', (e) => { said += e.message; });
    const exited = new Promise((done) => driver.once('close', (status) => done(status)));
    const ended = () => driver.exitCode !== null || driver.signalCode !== null;
    for (let tries = 0; ; tries++) {
        const up = await fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false);
        // Another program may have taken the port first: then the answer
        // is not from this driver, which has ended.
        if (up && !ended())
            return { driver, port, exited };
        if (tries === 100 || ended()) {
            driver.kill();
            await exited;
            throw new Error(`Expected ${path} answering on port ${port} Observed ${ended() ? `it ended (status ${driver.exitCode})` : 'no answer in 10 s'} ${said.trim()}`);
        }
        await sleep(100);
    }
}

async function webkitPage(binary, webgl, url, ratio) {
    let started;
    for (let attempt = 1; !started; attempt++)
        started = await webkitDriver(ratio).catch((error) => { if (attempt === 3) throw error; });
    const { driver, port, exited } = started;
    let session;
    try {
        const capabilities = new selenium.Capabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary, args: ['--automation', `--enable-webgl=${webgl}`] },
        });
        session = await new selenium.Builder().usingServer(`http://127.0.0.1:${port}`)
            .withCapabilities(capabilities).build();
        await session.manage().setTimeouts({ script: 60000, pageLoad: 60000 });
        await session.manage().window().setRect({ width: 800, height: 600 });
        await session.get(url);
    } catch (error) {
        await session?.quit().catch(() => {});
        driver.kill();
        await exited;
        throw error;
    }
    return {
        version: (await session.getCapabilities()).get('browserVersion'),
        // WebDriver runs a script as an async function's body: fn goes in
        // as its source and args as JSON, and a throw comes back as one.
        async evaluate(fn, ...args) {
            const [value, error] = await session.executeAsyncScript(
                `const done = arguments[arguments.length - 1];
                 Promise.resolve().then(() => (${fn})(...${JSON.stringify(args)}))
                     .then((v) => done([v === undefined ? null : v, null]), (e) => done([null, String(e)]));`);
            if (error !== null)
                throw new Error(error);
            return value;
        },
        screenshot: async () => Buffer.from(await session.takeScreenshot(), 'base64'),
        press: (key) => session.actions().keyDown(key).keyUp(key).perform(),
        front: async () => {}, // each page is a window of its own
        heard: () => session.executeScript(`return (${collected})();`),
        async close() {
            await session.quit().catch(() => {});
            driver.kill();
            await exited;
        },
    };
}

function webkitBinary() {
    if (process.env.WEBKIT)
        return process.env.WEBKIT;
    for (const dir of ['/usr/lib', ...readdirSync('/usr/lib').map((d) => join('/usr/lib', d))])
        if (existsSync(join(dir, 'webkit2gtk-4.1', 'MiniBrowser')))
            return join(dir, 'webkit2gtk-4.1', 'MiniBrowser');
    return null;
}

// Each engine: where its browser is, how to start it, with WebGL and
// without, the device pixel ratios it can be given (and why no other, where
// it cannot take all three), and how its WebGL turns a point into a pixel
// (check_image's --raster).
export const browsers = {
    chromium: {
        path: () => process.env.CHROMIUM || onPath('chromium', 'chromium-browser'),
        package: 'chromium',
        start: (path) => puppeteerEngine((webgl) => ({
            executablePath: path,
            headless: true,
            args: [
                // SwiftShader, Chromium's own software WebGL, asked for by name.
                '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run',
                ...(webgl ? [] : ['--disable-webgl']),
                ...(root ? ['--no-sandbox'] : []), // Chromium will not start as root with it
            ],
        })),
        ratios: [1, 1.5, 2],
        raster: 'swiftshader',
        wrong: 'llvmpipe-webgl',
    },
    firefox: {
        path: () => process.env.FIREFOX || onPath('firefox-esr', 'firefox'),
        package: 'firefox-esr',
        start: (path) => puppeteerEngine((webgl, fineClock) => ({
            browser: 'firefox',
            executablePath: path,
            headless: true,
            extraPrefsFirefox: {
                ...(webgl ? {} : { 'webgl.disabled': true }),
                // performance.now() otherwise rounded to the millisecond
                ...(fineClock ? { 'privacy.reduceTimerPrecision': false } : {}),
            },
        })),
        ratios: [1, 1.5, 2],
        raster: 'llvmpipe-webgl',
        wrong: 'llvmpipe',
    },
    // MiniBrowser has no headless mode: it shows its window on DISPLAY.
    webkit: {
        path: () => onPath(process.env.WEBKIT_DRIVER || 'WebKitWebDriver') && webkitBinary(),
        package: 'webkit2gtk-driver',
        start: (binary) => async ({ webgl }) => ({
            version: null,
            open: (url, { ratio = 1 } = {}) => webkitPage(binary, webgl, url, ratio),
            close: async () => {},
        }),
        ratios: [1, 2],
        ratiosWhy: 'GDK_SCALE is whole (1.5 is read as 1), and GDK_DPI_SCALE and the browser\'s zoom scale the page but leave devicePixelRatio at 1',
        raster: 'llvmpipe-webgl',
        wrong: 'llvmpipe',
    },
};
