// The server of scripts/web --serve, run as that command runs it, over raw
// sockets to 127.0.0.1: the page's three files and nothing else of a folder
// that holds more, HEAD and the caching headers; then a table of malformed
// and hostile requests, each answered with an error or a closed connection
// and each followed by a good GET that must still be served; the server as
// the web tests and the benchmark start it, with a script put before the
// page's own, the same requests refused; then its one line on a port in use,
// the addresses it says other machines reach, the module imported where no
// script runs, and Ctrl+C.
//
// Environment: PAGE, the folder of index.html, orvandel.js and orvandel.wasm.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { loopback, pageFiles, pageHeaders, serve } from '../../web/serve.mjs';
import { address, check, endsWithin, exchange, get, lastModified, open, pageFolder, scratch, script, shown, start } from './serve_lib.mjs';

const { folder, bodies } = pageFolder();

const first = start(folder, 0);
const port = await address(first);
const types = { 'index.html': 'text/html; charset=utf-8', 'orvandel.js': 'text/javascript; charset=utf-8',
    'orvandel.wasm': 'application/wasm' };

// The page: target, method, file served (its bytes, or none for HEAD). The
// HTML isolated from other origins' pages, which gives it a process of its
// own in WebKit.
const isolated = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };
const isolation = (r) => Object.entries(isolated).every(([name, value]) => r.headers[name] === value);
const served = [
    ['/', 'GET', 'index.html'],
    ['/index.html', 'GET', 'index.html'],
    ['/orvandel.js', 'GET', 'orvandel.js'],
    ['/orvandel.wasm', 'GET', 'orvandel.wasm'],
    ['/?v=2', 'GET', 'index.html'],
    ['/orvandel%2Ejs', 'GET', 'orvandel.js'], // an encoded '.' is a '.'
    [`http://127.0.0.1:${port}/orvandel.js`, 'GET', 'orvandel.js'], // absolute form, as to a proxy
    ['/', 'HEAD', 'index.html'],
    ['/orvandel.wasm', 'HEAD', 'orvandel.wasm'],
];
const tags = {};
for (const [target, method, name] of served) {
    const r = await exchange(port, get(target).replace(/^GET/, method));
    const body = method === 'HEAD' ? Buffer.alloc(0) : bodies[name];
    tags[name] ??= r.headers.etag;
    const ok = r.status === 200 && r.headers['content-type'] === types[name] &&
        r.headers['content-length'] === String(bodies[name].length) &&
        r.headers['last-modified'] === lastModified && /^"[^"]+"$/.test(r.headers.etag) &&
        r.headers.etag === tags[name] && r.body.equals(body) && (name !== 'index.html' || isolation(r));
    check(ok, `${method} ${target}: ${name}${method === 'HEAD' ? ', no body' : ''}`,
        `200 ${types[name]}, Content-Length ${bodies[name].length}, Last-Modified ${lastModified}, ` +
        `the file's one ETag, ${body.length} bytes of body${name === 'index.html' ? `, ${JSON.stringify(isolated)}` : ''}`,
        shown(r));
}
check(new Set(Object.values(tags)).size === 3, 'a different ETag for each file', '3', JSON.stringify(tags));

// Revalidation: the request's header, and whether the file has changed for it.
const tag = tags['orvandel.js'];
const revalidations = [
    [`If-None-Match: ${tag}`, 304],
    [`If-None-Match: "other", ${tag}`, 304],
    [`If-None-Match: W/${tag}`, 304], // a weak match will do for GET
    ['If-None-Match: *', 304],
    ['If-None-Match: "other"', 200],
    [`If-Modified-Since: ${lastModified}`, 304], // the file's milliseconds do not count
    ['If-Modified-Since: Fri, 02 Jan 2026 03:04:04 GMT', 200],
    ['If-Modified-Since: Sat, 01 Jan 2050 00:00:00 GMT', 304],
    ['If-Modified-Since: yesterday', 200], // no date: ignored
    [`If-None-Match: "other"\r\nIf-Modified-Since: ${lastModified}`, 200], // If-None-Match decides
];
for (const [header, status] of revalidations) {
    const r = await exchange(port, get('/orvandel.js', header));
    const ok = r.status === status && r.headers.etag === tag &&
        r.body.length === (status === 304 ? 0 : bodies['orvandel.js'].length);
    check(ok, `GET /orvandel.js with ${header.replace('\r\n', ', ')}: ${status}`,
        `${status} with ETag ${tag}${status === 304 ? ' and no body' : ''}`, shown(r));
}

