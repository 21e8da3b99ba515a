// The server of scripts/web --serve, run as that command runs it, against
// clients that would make it hold on to them, over raw sockets to
// 127.0.0.1: requests sent at once on one connection, answered in their
// order, those after one it cannot read left unanswered; a table of
// clients that send and never read, send slowly or nothing, or hold a
// connection open, each closed in its time while a good GET is served;
// its limit of connections; and its memory with as many such clients as
// it serves at once, printed, against its memory before them.
//
// Environment: PAGE, the folder of index.html, orvandel.js and orvandel.wasm.
import { limits } from '../../web/serve.mjs';
import { address, answers, check, endsWithin, exchange, get, memory, open, pageFolder, sleep, start } from './serve_lib.mjs';

const { folder, bodies } = pageFolder();
const server = start(folder, 0);
const port = await address(server);
// A request that keeps its connection open.
const ask = (target, ...lines) => [`GET ${target} HTTP/1.1`, 'Host: 127.0.0.1', ...lines, '', ''].join('\r\n');
const list = (found) => found.map((a) => a.status).join(', ') || 'none';

// Requests sent at once on one connection: what is sent, the answers (a
// status, with the file for 200) in their order, whether the connection
// is then closed, and how long that may take. As many as may wait on a
// connection are all answered, to a client that waits a while before it
// reads them too.
const second = 1000;
const all = Array.from({ length: limits.waiting }, () => ask('/orvandel.wasm'));
const sentAtOnce = [
    ['three GETs', [ask('/'), ask('/orvandel.js'), ask('/orvandel.wasm')],
        [[200, 'index.html'], [200, 'orvandel.js'], [200, 'orvandel.wasm']], false],
    ['a GET, an Expect no one knows, a GET', [ask('/orvandel.js'), ask('/', 'Expect: frob'), ask('/')],
        [[200, 'orvandel.js'], [417], [200, 'index.html']], false],
    ['a GET, a path out of the folder, a GET', [ask('/orvandel.js'), ask('/../CMakeCache.txt'), ask('/')],
        [[200, 'orvandel.js'], [404], [200, 'index.html']], false],
    ['a GET, a method no one knows, a GET', [ask('/'), 'FROB / HTTP/1.1\r\nHost: x\r\n\r\n', ask('/orvandel.js')],
        [[200, 'index.html'], [400]], true],
    ['a GET, a header of no colon, a GET', [ask('/orvandel.wasm'), 'GET / HTTP/1.1\r\nHost x\r\n\r\n', ask('/')],
        [[200, 'orvandel.wasm'], [400]], true],
    ['a GET, an over-long header, a GET', [ask('/'), ask('/', `X-Long: ${'a'.repeat(20000)}`), ask('/')],
        [[200, 'index.html'], [431]], true],
    ['a GET, a length of 20 digits, a GET',
        [ask('/'), ask('/orvandel.js', 'Content-Length: 99999999999999999999'), ask('/')],
        [[200, 'index.html'], [400]], true],
    ['two GETs, the client then closing its side', [ask('/orvandel.js'), ask('/')],
        [[200, 'orvandel.js'], [200, 'index.html']], true, { end: true }],
    ['a GET, a request cut short by the client closing its side', [ask('/orvandel.js'), 'GET / HTTP/1.1\r\nHo'],
        [[200, 'orvandel.js'], [400]], true, { end: true }],
    [`${limits.waiting} GETs, read 2 s after`, all, all.map(() => [200, 'orvandel.wasm']), false, { late: 2 * second }],
];
async function atOnce([what, requests, expected, closes, { wait = 3 * second, late = 0, end = false } = {}]) {
    const c = open(port, { read: !late });
    c.socket[end ? 'end' : 'write'](requests.join(''));
    if (late) {
        await sleep(late);
        c.socket.resume();
    }
    await endsWithin(c, wait);
    c.socket.destroy();
    const found = answers(c.data);
    const ok = found.length === expected.length && closes === c.closed &&
        expected.every(([status, name], i) => found[i].status === status && (!name || found[i].body.equals(bodies[name])));
    const files = (list) => list.map(([status, name]) => (name ? `${status} ${name}` : status)).join(', ');
    const seen = found.map((a) => `${a.status} ${Object.keys(bodies).find((n) => bodies[n].equals(a.body)) ?? `${a.body.length} bytes`}`);
    check(ok, `sent at once: ${what}`, `${files(expected)}, then ${closes ? `closed within ${wait / second} s` : 'left open'}`,
        `${seen.join(', ') || 'none'}, then ${c.closed ? 'closed' : 'left open'}`);
}

