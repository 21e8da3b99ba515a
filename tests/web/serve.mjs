// The server of scripts/web --serve: it answers with the page's files and
// nothing else, says where it is, stops on Ctrl+C (SIGINT), and on a port in
// use says so in one line, without a stack trace.
//
// Environment: PAGE, the folder of the web page.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';

const server = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));

function start(port) {
    const child = spawn(process.execPath, [server, process.env.PAGE, String(port)]);
    child.out = '';
    child.stdout.on('data', (d) => (child.out += d));
    child.stderr.on('data', (d) => (child.out += d));
    return child;
}

async function address(child) {
    for (let tries = 0; tries < 100; tries++) {
        const found = child.out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
        if (found)
            return found;
        await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`no address printed: ${child.out}`);
}

let failures = 0;
function check(ok, what, observed) {
    console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok ? '' : `: Observed ${observed}`}`);
    if (!ok)
        failures++;
}

const first = start(0);
const [url, port] = await address(first);
const answers = [
    ['', 200, 'text/html; charset=utf-8'],
    ['index.html', 200, 'text/html; charset=utf-8'],
    ['orvandel.js', 200, 'text/javascript; charset=utf-8'],
    ['orvandel.wasm', 200, 'application/wasm'],
    ['favicon.ico', 404, 'text/plain'],
    ['CMakeCache.txt', 404, 'text/plain'], // in the build folder, not the page's
    ['..%2fCMakeLists.txt', 404, 'text/plain'],
    ['%2e%2e/%2e%2e/CMakeLists.txt', 404, 'text/plain'],
    ['%E0%A4%A', 404, 'text/plain'], // no character: the server must not fall over
    ['index.html', 200, 'text/html; charset=utf-8'],
];
for (const [path, status, type] of answers) {
    const response = await fetch(url + path);
    const seen = `${response.status} ${response.headers.get('content-type')}`;
    check(seen === `${status} ${type}`, `GET /${path}: ${status} ${type}`, seen);
}

const second = start(port);
const [code] = await once(second, 'exit');
const said = second.out.trim();
check(code === 1 && said === `Cannot serve on 127.0.0.1:${port}: the port is in use by another program.`,
    'a second server on the same port: one line, status 1', `${code}: ${said}`);

first.kill('SIGINT');
const [status, signal] = await once(first, 'exit');
check(status === 0, 'Ctrl+C stops it with status 0', `${status} ${signal}`);

process.exitCode = failures ? 1 : 0;
