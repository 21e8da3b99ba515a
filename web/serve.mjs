// Serves the web page's three files from a folder, on 127.0.0.1 unless told
// another address: index.html (for / too), orvandel.js and orvandel.wasm,
// and nothing else. GET and HEAD, with Content-Length, Last-Modified and
// ETag, and 304 to a request whose If-None-Match or If-Modified-Since holds
// what the browser already has. Every request gets an answer or has its
// connection closed; none ends the server.
//
//   node serve.mjs FOLDER [PORT [ADDRESS]]    PORT 0 or none: a free one
//
// Imported, serve(folder, port, { address, files, headers, before }) resolves
// to the listening server; files maps each path it serves to a file (in the
// folder unless an absolute path), headers go with each file served, and
// before, a script's text, goes in each HTML file served just ahead of its
// first <script> (the tests and the benchmark watch the page with it).
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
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
        // A request whose header has not come whole within 10 s is answered 408.
        headersTimeout: 10000,
        requestTimeout: 20000,
        connectionsCheckingInterval: 1000,
    }, (request, response) => {
        answer(root, { files, headers, before }, request, response).catch((error) => {
            console.error(`serve.mjs: ${request.method} ${request.url}: ${error.message}`);
            if (!response.headersSent)
                plain(response, 500, 'internal error\n');
            else
                response.destroy();
        });
    });
    // What node:http cannot parse as a request (a bad method, an over-long
    // line or header, a cut request): an answer where the socket still takes
    // one, then the connection closed.
    server.on('clientError', (error, socket) => {
        const status = { HPE_HEADER_OVERFLOW: 431, HPE_HEADERS_OVERFLOW: 431,
            ERR_HTTP_REQUEST_TIMEOUT: 408 }[error.code] || 400;
        const reason = { 400: 'Bad Request', 408: 'Request Timeout', 431: 'Request Header Fields Too Large' };
        if (socket.writable && !socket.writableEnded && error.code !== 'ECONNRESET')
            socket.end(`HTTP/1.1 ${status} ${reason[status]}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
        else
            socket.destroy();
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

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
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
