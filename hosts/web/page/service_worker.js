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
// The build writes the version and the files below (hosts/web/precache.cmake);
// this file as it stands in hosts/web/page is the template.

// A hash of every file's name and content.
const Version = "@JATSI_SITE_VERSION@";
// Each file of the site, relative to this script, with its SHA-256.
const SiteFiles = {}; // @JATSI_SITE_FILES@
// The files kept only once the page fetched them, each with its SHA-256.
const RuntimeFiles = {}; // @JATSI_RUNTIME_FILES@

const CachePrefix = "jatsi-";
const CacheName = CachePrefix + Version;
const runtimeCacheName = name => `${CachePrefix}${name}-${RuntimeFiles[name].slice(0, 16)}`;
const RuntimeCacheNames = Object.keys(RuntimeFiles).map(runtimeCacheName);

function hex(buffer) {
    return [...new Uint8Array(buffer)].map(byte => byte.toString(16).padStart(2, "0")).join("");
}

// A file of this build from the server, past any HTTP cache, or a failure
// when what came is another build's (a server or a proxy half way through
// an update): the install fails and the browser tries again later.
async function fetchChecked(name) {
    const response = await fetch(new Request(name, {cache: "reload"}));
    if (!response.ok) {
        throw new Error(`${name}: ${response.status} ${response.statusText}`);
    }
    const digest = await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer());
    if (hex(digest) !== SiteFiles[name]) {
        throw new Error(`${name} is not the file of build ${Version}`);
    }
    return response;
}

self.addEventListener("install", event => {
    event.waitUntil(
        (async () => {
            const cache = await caches.open(CacheName);
            const names = Object.keys(SiteFiles);
            const responses = await Promise.all(names.map(fetchChecked));
            await Promise.all(names.map((name, index) => cache.put(name, responses[index])));
        })(),
    );
});

self.addEventListener("activate", event => {
    event.waitUntil(
        (async () => {
            const older = (await caches.keys()).filter(
                name =>
                    name.startsWith(CachePrefix) &&
                    name !== CacheName &&
                    !RuntimeCacheNames.includes(name),
            );
            await Promise.all(older.map(name => caches.delete(name)));
            // The first build's worker takes the page that installed it at once,
            // so that page goes on playing offline. A later build's waits for
            // the next navigation (above): the pages open now are the old one's.
            if (older.length === 0) {
                await self.clients.claim();
            }
        })(),
    );
});

// Only the worker of the build that is running asks a waiting one to take
// over, at a navigation.
self.addEventListener("message", event => {
    if (event.data === "take-over" && event.source instanceof ServiceWorker) {
        self.skipWaiting();
    }
});

// A waiting build asked to take over when this navigation is the only page
// of the site (a reload of it, or the app opened again); true when it was.
async function handOver() {
    const waiting = self.registration.waiting;
    if (!waiting) {
        return false;
    }
    const pages = await self.clients.matchAll({type: "window", includeUncontrolled: true});
    if (pages.length > 1) {
        return false;
    }
    waiting.postMessage("take-over");
    return true;
}

// The navigation again once the new build's worker is the active one, which
// it becomes only after this worker has answered: a page that waits for it
// and loads again, black like the game's (and again a moment later where
// it may run no script).
function navigateAgain() {
    const page = `<!doctype html>
<meta charset="utf-8">
<meta http-equiv="refresh" content="1">
<link rel="icon" type="image/png" href="favicon.png">
<style>html { background: #000; }</style>
<script>
navigator.serviceWorker.getRegistration().then(registration => {
    const next = registration?.waiting;
    const again = () => location.reload();
    if (!next) {
        again();
    } else {
        next.addEventListener("statechange", () => next.state !== "installed" && again());
    }
});
</script>`;
    return new Response(page, {
        headers: {"Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store"},
    });
}

async function answer(request, name) {
    if (request.mode === "navigate" && (await handOver())) {
        return navigateAgain();
    }
    const cache = await caches.open(CacheName);
    return (await cache.match(name)) ?? fetch(request);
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
                const digest = await crypto.subtle.digest(
                    "SHA-256",
                    await copy.clone().arrayBuffer(),
                );
                if (hex(digest) === RuntimeFiles[name]) {
                    await cache.put(name, copy);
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
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
        return;
    }
    const name = url.pathname.slice(scope.pathname.length) || "index.html";
    if (Object.hasOwn(SiteFiles, name)) {
        event.respondWith(answer(request, name));
    } else if (Object.hasOwn(RuntimeFiles, name)) {
        event.respondWith(answerKept(event, name));
    }
});
