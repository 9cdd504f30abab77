// What the desktop shows: whole games played by jatsi_frames on the
// headless host, the frame at every wait and the list file they leave.
import {execFile} from "node:child_process";
import {existsSync} from "node:fs";
import {mkdtemp, readFile, rm, writeFile} from "node:fs/promises";
import {tmpdir} from "node:os";
import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";
import {promisify} from "node:util";

export const RepoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const SiteDir = process.env.JATSI_SITE ?? join(RepoRoot, "build/web/site");
export const FramesTool =
    process.env.JATSI_FRAMES ?? join(RepoRoot, "build/ci/tests/web/frames/jatsi_frames");

export const Width = 640;
export const Height = 480;
export const FrameBytes = Width * Height;

// The time of day both the headless host and the page seed from.
export const TimeOfDay = {hours: 12, minutes: 34, seconds: 56, milliseconds: 175};
const clockArgument = (
    TimeOfDay.hours * 3600 +
    TimeOfDay.minutes * 60 +
    TimeOfDay.seconds +
    Math.trunc(TimeOfDay.milliseconds / 10) / 100
).toFixed(2);

export function siteReady() {
    return existsSync(join(SiteDir, "index.html"));
}
// The reason to skip the browser tests, or false when the site is built.
export const skipWithoutSite = siteReady()
    ? false
    : `no web build in ${SiteDir} (tools/web makes it)`;

export function replayKeys(name) {
    return readFile(join(RepoRoot, "tests/data/replay", name), "utf8");
}

// A key script of the whole game up to the name entry, then this name typed.
export function withName(wholeGame, nameKeys) {
    const nameStart = wholeGame.lastIndexOf("P<0x94>");
    if (nameStart < 0) {
        throw new Error("the whole game script types no name");
    }
    return wholeGame.slice(0, nameStart) + nameKeys;
}

const recorded = new Map();

// The game a key script plays on the headless host, with the list file
// found at the start (bytes, or none) and the file operations that fail at
// every call ('test=EACCES', ...: jatsi_frames --fail): { waits, exitStatus,
// list, frame(k), said }. frame(k) is the frame shown after k presses: frame(0)
// at the first wait, frame(k) at wait k + 1, and frame(waits) the one shown
// last, when the game ended (exitStatus) or the keys ran out (exitStatus null).
// said holds what the game said, in order, as {before, text}: before is the
// number of waits that came before it, so what is said by wait k + 1 (after
// k presses) is the last with before <= k. With coach, the game is played
// with the coach on from the start, with the site's table, in coachMode
// ("always", "ask", "tutor"; the coach's own when none), and advice holds
// what it advised, in order, as {before, text, keys}: keys are the
// keystrokes of the advice ({character, scanCode}).
export function headlessGame(
    script,
    startingList = null,
    failing = [],
    {coach = false, coachMode = null} = {},
) {
    const key = JSON.stringify([
        script,
        startingList?.toString("base64") ?? null,
        failing,
        coach,
        coachMode,
    ]);
    if (!recorded.has(key)) {
        recorded.set(key, runFramesTool(script, startingList, failing, coach, coachMode));
    }
    return recorded.get(key);
}

// Whether advice was told at a toggle within its wait rather than as the
// wait began: its last line says what the holds chosen are worth.
export const toldAtAToggle = advice => /(^|\n)Valitsemasi pito[^\n]*$/.test(advice.text);

// One advice a line, as JSON: {wait: the waits before it, text, spoken (the
// text as one line), keys: [[character, scan code], ...]}.
function parseAdvice(text) {
    return text
        .split("\n")
        .filter(line => line !== "")
        .map(line => {
            const {wait, text: told, spoken, keys} = JSON.parse(line);
            return {
                before: wait,
                keys: keys.map(([character, scanCode]) => ({character, scanCode})),
                text: told,
                spoken,
            };
        });
}

async function runFramesTool(script, startingList, failing, coach, coachMode) {
    if (!existsSync(FramesTool)) {
        throw new Error(`no ${FramesTool}: build the target jatsi_frames, or set JATSI_FRAMES`);
    }
    const work = await mkdtemp(join(tmpdir(), "jatsi-frames-"));
    try {
        const keysFile = join(work, "game.keys");
        const framesFile = join(work, "frames");
        const listFile = join(work, "list");
        const saidFile = join(work, "said");
        const adviceFile = join(work, "advice");
        const args = [
            ...failing.flatMap(fault => ["--fail", fault]),
            ...(coach ? ["--coach", join(SiteDir, "opas.bin"), adviceFile] : []),
            ...(coachMode ? ["--coach-mode", coachMode] : []),
            "--descriptions",
            saidFile,
            keysFile,
            clockArgument,
            framesFile,
            listFile,
        ];
        await writeFile(keysFile, script);
        if (startingList) {
            const startingFile = join(work, "starting-list");
            args.push(startingFile);
            await writeFile(startingFile, startingList);
        }
        const {stdout} = await promisify(execFile)(FramesTool, args);
        const {waits, exitStatus, list} = JSON.parse(stdout);
        const frames = await readFile(framesFile);
        if (frames.length !== (waits + 1) * FrameBytes) {
            throw new Error(
                `${FramesTool} wrote ${frames.length} bytes of frames for ${waits} waits`,
            );
        }
        const said = (await readFile(saidFile, "utf8"))
            .split("\n")
            .filter(line => line !== "")
            .map(line => {
                const tab = line.indexOf("\t");
                return {before: Number(line.slice(0, tab)), text: line.slice(tab + 1)};
            });
        return {
            waits,
            exitStatus,
            said,
            advice: coach ? parseAdvice(await readFile(adviceFile, "utf8")) : [],
            list: list ? await readFile(listFile) : null,
            frame: k => frames.subarray(k * FrameBytes, (k + 1) * FrameBytes),
        };
    } finally {
        await rm(work, {recursive: true, force: true});
    }
}

// Where two frames first differ, as text for a failing test, or null.
export function frameDifference(actual, expected) {
    let first = -1;
    let count = 0;
    for (let i = 0; i < FrameBytes; ++i) {
        if (actual[i] !== expected[i]) {
            count += 1;
            if (first < 0) {
                first = i;
            }
        }
    }
    if (count === 0) {
        return null;
    }
    const x = first % Width;
    const y = Math.trunc(first / Width);
    return (
        `${count} pixels differ, the first at (${x}, ${y}) in text row ${Math.trunc(y / 16) + 1}, ` +
        `column ${Math.trunc(x / 8) + 1}: colour ${actual[first]} where the desktop has ${expected[first]}`
    );
}
