// The page as an installable app: its manifest and icons as Chromium reads
// them, its Finnish words, the service worker that keeps every file of the site, a whole game
// played with the server gone, the coach's table kept once fetched and used
// offline, and a new build at the same address taking over at the next load
// with only its own cache left.
import assert from "node:assert/strict";
import {execFile} from "node:child_process";
import {createHash} from "node:crypto";
import {cp, mkdtemp, readFile, readdir, rm, writeFile} from "node:fs/promises";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";
import {promisify} from "node:util";
import {launchChromium} from "./lib/browser.mjs";
import {
    RepoRoot,
    SiteDir,
    headlessGame,
    replayKeys,
    skipWithoutSite,
    withName,
} from "./lib/frames.mjs";
import {openGame, settled, startPlaying, storedList} from "./lib/game.mjs";
import {serveDirectory} from "./lib/server.mjs";
import {Patience, eventually, playThrough} from "./lib/storage.mjs";

const Worker = "service_worker.js";
// The files of the site a build does not fetch whole: the coach's module and
// its table, which only a player who turns the coach on downloads, and the
// record's module, which only the page's sections ask for.
const CoachFiles = ["opas.bin", "opas.wasm"];
const KeptOnceFetched = ["arkisto.wasm", ...CoachFiles];

// The files the site's worker keeps, with their SHA-256, those it keeps
// only once fetched, and its version.
async function precacheList(site) {
    const source = await readFile(join(site, Worker), "utf8");
    const files = source.match(/^const SiteFiles = (\{[^}]*\});$/m);
    const runtime = source.match(/^const RuntimeFiles = (\{[^}]*\});$/m);
    const version = source.match(/^const Version = "([0-9a-f]+)";$/m);
    assert.ok(files && runtime && version, `${Worker} has the build's lists and version`);
    return {files: JSON.parse(files[1]), runtime: JSON.parse(runtime[1]), version: version[1]};
}

// The worker written again for the site's files as they are now, as the
// build writes it.
async function writeWorker(site) {
    const {files, runtime} = await precacheList(site);
    await promisify(execFile)("cmake", [
        `-DSITE=${site}`,
        `-DFILES=${Object.keys(files).join(";")}`,
        `-DRUNTIME=${Object.keys(runtime).join(";")}`,
        `-DTEMPLATE=${join(RepoRoot, "hosts/web/page", Worker)}`,
        `-DOUTPUT=${join(site, Worker)}`,
        "-P",
        join(RepoRoot, "hosts/web/precache.cmake"),
    ]);
}

// The site's own caches in the page's origin.
function cacheNames(page) {
    return page.evaluate(async () =>
        (await caches.keys()).filter(name => name.startsWith("jatsi")),
    );
}

// Whether a cache's name is that of a build's files.
const isBuildCache = (name, version) => name.endsWith(version);
// The files kept once fetched that the page's caches hold, each in the
// cache named for its hash as runtime lists it.
function keptOnceFetched(page, runtime) {
    return page.evaluate(
        async (files, runtime) => {
            const kept = [];
            for (const file of files) {
                const suffix = `${file}-${runtime[file].slice(0, 16)}`;
                for (const name of await caches.keys()) {
                    if (name.endsWith(suffix) && (await (await caches.open(name)).match(file))) {
                        kept.push(file);
                    }
                }
            }
            return kept;
        },
        CoachFiles,
        runtime,
    );
}
const keepsTheCoach = async (page, runtime) =>
    (await keptOnceFetched(page, runtime)).length === CoachFiles.length;

// The names of the files a build's cache keeps, relative to the site.
function keptFiles(page, version) {
    return page.evaluate(async version => {
        const name = (await caches.keys()).find(
            name => name.startsWith("jatsi") && name.endsWith(version),
        );
        if (!name) {
            return [];
        }
        const base = new URL(".", location.href).href;
        const requests = await (await caches.open(name)).keys();
        return requests.map(request => request.url.slice(base.length)).sort();
    }, version);
}

