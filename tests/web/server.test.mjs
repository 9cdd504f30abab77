// The test server serves the site's files with the types a browser insists
// on (a module script must be JavaScript, compileStreaming wants wasm) and
// nothing outside the site.
import assert from "node:assert/strict";
import {mkdir, mkdtemp, rm, writeFile} from "node:fs/promises";
import {request} from "node:http";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, test} from "node:test";
import {serveDirectory} from "./lib/server.mjs";

let work;
let site;

before(async () => {
    work = await mkdtemp(join(tmpdir(), "jatsi-server-"));
    await mkdir(join(work, "site"));
    await writeFile(join(work, "secret"), "outside the site");
    for (const name of ["index.html", "jatsi.wasm", "host.js", "favicon.png"]) {
        await writeFile(join(work, "site", name), `contents of ${name}`);
    }
    site = await serveDirectory(join(work, "site"));
});

after(async () => {
    await site.close();
    await rm(work, {recursive: true, force: true});
});

// A request sent as written, without the client's own tidying of the path.
function get(path) {
    return new Promise((resolve, reject) => {
        const {port} = new URL(site.url);
        request({host: "127.0.0.1", port, path}, response => {
            let body = "";
            response.on("data", chunk => {
                body += chunk;
            });
            response.on("end", () =>
                resolve({
                    status: response.statusCode,
                    type: response.headers["content-type"],
                    body,
                }),
            );
        })
            .on("error", reject)
            .end();
    });
}

test("each kind of file comes with its type, from the loopback interface", async () => {
    assert.match(site.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    for (const [path, type, name] of [
        ["/", "text/html; charset=utf-8", "index.html"],
        ["/index.html", "text/html; charset=utf-8", "index.html"],
        ["/jatsi.wasm", "application/wasm", "jatsi.wasm"],
        ["/host.js", "text/javascript; charset=utf-8", "host.js"],
        ["/favicon.png", "image/png", "favicon.png"],
    ]) {
        const response = await get(path);
        assert.deepEqual(response, {status: 200, type, body: `contents of ${name}`}, path);
    }
});

test("a missing file or one outside the site is not found", async () => {
    for (const path of ["/jatsi.js", "/../secret", "/%2e%2e/secret", "/%2E%2E%2Fsecret", "/%zz"]) {
        assert.equal((await get(path)).status, 404, path);
    }
});
