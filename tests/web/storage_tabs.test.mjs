// Tabs that end their games together all keep their entries, whether the
// first list is made then or was there, with or without Web Locks, and even
// when each tab sees the others' writes late or IndexedDB cannot be opened
// for a while.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {
    ListKey,
    expectFrame,
    openGame,
    playAndCompare,
    putList,
    settled,
    startPlaying,
    storedList,
} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {
    Patience,
    StorageLag,
    countDatabaseOpens,
    earlierList,
    eventually,
    fullButForTheList,
    laggingStorage,
    orders,
    otherTab,
    pendVersionChange,
    withoutLocks,
} from "./lib/storage.mjs";

describe("tabs saving at once", {skip: skipWithoutSite, concurrency: 3}, () => {
    const suite = browserSuite();

    // Tabs whose games end together, with the list they find at first, each
    // with the others' writes coming late, and the browser as prepared; with
    // versionChange, another tab keeps IndexedDB from opening until each tab
    // has tried for the lease more than once (or gone on without it).
    const Together = [
        {what: "two tabs, no list yet", names: ["Eka", "Toka"], frames: true},
        {what: "two tabs, a list already there", names: ["Eka", "Toka"], list: true, frames: true},
        {
            what: "two tabs without Web Locks, no list yet",
            names: ["Eka", "Toka"],
            prepare: [[withoutLocks, false]],
        },
        {
            what: "two tabs without Web Locks, a list already there",
            names: ["Eka", "Toka"],
            list: true,
            prepare: [[withoutLocks, false]],
        },
        {
            what: "three tabs without Web Locks, no list yet",
            names: ["Eka", "Toka", "Kolmas"],
            prepare: [[withoutLocks, false]],
        },
        {
            what: "two tabs, a list there and localStorage full for any other key",
            names: ["Eka", "Toka"],
            list: true,
            prepare: [[fullButForTheList, ListKey]],
        },
        {
            what: "two tabs, a list there and the count of saves at 2^53",
            names: ["Eka", "Toka"],
            list: true,
            stamp: "9007199254740992",
        },
        {
            what: "two tabs without Web Locks, a list there and a version change of IndexedDB pending a while",
            names: ["Eka", "Toka"],
            list: true,
            prepare: [[withoutLocks, false], [countDatabaseOpens]],
            versionChange: true,
        },
    ];
    for (const {what, names, list, frames, prepare = [], stamp, versionChange} of Together) {
        test(`tabs that end their games together all keep their entries: ${what}`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const start = list ? await earlierList() : null;
            const context = await suite.context(t);
            if (start) {
                await putList(context, suite.site, start);
            }
            if (stamp) {
                const page = await otherTab(context, suite.site);
                await page.evaluate(
                    value => localStorage.setItem("jatsi-stamp.vornakip.dat", value),
                    stamp,
                );
                await page.close();
            }
            const blocker = versionChange ? await otherTab(context, suite.site) : null;
            await blocker?.evaluate(pendVersionChange);
            const tabs = [];
            for (const name of names) {
                // Each tab plays to its name typed, the Enter still to come.
                const typed = withName(keys, name);
                const game = await openGame(context, suite.site, {
                    prepare: [[laggingStorage, StorageLag], ...prepare],
                });
                await startPlaying(game);
                tabs.push({
                    game,
                    state: await playAndCompare(game, typed, await headlessGame(typed, start)),
                });
            }
            const [enter] = parseKeyScript("<Enter>");
            await Promise.all(tabs.map(({game}) => sendPress(game.session, enter)));
            if (blocker) {
                await eventually(async () => {
                    const tried = await Promise.all(
                        tabs.map(({game, state}) =>
                            game.page.evaluate(
                                waits =>
                                    window.databaseOpens > 1 ||
                                    Number(document.documentElement.dataset.waits) > waits,
                                state.waits,
                            ),
                        ),
                    );
                    return tried.every(Boolean);
                }, "each tab has tried for the lease more than once");
                await blocker.close();
            }
            await Promise.all(
                tabs.map(({game, state}) => settled(game.page, state.waits, Patience)),
            );

            // Whichever saved first, each next one read the list again before saving.
            const ended = name => withName(keys, `${name} <Enter>`);
            const chains = [];
            for (const order of orders(names)) {
                let saved = start;
                const games = new Map();
                for (const name of order) {
                    const game = await headlessGame(ended(name), saved);
                    games.set(name, game);
                    saved = game.list;
                }
                chains.push({order, games, list: saved});
            }
            // Once every tab's copy holds every write.
            let chain;
            await eventually(async () => {
                const stored = await Promise.all(tabs.map(({game}) => storedList(game.page)));
                chain = chains.find(({list: all}) => stored.every(one => one?.equals(all)));
                return chain !== undefined;
            }, "every tab sees one list that holds every entry, one saved after another");
            if (frames) {
                for (const [i, name] of names.entries()) {
                    const game = chain.games.get(name);
                    await expectFrame(
                        tabs[i].game.page,
                        game.frame(game.waits),
                        `${name}, saved ${chain.order.indexOf(name) + 1}.`,
                    );
                }
            }
            for (const {game} of tabs) {
                assert.deepEqual(game.errors, []);
            }
        });
    }
});
