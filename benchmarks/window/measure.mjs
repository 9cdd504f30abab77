// Measures the game in a real window against the bare SDL2 program beside
// it (bare_window.c), and the start-up of the game with the coach
// (--coach, which loads its table) against the plain game, on the X display
// in DISPLAY, and runs the headless
// whole-game benchmark; prints the table of game / bare / ratio with the
// targets (../table.mjs). Each program is started by the launcher
// (launch.c) with the probe (present_probe.c) preloaded, in a scratch
// directory of its own: the launcher logs the time of the exec, the probe
// every present and every event the program takes, all on CLOCK_MONOTONIC.
// Keys are real key events (XTEST, through xdotool).
//
//   node benchmarks/window/measure.mjs --game PATH --tools DIR --benchmark PATH --work DIR
//        [--runs N] [--idle-seconds S] [--keys N] [--screen WxHxD] [--record-home DIR]
//
//   --tools DIR       the built launch, present_probe.so and bare_window
//   --benchmark PATH  jatsi_benchmarks
//   --work DIR        where the logs and the raw figures are written
//   --screen WxHxD    the X server's screen, for the table's heading
//   --record-home DIR an XDG_DATA_HOME holding a long record: the start-up
//                     of the game with it is measured too, against the
//                     game with an empty one (which every other run has)
//
// Exits 0 when every figure could be measured, met or not, 1 when not.
import {execFile, execFileSync, spawn} from "node:child_process";
import {closeSync, mkdirSync, openSync, readFileSync, statSync, writeFileSync} from "node:fs";
import {availableParallelism, constants} from "node:os";
import {join, resolve} from "node:path";
import {setTimeout as sleep} from "node:timers/promises";
import {parseArgs, promisify} from "node:util";
import {clockTicks, cpuTime, statusField} from "../proc.mjs";
import {count, header, met, ms, note, ratio, row, stats} from "../table.mjs";

const {values: options} = parseArgs({
    options: {
        game: {type: "string"},
        tools: {type: "string"},
        benchmark: {type: "string"},
        work: {type: "string"},
        runs: {type: "string", default: "11"},
        "idle-seconds": {type: "string", default: "10"},
        keys: {type: "string", default: "50"},
        screen: {type: "string", default: "?"},
        "record-home": {type: "string"},
    },
});
for (const name of ["game", "tools", "benchmark", "work"]) {
    if (options[name] === undefined) {
        console.error(`window/measure.mjs: --${name} is needed`);
        process.exit(2);
    }
}
const runs = count(options, "runs");
const idleSeconds = count(options, "idle-seconds");
const keyCount = count(options, "keys");
const game = resolve(options.game);
const tools = resolve(options.tools);
const bare = join(tools, "bare_window");
const work = resolve(options.work);
const recordHome = options["record-home"] === undefined ? null : resolve(options["record-home"]);
// Every other run keeps its games, if any, apart from the player's own.
const noRecordHome = join(work, "no-record");
mkdirSync(noRecordHome, {recursive: true});

class Failure extends Error {}
const fail = text => {
    throw new Failure(text);
};

// --- The probe's log: one line per call, "what time time".

// The lines of the log, each split into its fields. A line is one write of
// the probe, so no line is ever seen half written.
function logLines(log) {
    let text;
    try {
        text = readFileSync(log, "utf8");
    } catch {
        return [];
    }
    return text
        .split("\n")
        .slice(0, -1)
        .map(line => line.split(" "));
}

// How many times the program has entered its event wait, and whether it is
// waiting now (the last line of its log is the entry of a wait).
const waitState = lines => ({
    waits: lines.filter(([what]) => what === "wait").length,
    waiting: lines.at(-1)?.[0] === "wait",
});

// Nanoseconds between two of the probe's times, in ms. The times count from
// the boot, beyond what a double holds to the nanosecond after some months.
const between = (from, to) => Number(BigInt(to) - BigInt(from)) / 1e6;

