// The site's service worker: the page plays with no network once it has
// been loaded. It keeps every file of one build of the site in a cache of
// that build's own and answers the page only from there, so a page never
// mixes the files of two builds. A new build, found when the browser checks
// this script again, is fetched whole beside the old one, each file checked
// against its hash, and waits; it takes over at a navigation (a reload, the
// app opened again) where no other page of the site is open, never under a
// page that is open, so no game in progress is cut off. Then the old
// build's cache is deleted.
//
// The coach's table is the one file of the site kept otherwise: a player
// who never turns the coach on never downloads it, so it is no part of a
// build's files. It is kept once the page has fetched it, in a cache of
// its own named for its hash, which outlives the builds that bring the
// same table, and it is checked against that hash before it is kept.
//
// Several copies of the site may share an origin (/a/ and /b/), each with
// a worker of its own: every cache is named for the scope of the copy that
// made it, and a worker deletes only its own scope's.
//
// The build writes the version and the files below (hosts/web/precache.cmake);
// this file as it stands in hosts/web/page is the template.

// A hash of every file's name and content.
const Version = "@JATSI_SITE_VERSION@";
// Each file of the site, relative to this script, with its SHA-256.
const SiteFiles = {}; // @JATSI_SITE_FILES@
// The files kept only once the page fetched them, each with its SHA-256.
const RuntimeFiles = {}; // @JATSI_RUNTIME_FILES@

const Scope = self.registration.scope;
// The space ends the scope's path, in which a space is always escaped.
const CachePrefix = `jatsi ${new URL(Scope).pathname} `;
const CacheName = CachePrefix + Version;
const runtimeCacheName = name => `${CachePrefix}${name}-${RuntimeFiles[name].slice(0, 16)}`;
const RuntimeCacheNames = Object.keys(RuntimeFiles).map(runtimeCacheName);
// Before caches were named for their scope, a build's was "jatsi-" and its
// version, the table's "jatsi-opas.bin-" and its hash's start.
const UnscopedPrefix = "jatsi-";

// The type each file is kept with, by the end of its name: a file's bytes
// are checked against its hash, its type is what its name needs, whatever
// a host sent with it (a module script or the page with another type would
// be refused by the browser at every load).
const Types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
    ".bin": "application/octet-stream",
};

function typeOf(name, response) {
    const type = Types[name.slice(name.lastIndexOf("."))];
    return type ?? response.headers.get("Content-Type") ?? "application/octet-stream";
}

function hex(buffer) {
    return [...new Uint8Array(buffer)].map(byte => byte.toString(16).padStart(2, "0")).join("");
}

// A file whose bytes are not those of this build: the server (or a proxy,
// or a host that changes what it serves) has other ones.
class OtherBytes extends Error {
    constructor(name, response, bytes) {
        super(`${name} is not the file of build ${Version}`);
        this.file = name;
        this.response = response;
        this.bytes = bytes;
    }
}

// A file of this build from the server, past any HTTP cache, as the caches
// keep it: its bytes in a response of its own with the type its name needs,
// never the response that came (one that followed a redirect is refused as
// the answer to a navigation). Fails with OtherBytes when the bytes are not
// the file's of this build, with an Error when none came.
async function fetchChecked(name, hash) {
    const response = await fetch(new Request(name, {cache: "reload"}));
    if (!response.ok) {
        throw new Error(`${name}: ${response.status} ${response.statusText}`);
    }
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest("SHA-256", bytes)) !== hash) {
        throw new OtherBytes(name, response, bytes);
    }
    return new Response(bytes, {headers: {"Content-Type": typeOf(name, response)}});
}

// Every file fetched and checked, and only then put in the build's cache;
// where that fails, the cache goes again unless an earlier worker of the
// same files made it. The pages of the site are told when the server's
// files are not this build's: then the site cannot be kept for offline play.
self.addEventListener("install", event => {
    event.waitUntil(
        (async () => {
            const existed = await caches.has(CacheName);
            try {
                const names = Object.keys(SiteFiles);
                const responses = await Promise.all(
                    names.map(name => fetchChecked(name, SiteFiles[name])),
                );
                const cache = await caches.open(CacheName);
                await Promise.all(names.map((name, index) => cache.put(name, responses[index])));
            } catch (error) {
                if (!existed) {
                    await caches.delete(CacheName);
                }
                if (error instanceof OtherBytes) {
                    await tellPages({jatsi: "other-bytes", file: error.file});
                }
                throw error;
            }
        })(),
    );
});

