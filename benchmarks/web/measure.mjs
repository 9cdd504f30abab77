// Measures the game's page against the bare page beside it (bare/) in
// Debian's Chromium, headless, and prints the figures in the table the
// window's are printed in (../table.mjs): page load to the first frame (a
// first load, and a second one from the service worker), against the bare
// page and against a second floor, the bare page that first compiles and
// instantiates the site's own jatsi.wasm (bare_module/); key
// to frame over hold toggles, the work of an idle page, the site's size
// gzipped and the wire sizes of the game's module, the coach's module and
// its table, and the coach: from its switch to the first advice (over
// loopback, and on a slow mobile line: DevTools' network emulation, 150 ms
// round trip and 1.6 Mbit/s, the site served by tools/web --serve), and
// from a load with it on to the first advice. Both pages run in the same browser with the same probe,
// installed by this script before their own scripts: putImageData wrapped
// to note the time of each frame, and a keydown listener ahead of the
// page's own.
//
//   node benchmarks/web/measure.mjs [--site DIR] [--runs N] [--idle-seconds S] [--keys N]
//
// Exits 0 when every figure could be measured, met or not, 1 when not.
import {execFileSync, spawn} from "node:child_process";
import {copyFileSync, mkdtempSync, readFileSync, readdirSync, realpathSync, rmSync} from "node:fs";
import {createServer} from "node:net";
import {availableParallelism, cpus, tmpdir} from "node:os";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";
import {setTimeout as sleep} from "node:timers/promises";
import {parseArgs} from "node:util";
import {launchChromium} from "../../tests/web/lib/browser.mjs";
import {RepoRoot, SiteDir} from "../../tests/web/lib/frames.mjs";
import {gameState, openGame, settled, startPlaying} from "../../tests/web/lib/game.mjs";
import {parseKeyScript, sendPress} from "../../tests/web/lib/keys.mjs";
import {serveDirectory} from "../../tests/web/lib/server.mjs";
import {clockTicks, cpuTime} from "../proc.mjs";
import {count, header, met, ms, note, ratio, row, stats} from "../table.mjs";

const BareDir = join(dirname(fileURLToPath(import.meta.url)), "bare");
const BareModuleDir = join(dirname(fileURLToPath(import.meta.url)), "bare_module");
// The slow mobile line of the coach's figure, as DevTools emulates it: the
// round trip's time and the throughput each way, in bytes a second.
const SlowLine = {
    offline: false,
    latency: 150,
    downloadThroughput: 1.6e6 / 8,
    uploadThroughput: 0.75e6 / 8,
};
// The files whose wire sizes are reported: the game's module, the coach's
// module, the record's module and the table.
const WireFiles = ["jatsi.wasm", "opas.wasm", "arkisto.wasm", "opas.bin"];
const LoadTimeout = 30_000;
const SettleSeconds = 12;
// A page that is not cross-origin isolated sees performance.now() in steps
// of 0.1 ms; one that is, in steps of 5 us. The key figures need the finer.
const Isolated = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
};

const {values: options} = parseArgs({
    options: {
        site: {type: "string", default: SiteDir},
        runs: {type: "string", default: "11"},
        "idle-seconds": {type: "string", default: "10"},
        keys: {type: "string", default: "50"},
    },
});
const runs = count(options, "runs");
const idleSeconds = count(options, "idle-seconds");
const keyCount = count(options, "keys");

// Runs in each page before its own scripts.
function probe() {
    const times = {puts: [], keys: []};
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function putImageData(...args) {
        put.apply(this, args);
        times.puts.push(performance.now());
    };
    const heard = event => times.keys.push({stamp: event.timeStamp, heard: performance.now()});
    addEventListener("keydown", heard, {capture: true});
    // When the game's module is first compiled and first instantiated: the
    // resolution of the first promise of each, whichever call made it.
    for (const [name, step] of [
        ["compileStreaming", "compiled"],
        ["compile", "compiled"],
        ["instantiate", "instantiated"],
    ]) {
        const call = WebAssembly[name];
        WebAssembly[name] = function (...args) {
            const promise = call.apply(this, args);
            promise.then(() => (times[step] ??= performance.now())).catch(() => {});
            return promise;
        };
    }
    Object.defineProperty(window, "benchTimes", {value: times});
}
const benchTimes = page => page.evaluate(() => window.benchTimes);