// The rest: what to send, the status it must get (null: a closed
// connection will do as well), and how long it may take.
const long = 'a'.repeat(20000);
const hostile = [
    ['a path of two slashes', get('//'), 404],
    ['a file under two slashes', get('//orvandel.js'), 404],
    ['absolute form with a port too high', get('http://x:99999/'), 400],
    ['absolute form with two ports', get('http://x:80:80/orvandel.js'), 400],
    ['absolute form with an unclosed address', get('http://[::1/'), 400],
    ['absolute form of another scheme', get('file:///etc/passwd'), 400],
    ['absolute form with no path', get(`http://127.0.0.1:${port}`), 200],
    ['a target of no path', get('orvandel.js'), 400],
    ['a NUL', get('/%00'), 404],
    ['a NUL after a file', get('/orvandel.js%00'), 404],
    ['a NUL, not encoded', 'GET /\0 HTTP/1.1\r\nHost: x\r\n\r\n', 400],
    ['encoded ../', get('/..%2fCMakeCache.txt'), 404],
    ['encoded ../../', get('/%2e%2e/%2e%2e/etc/passwd'), 404],
    ['encoded ..\\', get('/%2e%2e%5cCMakeCache.txt'), 404],
    ['a file of the folder not of the page', get('/CMakeCache.txt'), 404],
    ['the zip beside the page', get('/orvandel-1.0.0-web.zip'), 404],
    ['another HTML file', get('/other.html'), 404],
    ['a subfolder', get('/npm/'), 404],
    ['a file in a subfolder', get('/npm/index.js'), 404],
    ['a % of no byte', get('/%'), 400],
    ['a cut UTF-8 sequence', get('/%E0%A4%A'), 400],
    ['an over-long URL', get(`/${long}`), 431],
    ['an over-long header', get('/', `X-Long: ${long}`), 431],
    ['2,000 headers', get('/', ...Array.from({ length: 2000 }, (_, i) => `X-${i}: ${i}`)), 431],
    ['a method not served', get('/').replace(/^GET/, 'DELETE'), 405],
    ['a POST with a body', 'POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc', 405],
    ['a method no one knows', get('/').replace(/^GET/, 'FROB'), 400],
    ['a method of no letters', get('/').replace(/^GET/, '\x01\x02'), 400],
    ['OPTIONS *', 'OPTIONS * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 405],
    ['HTTP/1.1 without Host', 'GET / HTTP/1.1\r\nConnection: close\r\n\r\n', 400],
    ['HTTP/1.0, which needs no Host', 'GET /orvandel.js HTTP/1.0\r\n\r\n', 200],
    ['a version no one knows', 'GET / HTTP/7.3\r\nHost: x\r\n\r\n', 400],
    ['HTTP/2 in the words of HTTP/1', 'GET / HTTP/2.0\r\nHost: x\r\n\r\n', 505],
    ['no version', 'GET /\r\n\r\n', 505],
    ['a header of no colon', 'GET / HTTP/1.1\r\nHost x\r\n\r\n', 400],
    ['a length of no number', 'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n', 400],
    ['two lengths and chunks', 'GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nContent-Length: 4\r\n' +
        'Transfer-Encoding: chunked\r\n\r\n', 400],
    ['a TLS greeting', Buffer.from('16030100a5010000a10303', 'hex'), 400],
    ['a request cut short', 'GET /orvandel.js HTTP/1.1\r\nHo', null, { end: true }],
    ['an unfinished request, left open', 'GET / HTTP/1.1\r\nHost: x\r\n', 408, { wait: 15000 }],
];
const good = get('/orvandel.js');
async function refuses(port, cases, label = '') {
    for (const [what, bytes, status, { end = false, wait = 3000 } = {}] of cases) {
        let r;
        if (end) { // the client stops sending and closes its side
            const c = open(port);
            c.socket.end(bytes);
            r = { status: null, closed: await endsWithin(c, wait) };
            c.socket.destroy();
        } else {
            const answer = exchange(port, bytes, wait);
            if (status === 408) { // served meanwhile
                const meanwhile = await exchange(port, good);
                check(meanwhile.status === 200, `${label}${what}: a good GET served while it waits`, '200', shown(meanwhile));
            }
            r = await answer;
        }
        const answered = status === null ? r.closed && (r.status === null || r.status >= 400) :
            r.status === status && r.closed;
        check(answered, `${label}${what}: ${status ?? 'an error or a closed connection'}`,
            `${status ?? 'a status of 400 or more, or none'}, then closed within ${wait / 1000} s`, shown(r));
        const next = await exchange(port, good);
        check(next.status === 200 && next.body.equals(bodies['orvandel.js']), `${label}${what}: then a good GET`,
            `200 and orvandel.js`, shown(next));
    }
}
await refuses(port, hostile);
check(first.exitCode === null, 'the server still running', 'running', `exited ${first.exitCode}: ${first.out}`);

// As the web tests and the benchmark start it: a script put before the
// first <script> of each HTML file served (index.html, and a page from
// outside the folder that the map names), counted in its Content-Length and
// ETag, so that a browser holding the file without it is not told 304; the
// other files as they are, the same requests refused, and a page with no
// <script> refused at the start.
const outside = scratch('serve-test-outside');
writeFileSync(join(outside, 'blank.html'), '<p>blank</p>\n<script>1</script>\n');
writeFileSync(join(outside, 'bare.html'), '<p>no script</p>\n');
const before = 'window.watched = true;';
const watched = await serve(folder, 0, { files: { ...pageFiles, '/blank.html': join(outside, 'blank.html') }, before });
const wport = watched.address().port;
const put = `<script>${before}</script>\n<script>`;
for (const [target, body, ...lines] of [
    ['/', bodies['index.html'].toString('utf8').replace('<script>', put)],
    ['/blank.html', `<p>blank</p>\n${put}1</script>\n`],
    ['/orvandel.js', bodies['orvandel.js']],
    ['/', null, `If-None-Match: ${tags['index.html']}`], // the file's tag, not the page's as served
]) {
    const r = await exchange(wport, get(target, ...lines));
    const expected = Buffer.from(body ?? bodies['index.html'].toString('utf8').replace('<script>', put));
    check(r.status === 200 && r.headers['content-length'] === String(expected.length) && r.body.equals(expected),
        `with a script before the page's: GET ${target}${lines.length ? ` with ${lines[0]}` : ''}`,
        `200, ${expected.length} bytes: ${JSON.stringify(expected.toString('utf8').slice(0, 80))}...`,
        `${shown(r)} ${JSON.stringify(r.body.toString('utf8').slice(0, 80))}`);
}
await refuses(wport, hostile.filter(([, , , options]) => !options), 'with a script before the page\'s: ');
watched.close();
const refused = await serve(folder, 0, { files: { '/': join(outside, 'bare.html') }, before })
    .then((other) => { other.close(); return 'served'; }, (error) => error.message);
check(/^Expected a <script> in .*bare\.html Observed none$/.test(refused), 'a page with no <script> refused',
    'Expected a <script> in .../bare.html Observed none', refused);

// Its own command line: a port in use, an address it cannot have, bad arguments.
for (const [more, code, said] of [
    [[port], 1, `Cannot serve on 127.0.0.1:${port}: the port is in use by another program.`],
    [[0, '192.0.2.1'], 1, 'Cannot serve on 192.0.2.1:0: this machine has no such address.'],
    [[70000], 2, 'usage: node serve.mjs FOLDER [PORT [ADDRESS]]   (ADDRESS: an IP address)'],
    [[0, 'localhost'], 2, 'usage: node serve.mjs FOLDER [PORT [ADDRESS]]   (ADDRESS: an IP address)'],
]) {
    const child = start(folder, ...more);
    const [status] = await once(child, 'exit');
    check(status === code && child.out.trim() === said, `serve.mjs FOLDER ${more.join(' ')}: one line, status ${code}`,
        `${code}: ${said}`, `${status}: ${child.out.trim()}`);
}

// Which addresses it tells the user other machines can reach it on: all
// but this machine's loopback ones.
for (const [where, other] of [
    ['127.0.0.1', false], ['127.42.0.7', false], ['::1', false], ['0:0:0:0:0:0:0:1', false],
    ['::ffff:127.0.0.1', false], ['0.0.0.0', true], ['::', true], ['192.0.2.1', true], ['128.0.0.1', true],
    ['::ffff:192.0.2.1', true], ['fe80::1', true], ['::11', true], ['2001:db8::1', true],
])
    check(loopback(where) === !other, `${where}: ${other ? 'said to be reachable from other machines' : 'loopback'}`,
        other ? 'not loopback' : 'loopback', other ? 'loopback' : 'not loopback');

// Imported where no script runs, from node -e (argv[1] absent, or any word)
// and the REPL: the module and nothing else, no server started.
const url = pathToFileURL(script).href;
const asks = `import(${JSON.stringify(url)}).then((m) => console.log('imported', typeof m.serve))`;
for (const [how, args, input] of [
    ['node -e', ['-e', asks], ''],
    ['node -e with words after it', ['-e', asks, 'one', 'two'], ''],
    ['node -e as a module', ['--input-type=module', '-e', `import { serve } from ${JSON.stringify(url)}; ` +
        "console.log('imported', typeof serve);"], ''],
    ['the REPL', ['-i'], `await ${asks}\n`],
]) {
    const child = spawn(process.execPath, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (out += d));
    child.stdin.end(input);
    const [code] = await once(child, 'exit');
    check(code === 0 && /imported function/.test(out) && !/Error|usage|Serving/.test(out), `imported from ${how}`,
        'status 0, "imported function" and nothing else', `${code}: ${JSON.stringify(out)}`);
}

first.kill('SIGINT');
const [status, signal] = await once(first, 'exit');
check(status === 130, 'Ctrl+C stops it with status 130', '130', `${status} ${signal}`);