async function tellPages(message) {
    for (const page of await self.clients.matchAll({type: "window", includeUncontrolled: true})) {
        page.postMessage(message);
    }
}

self.addEventListener("activate", event => {
    event.waitUntil(
        (async () => {
            const names = await caches.keys();
            const older = names.filter(
                name =>
                    name.startsWith(CachePrefix) &&
                    name !== CacheName &&
                    !RuntimeCacheNames.includes(name),
            );
            const unscoped = await unscopedOfThisScope(names);
            await Promise.all([...older, ...unscoped].map(name => caches.delete(name)));
            // The first build's worker takes the page that installed it at once,
            // so that page goes on playing offline. A later build's waits for
            // the next navigation (above): the pages open now are the old one's.
            if (older.length === 0 && unscoped.length === 0) {
                await self.clients.claim();
            }
        })(),
    );
});

// The caches named before caches were named for their scope that this
// scope's builds made: each file they hold is a file of the site in this
// scope. Those of another copy of the site, and empty ones, whose copy
// cannot be told, are left alone.
async function unscopedOfThisScope(names) {
    const ours = [];
    for (const name of names.filter(name => name.startsWith(UnscopedPrefix))) {
        const requests = await (await caches.open(name)).keys();
        const inScope = request => {
            const file = request.url.startsWith(Scope) ? request.url.slice(Scope.length) : "";
            return Object.hasOwn(SiteFiles, file) || Object.hasOwn(RuntimeFiles, file);
        };
        if (requests.length > 0 && requests.every(inScope)) {
            ours.push(name);
        }
    }
    return ours;
}

// The pages of this copy of the site.
async function pagesOfTheSite() {
    const pages = await self.clients.matchAll({type: "window", includeUncontrolled: true});
    return pages.filter(page => page.url.startsWith(Scope));
}

// A new build takes over only where no other page of the site is open. At
// a navigation the worker cannot tell the page it replaces (a reload's) from
// another tab's, and a tab being opened is no page yet: so a navigation
// while other pages are open gets a bridge page, which asks again once it
// is the tab's only page; the new build takes over where it is the site's
// only one, and it loads this build's page otherwise. The bridges
// answered so far, by client id, whose next navigation (that load) is
// answered from this build; and whether the waiting build was asked to
// take over.
const bridges = new Set();
let handingOver = null;

self.addEventListener("message", event => {
    if (event.data === "take-over" && event.source instanceof ServiceWorker) {
        // Only the worker of the build that is running asks this.
        self.skipWaiting();
    } else if (event.data === "may-take-over" && event.source instanceof WindowClient) {
        event.waitUntil(mayTakeOver(event.source, event.ports[0]));
    }
});

// A bridge asks: the waiting build takes over where the bridge is the
// site's only page; it is told to wait for that, or to load again.
async function mayTakeOver(bridge, reply) {
    const waiting = self.registration.waiting;
    const alone = (await pagesOfTheSite()).every(page => page.id === bridge.id);
    if (waiting && alone) {
        takeOver(waiting);
    }
    reply?.postMessage(waiting && alone ? "wait" : "load");
}

function takeOver(waiting) {
    handingOver = waiting;
    waiting.postMessage("take-over");
}

// Whether this navigation gets the bridge page: a build waits, and either
// no page of the site is open (the waiting build is asked to take over
// now), or pages are open and none of them is a bridge that was answered.
async function bridged(event) {
    const waiting = self.registration.waiting;
    if (!waiting) {
        return false;
    }
    if (handingOver === waiting) {
        return true;
    }
    const pages = await pagesOfTheSite();
    for (const id of bridges) {
        if (!pages.some(page => page.id === id)) {
            bridges.delete(id);
        }
    }
    if (pages.length === 0) {
        takeOver(waiting);
        return true;
    }
    if (pages.some(page => bridges.has(page.id))) {
        return false;
    }
    bridges.add(event.resultingClientId);
    return true;
}