// Runs in the game's page before its scripts, for the coach's figures: when
// the switch changed, when the coach became ready, and each text of the
// advice region, on the page's clock.
function coachProbe() {
    const times = {switched: null, ready: null, texts: []};
    document.addEventListener("DOMContentLoaded", () => {
        const root = document.documentElement;
        document.getElementById("coach-toggle").addEventListener("change", () => {
            times.switched ??= performance.now();
        });
        new MutationObserver(() => {
            if (root.dataset.coach === "ready") {
                times.ready ??= performance.now();
            }
        }).observe(root, {attributes: true, attributeFilter: ["data-coach"]});
        const text = document.getElementById("coach-text");
        new MutationObserver(() =>
            times.texts.push({at: performance.now(), text: text.textContent}),
        ).observe(text, {childList: true});
    });
    Object.defineProperty(window, "coachTimes", {value: times});
}

// The first text of the region that is advice, not the coach's own word.
const firstAdvice = texts => texts.find(({text}) => text !== "" && !text.startsWith("Opas "))?.at;

// The line of the page and of every service worker of its context (the
// worker fetches what it answers the page with) emulated as line says.
async function emulateLine(context, page, line) {
    const sessions = [await page.createCDPSession()];
    for (const target of context.targets()) {
        if (target.type() === "service_worker") {
            sessions.push(await target.createCDPSession());
        }
    }
    for (const session of sessions) {
        await session.send("Network.enable");
        await session.send("Network.emulateNetworkConditions", line);
    }
}

// The coach switched on at the first wait of a fresh context (the table
// fetched from the server, handed to the game and loaded), then Enter
// pressed at once: to the coach's being ready, and to the advice of the
// next wait, from the switch. On a line (the slow one), the page is loaded
// and its worker in control first, as a player switches the coach on once
// the game is there, and the line then emulated.
async function coachSwitchTimes(browser, site, line = null) {
    const context = await browser.createBrowserContext();
    try {
        const game = await openGame(context, site, {prepare: [[coachProbe]]});
        await startPlaying(game);
        if (line) {
            await game.page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
                polling: 50,
                timeout: LoadTimeout,
            });
            await emulateLine(context, game.page, line);
        }
        await game.page.click("#coach-switch");
        await game.page.waitForFunction(() => document.documentElement.dataset.coach === "ready", {
            polling: "mutation",
            timeout: line ? 4 * LoadTimeout : LoadTimeout,
        });
        const {waits} = await gameState(game.page);
        await sendPress(game.session, parseKeyScript("<Enter>")[0]);
        await settled(game.page, waits, LoadTimeout, "the wait after the switch");
        const times = await game.page.evaluate(() => window.coachTimes);
        const advised = firstAdvice(times.texts);
        if (times.switched === null || times.ready === null || advised === undefined) {
            throw new Error(
                `the coach gave no advice after its switch${line ? " on the slow line" : ""}`,
            );
        }
        return {ready: times.ready - times.switched, advice: advised - times.switched};
    } finally {
        await context.close();
    }
}

// A port of the loopback interface that is free now.
async function freePort() {
    const server = createServer();
    await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
    const {port} = server.address();
    await new Promise(resolve => server.close(resolve));
    return port;
}

// The site as tools/web --serve serves it (Python's server, which does not
// compress), where it is the site that tools/web builds; another site, by
// the measurement's own server, which does not compress either. Resolves
// once it answers; close() ends it.
async function serveAsTheToolDoes(directory) {
    if (realpathSync(directory) !== realpathSync(SiteDir)) {
        note(`browser: ${directory} is not tools/web's site: served by the measurement's server`);
        return {...(await serveDirectory(directory)), by: "the measurement's server"};
    }
    const port = await freePort();
    // Its build's and its requests' lines are not the measurement's.
    const server = spawn(join(RepoRoot, "tools/web"), ["--serve", String(port)], {
        stdio: "ignore",
    });
    const exited = new Promise(resolve => server.once("exit", resolve));
    const url = `http://127.0.0.1:${port}/`;
    for (const end = Date.now() + 4 * LoadTimeout; ;) {
        try {
            if ((await fetch(url)).ok) {
                break;
            }
        } catch {
            // Not listening yet.
        }
        if (server.exitCode !== null || Date.now() > end) {
            throw new Error("tools/web --serve did not serve the site");
        }
        await sleep(100);
    }
    return {
        url,
        by: "tools/web --serve",
        close: async () => {
            server.kill();
            await exited;
        },
    };
}

