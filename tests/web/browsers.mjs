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
// meaning in all; front() shows the page where another hid it. A WebKit
// page has processes() besides: its browser's web processes.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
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

// What a promise gives within seconds, or an error saying what did not end.
export function within(seconds, what, promise) {
    let timer;
    const late = new Promise((_, fail) => {
        timer = setTimeout(() => fail(new Error(`Expected ${what} within ${seconds} s Observed it still under way`)), seconds * 1000);
    });
    return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The processes under pid, each { pid, name, faults (minor page faults),
// ticks (CPU time in clock ticks) } as /proc has them now.
export function descendants(pid) {
    const all = [];
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry))
            continue;
        let stat;
        try {
            stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
        } catch {
            continue; // ended meanwhile
        }
        // pid (comm) state ppid ...: comm may hold spaces and parentheses.
        const close = stat.lastIndexOf(')');
        const fields = stat.slice(close + 2).split(' ');
        all.push({ pid: Number(entry), name: stat.slice(stat.indexOf('(') + 1, close), parent: Number(fields[1]),
            faults: Number(fields[7]), ticks: Number(fields[11]) + Number(fields[12]) });
    }
    const found = [];
    for (let at = [pid]; at.length;) {
        const children = all.filter((p) => at.includes(p.parent));
        found.push(...children);
        at = children.map((p) => p.pid);
    }
    return found;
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
// The driver leads a process group of its own, with its MiniBrowser and
// their web processes, which end with it. Its end is its exit: the browser's
// processes inherit its stderr, and one that lives on would hold that open.
async function webkitDriver(ratio) {
    const port = await freePort();
    const path = process.env.WEBKIT_DRIVER || 'WebKitWebDriver';
    const driver = spawn(path, [`--port=${port}`], {
        stdio: ['ignore', 'ignore', 'pipe'],
        detached: true,
        env: { ...process.env, GDK_SCALE: String(ratio),
            ...(ratio === 1 ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: '1' }) },
    });
    let said = '';
    driver.stderr.on('data', (d) => { said += d; });
    driver.once('error', (e) => { said += e.message; });
    const exited = new Promise((done) => driver.once('exit', (status) => done(status)));
    const ended = () => driver.exitCode !== null || driver.signalCode !== null;
    const group = (signal) => { try { process.kill(-driver.pid, signal); } catch { /* gone */ } };
    // The group ended: asked to, then made to.
    const stop = async () => {
        const browsers = descendants(driver.pid);
        group('SIGTERM');
        const done = await within(10, 'the WebKit driver ending', exited).then(() => true, () => false);
        if (!done)
            group('SIGKILL');
        // The browser's processes, the driver's group or not.
        for (const { pid } of browsers)
            try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
        if (!done)
            await within(10, 'the WebKit driver killed', exited);
        driver.stderr.destroy();
    };
    const end = Date.now() + 30000;
    for (;;) {
        const up = await fetch(`http://127.0.0.1:${port}/status`, { signal: AbortSignal.timeout(5000) })
            .then((r) => r.ok, () => false);
        // Another program may have taken the port first: then the answer
        // is not from this driver, which has ended.
        if (up && !ended())
            return { driver, port, stop };
        if (Date.now() > end || ended()) {
            await stop();
            throw new Error(`Expected ${path} answering on port ${port} Observed ${ended() ? `it ended (status ${driver.exitCode})` : 'no answer in 30 s'} ${said.trim()}`);
        }
        await sleep(100);
    }
}

async function webkitPage(binary, webgl, url, ratio) {
    let started;
    for (let attempt = 1; !started; attempt++)
        started = await webkitDriver(ratio).catch((error) => { if (attempt === 3) throw error; });
    const { driver, port, stop } = started;
    let session;
    try {
        const capabilities = new selenium.Capabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary, args: ['--automation', `--enable-webgl=${webgl}`] },
        });
        const building = new selenium.Builder().usingServer(`http://127.0.0.1:${port}`)
            .withCapabilities(capabilities).build();
        // A session that comes after its deadline is ended with the driver.
        building.then((made) => { session ??= made; }, () => {});
        session = await within(60, 'a WebKit session', building);
        await session.manage().setTimeouts({ script: 60000, pageLoad: 60000 });
        await session.manage().window().setRect({ width: 800, height: 600 });
        await session.get(url);
    } catch (error) {
        await within(10, 'the WebKit session ending', session?.quit()).catch(() => {});
        await stop();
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
        processes: () => descendants(driver.pid).filter((p) => p.name.startsWith('WebKitWebProces')),
        async close() {
            await within(10, 'the WebKit session ending', session.quit()).catch(() => {});
            await stop();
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
// it cannot take all three), whether it has JavaScript Promise Integration
// (the page's frame wait then goes through it, else through Asyncify), and how its WebGL turns a point into a pixel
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
        jspi: true,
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
        jspi: true,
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
        jspi: false,
        raster: 'llvmpipe-webgl',
        wrong: 'llvmpipe',
    },
};
