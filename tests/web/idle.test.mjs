// A page whose game waits for a key does no work: no script runs and
// nothing is laid out or styled again until something happens, at each of
// the game's waits. Counted by Chromium's own metrics, not timed.
import assert from "node:assert/strict";
import {setTimeout as sleep} from "node:timers/promises";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {openGame, playAndCompare, startPlaying} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";

const Waits = [
    ["the hold choice", async () => ""],
    ["the category menu", async () => "1 3 <Enter> 2 <Enter>"],
    ["the name entry", async () => withName(await replayKeys("whole_game.keys"), "Ab")],
    [
        "the list's wait for a key",
        async () => withName(await replayKeys("whole_game.keys"), "Ab <Enter>"),
    ],
];

// What must stay still while the page is idle.
const Counters = ["ScriptDuration", "LayoutCount", "RecalcStyleCount"];

async function counters(session) {
    const {metrics} = await session.send("Performance.getMetrics");
    const all = Object.fromEntries(metrics.map(({name, value}) => [name, value]));
    return Object.fromEntries(Counters.map(name => [name, all[name]]));
}

describe("an idle page does no work", {skip: skipWithoutSite, concurrency: true}, () => {
    const suite = browserSuite();

    for (const [at, script] of Waits) {
        test(`waiting at ${at}`, async t => {
            const keys = await script();
            const game = await openGame(await suite.context(t), suite.site);
            await startPlaying(game);
            await playAndCompare(game, keys, await headlessGame(keys));
            // From here on the test runs nothing in the page: it only reads
            // the metrics through DevTools, once the loading has died down.
            await game.session.send("Performance.enable");
            // However late that is on a busy machine: counters that stay
            // as they are for a second, within a generous limit.
            let before = await counters(game.session);
            for (const end = Date.now() + 60_000; ;) {
                await sleep(1000);
                const now = await counters(game.session);
                if (JSON.stringify(now) === JSON.stringify(before)) {
                    break;
                }
                assert.ok(Date.now() < end, `the page never went still: ${JSON.stringify(now)}`);
                before = now;
            }
            await sleep(3000);
            assert.deepEqual(await counters(game.session), before);
        });
    }
});