// A load with the coach left on: from navigation start to the first
// advice, at the game's first wait.
async function coachLoadTimes(browser, site) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(() => localStorage.setItem("jatsi-opas", "1"));
        await page.evaluateOnNewDocument(coachProbe);
        await page.goto(site.url, {waitUntil: "load"});
        await settled(page, 0, LoadTimeout, site.url);
        const advised = firstAdvice((await page.evaluate(() => window.coachTimes)).texts);
        if (advised === undefined) {
            throw new Error("a load with the coach on gave no advice at the first wait");
        }
        return advised;
    } finally {
        await context.close();
    }
}

// A page in a fresh browser context, at its first wait; closed by close().
async function openPage(browser, site) {
    const context = await browser.createBrowserContext();
    const opened = await openGame(context, site, {prepare: [[probe]]});
    await settled(opened.page, 0, LoadTimeout, site.url);
    return {...opened, close: () => context.close()};
}

// From navigation start to the return of the first putImageData, in ms
// (the game's first frame is its whole first screen, shown before its
// first wait), and the bytes the page fetched; on the way, the last byte
// of the scripts the first frame waited for (those fetched before it) and
// of the module, and the module compiled and instantiated.
async function loadTimes(browser, site) {
    const {page, close} = await openPage(browser, site);
    try {
        const {puts, compiled, instantiated} = await benchTimes(page);
        const {fetched, scripts, module} = await page.evaluate(firstPut => {
            const resources = performance.getEntriesByType("resource");
            const last = suffix =>
                Math.max(
                    ...resources
                        .filter(entry => new URL(entry.name).pathname.endsWith(suffix))
                        .filter(entry => entry.startTime < firstPut)
                        .map(entry => entry.responseEnd),
                );
            return {
                fetched: performance
                    .getEntriesByType("navigation")
                    .concat(resources)
                    .reduce((sum, entry) => sum + entry.transferSize, 0),
                scripts: last(".js"),
                module: last(".wasm"),
            };
        }, puts[0]);
        return {first: puts[0], fetched, scripts, module, compiled, instantiated};
    } finally {
        await close();
    }
}

// The same from the second load of a fresh context: the game's page is then
// the service worker's, from its cache (once the worker controls the
// first), the bare page's the server's again. The game's page registers its
// worker only after its first frame, so a page with no registration yet is
// waited for (withWorker: the page has one), not taken for one without.
async function reloadTimes(browser, site, withWorker) {
    const {page, close} = await openPage(browser, site);
    try {
        await page.waitForFunction(
            async expected =>
                navigator.serviceWorker.controller !== null ||
                (!expected && !(await navigator.serviceWorker.getRegistration())),
            {polling: 50, timeout: LoadTimeout},
            withWorker,
        );
        await page.reload({waitUntil: "load"});
        await settled(page, 0, LoadTimeout, site.url);
        const {puts} = await benchTimes(page);
        const worker = await page.evaluate(() => navigator.serviceWorker.controller !== null);
        return {first: puts[0], worker};
    } finally {
        await close();
    }
}

// Key "1" toggles the first die's hold, over and over: from the keydown
// reaching the page (and from the event's own time stamp, when the
// browser made it) to the return of the next putImageData, which must come
// before the next key.
async function keyTimes(browser, site) {
    const game = await openPage(browser, site);
    try {
        await startPlaying(game);
        const [press] = parseKeyScript("1");
        for (let k = 1; k <= keyCount; ++k) {
            const {waits} = await gameState(game.page);
            await sendPress(game.session, press);
            const state = await settled(game.page, waits, LoadTimeout, `hold toggle ${k}`);
            if (state.game !== "waiting") {
                throw new Error(`the game ended at hold toggle ${k}`);
            }
        }
        const {keys, puts} = await benchTimes(game.page);
        if (keys.length !== keyCount) {
            throw new Error(`the page heard ${keys.length} keydowns of ${keyCount}`);
        }
        return keys.map((key, k) => {
            const put = puts.find(time => time >= key.heard);
            if (put === undefined || put >= (keys[k + 1]?.heard ?? Infinity)) {
                throw new Error(`hold toggle ${k + 1} drew no new frame`);
            }
            return {heard: put - key.heard, stamp: put - key.stamp};
        });
    } finally {
        await game.close();
    }
}

