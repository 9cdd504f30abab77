// A static file server on the loopback interface, for the site under test.
import {createReadStream} from "node:fs";
import {readFile, stat} from "node:fs/promises";
import {createServer} from "node:http";
import {extname, join, normalize, sep} from "node:path";

const MimeTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".svg": "image/svg+xml",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".txt": "text/plain; charset=utf-8",
};

export function mimeType(path) {
    return MimeTypes[extname(path).toLowerCase()] ?? "application/octet-stream";
}

// The file a request path names inside root, or null for one that leaves it.
function fileOf(root, urlPath) {
    let path;
    try {
        path = decodeURIComponent(urlPath.split("?")[0]);
    } catch {
        return null;
    }
    if (path.endsWith("/")) {
        path += "index.html";
    }
    const file = normalize(join(root, path));
    return file.startsWith(normalize(root) + sep) ? file : null;
}

// Serves root on 127.0.0.1 at a port the system picks, with these headers
// besides its own on every file; resolves to the site's address
// ("http://127.0.0.1:PORT/"), the paths asked for so far, in order
// (requests), and a close(). A request for one of the paths in held is
// answered only once release() is called: a server that stalls. The first
// notFound[path] requests for a path (Infinity: every one) are answered 404
// at once, held or not: a file missing for a while, or for good. A path in
// faults is answered with that fault: an HTTP status (a number), "cut" (the
// file's headers and length, half its bytes, then the connection closed)
// or "drop" (the connection closed with no answer). The other options make
// a host that is set up otherwise, path by path, each read at every request
// so that a test may change it as it goes: redirects sends a path's request
// on to another address (301), types gives a path another Content-Type, and
// cut sends only the first bytes of a path's file, as a whole answer of that
// length.
export async function serveDirectory(
    root,
    headers = {},
    {held = [], notFound = {}, faults = {}, redirects = {}, types = {}, cut = {}} = {},
) {
    const requests = [];
    const refusals = new Map(Object.entries(notFound));
    let release;
    const released = new Promise(resolve => {
        release = resolve;
    });
    const server = createServer(async (request, response) => {
        const path = request.url.split("?")[0];
        requests.push(path);
        const refused = refusals.get(path) > 0;
        if (refused) {
            refusals.set(path, refusals.get(path) - 1);
        } else if (held.includes(path)) {
            await released;
        }
        const file = fileOf(root, request.url);
        const info = file && (await stat(file).catch(() => null));
        const fault = faults[path];
        if (typeof fault === "number") {
            response.writeHead(fault, {"Content-Type": "text/plain"}).end("refused\n");
        } else if (fault === "drop") {
            request.socket.destroy();
        } else if (fault === "cut" && info?.isFile()) {
            response.writeHead(200, {
                "Content-Type": mimeType(file),
                "Content-Length": info.size,
                "Cache-Control": "no-store",
            });
            const bytes = await readFile(file).catch(() => Buffer.alloc(0));
            response.write(bytes.subarray(0, bytes.length >> 1), () => request.socket.destroy());
        } else if (request.method !== "GET" && request.method !== "HEAD") {
            response.writeHead(405, {Allow: "GET, HEAD"}).end();
        } else if (Object.hasOwn(redirects, path)) {
            response.writeHead(301, {Location: redirects[path], "Cache-Control": "no-store"}).end();
        } else if (refused || !info?.isFile()) {
            response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
        } else {
            const length = Object.hasOwn(cut, path) ? Math.min(cut[path], info.size) : info.size;
            response.writeHead(200, {
                "Content-Type": types[path] ?? mimeType(file),
                "Content-Length": length,
                "Cache-Control": "no-store",
                ...headers,
            });
            if (request.method === "HEAD" || length === 0) {
                response.end();
            } else {
                // A file gone since it was found (a test's copy of the site
                // removed while a worker still fetches) ends the answer
                // short, as a host that lost it would.
                createReadStream(file, {end: length - 1})
                    .on("error", () => response.destroy())
                    .pipe(response);
            }
        }
    });
    await new Promise((resolve, reject) => {
        server.once("error", reject);
        server.listen(0, "127.0.0.1", resolve);
    });
    const {port} = server.address();
    return {
        url: `http://127.0.0.1:${port}/`,
        requests,
        release,
        close: () =>
            new Promise(resolve => {
                server.closeAllConnections?.();
                server.close(resolve);
            }),
    };
}