// The bridge: a page black like the game's that asks this worker whether
// the new build may take over now, and loads again once it has, or at once
// where it may not (and again a moment later where it may run no script).
function bridgePage() {
    const page = `<!doctype html>
<meta charset="utf-8">
<meta http-equiv="refresh" content="3">
<link rel="icon" type="image/png" href="favicon.png">
<style>html { background: #000; }</style>
<script>
navigator.serviceWorker.getRegistration().then(registration => {
    const next = registration?.waiting;
    const running = navigator.serviceWorker.controller;
    let loading = false;
    const again = () => {
        if (!loading) {
            loading = true;
            location.reload();
        }
    };
    if (!next || !running) {
        again();
        return;
    }
    next.addEventListener("statechange", () => next.state !== "installed" && again());
    const channel = new MessageChannel();
    channel.port1.onmessage = event =>
        (event.data === "load" || next.state !== "installed") && again();
    running.postMessage("may-take-over", [channel.port2]);
}, () => location.reload());
</script>`;
    return new Response(page, {
        headers: {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"},
    });
}

// Pages loaded from the server whole where this build's files are gone
// from its cache and from the server (a newer build is there), by client
// id: their files come from the server too.
const serverPages = new Set();

async function answer(event, name) {
    const request = event.request;
    if (request.mode === "navigate") {
        if (await bridged(event)) {
            return bridgePage();
        }
    } else if (serverPages.has(event.clientId)) {
        return fetch(request);
    }
    const cache = await caches.open(CacheName);
    return (await cache.match(name)) ?? putBack(event, name, cache);
}

// A file of this build its cache lacks (the cache was cleared): fetched
// again and, where it is still this build's, put back with every other
// missing file of the build, so the next load plays offline again. Where
// the server has a newer build, a page of this build gets none of its
// files (a module of another build would run under this one's), a page
// being loaded gets the server's own, and the browser is asked to look for
// that build's worker.
async function putBack(event, name, cache) {
    let response;
    try {
        response = await fetchChecked(name, SiteFiles[name]);
    } catch (error) {
        if (!(error instanceof OtherBytes)) {
            return fetch(event.request);
        }
        event.waitUntil(self.registration.update().catch(() => {}));
        if (event.request.mode !== "navigate") {
            return new Response(`${name}: not the file of build ${Version}\n`, {
                status: 503,
                statusText: "Another build",
                headers: {"Content-Type": "text/plain; charset=utf-8"},
            });
        }
        if (event.resultingClientId) {
            serverPages.add(event.resultingClientId);
        }
        return new Response(error.bytes, {
            headers: {"Content-Type": typeOf(name, error.response)},
        });
    }
    event.waitUntil(
        (async () => {
            await cache.put(name, response.clone());
            await putBackAll(cache);
        })().catch(() => {
            // Tried again at the next file found missing.
        }),
    );
    return response;
}

let puttingBack = null;

// Every file of this build its cache lacks, fetched and checked, and put
// back where it is this build's; once at a time.
function putBackAll(cache) {
    puttingBack ??= (async () => {
        const kept = new Set((await cache.keys()).map(request => request.url.slice(Scope.length)));
        const missing = Object.keys(SiteFiles).filter(name => !kept.has(name));
        await Promise.all(
            missing.map(async name => {
                try {
                    await cache.put(name, await fetchChecked(name, SiteFiles[name]));
                } catch {
                    // Not this build's, or not there: the page is answered
                    // from the server when it asks for it.
                }
            }),
        );
    })().finally(() => {
        puttingBack = null;
    });
    return puttingBack;
}

// A file kept once fetched: from its cache, else from the server, and kept
// when it is this build's.
async function answerKept(event, name) {
    const cache = await caches.open(runtimeCacheName(name));
    const kept = await cache.match(name);
    if (kept) {
        return kept;
    }
    const response = await fetch(event.request);
    if (response.ok) {
        const copy = response.clone();
        event.waitUntil(
            (async () => {
                const bytes = await copy.arrayBuffer();
                if (hex(await crypto.subtle.digest("SHA-256", bytes)) === RuntimeFiles[name]) {
                    await cache.put(
                        name,
                        new Response(bytes, {headers: {"Content-Type": typeOf(name, copy)}}),
                    );
                }
            })().catch(() => {
                // Not kept: the next fetch asks the server again.
            }),
        );
    }
    return response;
}

self.addEventListener("fetch", event => {
    const request = event.request;
    if (request.method !== "GET") {
        return;
    }
    const url = new URL(request.url);
    const scope = new URL(Scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
        return;
    }
    const name = url.pathname.slice(scope.pathname.length) || "index.html";
    if (Object.hasOwn(SiteFiles, name)) {
        event.respondWith(answer(event, name));
    } else if (Object.hasOwn(RuntimeFiles, name)) {
        event.respondWith(answerKept(event, name));
    }
});