// Chromium's processes, the browser's and its descendants', by pid.
function processTree(root) {
    const parents = new Map();
    for (const name of readdirSync("/proc").filter(entry => /^\d+$/.test(entry))) {
        try {
            const stat = readFileSync(`/proc/${name}/stat`, "utf8");
            parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
        } catch {
            // Gone meanwhile.
        }
    }
    const tree = [root];
    for (let i = 0; i < tree.length; ++i) {
        for (const [pid, parent] of parents) {
            if (parent === tree[i]) {
                tree.push(pid);
            }
        }
    }
    return tree;
}

// What a process did between two readings: ticks, ns and wakeups of all
// its threads, and of its main thread alone.
function cpuSpent(pid, before, after) {
    const spent = {ticks: after.ticks - before.ticks, ns: 0, mainNs: 0, mainSwitches: 0};
    for (const [tid, {ns, switches}] of after.threads) {
        const was = before.threads.get(tid) ?? {ns: 0, switches: 0};
        spent.ns += ns - was.ns;
        if (tid === pid) {
            spent.mainNs = ns - was.ns;
            spent.mainSwitches = switches - was.switches;
        }
    }
    return spent;
}

// What a process of Chromium is, from its command line: "browser" (the
// first process), "gpu", "utility" (the network service, the storage
// service, ...) or "renderer" (the pages' and Chromium's own WebUI's).
function processKind(pid) {
    try {
        const words = readFileSync(`/proc/${pid}/cmdline`, "utf8").split(/[\0 ]/);
        const type = words.find(word => word.startsWith("--type="))?.slice("--type=".length);
        if (type === undefined) {
            return "browser";
        }
        return type === "gpu-process" ? "gpu" : type;
    } catch {
        return "gone";
    }
}

// Every process of the browser's tree, read at once.
const readTree = browser =>
    new Map(processTree(browser.process().pid).map(pid => [pid, cpuTime(pid)]));

// What each process that lived through both readings did meanwhile.
function treeSpent(before, after) {
    const spent = new Map();
    for (const [pid, was] of before) {
        if (was && after.get(pid)) {
            spent.set(pid, cpuSpent(pid, was, after.get(pid)));
        }
    }
    return spent;
}

// The work done while the page sits at its first wait (the hold choice),
// untouched: nothing is asked of the page meanwhile, the kernel's counts
// are read from outside. The page's renderer is then found as the process
// whose main thread spins when the page is made to. The window opens once
// Chromium's own tasks after a load have run: they wake the renderer's
// main thread a few times in the first ten seconds, the bare page's as
// much as the game's.
async function idleWork(browser, site) {
    const game = await openPage(browser, site);
    try {
        await startPlaying(game);
        await sleep(SettleSeconds * 1000);
        const before = readTree(browser);
        await sleep(idleSeconds * 1000);
        const idle = treeSpent(before, readTree(browser));
        const spinStart = readTree(browser);
        await game.page.evaluate(() => {
            for (const end = performance.now() + 200; performance.now() < end;) {
                // Busy on purpose.
            }
        });
        const spin = [...treeSpent(spinStart, readTree(browser))].sort(
            (a, b) => b[1].mainNs - a[1].mainNs,
        );
        const renderer = idle.get(spin[0][0]);
        if (!renderer || spin[0][1].mainNs < 100e6) {
            throw new Error(`no process of ${site.url} took the page's 200 ms spin`);
        }
        const allNs = [...idle.values()].reduce((sum, spent) => sum + spent.ns, 0);
        // Where the rest went: Chromium's own processes, and the renderers
        // of other pages (its WebUI among them), which the page does not run.
        const othersNs = {browser: 0, gpu: 0, utility: 0, renderer: 0};
        for (const [pid, spent] of idle) {
            const kind = processKind(pid);
            if (pid !== spin[0][0] && kind in othersNs) {
                othersNs[kind] += spent.ns;
            }
        }
        return {...renderer, allNs, othersNs};
    } finally {
        await game.close();
    }
}