// Asks the browser to look for a new build now: resolves to the state its
// worker came to ("installed" when it waits, "redundant" when its install
// failed), or null where none was found within patience milliseconds (every
// caller has a new build on the server: the bound only ends a hang).
function lookForBuild(page) {
    return page.evaluate(async patience => {
        const registration = await navigator.serviceWorker.getRegistration();
        // The new worker as it is found: an install that fails at once may
        // be over, and the worker gone from installing, by the time
        // update() has settled (the event may come later still).
        const found = new Promise(resolve =>
            registration.addEventListener("updatefound", () => resolve(registration.installing), {
                once: true,
            }),
        );
        await registration.update();
        const worker =
            registration.installing ??
            (registration.waiting
                ? null
                : await Promise.race([
                      found,
                      new Promise(resolve => setTimeout(() => resolve(null), patience)),
                  ]));
        if (!worker) {
            return registration.waiting?.state ?? null;
        }
        return new Promise(resolve => {
            const settle = () => worker.state !== "installing" && resolve(worker.state);
            worker.addEventListener("statechange", settle);
            settle();
        });
    }, Patience);
}

// Run in the page before its scripts: its warnings kept in jatsiWarnings.
function keepWarnings() {
    const warn = console.warn;
    window.jatsiWarnings = [];
    console.warn = (...parts) => {
        window.jatsiWarnings.push(parts.join(" "));
        warn(...parts);
    };
}

// Until the site's worker controls the page.
async function controlled(page) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
        polling: 100,
        timeout: Patience,
    });
}

// The second build of a site: another page, another coach's code that
// marks the page it runs in, the same coach's table, and the worker written
// for them.
async function secondBuild(directory) {
    const index = join(directory, "index.html");
    const marked = (await readFile(index, "utf8")).replace(
        "<title>",
        '<meta name="build" content="second">\n<title>',
    );
    await writeFile(index, marked);
    const coach = join(directory, "coach.js");
    await writeFile(
        coach,
        `${await readFile(coach, "utf8")}\ndocument.documentElement.dataset.coachBuild = "second";\n`,
    );
    await writeWorker(directory);
    return precacheList(directory);
}

function isSecondBuild(page) {
    return page.evaluate(() => document.querySelector("meta[name=build]") !== null);
}

// Turns the coach on and waits for it to be ready, or failed.
async function switchCoach(page, expected = "ready") {
    await page.click("#coach-switch");
    await page.waitForFunction(
        state => document.documentElement.dataset.coach === state,
        {polling: "mutation", timeout: Patience},
        expected,
    );
}

// Until a new build's worker is installed and waits.
async function newBuildWaiting(page) {
    await page.waitForFunction(
        async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return registration?.waiting?.state === "installed";
        },
        {polling: 100, timeout: Patience},
    );
}

// A copy of the built site, served at an address of its own until the test
// ends, with these headers and server options (lib/server.mjs).
async function siteCopy(t, {headers = {}, ...options} = {}) {
    const directory = await mkdtemp(join(tmpdir(), "jatsi-site-"));
    let served = null;
    // The server goes before the files it serves.
    t.after(async () => {
        await served?.close();
        await rm(directory, {recursive: true, force: true});
    });
    await cp(SiteDir, directory, {recursive: true});
    served = await serveDirectory(directory, headers, options);
    return {directory, served};
}

// Until a load of the page has the game waiting for input.
async function reloaded(page) {
    await page.reload({waitUntil: "load"});
    return settled(page, 0, Patience);
}

// Whether the server still answers the page.
function serverAnswers(page, url) {
    return page.evaluate(async url => {
        try {
            await fetch(`${url}no-such-page`, {cache: "no-store"});
            return true;
        } catch {
            return false;
        }
    }, url);
}