// Clients that hold a connection: each resolves to what it saw, { closed,
// found } once the server has closed it, or the deadline has passed.
const clients = {
    // As much as a client sends at once, then a GET every 50 ms, never
    // reading an answer, until the server has closed it. Its close is seen
    // unread: the requests then sent are refused.
    flood: async (port, size, deadline = 10 * second, ...lines) => {
        const c = open(port, { read: false });
        const request = ask('/orvandel.wasm', ...lines);
        c.socket.write(request.repeat(Math.ceil(size / request.length)));
        const end = Date.now() + deadline;
        while (!c.closed && Date.now() < end) {
            await sleep(50);
            c.socket.write(request);
        }
        return { closed: c.closed, found: [] };
    },
    // The same with no first burst: the answers fill what the system holds
    // for the connection, then the server has nothing to do with it but
    // wait.
    unread: (port) => clients.flood(port, 0, 2 * limits.stalled + 15 * second),
    // A header line begun, and a byte of it every 500 ms.
    slow: async (port, deadline = limits.headers + 10 * second) => {
        const c = open(port);
        const end = Date.now() + deadline;
        c.socket.write('GET / HTTP/1.1\r\nX-Slow: ');
        while (!c.closed && Date.now() < end) {
            c.socket.write('a');
            await sleep(500);
        }
        return { closed: c.closed, found: answers(c.data) };
    },
    // A connection that sends nothing.
    silent: async (port, deadline = limits.headers + 10 * second) => {
        const c = open(port);
        return { closed: await endsWithin(c, deadline), found: answers(c.data) };
    },
    // One GET answered, the connection then kept open and unused.
    idle: async (port, deadline = limits.idle + 10 * second) => {
        const c = open(port);
        c.socket.write(ask('/orvandel.js'));
        return { closed: await endsWithin(c, deadline), found: answers(c.data) };
    },
    // A GET with a body promised and never sent.
    unsent: async (port, deadline = limits.request + 10 * second) => {
        const c = open(port);
        c.socket.write(ask('/orvandel.js', 'Content-Length: 1000000'));
        return { closed: await endsWithin(c, deadline), found: answers(c.data) };
    },
};
const kib = 1024;
const holding = [
    ['256 KiB of GETs sent at once, not read', () => clients.flood(port, 256 * kib), []],
    ['a GET every 50 ms, not read', () => clients.unread(port), []],
    ['256 KiB of GETs with an Expect no one knows, not read',
        () => clients.flood(port, 256 * kib, 10 * second, 'Expect: frob'), []],
    ['a header a byte every 500 ms', () => clients.slow(port), [408]],
    ['nothing sent', () => clients.silent(port), [408]],
    ['a connection kept open after a GET', () => clients.idle(port), [200]],
    ['a GET with a body never sent', () => clients.unsent(port), [200]],
    ['a POST of a chunk of 20 hex digits', async () => {
        const c = open(port);
        c.socket.write('POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n');
        return { closed: await endsWithin(c, 10 * second), found: answers(c.data) };
    }, [405, 400]],
];
async function holds([what, client, expected]) {
    const { closed, found } = await client();
    check(closed && list(found) === list(expected.map((status) => ({ status }))), `held: ${what}`,
        `${list(expected.map((status) => ({ status })))}, then closed by the server`,
        `${list(found)}, then ${closed ? 'closed' : 'left open at the deadline'}`);
}

// All at once, and a good GET served while they hold their connections.
const meanwhile = sleep(2 * second).then(() => exchange(port, get('/orvandel.js')));
await Promise.all([...sentAtOnce.map(atOnce), ...holding.map(holds), meanwhile.then((r) =>
    check(r.status === 200 && r.body.equals(bodies['orvandel.js']), 'a good GET served meanwhile',
        '200 and orvandel.js', `${r.status ?? 'no answer'}, ${r.body.length} bytes`))]);
check(server.exitCode === null, 'the server still running', 'running', `exited ${server.exitCode}: ${server.out}`);
server.kill();