// The files a site's worker keeps only once the page fetched them (the
// coach's table): no part of a first load.
function keptOnceFetched(directory) {
    let source;
    try {
        source = readFileSync(join(directory, "service_worker.js"), "utf8");
    } catch {
        return [];
    }
    const runtime = source.match(/^const RuntimeFiles = (\{[^}]*\});$/m);
    return runtime ? Object.keys(JSON.parse(runtime[1])) : [];
}

// The files of a site a first load may fetch, and apart from them those
// kept only once fetched: their bytes as they are and gzip -9'd one by one.
function siteSize(directory) {
    const apart = keptOnceFetched(directory);
    const size = {files: 0, raw: 0, gzipped: 0, apart: {files: 0, raw: 0, gzipped: 0}};
    for (const name of readdirSync(directory)) {
        const file = join(directory, name);
        const into = apart.includes(name) ? size.apart : size;
        into.files += 1;
        into.raw += readFileSync(file).length;
        into.gzipped += execFileSync("gzip", ["-9", "-n", "-c", file], {
            maxBuffer: 64 << 20,
        }).length;
    }
    return size;
}

// The bytes of each of WireFiles the site has, as files and gzip -9'd.
function wireSizes(directory) {
    const names = readdirSync(directory);
    return WireFiles.filter(name => names.includes(name)).map(name => {
        const file = join(directory, name);
        return {
            name,
            raw: readFileSync(file).length,
            gzipped: execFileSync("gzip", ["-9", "-n", "-c", file], {maxBuffer: 64 << 20}).length,
        };
    });
}

const kb = bytes => (bytes / 1000).toFixed(1);

