// What the tests of web/serve.mjs share: the page's files in a folder of
// their own with others beside them, the server started as scripts/web
// --serve starts it, and raw connections to it on 127.0.0.1.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const script = fileURLToPath(new URL('../../web/serve.mjs', import.meta.url));

// A folder made for the test, gone when it ends (Ctrl+C and ctest's
// timeout too).
const made = [];
export function scratch(name) {
    const folder = mkdtempSync(join(tmpdir(), `${name}.`));
    made.push(folder);
    return folder;
}
process.on('exit', () => made.forEach((folder) => rmSync(folder, { recursive: true, force: true })));
for (const signal of ['SIGINT', 'SIGTERM'])
    process.on(signal, () => process.exit(signal === 'SIGINT' ? 130 : 143));

// The page's files (from PAGE, the folder of the built page) in a folder
// with others beside them, all of them changed at a time with
// milliseconds, which Last-Modified leaves out.
export const page = ['index.html', 'orvandel.js', 'orvandel.wasm'];
export const lastModified = 'Fri, 02 Jan 2026 03:04:05 GMT';
export function pageFolder() {
    const folder = scratch('serve-test');
    for (const name of page)
        copyFileSync(join(process.env.PAGE || '.', name), join(folder, name));
    mkdirSync(join(folder, 'npm'));
    for (const name of ['CMakeCache.txt', 'orvandel-1.0.0-web.zip', 'other.html', 'npm/index.js'])
        writeFileSync(join(folder, name), 'not the page\n');
    const changed = new Date('2026-01-02T03:04:05.678Z');
    for (const name of page)
        utimesSync(join(folder, name), changed, changed);
    const bodies = Object.fromEntries(page.map((name) => [name, readFileSync(join(folder, name))]));
    return { folder, bodies };
}

// The server as a command, all it prints gathered in child.out; ended, if
// still running, when the test ends.
const children = new Set();
process.on('exit', () => children.forEach((child) => child.kill('SIGKILL')));
export function start(folder, port, ...more) {
    const child = spawn(process.execPath, [script, folder, String(port), ...more]);
    children.add(child);
    child.on('exit', () => children.delete(child));
    child.out = '';
    child.stdout.on('data', (d) => (child.out += d));
    child.stderr.on('data', (d) => (child.out += d));
    return child;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The port a server started by start() says it serves on, once it says so.
export async function address(child, seconds = 30) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline && child.exitCode === null) {
        const found = child.out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
        if (found)
            return Number(found[1]);
        await sleep(50);
    }
    throw new Error(`Expected the server's address within ${seconds} s Observed ${JSON.stringify(child.out)}` +
        `${child.exitCode === null ? '' : `, exit ${child.exitCode}`}`);
}

// A raw connection: what it receives (c.data), whether the server has
// closed it (c.closed, and c.ended, a promise of that), kept unread while
// c.socket is paused. Every one is destroyed when the test ends.
const sockets = new Set();
process.on('exit', () => sockets.forEach((socket) => socket.destroy()));
export function open(port, { read = true } = {}) {
    const socket = connect(port, '127.0.0.1');
    sockets.add(socket);
    const c = { socket, data: Buffer.alloc(0), closed: false, at: null };
    const opened = Date.now();
    c.ended = new Promise((done) => socket.on('close', () => {
        c.closed = true;
        c.at = Date.now() - opened;
        sockets.delete(socket);
        done();
    }));
    c.connected = new Promise((done) => socket.once('connect', done));
    socket.on('error', () => {}); // a reset is a close too
    socket.on('data', (d) => (c.data = Buffer.concat([c.data, d])));
    if (!read)
        socket.pause();
    return c;
}

// Whether the connection ends within ms: true once closed, false at the
// deadline (the connection then left as it is).
export const endsWithin = (c, ms) => Promise.race([c.ended.then(() => true), sleep(ms).then(() => c.closed)]);

// The answers in bytes received on one connection, in order: { status,
// headers, body } each, a body as long as its Content-Length says (none for
// HEAD and 304, which say how long the file is). Bytes after the last whole
// answer are left out.
export function answers(data, heads = []) {
    const found = [];
    let at = 0;
    while (at < data.length) {
        const end = data.indexOf('\r\n\r\n', at);
        if (end < 0)
            break;
        const head = data.subarray(at, end).toString('latin1').split('\r\n');
        const headers = {};
        for (const line of head.slice(1)) {
            const colon = line.indexOf(':');
            headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
        }
        const status = /^HTTP\/1\.1 (\d{3}) /.exec(head[0]);
        const length = heads[found.length] || status?.[1] === '304' ? 0 : Number(headers['content-length'] || 0);
        if (end + 4 + length > data.length)
            break;
        found.push({ status: status ? Number(status[1]) : null, headers, body: data.subarray(end + 4, end + 4 + length) });
        at = end + 4 + length;
    }
    return found;
}

// Sends bytes on a new connection and gathers what comes back until the
// server closes it or `wait` ms pass: { status, headers, body, closed, data }
// of the first answer.
export async function exchange(port, bytes, wait = 3000) {
    const c = open(port);
    c.socket.write(bytes);
    await endsWithin(c, wait);
    c.socket.destroy();
    const { data, closed } = c;
    const end = data.indexOf('\r\n\r\n');
    const head = data.subarray(0, end < 0 ? data.length : end).toString('latin1').split('\r\n');
    const headers = {};
    for (const line of head.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
    }
    const status = /^HTTP\/1\.1 (\d{3}) /.exec(head[0]);
    return { status: status ? Number(status[1]) : null, headers, closed, data,
        body: end < 0 ? Buffer.alloc(0) : data.subarray(end + 4) };
}

export const get = (target, ...lines) =>
    [`GET ${target} HTTP/1.1`, 'Host: 127.0.0.1', ...lines, 'Connection: close', '', ''].join('\r\n');

let failures = 0;
export function check(ok, what, expected, observed) {
    console.log(`${ok ? 'PASS' : 'FAIL'} ${what}${ok ? '' : `: Expected ${expected} Observed ${observed}`}`);
    if (!ok)
        failures++;
    process.exitCode = failures ? 1 : 0;
}

export const shown = (r) => `${r.status ?? 'no answer'}${r.closed ? ', closed' : ', left open'}` +
    (r.status ? ` ${JSON.stringify(r.headers)} ${r.body.length} bytes` : '');

// The resident memory of a process, now and at its most, in MB; null once
// it has gone.
export function memory(pid) {
    let status;
    try {
        status = readFileSync(`/proc/${pid}/status`, 'utf8');
    } catch {
        return null;
    }
    const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
    return { now: kb('VmRSS') / 1024, most: kb('VmHWM') / 1024 };
}