describe("the page as an app", {skip: skipWithoutSite, concurrency: 4}, () => {
    let chromium;
    before(async () => {
        chromium = await launchChromium();
    });
    after(() => chromium?.close());

    async function context(t) {
        const made = await chromium.browser.createBrowserContext();
        t.after(() => made.close());
        return made;
    }

    test("the worker keeps every file of the site, each as it was built", async () => {
        const {files, runtime} = await precacheList(SiteDir);
        const onDisk = (await readdir(SiteDir, {recursive: true, withFileTypes: true}))
            .filter(entry => entry.isFile())
            .map(entry =>
                join(entry.parentPath ?? entry.path, entry.name).slice(SiteDir.length + 1),
            )
            .filter(name => name !== Worker);
        assert.deepEqual(Object.keys(runtime), KeptOnceFetched, "kept only once fetched");
        assert.deepEqual(
            Object.keys(files).sort(),
            onDisk.filter(name => !KeptOnceFetched.includes(name)).sort(),
            `the precache list of ${Worker} is every other file of ${SiteDir}`,
        );
        for (const name of onDisk) {
            const hash = createHash("sha256")
                .update(await readFile(join(SiteDir, name)))
                .digest("hex");
            assert.equal(files[name] ?? runtime[name], hash, `${name} is listed with its own hash`);
        }
    });

    test("the manifest parses without errors and Chromium finds the page installable", async t => {
        const {served} = await siteCopy(t);
        // An incognito context is never installable: the browser's own one.
        const page = await chromium.browser.defaultBrowserContext().newPage();
        t.after(() => page.close());
        const session = await page.createCDPSession();
        await page.goto(served.url, {waitUntil: "load"});
        const manifest = await session.send("Page.getAppManifest");
        assert.equal(manifest.url, `${served.url}manifest.webmanifest`);
        assert.deepEqual(manifest.errors, []);
        const parsed = JSON.parse(manifest.data);
        assert.equal(parsed.lang, "fi");
        assert.equal(parsed.display, "standalone");
        assert.match(parsed.description, /noppapeli/);
        // Each icon the manifest names is served as a PNG of its size.
        for (const icon of parsed.icons) {
            const size = await page.evaluate(async src => {
                const bitmap = await createImageBitmap(await (await fetch(src)).blob());
                return `${bitmap.width}x${bitmap.height}`;
            }, icon.src);
            assert.equal(size, icon.sizes, icon.src);
        }
        // The page's own words are Finnish, as the game's are.
        assert.deepEqual(
            await page.evaluate(() => [
                document.documentElement.lang,
                document.getElementById("veil").textContent,
                document.getElementById("play-again").textContent,
            ]),
            ["fi", "Napsauta pelataksesi", "Pelaa uudelleen"],
        );
        assert.deepEqual(
            parsed.icons.filter(icon => icon.purpose === "maskable").map(icon => icon.sizes),
            ["192x192", "512x512"],
        );
        // Installability is judged once the worker runs.
        await controlled(page);
        const {installabilityErrors} = await session.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors, []);
    });

    test("with the server gone, a reload plays a whole game and keeps its entry in the list", async t => {
        const {served} = await siteCopy(t);
        const keys = withName(await replayKeys("whole_game.keys"), "Juna <Enter> x");
        const desktop = await headlessGame(keys);
        assert.equal(desktop.exitStatus, 0);
        const game = await openGame(await context(t), served);
        // The first load's page is the worker's once it is installed.
        await controlled(game.page);
        await served.close();
        const offline = await game.page.evaluate(async url => {
            try {
                await fetch(`${url}no-such-page`, {cache: "no-store"});
                return false;
            } catch {
                return true;
            }
        }, served.url);
        assert.ok(offline, "the server no longer answers");
        await game.page.reload({waitUntil: "load"});
        await startPlaying(game);
        const end = await playThrough(game, keys);
        assert.equal(end.game, "ended");
        assert.equal(
            await game.page.evaluate(() => document.documentElement.dataset.exitStatus),
            "0",
        );
        assert.deepEqual(
            await storedList(game.page),
            desktop.list,
            "the list has the game's entry",
        );
        // Still offline, the next load's game finds it.
        await game.page.reload({waitUntil: "load"});
        await settled(game.page);
        assert.deepEqual(await storedList(game.page), desktop.list);
        assert.deepEqual(game.errors, [], "no uncaught exception in the page");
    });

    test("the coach's table is kept once fetched, and the coach advises offline", async t => {
        const {directory, served} = await siteCopy(t);
        const {runtime} = await precacheList(directory);
        const game = await openGame(await context(t), served);
        await controlled(game.page);
        await startPlaying(game);
        await game.page.click("#coach-switch");
        await game.page.waitForFunction(() => document.documentElement.dataset.coach === "ready", {
            polling: "mutation",
            timeout: Patience,
        });
        await eventually(
            async () => keepsTheCoach(game.page, runtime),
            "the coach's module and table are kept, each in a cache of its own",
        );
        await served.close();
        // With the server gone, the next load's first wait is advised.
        await game.page.reload({waitUntil: "load"});
        await settled(game.page);
        assert.equal(
            await game.page.evaluate(() => document.documentElement.dataset.coach),
            "ready",
        );
        const advice = await game.page.$eval("#coach-text", text => text.textContent);
        assert.ok(
            advice !== "" && !advice.startsWith("Opas"),
            `advice at the first wait: ${advice}`,
        );
        assert.deepEqual(game.errors, []);
    });

    // Served cacheable, the first build's files are in the browser's HTTP
    // cache when the second build's worker fetches its own.
    for (const [served, headers] of [
        ["served uncached", {}],
        ["served cacheable", {"Cache-Control": "max-age=3600"}],
    ]) {
        test(`a new build at the same address runs at the next load, with only its own caches left (${served})`, async t => {
            const {directory, served} = await siteCopy(t, {headers});
            const game = await openGame(await context(t), served);
            await controlled(game.page);
            const first = await precacheList(directory);
            await startPlaying(game);
            await switchCoach(game.page);
            const table = first.runtime["opas.bin"];
            await eventually(
                async () => (await cacheNames(game.page)).length === 3,
                "the first build and the coach's module and table are cached",
            );
            const before = await cacheNames(game.page);
            assert.ok(
                before.some(name => isBuildCache(name, first.version)),
                before.join(),
            );
            assert.ok(await keepsTheCoach(game.page, first.runtime), before.join());

            const second = await secondBuild(directory);
            assert.notEqual(second.version, first.version, "a changed file is a new version");
            assert.equal(second.runtime["opas.bin"], table, "the same table");

            // A load of the first build finds it, and it waits: the page open
            // plays on, not reloaded under its game.
            await game.page.reload({waitUntil: "load"});
            await settled(game.page);
            await game.page.evaluate(() => {
                window.stillTheSamePage = true;
            });
            await newBuildWaiting(game.page);
            const running = await game.page.evaluate(() => ({
                same: window.stillTheSamePage === true,
                second: document.querySelector("meta[name=build]") !== null,
                game: document.documentElement.dataset.game,
            }));
            assert.deepEqual(
                running,
                {same: true, second: false, game: "waiting"},
                "the first build's page plays on while the second waits",
            );

            // The next load, with the server gone, is the second build's,
            // whole, and the coach's table is still the one kept.
            await served.close();
            await game.page.reload({waitUntil: "load"});
            await game.page.waitForSelector("meta[name=build]", {timeout: Patience});
            await settled(game.page);
            assert.deepEqual(
                await keptFiles(game.page, second.version),
                Object.keys(second.files).sort(),
            );
            await game.page.waitForFunction(
                () => document.documentElement.dataset.coach !== "loading",
                {polling: "mutation", timeout: Patience},
            );
            assert.equal(
                await game.page.evaluate(() => document.documentElement.dataset.coach),
                "ready",
                "the kept table advises offline",
            );
            await eventually(
                async () => (await cacheNames(game.page)).length === 3,
                "the old build's cache is deleted",
            );
            const after = await cacheNames(game.page);
            assert.ok(
                after.some(name => isBuildCache(name, second.version)),
                after.join(),
            );
            assert.ok(await keepsTheCoach(game.page, first.runtime), after.join());
            assert.deepEqual(game.errors, []);
        });
    }

    test("a tab opened while a new build waits gets the running build, as does the playing tab's coach", async t => {
        const {directory, served} = await siteCopy(t);
        const browserContext = await context(t);
        const game = await openGame(browserContext, served);
        await controlled(game.page);
        await startPlaying(game);
        const first = await precacheList(directory);
        await secondBuild(directory);
        assert.equal(await lookForBuild(game.page), "installed");
        const other = await openGame(browserContext, served);
        await settled(other.page);
        assert.equal(await isSecondBuild(other.page), false, "no new build while a tab plays");
        await other.page.close();
        assert.ok(
            (await cacheNames(game.page)).some(name => isBuildCache(name, first.version)),
            "the playing tab's build is still cached",
        );
        // The coach turned on now is the running build's.
        await switchCoach(game.page);
        assert.equal(
            await game.page.evaluate(() => document.documentElement.dataset.coachBuild),
            undefined,
            "the coach's code is the running build's",
        );
        const before = await settled(game.page);
        await game.page.keyboard.press("Digit1");
        assert.equal((await settled(game.page, before.waits)).game, "waiting");
        assert.deepEqual([...game.errors, ...other.errors], []);
    });

    test("a host that sends index.html on to its folder: every later load plays, online and offline", async t => {
        const {served} = await siteCopy(t, {redirects: {"/index.html": "/"}});
        const game = await openGame(await context(t), served);
        await controlled(game.page);
        await reloaded(game.page);
        await reloaded(game.page);
        await served.close();
        assert.equal(await serverAnswers(game.page, served.url), false);
        await reloaded(game.page);
        assert.deepEqual(game.errors, []);
    });

    // A host set up wrong while a new build's worker fetched its files,
    // then mended.
    for (const file of ["main.js", "index.html"]) {
        test(`${file} served as text/plain while a new build installs: that build still loads`, async t => {
            const types = {};
            const {directory, served} = await siteCopy(t, {types});
            const game = await openGame(await context(t), served);
            await controlled(game.page);
            await secondBuild(directory);
            types[`/${file}`] = "text/plain";
            assert.equal(await lookForBuild(game.page), "installed");
            delete types[`/${file}`];
            await game.page.reload({waitUntil: "load"});
            await game.page.waitForSelector("meta[name=build]", {timeout: Patience});
            await settled(game.page, 0, Patience);
            await reloaded(game.page);
            assert.deepEqual(game.errors, []);
        });
    }

    test("caches cleared during a game are filled again, and the next load plays offline", async t => {
        const {directory, served} = await siteCopy(t);
        const {files, version} = await precacheList(directory);
        const game = await openGame(await context(t), served);
        await controlled(game.page);
        await startPlaying(game);
        const all = Object.keys(files).sort();
        await eventually(
            async () => (await keptFiles(game.page, version)).length === all.length,
            "the build is cached",
        );
        await game.page.evaluate(async () => {
            for (const name of await caches.keys()) {
                await caches.delete(name);
            }
        });
        await reloaded(game.page);
        await eventually(
            async () => (await keptFiles(game.page, version)).length === all.length,
            "every file of the build is back in its cache",
        );
        assert.deepEqual(await keptFiles(game.page, version), all);
        await served.close();
        await reloaded(game.page);
        assert.deepEqual(game.errors, []);
    });

    test("with its cache cleared and a newer build on the server, a page gets none of that build's files, a new tab all", async t => {
        const {directory, served} = await siteCopy(t);
        const browserContext = await context(t);
        const game = await openGame(browserContext, served);
        await controlled(game.page);
        await startPlaying(game);
        await eventually(
            async () => (await cacheNames(game.page)).length === 1,
            "the first build is cached",
        );
        await game.page.evaluate(async () => {
            for (const name of await caches.keys()) {
                await caches.delete(name);
            }
        });
        await secondBuild(directory);
        await game.page.click("#coach-switch");
        await game.page.waitForFunction(
            () => document.getElementById("coach-text").textContent !== "",
            {polling: "mutation", timeout: Patience},
        );
        assert.equal(
            await game.page.evaluate(() => document.documentElement.dataset.coachBuild),
            undefined,
            "no coach's code of the second build under the first",
        );
        const other = await openGame(browserContext, served);
        await settled(other.page);
        assert.equal(await isSecondBuild(other.page), true, "the server's page, whole");
        // The switch is still on from the first tab.
        await other.page.waitForFunction(() => document.documentElement.dataset.coach === "ready", {
            polling: "mutation",
            timeout: Patience,
        });
        assert.equal(
            await other.page.evaluate(() => document.documentElement.dataset.coachBuild),
            "second",
        );
        assert.deepEqual([...game.errors, ...other.errors], []);
    });

    test("caches named before they were named by scope: this copy's go, another copy's stay", async t => {
        const {directory, served} = await siteCopy(t);
        const {version} = await precacheList(directory);
        const browserContext = await context(t);
        const before = await browserContext.newPage();
        await before.goto(`${served.url}no-such-page`);
        await before.evaluate(async url => {
            const put = async (cache, path) =>
                (await caches.open(cache)).put(`${url}${path}`, new Response("earlier"));
            await put("jatsi-0123456789abcdef", "index.html");
            await put("jatsi-0123456789abcdef", "main.js");
            await put("jatsi-fedcba9876543210", "b/index.html");
        }, served.url);
        await before.close();
        // Here no earlier worker runs, so this one takes no page: it starts
        // (and deletes) all the same.
        const game = await openGame(browserContext, served);
        await eventually(
            async () => !(await cacheNames(game.page)).includes("jatsi-0123456789abcdef"),
            "this copy's earlier build is deleted",
        );
        const names = await cacheNames(game.page);
        assert.equal(names.length, 2, names.join());
        assert.ok(names.includes("jatsi-fedcba9876543210"), names.join());
        assert.ok(
            names.some(name => isBuildCache(name, version)),
            names.join(),
        );
        assert.deepEqual(game.errors, []);
    });

    test("two copies of the site under one origin keep each other's caches", async t => {
        const directory = await mkdtemp(join(tmpdir(), "jatsi-sites-"));
        t.after(() => rm(directory, {recursive: true, force: true}));
        await cp(SiteDir, join(directory, "a"), {recursive: true});
        await cp(SiteDir, join(directory, "b"), {recursive: true});
        await secondBuild(join(directory, "b"));
        const served = await serveDirectory(directory);
        t.after(() => served.close());
        const browserContext = await context(t);
        const copies = [];
        for (const copy of ["a", "b"]) {
            const game = await openGame(browserContext, {url: `${served.url}${copy}/`});
            await controlled(game.page);
            const {files, version} = await precacheList(join(directory, copy));
            copies.push({game, version, count: Object.keys(files).length});
        }
        for (const {game, version, count} of copies) {
            await eventually(
                async () => (await keptFiles(game.page, version)).length === count,
                `${version} is cached`,
            );
        }
        await served.close();
        for (const {game, version, count} of copies) {
            assert.equal((await keptFiles(game.page, version)).length, count, version);
            await reloaded(game.page);
            assert.deepEqual(game.errors, []);
        }
    });

    test("a host that changes index.html: the page says so once, and no cache is left", async t => {
        const {directory, served} = await siteCopy(t);
        const index = join(directory, "index.html");
        await writeFile(
            index,
            (await readFile(index, "utf8")).replace(
                "</head>",
                "<script>/* host */</script>\n</head>",
            ),
        );
        const browserContext = await context(t);
        const tabs = [];
        for (const tab of [1, 2]) {
            const game = await openGame(browserContext, served, {prepare: [[keepWarnings]]});
            await settled(game.page);
            await eventually(
                async () => (await game.page.evaluate(() => window.jatsiWarnings.length)) > 0,
                `tab ${tab} says it`,
            );
            tabs.push(game);
        }
        for (const [k, {page, errors}] of tabs.entries()) {
            const warnings = await page.evaluate(() => window.jatsiWarnings);
            assert.equal(warnings.length, 1, `tab ${k + 1}: ${warnings.join(" | ")}`);
            assert.match(warnings[0], /index\.html/);
            assert.deepEqual(await cacheNames(page), []);
            assert.deepEqual(errors, []);
        }
    });

    test("a file that is not its build's leaves that build uninstalled and the old one running", async t => {
        const {directory, served} = await siteCopy(t);
        const first = await precacheList(directory);
        const game = await openGame(await context(t), served);
        await controlled(game.page);
        await eventually(
            async () => (await cacheNames(game.page)).length === 1,
            "the first build is cached",
        );
        await secondBuild(directory);
        const host = join(directory, "host.js");
        await writeFile(host, `${await readFile(host, "utf8")}// changed after the build\n`);
        assert.equal(await lookForBuild(game.page), "redundant");
        const names = await cacheNames(game.page);
        assert.equal(names.length, 1, names.join());
        assert.ok(isBuildCache(names[0], first.version), names[0]);
        await reloaded(game.page);
        assert.equal(await isSecondBuild(game.page), false);
        assert.equal(
            await game.page.evaluate(
                async () => (await navigator.serviceWorker.getRegistration()).waiting,
            ),
            null,
            "no build waits",
        );
        assert.deepEqual(game.errors, []);
    });

    for (const file of CoachFiles) {
        test(`${file} cut short is not kept, and the whole one is once the server sends it`, async t => {
            const cut = {[`/${file}`]: 4096};
            const {directory, served} = await siteCopy(t, {cut});
            const {runtime} = await precacheList(directory);
            const game = await openGame(await context(t), served);
            await controlled(game.page);
            await startPlaying(game);
            await switchCoach(game.page, "failed");
            assert.ok(!(await keptOnceFetched(game.page, runtime)).includes(file), "not kept");
            delete cut[`/${file}`];
            await game.page.click("#coach-switch");
            await switchCoach(game.page);
            await eventually(
                async () => keepsTheCoach(game.page, runtime),
                "the whole files are kept",
            );
            assert.deepEqual(game.errors, []);
        });
    }

    test("while another tab has a game, a new build waits for it and starts once that tab is gone", async t => {
        const {directory, served} = await siteCopy(t);
        const browserContext = await context(t);
        const game = await openGame(browserContext, served);
        await controlled(game.page);
        await startPlaying(game);
        const other = await openGame(browserContext, served);
        await controlled(other.page);
        await secondBuild(directory);
        await other.page.reload({waitUntil: "load"});
        await newBuildWaiting(other.page);
        // A game played in the first tab: a press there, and its wait.
        const before = await settled(game.page);
        await game.page.keyboard.press("Digit1");
        await settled(game.page, before.waits);
        // The other tab's next load is still the first build's.
        await other.page.reload({waitUntil: "load"});
        await settled(other.page);
        assert.equal(
            await isSecondBuild(other.page),
            false,
            "no new build while a game is open in another tab",
        );
        assert.equal(await isSecondBuild(game.page), false);
        // The game goes on where it was, the first build's worker still serving it.
        const during = await settled(game.page);
        await game.page.keyboard.press("Digit1");
        assert.equal((await settled(game.page, during.waits)).game, "waiting");
        await game.page.close();
        await other.page.reload({waitUntil: "load"});
        await other.page.waitForSelector("meta[name=build]", {timeout: Patience});
        assert.deepEqual([...game.errors, ...other.errors], []);
    });
});