// From the exec to the end of the first present, and to the end of the last
// present before the first wait for input (the whole first screen shown).
function startupTimes(lines) {
    const exec = lines.findLast(([what]) => what === "exec")?.[1];
    const firstWait = lines.findIndex(([what]) => what === "wait");
    const presents = lines.filter(([what]) => what === "present");
    const shown = lines.slice(0, firstWait).findLast(([what]) => what === "present")?.[2];
    if (exec === undefined || presents.length === 0 || firstWait < 0 || shown === undefined) {
        return null;
    }
    return [between(exec, presents[0][2]), between(exec, shown)];
}

// From a key's event returned to the game (SDL_KEYDOWN 0x300 or
// SDL_TEXTINPUT 0x303) to the return of the next present, split into the
// game's drawing up to the present and the present call itself.
function keyToPresent(lines) {
    const key = lines.findIndex(
        ([what, , type]) => what === "event" && (type === "768" || type === "771"),
    );
    const present = lines.slice(key + 1).find(([what]) => what === "present");
    if (key < 0 || present === undefined) {
        return null;
    }
    const [, begin, end] = present;
    const heard = lines[key][1];
    return [between(heard, end), between(heard, begin), between(begin, end)];
}

// Figures written as the raw figure files hold them, and read back from
// there, so the statistics are those of the kept files.
const fixed = figures => figures.map(figure => ms(figure));
const column = (records, index) => records.map(record => Number(record[index]));
const writeRecords = (name, records) =>
    writeFileSync(join(work, name), records.map(record => `${record.join(" ")}\n`).join(""));

// --- The program under measurement.

let runNumber = 0;
let program = null;

// Starts a program in a scratch directory of its own, through the launcher.
function startProgram(binary, programArguments = [], dataHome = noRecordHome) {
    runNumber += 1;
    const scratch = join(work, `run${runNumber}`);
    const log = join(work, `run${runNumber}.log`);
    mkdirSync(scratch, {recursive: true});
    const stderr = openSync(join(scratch, "stderr"), "w");
    // A sanitizer build would refuse a probe loaded ahead of its runtime.
    const asan = process.env.ASAN_OPTIONS;
    const env = {
        ...process.env,
        ASAN_OPTIONS: `${asan ? `${asan}:` : ""}verify_asan_link_order=0`,
        XDG_DATA_HOME: dataHome,
    };
    const child = spawn(
        join(tools, "launch"),
        [join(tools, "present_probe.so"), log, binary, ...programArguments],
        {
            cwd: scratch,
            env,
            stdio: ["ignore", "ignore", stderr],
        },
    );
    closeSync(stderr);
    const started = {child, scratch, log, status: null};
    started.ended = new Promise(resolveEnd => {
        child.on("error", error => {
            started.status = 127;
            started.error = error;
            resolveEnd();
        });
        child.on("exit", (code, signal) => {
            started.status = code ?? 128 + constants.signals[signal];
            resolveEnd();
        });
    });
    program = started;
    return started;
}
const running = () => program !== null && program.status === null;
const lines = () => logLines(program.log);

// Waits until the program has entered its event wait more than `before`
// times and is waiting, then for a moment more in which nothing happens.
async function waitUntilWaiting(before, what) {
    for (let tries = 0; tries < 3000; ++tries) {
        if (!running()) {
            fail(`the program ended before ${what}`);
        }
        const seen = lines();
        const {waits, waiting} = waitState(seen);
        if (waits > before && waiting) {
            await sleep(20);
            if (lines().length === seen.length) {
                return;
            }
        }
        await sleep(10);
    }
    const tail = lines()
        .slice(-3)
        .map(fields => fields.join(" "))
        .join(" ");
    fail(`the program never waited for input at ${what} (log: ${tail})`);
}

// Waits up to ten seconds for the program to end by itself; its status.
async function waitForExit(what) {
    for (let tries = 0; tries < 1000 && running(); ++tries) {
        await sleep(10);
    }
    if (running()) {
        fail(`the program did not end after ${what}`);
    }
    const {status} = program;
    program = null;
    return status;
}

// Asks the program to end, and makes it when it does not within ten seconds.
async function endProgram() {
    if (running()) {
        program.child.kill("SIGTERM");
        await Promise.race([program.ended, sleep(10_000)]);
        if (running()) {
            program.child.kill("SIGKILL");
            await program.ended;
        }
    }
    program = null;
}