// The table, in the columns of the window's.
function printTable({chromium, version, loads, keys, idle, size, wire, coach}) {
    const ofLoads = figure => ({
        game: stats(loads.game.map(load => load[figure])),
        bare: stats(loads.bare.map(load => load[figure])),
        module: stats(loads.module.map(load => load[figure])),
    });
    const first = ofLoads("first");
    const again = {
        game: stats(loads.again.game.map(load => load.first)),
        bare: stats(loads.again.bare.map(load => load.first)),
        module: stats(loads.again.module.map(load => load.first)),
    };
    const fromWorker = loads.again.game.every(load => load.worker);
    const fetched = ofLoads("fetched");
    const heard = stats(keys.map(k => k.heard));
    const stamp = stats(keys.map(k => k.stamp));
    const hz = clockTicks();
    const percent = ticks => `${((ticks / hz / idleSeconds) * 100).toFixed(2)} %`;
    const range = ({min, max}) => `${ms(min)}/${ms(max)}`;

    console.log();
    console.log(`Game page: ${join(options.site, "index.html")}`);
    console.log(
        `Bare page: ${join(BareDir, "index.html")} ` +
            "(the same canvas, one black putImageData, then nothing)",
    );
    console.log(
        `Bare page with the module: ${join(BareModuleDir, "index.html")} ` +
            "(the site's jatsi.wasm compiled and instantiated, do-nothing imports, then the same frame)",
    );
    console.log(
        `Browser: ${version} headless (${chromium}), node ${process.version}; ` +
            `a fresh browser context for each page`,
    );
    console.log(`Machine: ${cpus()[0]?.model ?? "?"}, ${availableParallelism()} cores`);
    console.log();
    header();
    row(
        `page load to first put (median of ${runs})`,
        `${ms(first.game.median)} ms`,
        `${ms(first.bare.median)} ms`,
        ratio(first.game.median, first.bare.median),
        "<= 1.2x bare",
        met(first.game.median <= first.bare.median * 1.2),
    );
    row("  min / max", range(first.game), range(first.bare));
    row(
        "  against the bare page with the module: median",
        `${ms(first.game.median)} ms`,
        `${ms(first.module.median)} ms`,
        ratio(first.game.median, first.module.median),
        "<= 1.2x",
        met(first.game.median <= first.module.median * 1.2),
    );
    row("    min / max", range(first.game), range(first.module));
    const steps = ofLoads("scripts");
    const median = figure => stats(loads.game.map(load => load[figure] ?? NaN)).median;
    row(
        "  medians: scripts' last byte / module's",
        `${ms(steps.game.median)}/${ms(median("module"))}`,
        ms(steps.bare.median),
    );
    row(
        "  medians: module compiled / instantiated",
        `${ms(median("compiled"))}/${ms(median("instantiated"))}`,
    );
    row(
        `load from the service worker to first put (median of ${runs})`,
        `${ms(again.game.median)} ms`,
        `${ms(again.bare.median)} ms`,
        ratio(again.game.median, again.bare.median),
        "<= 1.2x bare",
        met(fromWorker && again.game.median <= again.bare.median * 1.2),
    );
    row("  min / max", range(again.game), range(again.bare));
    row(
        "  against the bare page with the module: median",
        `${ms(again.game.median)} ms`,
        `${ms(again.module.median)} ms`,
        ratio(again.game.median, again.module.median),
        "<= 1.2x",
        met(fromWorker && again.game.median <= again.module.median * 1.2),
    );
    row("    min / max", range(again.game), range(again.module));
    row(
        `key to put, hold toggles (n=${keys.length}): median`,
        `${ms(heard.median)} ms`,
        "",
        "",
        "< 2 ms",
        met(heard.median < 2),
    );
    row(
        "  90th percentile / max",
        `${ms(heard.p90)}/${ms(heard.max)} ms`,
        "",
        "",
        "< 2 ms (max)",
        met(heard.max < 2),
    );
    row("  from the event's creation: median / max", `${ms(stamp.median)}/${ms(stamp.max)} ms`);
    row(
        `idle CPU, the page's renderer (${idleSeconds} s)`,
        percent(idle.game.ticks),
        percent(idle.bare.ticks),
        "",
        "0",
        met(idle.game.ticks === 0),
    );
    row(
        "  main thread: wakeups / CPU ms",
        `${idle.game.mainSwitches}/${ms(idle.game.mainNs / 1e6)}`,
        `${idle.bare.mainSwitches}/${ms(idle.bare.mainNs / 1e6)}`,
        "",
        "0 (no task)",
        met(idle.game.mainSwitches === 0),
    );
    row(
        "  CPU ms, renderer / all of Chromium",
        `${ms(idle.game.ns / 1e6)}/${ms(idle.game.allNs / 1e6)}`,
        `${ms(idle.bare.ns / 1e6)}/${ms(idle.bare.allNs / 1e6)}`,
    );
    const others = ({othersNs}) =>
        Object.values(othersNs)
            .map(ns => (ns / 1e6).toFixed(1))
            .join("/");
    row("  of which browser/GPU/utility/other renderers", others(idle.game), others(idle.bare));
    row(
        `site, gzip -9 file by file (${size.game.files} files)`,
        `${kb(size.game.gzipped)} kB`,
        `${kb(size.bare.gzipped)} kB`,
        "",
        "< 120 kB",
        met(size.game.gzipped < 120_000),
    );
    row(
        "  as files / as the page fetched them, kB",
        `${kb(size.game.raw)}/${kb(fetched.game.median)}`,
        `${kb(size.bare.raw)}/${kb(fetched.bare.median)}`,
    );
    row(
        `  the coach's and the record's modules and the table apart (${size.game.apart.files} files), gzip -9 / as files`,
        `${kb(size.game.apart.gzipped)}/${kb(size.game.apart.raw)} kB`,
    );
    for (const {name, raw, gzipped} of wire) {
        row(`  wire size of ${name}: as a file / gzip -9`, `${raw}/${gzipped} B`);
    }
    const ready = stats(coach.switched.map(times => times.ready));
    const advice = stats(coach.switched.map(times => times.advice));
    const loaded = stats(coach.loaded);
    row(
        `coach: switch to first advice (median of ${coach.switched.length})`,
        `${ms(advice.median)} ms`,
        "",
        "",
        "<= 2000 ms",
        met(advice.max <= 2000),
    );
    row("  min / max", range(advice));
    row("  switch to the table loaded: median / max", `${ms(ready.median)}/${ms(ready.max)} ms`);
    row(
        `  a load with the coach on to first advice (median of ${coach.loaded.length})`,
        `${ms(loaded.median)} ms`,
    );
    row("  min / max", range(loaded));
    const slow = stats(coach.slow.map(times => times.advice));
    const slowReady = stats(coach.slow.map(times => times.ready));
    row(
        `coach on the slow line: switch to first advice (median of ${coach.slow.length})`,
        `${ms(slow.median)} ms`,
        "",
        "",
        "<= 5000 ms",
        met(slow.max <= 5000),
    );
    row("  min / max", range(slow));
    row(
        "  switch to the module and table loaded: median / max",
        `${ms(slowReady.median)}/${ms(slowReady.max)} ms`,
    );
    row(`  150 ms round trip, 1.6 Mbit/s, served by ${coach.slowBy}`, "");
}