// As many connections as it serves at once, each with an answer taken (so
// the server has them all) and a request begun: one more is closed
// unanswered, and once one of them has gone, a new one is served.
const full = start(folder, 0);
const fport = await address(full);
const held = Array.from({ length: limits.connections }, () => open(fport));
held.forEach((c) => c.socket.write(ask('/orvandel.js')));
const taken = Date.now() + 30 * second;
while (Date.now() < taken && !held.every((c) => answers(c.data).length === 1))
    await sleep(20);
held.forEach((c) => c.socket.write('GET / HTTP/1.1\r\n'));
const extra = await exchange(fport, get('/orvandel.js'));
check(held.every((c) => answers(c.data).length === 1) && extra.closed && extra.data.length === 0,
    `${limits.connections} connections held: one more`, `closed unanswered, each of the ${limits.connections} answered`,
    `${extra.closed ? 'closed' : 'left open'}, ${extra.data.length} bytes back, ` +
    `${held.filter((c) => answers(c.data).length === 1).length} answered`);
held[0].socket.destroy();
let after = { status: null };
for (const again = Date.now() + 10 * second; after.status !== 200 && Date.now() < again;)
    after = await exchange(fport, get('/orvandel.js'), second);
check(after.status === 200 && held.slice(1).every((c) => !c.closed), `${limits.connections} connections held: one gone, then a GET`,
    `200 within 10 s, the other ${limits.connections - 1} still open`,
    `${after.status ?? 'no answer'}, ${held.filter((c) => c.closed).length} closed`);
full.kill();

// Its memory: each kind of client as many times as it serves connections,
// on a server of its own that has served each file once; its resident
// memory then, and at its most once it has closed them all. A server
// holding what they send would grow with it: 1 MiB at once from each would
// take 4 times 256 KiB's.
const mixed = ['unread', 'slow', 'silent', 'idle', 'unsent'];
const kinds = [
    ['256 KiB at once, not read', (p) => clients.flood(p, 256 * kib)],
    ['1 MiB at once, not read', (p) => clients.flood(p, 1024 * kib)],
    ['a GET every 50 ms, not read', (p) => clients.unread(p)],
    ['each kind held above in turn', (p, i) => (i % 6 ? clients[mixed[i % 6 - 1]](p) : clients.flood(p, 256 * kib))],
];
// Each server is watched while they run and stopped, the test failing,
// once it holds more than 5 times its memory before them.
const grown = await Promise.all(kinds.map(async ([what, client]) => {
    const child = start(folder, 0);
    const p = await address(child);
    for (const name of ['/', '/orvandel.js', '/orvandel.wasm'])
        await exchange(p, get(name));
    const before = memory(child.pid).now;
    let most = before;
    const watch = setInterval(() => {
        most = Math.max(most, memory(child.pid)?.most ?? most);
        if (most > 6 * before) {
            clearInterval(watch);
            child.kill('SIGKILL');
        }
    }, 50);
    const seen = await Promise.all(Array.from({ length: limits.connections }, (_, i) => client(p, i)));
    clearInterval(watch);
    most = Math.max(most, memory(child.pid)?.most ?? most);
    child.kill();
    console.log(`memory: ${limits.connections} clients, ${what}: ${before.toFixed(1)} MB before, ` +
        `${most.toFixed(1)} MB at the most (${(most - before).toFixed(1)} MB more)`);
    check(seen.every((r) => r.closed), `memory: ${what}: all closed by the server`, `${limits.connections} closed`,
        `${seen.filter((r) => r.closed).length}`);
    return { what, before, more: most - before };
}));
const [small, large] = grown;
// The same first read from each, whatever follows: its peak varies with
// when the collector runs, by up to half.
check(large.more <= 2 * small.more + 32, 'memory: not more with more sent at once',
    `at most twice ${small.more.toFixed(1)} MB + 32 MB for 1 MiB each`, `${large.more.toFixed(1)} MB`);
for (const { what, before, more } of grown)
    check(more <= 5 * before, `memory: ${what}: within 5 times the server's before them`,
        `at most ${(5 * before).toFixed(1)} MB more`, `${more.toFixed(1)} MB more${more > 5 * before ? ' (stopped there)' : ''}`);