// --- Its work while it waits, read from /proc.

const hz = clockTicks();
const sum = values => values.reduce((total, value) => total + value, 0);
function reading() {
    const time = cpuTime(program.child.pid) ?? fail("the program ended while it was measured");
    const threads = [...time.threads.values()];
    return {
        ticks: time.ticks,
        ns: sum(threads.map(thread => thread.ns)),
        switches: sum(threads.map(thread => thread.switches)),
        lines: lines().length,
    };
}
const field = name => statusField(program.child.pid, name) ?? fail(`the program has no ${name}`);

// Sits idle for --idle-seconds: CPU as % of one core from utime + stime,
// the time on a CPU from the scheduler's nanoseconds, context switches of
// all threads, and the events the program took from its queue meanwhile.
async function measureIdle() {
    const before = reading();
    await sleep(idleSeconds * 1000);
    const after = reading();
    const ticks = after.ticks - before.ticks;
    return {
        percent: ((ticks / hz / idleSeconds) * 100).toFixed(2),
        cpuMs: ((after.ns - before.ns) / 1e6).toFixed(2),
        switches: after.switches - before.switches,
        events: lines()
            .slice(before.lines, after.lines)
            .filter(([what]) => what === "event").length,
    };
}

// --- Keys, pressed in the program's window.

const run = promisify(execFile);
async function focusWindow() {
    let found;
    try {
        ({stdout: found} = await run(
            "xdotool",
            ["search", "--sync", "--onlyvisible", "--name", "^Jatsi$"],
            {timeout: 30_000},
        ));
    } catch {
        fail("no window titled Jatsi appeared");
    }
    const window = found.split("\n")[0];
    await run("xdotool", ["windowfocus", "--sync", window]).catch(() =>
        fail("cannot focus the window"),
    );
}
const press = (...keys) =>
    run("xdotool", ["key", ...keys]).catch(() => fail(`xdotool could not press ${keys.join(" ")}`));

// One key, then the wait until the program waits again; the lines of the
// log from the key on.
async function pressAndSettle(key, what) {
    const before = lines();
    await press(key);
    await waitUntilWaiting(waitState(before).waits, what);
    return lines().slice(before.length);
}

// --- The figures.

// Start-up: exec to the first present, and to the first wait for input,
// the programs taking turns so all see the same machine: the game, the game
// with the coach (its table loaded before the window opens, its first
// advice made before the first wait) and the bare program. The peak memory
// at the first wait, in KiB, of the game with and without the coach.
async function startUps() {
    note(`start-up: ${runs} runs of each program`);
    const times = {game: [], coach: [], bare: [], record: []};
    const memory = {game: [], coach: [], record: []};
    const programs = ["game", "coach", "bare", ...(recordHome === null ? [] : ["record"])];
    for (let r = 1; r <= runs; ++r) {
        for (const which of programs) {
            const {scratch} = startProgram(
                which === "bare" ? bare : game,
                which === "coach" ? ["--coach"] : [],
                which === "record" ? recordHome : noRecordHome,
            );
            await waitUntilWaiting(0, `start-up of the ${which} program`);
            const startup =
                startupTimes(lines()) ?? fail(`the ${which} program's log has no start-up times`);
            times[which].push(fixed(startup));
            if (which !== "bare") {
                memory[which].push(Number(field("VmHWM")));
            }
            await endProgram();
            // A game that found no table plays without the coach, and says so.
            const said = readFileSync(join(scratch, "stderr"), "utf8");
            if (which === "coach" && said !== "") {
                fail(`the game with the coach could not load its table: ${said.trim()}`);
            }
            // The X server goes on tidying up after a client that has just
            // left (some 30 ms here), and a program that connects meanwhile
            // waits for it: each start-up gets an idle server.
            await sleep(500);
        }
    }
    writeRecords("startup-game", times.game);
    writeRecords("startup-coach", times.coach);
    writeRecords("startup-bare", times.bare);
    if (recordHome !== null) {
        writeRecords("startup-record", times.record);
    }
    return {...times, memory};
}

