// Serves a folder on 127.0.0.1, the files in it and nothing else.
//
//   node serve.mjs FOLDER [PORT]    PORT 0 or none: a free one
//
// Imported, serve(folder, port) resolves to the listening server.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm', // WebAssembly compiles as it streams only with it
    '.zip': 'application/zip',
};

export function serve(folder, port = 0) {
    const root = resolve(folder);
    const server = createServer(async (request, response) => {
        let path = new URL(request.url, 'http://host').pathname;
        try {
            path = decodeURIComponent(path);
        } catch {
            path = ''; // not a path at all
        }
        if (path.endsWith('/'))
            path += 'index.html';
        const file = join(root, path);
        let body = null;
        if (request.method === 'GET' && file.startsWith(root + sep) && types[extname(file)])
            body = await readFile(file).catch(() => null);
        if (body === null) {
            response.writeHead(404, { 'Content-Type': 'text/plain' });
            response.end('not found\n');
            return;
        }
        response.writeHead(200, { 'Content-Type': types[extname(file)], 'Cache-Control': 'no-cache' });
        response.end(body);
    });
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, '127.0.0.1', () => done(server));
    });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
    const [folder, port = '0'] = process.argv.slice(2);
    if (!folder || !/^\d+$/.test(port) || Number(port) > 65535) {
        console.error('usage: node serve.mjs FOLDER [PORT]');
        process.exit(2);
    }
    try {
        const server = await serve(folder, Number(port));
        console.log(`Serving ${folder} at http://127.0.0.1:${server.address().port}/ ; Ctrl+C stops it.`);
        process.on('SIGINT', () => server.close(() => process.exit(0)));
    } catch (error) {
        const why = { EADDRINUSE: 'is in use by another program', EACCES: 'may not be used by this user' };
        console.error(`Cannot serve on 127.0.0.1:${port}: the port ${why[error.code] || `gave ${error.code}`}.`);
        process.exit(1);
    }
}
