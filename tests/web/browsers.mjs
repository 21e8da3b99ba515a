// The two browsers the page is proven in, Debian's Chromium and Firefox ESR,
// headless on their software WebGL, and puppeteer-core, which drives them
// (from NODE_MODULES, where npm ci put it). CHROMIUM or FIREFOX names a
// browser other than the one on PATH.
import { existsSync } from 'node:fs';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';

if (!process.env.NODE_MODULES) {
    console.log('FAIL: Expected NODE_MODULES, the folder where npm ci put puppeteer-core Observed it unset');
    process.exit(1);
}
export const { default: puppeteer } = await import(
    pathToFileURL(join(process.env.NODE_MODULES, 'puppeteer-core', 'lib', 'esm', 'puppeteer', 'puppeteer-core.js')).href);

const root = process.getuid?.() === 0;

function onPath(...names) {
    for (const dir of (process.env.PATH || '').split(delimiter))
        for (const name of names)
            if (dir && existsSync(join(dir, name)))
                return join(dir, name);
    return null;
}

// Each browser: how to start it, with WebGL and without, and how its WebGL
// turns a point into a pixel (check_image's --raster).
export const browsers = {
    chromium: {
        path: () => process.env.CHROMIUM || onPath('chromium', 'chromium-browser'),
        package: 'chromium',
        launch: (path, webgl) => ({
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
        }),
        raster: 'swiftshader',
        wrong: 'llvmpipe-webgl',
    },
    firefox: {
        path: () => process.env.FIREFOX || onPath('firefox-esr', 'firefox'),
        package: 'firefox-esr',
        launch: (path, webgl) => ({
            browser: 'firefox',
            executablePath: path,
            headless: true,
            extraPrefsFirefox: webgl ? {} : { 'webgl.disabled': true },
        }),
        raster: 'llvmpipe-webgl',
        wrong: 'llvmpipe',
    },
};