// The bare program: idle CPU and memory while it waits.
async function bareProgram() {
    note(`bare program: ${idleSeconds} s idle`);
    startProgram(bare);
    await waitUntilWaiting(0, "the bare program's wait");
    await sleep(500);
    const idle = await measureIdle();
    const figures = {idle, hwm: Number(field("VmHWM")), threads: field("Threads")};
    await focusWindow();
    await press("Escape");
    const status = await waitForExit("Escape");
    if (status !== 0) {
        fail(`the bare program ended with status ${status}`);
    }
    return figures;
}

// The game: idle in the first hold choice, key to present over hold
// toggles, a whole game, idle in the final wait, memory at the end.
async function wholeGame() {
    note(`game: ${idleSeconds} s idle in the hold choice, ${keyCount} hold toggles, a whole game`);
    const {scratch} = startProgram(game);
    await waitUntilWaiting(0, "the first hold choice");
    const hwmStart = Number(field("VmHWM"));
    const threads = field("Threads");
    await sleep(500);
    const idleHold = await measureIdle();
    await focusWindow();

    const latencies = [];
    for (let k = 0; k < keyCount; ++k) {
        const latency = keyToPresent(
            await pressAndSettle(String((k % 5) + 1), `hold toggle ${k + 1}`),
        );
        if (latency !== null) {
            latencies.push(fixed(latency));
        }
    }
    writeRecords("latencies", latencies);
    if (latencies.length !== keyCount) {
        fail(`${keyCount - latencies.length} of ${keyCount} hold toggles presented no new frame`);
    }

    // An even number of toggles of each die leaves none held; whatever is
    // held, Enter throws on. One open category a turn, in menu order.
    const categories = [..."1234567890qwert"];
    for (let turn = 1; turn <= 15; ++turn) {
        await pressAndSettle("Return", `turn ${turn}, the first throw`);
        await pressAndSettle("Return", `turn ${turn}, the second throw`);
        await pressAndSettle(categories[turn - 1], `turn ${turn}, the category`);
    }
    // The scratch directory had no list, so any total above zero is asked a name.
    for (const key of ["B", "e", "n", "c", "h", "Return"]) {
        await pressAndSettle(key, "the name entry");
    }
    let saved = 0;
    try {
        saved = statSync(join(scratch, "vornakip.dat")).size;
    } catch {
        // Not saved at all.
    }
    if (saved !== 200) {
        fail("the whole game did not save its list before the final wait");
    }
    await sleep(500);
    const idleFinal = await measureIdle();
    const hwm = Number(field("VmHWM"));
    await press("space");
    const status = await waitForExit("the final key");
    if (status !== 0) {
        fail(`the game ended with status ${status} after the final key`);
    }
    return {hwmStart, threads, idleHold, latencies, idleFinal, hwm};
}

// Headless whole games, from Google Benchmark's own report.
async function headlessGames() {
    note("headless whole games");
    const json = join(work, "benchmark.json");
    const report = join(work, "benchmark.log");
    const out = openSync(json, "w");
    const err = openSync(report, "w");
    const child = spawn(
        resolve(options.benchmark),
        ["--benchmark_min_time=2", "--benchmark_format=json"],
        {stdio: ["ignore", out, err]},
    );
    closeSync(out);
    closeSync(err);
    const status = await new Promise(resolveEnd => {
        child.on("error", () => resolveEnd(127));
        child.on("exit", code => resolveEnd(code ?? 1));
    });
    if (status !== 0) {
        fail(`jatsi_benchmarks failed: ${readFileSync(report, "utf8")}`);
    }
    let perSecond;
    try {
        perSecond = JSON.parse(readFileSync(json, "utf8")).benchmarks.find(
            b => b.items_per_second,
        )?.items_per_second;
    } catch {
        // Reported nothing readable.
    }
    return perSecond ?? fail("jatsi_benchmarks reported no items_per_second");
}

