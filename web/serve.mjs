// Serves the web page's three files from a folder, on 127.0.0.1 unless told
// another address: index.html (for / too), orvandel.js and orvandel.wasm,
// and nothing else. GET and HEAD, with Content-Length, Last-Modified and
// ETag, and 304 to a request whose If-None-Match or If-Modified-Since holds
// what the browser already has; the HTML with the headers that give the page
// a browser process of its own (pageHeaders). Every request gets an answer
// or has its connection closed, in the order asked; none ends the server,
// and no client makes it hold more than its limits allow (limits).
//
//   node serve.mjs FOLDER [PORT [ADDRESS]]    PORT 0 or none: a free one
//
// ADDRESS other than a loopback one (127.0.0.0/8, ::1) serves the page to
// every machine that can reach it, as asked: the server says so when it
// starts.
//
// Imported, serve(folder, port, { address, files, headers, before }) resolves
// to the listening server; files maps each path it serves to a file (in the
// folder unless an absolute path), headers go with each file served, and
// before, a script's text, goes in each HTML file served just ahead of its
// first <script> (the tests and the benchmark watch the page with it).
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { realpathSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { SocketAddress } from 'node:net';
import { extname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

export const pageFiles = {
    '/': 'index.html',
    '/index.html': 'index.html',
    '/orvandel.js': 'orvandel.js',
    '/orvandel.wasm': 'orvandel.wasm',
};

// Cross-origin isolation for the page: WebKit then runs it in a web process
// of its own, not one it shares with other pages (docs/web.md, "Hosting the
// page"), and the benchmark, which serves it alike, reads the same timers.
// The page loads nothing from another origin, so nothing it loads is refused.
export const pageHeaders = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
};

// What one client may hold of the server, whatever it sends (the memory
// this comes to: docs/web.md, "The page's server"). Answers on a connection
// are made one at a time, each once the one before it is taken, so a
// connection holds one file's answer at most; its requests are read only
// while fewer than `reading` wait and its socket takes what is written.
export const limits = {
    connections: 32, // at once; one more is closed unanswered
    reading: 4, // requests waiting on a connection before it is read no more
    waiting: 32, // requests waiting on a connection (sent at once): one more closes it
    headers: 10000, // ms for a request's header (the first from the connection's start): else 408
    request: 20000, // ms for a whole request
    idle: 5000, // ms a connection is kept open between requests
    // ms of a connection taking nothing of an answer (twice that at most:
    // node:http gives a write under way a second period), or sending
    // nothing, after which it is closed; longer than `headers`, which
    // answers a request not whole in time with 408.
    stalled: 15000,
};

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm', // WebAssembly compiles as it streams only with it
};

