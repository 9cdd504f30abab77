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
// The one file of the site a build does not fetch whole: the coach's table,
// which only a player who turns the coach on downloads.
const KeptOnceFetched = ["opas.bin"];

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
        (await caches.keys()).filter(name => name.startsWith("jatsi-")),
    );
}

// Until the site's worker controls the page.
async function controlled(page) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
        polling: 100,
        timeout: Patience,
    });
}

// The second build of a site: another page, and the worker written for it.
async function secondBuild(directory) {
    const index = join(directory, "index.html");
    const marked = (await readFile(index, "utf8")).replace(
        "<title>",
        '<meta name="build" content="second">\n<title>',
    );
    await writeFile(index, marked);
    await writeWorker(directory);
    return precacheList(directory);
}

function isSecondBuild(page) {
    return page.evaluate(() => document.querySelector("meta[name=build]") !== null);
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

// A copy of the built site, served at an address of its own until the test ends.
async function siteCopy(t) {
    const directory = await mkdtemp(join(tmpdir(), "jatsi-site-"));
    t.after(() => rm(directory, {recursive: true, force: true}));
    await cp(SiteDir, directory, {recursive: true});
    const served = await serveDirectory(directory);
    t.after(() => served.close());
    return {directory, served};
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
        const kept = `jatsi-opas.bin-${runtime["opas.bin"].slice(0, 16)}`;
        await eventually(
            async () => (await cacheNames(game.page)).includes(kept),
            "the table is kept in a cache of its own",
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

    test("a new build at the same address runs at the next load, with only its own cache left", async t => {
        const {directory, served} = await siteCopy(t);
        const game = await openGame(await context(t), served);
        await controlled(game.page);
        const first = await precacheList(directory);
        await eventually(
            async () => (await cacheNames(game.page)).length === 1,
            "the first build is cached",
        );
        assert.deepEqual(await cacheNames(game.page), [`jatsi-${first.version}`]);

        const second = await secondBuild(directory);
        assert.notEqual(second.version, first.version, "a changed file is a new version");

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

        // The next load is the second build's, whole.
        await game.page.reload({waitUntil: "load"});
        await game.page.waitForSelector("meta[name=build]", {timeout: Patience});
        await settled(game.page);
        await eventually(
            async () => (await cacheNames(game.page)).length === 1,
            "the old cache is deleted",
        );
        assert.deepEqual(await cacheNames(game.page), [`jatsi-${second.version}`]);
        const version = await game.page.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            const source = await (await fetch(registration.active.scriptURL)).text();
            return source.match(/const Version = "([0-9a-f]+)"/)[1];
        });
        assert.equal(version, second.version, "the second build's worker is the active one");
        assert.deepEqual(game.errors, []);
    });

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
