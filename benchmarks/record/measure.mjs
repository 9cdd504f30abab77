// Measures what the desktop game does with a long record: `jatsi --stats`
// and `jatsi --review` on a record of many played games (made by
// jatsi_record_generator) against an empty record, each the wall time of
// the whole process, exec to exit, the programs taking turns. Prints the
// table (../table.mjs) with the targets.
//
//   node benchmarks/record/measure.mjs --game PATH --record-home DIR [--runs N]
//
//   --game PATH         the game; its --review and --stats find the coach's
//                       table where that binary finds it
//   --record-home DIR   an XDG_DATA_HOME whose jatsi/games.jsonl is the record
//
// Exits 0 when every figure could be measured, met or not, 1 when not.
import {spawnSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {parseArgs} from "node:util";
import {count, header, met, ms, note, ratio, row, stats} from "../table.mjs";

const {values: options} = parseArgs({
    options: {
        game: {type: "string"},
        "record-home": {type: "string"},
        runs: {type: "string", default: "11"},
    },
});
for (const name of ["game", "record-home"]) {
    if (options[name] === undefined) {
        console.error(`record/measure.mjs: --${name} is needed`);
        process.exit(2);
    }
}
const runs = count(options, "runs");
const game = resolve(options.game);
const recordHome = resolve(options["record-home"]);
const games = readFileSync(join(recordHome, "jatsi/games.jsonl"), "utf8").split("\n").length - 1;
const emptyHome = mkdtempSync(join(tmpdir(), "jatsi-no-record-"));

// The milliseconds of one run of the game with these arguments and this
// record; a run that fails fails the measurement.
function timed(argumentList, dataHome) {
    const start = process.hrtime.bigint();
    const ran = spawnSync(game, argumentList, {
        env: {...process.env, XDG_DATA_HOME: dataHome},
        stdio: ["ignore", "ignore", "pipe"],
    });
    const took = Number(process.hrtime.bigint() - start) / 1e6;
    // The review of an empty record has no game to review: status 1.
    const expected = dataHome === emptyHome && argumentList[0] === "--review" ? 1 : 0;
    if (ran.status !== expected) {
        throw new Error(`jatsi ${argumentList.join(" ")} ended with ${ran.status}: ${ran.stderr}`);
    }
    return took;
}

try {
    note(`the record: ${runs} runs each of --stats and --review on ${games} games and on none`);
    const times = {stats: [], review: [], statsEmpty: [], reviewEmpty: []};
    for (let r = 0; r < runs; ++r) {
        times.stats.push(timed(["--stats"], recordHome));
        times.statsEmpty.push(timed(["--stats"], emptyHome));
        times.review.push(timed(["--review"], recordHome));
        times.reviewEmpty.push(timed(["--review"], emptyHome));
    }
    const median = values => stats(values).median;
    console.log();
    console.log(`Game: ${game}`);
    console.log(`Record: ${games} games (${recordHome})`);
    console.log();
    header();
    row("with a long record", `${games} games`, "none", "ratio");
    for (const [name, long, none] of [
        ["--stats", times.stats, times.statsEmpty],
        ["--review", times.review, times.reviewEmpty],
    ]) {
        row(
            `jatsi ${name}, exec to exit (median of ${runs})`,
            `${ms(median(long))} ms`,
            `${ms(median(none))} ms`,
            ratio(median(long), median(none)),
            "< 200 ms",
            met(median(long) < 200),
        );
        row("  min / max", `${ms(stats(long).min)}/${ms(stats(long).max)}`);
    }
} catch (error) {
    console.error(`record/measure.mjs: ${error.message}`);
    process.exitCode = 1;
} finally {
    rmSync(emptyHome, {recursive: true, force: true});
}