function machine() {
    const read = file => {
        try {
            return readFileSync(file, "utf8");
        } catch {
            return "";
        }
    };
    const model = read("/proc/cpuinfo").match(/^model name[^:]*: (.*)$/m)?.[1] ?? "";
    const debian = read("/etc/debian_version").trim() || "?";
    let xvfb = "";
    try {
        xvfb = execFileSync("dpkg-query", ["-W", "-f=${Version}", "xvfb"], {
            encoding: "utf8",
            stdio: "pipe",
        });
    } catch {
        // Not Debian's Xvfb.
    }
    return `${model}, ${availableParallelism()} cores; Debian ${debian}; Xvfb ${xvfb || "?"} at ${options.screen}`;
}

// The session bus both programs are given, by the rule they share
// (hosts/sdl/session_bus.cpp, bare_window.c): the one announced in the
// environment, else the user's own socket, else none, which they tell libdbus
// so that it starts none.
function sessionBus() {
    const announced = process.env.DBUS_SESSION_BUS_ADDRESS;
    if (announced) {
        return `${announced} (announced) for both`;
    }
    const runtime = process.env.XDG_RUNTIME_DIR;
    if (runtime) {
        const socket = join(runtime, "bus");
        try {
            const status = statSync(socket);
            if (status.isSocket() && status.uid === process.getuid()) {
                return `${socket} (the user's own) for both`;
            }
        } catch {
            // No bus there.
        }
    }
    return "none (disabled: for both)";
}