// The path of a request target in origin form (/path?query) or absolute
// form (http://host:port/path?query), or null for anything else.
export function targetPath(target) {
    let path = target;
    const absolute = /^http:\/\/([^/?#]*)(.*)$/i.exec(target);
    if (absolute) {
        const authority = /^(?:[A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(?::(\d{0,5}))?$/.exec(absolute[1]);
        if (!authority || Number(authority[1] || 0) > 65535)
            return null;
        path = absolute[2] || '/';
    }
    if (!path.startsWith('/'))
        return null;
    path = path.replace(/[?#].*$/s, '');
    try {
        return decodeURIComponent(path);
    } catch {
        return null; // a % that encodes no character
    }
}

// Whether what the browser holds (its If-None-Match, or failing that its
// If-Modified-Since) is the file as it is now.
function fresh(headers, etag, modified) {
    const match = headers['if-none-match'];
    if (match !== undefined)
        return match.trim() === '*' || match.split(',').some((tag) => tag.trim().replace(/^W\//, '') === etag);
    const since = Date.parse(headers['if-modified-since'] || '');
    return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

function plain(response, status, text, extra = {}) {
    response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8',
        'Content-Length': Buffer.byteLength(text), ...extra });
    response.end(text);
}

// The text of an HTML file with the script before its first <script>.
function put(html, before, file) {
    const at = html.indexOf('<script>');
    if (at < 0)
        throw new Error(`Expected a <script> in ${file} Observed none`);
    return `${html.slice(0, at)}<script>${before}</script>\n${html.slice(at)}`;
}

async function answer(root, { files, headers: extra, before }, request, response) {
    if (request.httpVersionMajor !== 1) // 0.9 (no version at all) or 2.0 in HTTP/1's syntax
        return plain(response, 505, 'HTTP/1.0 or HTTP/1.1 only\n');
    if (request.method !== 'GET' && request.method !== 'HEAD')
        return plain(response, 405, 'method not allowed\n', { Allow: 'GET, HEAD' });
    const path = targetPath(request.url);
    if (path === null)
        return plain(response, 400, 'bad request\n');
    if (!Object.hasOwn(files, path))
        return plain(response, 404, 'not found\n');
    const file = resolve(root, files[path]);
    let body, modified;
    try {
        modified = (await stat(file)).mtimeMs;
        body = await readFile(file);
    } catch {
        return plain(response, 404, 'not found\n');
    }
    if (before !== null && extname(file) === '.html')
        body = Buffer.from(put(body.toString('utf8'), before, file));
    const etag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 27)}"`;
    const headers = {
        'Cache-Control': 'no-cache', // asked again each time, answered 304 while unchanged
        ETag: etag,
        'Last-Modified': new Date(modified).toUTCString(),
        ...(extname(file) === '.html' ? pageHeaders : {}),
        ...extra,
    };
    if (fresh(request.headers, etag, modified)) {
        response.writeHead(304, headers);
        return response.end();
    }
    response.writeHead(200, { ...headers, 'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length, 'X-Content-Type-Options': 'nosniff' });
    response.end(body); // left out for HEAD by node:http
}

// The port (a number: SocketAddress aborts the process on a string) and the
// address are node's to refuse (ERR_SOCKET_BAD_PORT, ERR_INVALID_ADDRESS,
// thrown at once): an address is an IP address, never a name to look up.
// scripts/web --serve has refused a bad one before building.
export async function serve(folder, port = 0, { address = '127.0.0.1', files = pageFiles, headers = {}, before = null } = {}) {
    const at = new SocketAddress({ address, port, family: address.includes(':') ? 'ipv6' : 'ipv4' });
    const root = resolve(folder);
    // A page without a <script> is refused here, not at its first request.
    if (before !== null)
        for (const file of Object.values(files))
            if (extname(file) === '.html')
                put(await readFile(resolve(root, file), 'utf8'), before, file);
    const server = createServer({
        headersTimeout: limits.headers,
        requestTimeout: limits.request,
        keepAliveTimeout: limits.idle,
        connectionsCheckingInterval: 1000,
    });
    // Each connection's line of requests: those waiting for their answers,
    // the first being answered; after a request it could not read, the
    // answer to that, sent once those before it are.
    const lines = new WeakMap();
    const next = (line) => {
        if (line.socket.destroyed)
            line.waiting.length = 0; // the client has gone: nothing more to answer
        else if (line.waiting.length)
            line.waiting[0]();
        else if (line.last)
            line.last();
        hold(line);
    };
    // Reading stops while answers wait for the socket to take them, and
    // stays stopped whoever else (node:http on 'drain') resumes it.
    const hold = (line) => {
        const { socket } = line;
        line.held = line.waiting.length >= limits.reading || socket.writableNeedDrain;
        if (line.held)
            socket.pause();
        else if (socket.isPaused() && !line.closing)
            socket.resume();
    };
    // Each request joins its connection's line; `respond` answers it in its
    // turn.
    const take = (request, response, respond) => {
        const line = lines.get(request.socket);
        if (!line || line.closing)
            return; // after a request it could not read: the connection ends
        if (line.waiting.length >= limits.waiting) {
            line.closing = true; // what it has sent would take more than a connection may hold
            return request.socket.destroy();
        }
        line.waiting.push(() => {
            response.once('close', () => {
                line.waiting.shift();
                next(line);
            });
            respond().catch((error) => {
                console.error(`serve.mjs: ${request.method} ${request.url}: ${error.message}`);
                if (!response.headersSent)
                    plain(response, 500, 'internal error\n');
                else
                    response.destroy();
            });
        });
        if (line.waiting.length === 1)
            line.waiting[0]();
        hold(line);
    };
    server.on('request', (request, response) =>
        take(request, response, () => answer(root, { files, headers, before }, request, response)));
    // An Expect header other than 100-continue, which node:http would
    // answer at once, out of the line.
    server.on('checkExpectation', (request, response) =>
        take(request, response, async () => plain(response, 417, 'expectation failed\n')));
    server.maxConnections = limits.connections;
    server.timeout = limits.stalled;
    // A client that has sent its last request and closed its side of the
    // connection still gets its answers, the connection closed after them.
    server.httpAllowHalfOpen = true;
    server.on('connection', (socket) => {
        const line = { socket, waiting: [], held: false, closing: false, last: null };
        lines.set(socket, line);
        socket.on('resume', () => line.held && socket.pause());
        socket.on('drain', () => hold(line));
    });
    // What node:http cannot parse as a request (a bad method, an over-long
    // line or header, a cut request) or not whole in time: an answer where
    // the socket still takes one, after those of the requests before it,
    // then the connection closed.
    server.on('clientError', (error, socket) => {
        const status = { HPE_HEADER_OVERFLOW: 431, HPE_HEADERS_OVERFLOW: 431,
            ERR_HTTP_REQUEST_TIMEOUT: 408 }[error.code] || 400;
        const reason = { 400: 'Bad Request', 408: 'Request Timeout', 431: 'Request Header Fields Too Large' };
        const line = lines.get(socket);
        if (!line || !socket.writable || socket.writableEnded || error.code === 'ECONNRESET')
            return socket.destroy();
        line.closing = true;
        line.last = () => {
            line.last = null;
            if (socket.writable && !socket.writableEnded)
                socket.end(`HTTP/1.1 ${status} ${reason[status]}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
        };
        // node:http stops the socket's timeout for an error: the answers
        // still to send get it back.
        socket.setTimeout(limits.stalled, () => socket.destroy());
        if (!line.waiting.length)
            line.last();
    });
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(at.port, at.address, () => {
            server.off('error', fail);
            server.on('error', (error) => console.error(`serve.mjs: ${error.message}`));
            done(server);
        });
    });
}

// Whether an IP address is one of this machine's loopback ones, which no
// other machine reaches: 127.0.0.0/8 and ::1, also as IPv4 in IPv6.
export function loopback(address) {
    const v4 = /^(?:::ffff:)?(\d+)\.\d+\.\d+\.\d+$/i.exec(address);
    if (v4)
        return Number(v4[1]) === 127;
    return /^(?:0{0,4}:){1,7}0{0,3}1$|^::1$/.test(address);
}

// Run as a command, not imported (from another module, `node -e` or the
// REPL, where there is no script and argv[1] may be anything).
function command() {
    try {
        return process.argv[1] !== undefined && import.meta.url === pathToFileURL(realpathSync(process.argv[1])).href;
    } catch {
        return false;
    }
}

if (command()) {
    const [folder, port = '0', address = '127.0.0.1'] = process.argv.slice(2);
    const shown = address.includes(':') ? `[${address}]` : address;
    const usage = () => {
        console.error('usage: node serve.mjs FOLDER [PORT [ADDRESS]]   (ADDRESS: an IP address)');
        process.exit(2);
    };
    if (!folder)
        usage();
    try {
        const server = await serve(folder, Number(port), { address });
        console.log(`Serving ${folder} at http://${shown}:${server.address().port}/ ; Ctrl+C stops it.`);
        if (!loopback(address))
            console.log(`Any machine that reaches ${shown} can load the page: the address asked for is not this machine's loopback.`);
        // 130, as for any command that Ctrl+C ends: scripts/web --serve is this.
        process.on('SIGINT', () => {
            server.close(() => process.exit(130));
            server.closeAllConnections();
        });
    } catch (error) {
        if (error.code === 'ERR_SOCKET_BAD_PORT' || error.code === 'ERR_INVALID_ADDRESS')
            usage();
        const why = { EADDRINUSE: 'the port is in use by another program',
            EACCES: 'the port may not be used by this user', EADDRNOTAVAIL: 'this machine has no such address' };
        console.error(`Cannot serve on ${shown}:${port}: ${why[error.code] || `the port gave ${error.code}`}.`);
        process.exit(1);
    }
}