// Switches on the slow line: each takes seconds.
const SlowRuns = Math.min(runs, 5);

async function main() {
    const chromium = await launchChromium();
    let bareModule = null;
    let slowSite = null;
    const servers = [];
    const serve = async (directory, headers) => {
        servers.push(await serveDirectory(directory, headers));
        return servers.at(-1);
    };
    try {
        const {browser} = chromium;
        // The second floor runs the site's own module, copied beside it.
        bareModule = mkdtempSync(join(tmpdir(), "jatsi-bare-module-"));
        for (const name of readdirSync(BareModuleDir)) {
            copyFileSync(join(BareModuleDir, name), join(bareModule, name));
        }
        copyFileSync(join(options.site, "jatsi.wasm"), join(bareModule, "jatsi.wasm"));
        const sites = {
            game: await serve(options.site),
            bare: await serve(BareDir),
            module: await serve(bareModule),
        };
        const pages = ["game", "bare", "module"];
        // Each in turn first, then second, then last.
        const order = run => pages.map((_, k) => pages[(k + run) % pages.length]);
        note(`browser: page load, ${runs} runs of each page`);
        // A load of each first, not counted: the browser's first context
        // starts some of its services. Then the pages take turns at going first.
        for (const which of pages) {
            await loadTimes(browser, sites[which]);
        }
        const loads = {game: [], bare: [], module: [], again: {game: [], bare: [], module: []}};
        for (let run = 0; run < runs; ++run) {
            for (const which of order(run)) {
                loads[which].push(await loadTimes(browser, sites[which]));
            }
        }
        note(`browser: a second load from the service worker, ${runs} runs of each page`);
        for (let run = 0; run < runs; ++run) {
            for (const which of order(run)) {
                loads.again[which].push(await reloadTimes(browser, sites[which], which === "game"));
            }
        }
        note(`browser: ${keyCount} hold toggles`);
        const keys = await keyTimes(browser, await serve(options.site, Isolated));
        note(
            `browser: ${idleSeconds} s idle in the hold choice and at the bare page, ` +
                `each from ${SettleSeconds} s after its first wait`,
        );
        const idle = {
            game: await idleWork(browser, sites.game),
            bare: await idleWork(browser, sites.bare),
        };
        note(`browser: the coach, ${runs} switches and ${runs} loads with it on`);
        const coach = {switched: [], loaded: [], slow: []};
        for (let run = 0; run < runs; ++run) {
            coach.switched.push(await coachSwitchTimes(browser, sites.game));
            coach.loaded.push(await coachLoadTimes(browser, sites.game));
        }
        slowSite = await serveAsTheToolDoes(options.site);
        coach.slowBy = slowSite.by;
        note(`browser: the coach on the slow line, ${SlowRuns} switches, served by ${slowSite.by}`);
        for (let run = 0; run < SlowRuns; ++run) {
            coach.slow.push(await coachSwitchTimes(browser, slowSite, SlowLine));
        }
        printTable({
            coach,
            chromium: browser.process().spawnfile,
            version: await browser.version(),
            loads,
            keys,
            idle,
            size: {game: siteSize(options.site), bare: siteSize(BareDir)},
            wire: wireSizes(options.site),
        });
    } finally {
        await chromium.close();
        for (const server of servers) {
            await server.close();
        }
        await slowSite?.close();
        if (bareModule) {
            rmSync(bareModule, {recursive: true, force: true});
        }
    }
}

try {
    await main();
} catch (error) {
    console.error(`tools/benchmark: the browser could not be measured: ${error.stack ?? error}`);
    process.exit(1);
}