function printTable({startup, bareFigures, gameFigures, gamesPerSecond}) {
    const of = (records, index) => {
        const {median, min, max} = stats(column(records, index));
        return {median: Number(ms(median)), min: ms(min), max: ms(max)};
    };
    const start = {game: of(startup.game, 0), bare: of(startup.bare, 0)};
    const shown = {game: of(startup.game, 1), bare: of(startup.bare, 1)};
    const coachStart = of(startup.coach, 0);
    const coachShown = of(startup.coach, 1);
    const memoryAtStart = {
        game: stats(startup.memory.game).median,
        coach: stats(startup.memory.coach).median,
    };
    const key = stats(column(gameFigures.latencies, 0));
    const draw = stats(column(gameFigures.latencies, 1));
    const call = stats(column(gameFigures.latencies, 2));
    const mib = kib => `${(kib / 1024).toFixed(1)} MiB`;
    const withinBare = (figure, figureBare) => met(figure <= figureBare * 1.2);
    const {idleHold: hold, idleFinal: final} = gameFigures;
    const {idle: idleBare} = bareFigures;
    const spent = idle => `${idle.cpuMs}/${idle.switches}/${idle.events}`;

    console.log();
    console.log(`Game: ${game}`);
    console.log(`Bare: ${bare} (the same window and software path, then only SDL_WaitEvent)`);
    console.log(`Machine: ${machine()}`);
    console.log(`Session bus: ${sessionBus()}`);
    console.log();
    header();
    row(
        `start-up, exec to first present (median of ${runs})`,
        `${ms(start.game.median)} ms`,
        `${ms(start.bare.median)} ms`,
        ratio(start.game.median, start.bare.median),
        "<= 1.2x bare",
        withinBare(start.game.median, start.bare.median),
    );
    row(
        "  min / max",
        `${start.game.min}/${start.game.max}`,
        `${start.bare.min}/${start.bare.max}`,
    );
    row(
        "start-up, exec to first wait for input",
        `${ms(shown.game.median)} ms`,
        `${ms(shown.bare.median)} ms`,
        ratio(shown.game.median, shown.bare.median),
        "<= 1.2x bare",
        withinBare(shown.game.median, shown.bare.median),
    );
    row(
        "  min / max",
        `${shown.game.min}/${shown.game.max}`,
        `${shown.bare.min}/${shown.bare.max}`,
    );
    console.log();
    row("with --coach", "--coach", "plain", "ratio");
    row(
        `start-up, exec to first present (median of ${runs})`,
        `${ms(coachStart.median)} ms`,
        `${ms(start.game.median)} ms`,
        ratio(coachStart.median, start.game.median),
    );
    row(
        "  min / max",
        `${coachStart.min}/${coachStart.max}`,
        `${start.game.min}/${start.game.max}`,
    );
    row(
        "start-up, exec to first wait for input",
        `${ms(coachShown.median)} ms`,
        `${ms(shown.game.median)} ms`,
        ratio(coachShown.median, shown.game.median),
    );
    row(
        "  min / max",
        `${coachShown.min}/${coachShown.max}`,
        `${shown.game.min}/${shown.game.max}`,
    );
    row(
        "peak resident memory at the first wait",
        mib(memoryAtStart.coach),
        mib(memoryAtStart.game),
        ratio(memoryAtStart.coach, memoryAtStart.game),
    );
    if (startup.record.length > 0) {
        // The game reads no record as it starts: a long one costs nothing
        // (within 5 %, the noise of a start-up).
        const recordStart = of(startup.record, 0);
        const recordShown = of(startup.record, 1);
        console.log();
        row("with the long record (--record-home)", "record", "none", "ratio");
        for (const [figure, withRecord, without] of [
            ["start-up, exec to first present", recordStart, start.game],
            ["start-up, exec to first wait for input", recordShown, shown.game],
        ]) {
            row(
                figure,
                `${ms(withRecord.median)} ms`,
                `${ms(without.median)} ms`,
                ratio(withRecord.median, without.median),
                "<= 1.05x none",
                met(withRecord.median <= without.median * 1.05),
            );
        }
    }
    console.log();
    row(
        "peak resident memory (VmHWM), whole game",
        mib(gameFigures.hwm),
        mib(bareFigures.hwm),
        ratio(gameFigures.hwm, bareFigures.hwm),
        "<= 1.2x bare",
        withinBare(gameFigures.hwm, bareFigures.hwm),
    );
    row(
        "  at the first wait for input",
        mib(gameFigures.hwmStart),
        mib(bareFigures.hwm),
        ratio(gameFigures.hwmStart, bareFigures.hwm),
    );
    row("threads", gameFigures.threads, bareFigures.threads);
    row(
        `idle CPU, hold choice (${idleSeconds} s)`,
        `${hold.percent} %`,
        `${idleBare.percent} %`,
        "",
        "< 1 % core",
        met(Number(hold.percent) < 1),
    );
    row(
        `idle CPU, final wait (${idleSeconds} s)`,
        `${final.percent} %`,
        `${idleBare.percent} %`,
        "",
        "< 1 % core",
        met(Number(final.percent) < 1),
    );
    row("  CPU ms / context switches / events, hold", spent(hold), spent(idleBare));
    row("  CPU ms / context switches / events, final", spent(final));
    row(
        `key to present, hold toggles (n=${keyCount}): median`,
        `${ms(key.median)} ms`,
        "",
        "",
        "< 2 ms",
        met(Number(ms(key.median)) < 2),
    );
    row(
        "  90th percentile / max",
        `${ms(key.p90)}/${ms(key.max)} ms`,
        "",
        "",
        "< 2 ms (max)",
        met(key.max < 2),
    );
    row("  median: to the present / in the present", `${ms(draw.median)}/${ms(call.median)} ms`);
    row(
        "headless whole games per second",
        `${gamesPerSecond.toFixed(0)}/s`,
        "",
        "",
        "",
        `(${(1e6 / gamesPerSecond).toFixed(0)} us a game)`,
    );
}

async function main() {
    const startup = await startUps();
    const bareFigures = await bareProgram();
    const gameFigures = await wholeGame();
    const gamesPerSecond = await headlessGames();
    printTable({startup, bareFigures, gameFigures, gamesPerSecond});
}

// Whatever ends this program ends the one under measurement with it.
process.on("exit", () => {
    if (running()) {
        program.child.kill("SIGTERM");
    }
});
for (const [signal, status] of [
    ["SIGINT", 130],
    ["SIGTERM", 143],
]) {
    process.on(signal, () => process.exit(status));
}

try {
    await main();
} catch (error) {
    await endProgram();
    console.error(
        `tools/benchmark: ${error instanceof Failure ? error.message : (error.stack ?? error)}`,
    );
    process.exit(1);
}
