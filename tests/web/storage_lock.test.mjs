// A count of saves that cannot be read makes no save wait; a lock another
// tab keeps, or a lease that cannot be had for as long, makes the game give
// up, write nothing and say so; another tab's lease is not another's to let
// go of.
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
    countStorageWaits,
    earlierList,
    notice,
    otherTab,
    pendVersionChange,
    playAgain,
    playThrough,
    withoutLocks,
} from "./lib/storage.mjs";

// What the last save left that cannot be a count of saves: in localStorage
// (the count's key) and in IndexedDB (the record of the last save).
// Each alone, the other left as the save wrote it (null: not changed).
const Unreadable = [
    ...["9007199254740992", "Infinity", "1e400", "garbage", "", "NaN", "-5"].map(stored => [
        stored,
        null,
    ]),
    ...[2 ** 53, Infinity, "garbage", -5, "NaN", 1.5, {list: 5}].map(recorded => [null, recorded]),
];

describe("a count of saves that cannot be read", {skip: skipWithoutSite, concurrency: true}, () => {
    const suite = browserSuite();

    for (const [stored, recorded] of Unreadable) {
        const shown = typeof recorded === "object" ? JSON.stringify(recorded) : String(recorded);
        const what = stored === null ? `${shown} recorded` : `${JSON.stringify(stored)} stored`;
        test(`makes no save wait: ${what}`, async t => {
            const keys = await replayKeys("whole_game.keys");
            // Each game to its end: the name, then the final key.
            const ended = name => withName(keys, `${name} <Enter> x`);
            const first = await headlessGame(ended("Eka"));
            const second = await headlessGame(ended("Toka"), first.list);
            const context = await suite.context(t);
            const game = await openGame(context, suite.site, {prepare: [[countStorageWaits]]});
            await startPlaying(game);
            await playThrough(game, ended("Eka"));
            assert.deepEqual(await storedList(game.page), first.list);
            await game.page.evaluate(
                async (value, record) => {
                    if (value !== null) {
                        localStorage.setItem("jatsi-stamp.vornakip.dat", value);
                    }
                    if (record === null) {
                        window.storageWaits = 0;
                        return;
                    }
                    const database = await new Promise((resolve, reject) => {
                        const request = indexedDB.open("jatsi");
                        request.onsuccess = () => resolve(request.result);
                        request.onerror = () => reject(request.error);
                    });
                    await new Promise((resolve, reject) => {
                        const transaction = database.transaction("stamps", "readwrite");
                        const store = transaction.objectStore("stamps");
                        store.getAllKeys().onsuccess = event => {
                            for (const key of event.target.result) {
                                store.put(record === "NaN" ? NaN : record, key);
                            }
                        };
                        transaction.oncomplete = resolve;
                        transaction.onerror = () => reject(transaction.error);
                    });
                    database.close();
                    window.storageWaits = 0;
                },
                stored,
                recorded,
            );
            await playAgain(game);
            await startPlaying(game);
            await playThrough(game, ended("Toka"));
            assert.deepEqual(await storedList(game.page), second.list);
            assert.equal(
                await game.page.evaluate(() => window.storageWaits),
                0,
                "the save waited for no write of another tab",
            );
            assert.deepEqual(game.errors, []);
        });
    }
});

// Another tab keeps the lock for good, or, without Web Locks, keeps IndexedDB
// from opening, so that the lease cannot be had: the game waits for it as
// long as the desktop's does, then saves nothing, says why, and ends as
// usual.
const HeldLocks = [
    [
        "a Web Lock",
        null,
        async key => {
            navigator.locks.request(key, () => new Promise(() => {}));
            await new Promise(resolve => {
                const look = async () =>
                    (await navigator.locks.query()).held.length ? resolve() : setTimeout(look, 10);
                look();
            });
        },
    ],
    [
        "the lease in IndexedDB, without Web Locks",
        [withoutLocks, false],
        key =>
            new Promise((resolve, reject) => {
                const request = indexedDB.open("jatsi", 2);
                request.onupgradeneeded = () => {
                    request.result.createObjectStore("stamps");
                    request.result.createObjectStore("leases");
                };
                request.onerror = () => reject(request.error);
                request.onsuccess = () => {
                    const database = request.result;
                    const transaction = database.transaction("leases", "readwrite");
                    transaction.objectStore("leases").put(
                        {
                            owner: "another tab",
                            expires: performance.timeOrigin + performance.now() + 60_000,
                        },
                        key,
                    );
                    transaction.oncomplete = () => {
                        database.close();
                        resolve();
                    };
                };
            }),
    ],
    [
        "IndexedDB's version change pending, without Web Locks",
        [withoutLocks, false],
        pendVersionChange,
    ],
];
const KeptLocked = "Listaa ei tallennettu: toinen peli piti sitä lukittuna 10 sekuntia.";

describe("the lock held by another tab", {skip: skipWithoutSite, concurrency: true}, () => {
    const suite = browserSuite();

    for (const [lock, prepare, hold] of HeldLocks) {
        for (const [beginning, startingList, fault] of [
            ["a list there", earlierList, "lock=EAGAIN"],
            ["no list yet", async () => null, "create=EAGAIN"],
        ]) {
            test(`the lock held by another tab: the game gives up, writes nothing, says so, ends normally (${lock}, ${beginning})`, async t => {
                const keys = await replayKeys("whole_game.keys");
                const start = await startingList();
                const desktop = await headlessGame(keys, start, [fault]);
                const context = await suite.context(t);
                if (start) {
                    await putList(context, suite.site, start);
                }
                const other = await otherTab(context, suite.site);
                await other.evaluate(hold, ListKey);
                const game = await openGame(context, suite.site, {
                    prepare: prepare ? [prepare] : [],
                });
                await startPlaying(game);
                const typed = withName(keys, "P<0x94>ll<0x94> <Space> <0x8E>rr<0x84>");
                const state = await playAndCompare(game, typed, await headlessGame(typed, start));
                const [enter] = parseKeyScript("<Enter>");
                await sendPress(game.session, enter);
                await settled(game.page, state.waits, Patience);
                assert.deepEqual(await storedList(game.page), start, "nothing is written");
                assert.equal(await notice(game.page), KeptLocked);
                assert.equal(
                    await game.page.$eval("#spoken", region => region.textContent),
                    `${KeptLocked} ${desktop.said.at(-1).text}`,
                );
                const end = await playThrough(
                    game,
                    keys.slice(keys.lastIndexOf("<Enter>") + "<Enter>".length),
                );
                assert.equal(end.game, "ended");
                assert.equal(
                    await game.page.evaluate(() => document.documentElement.dataset.exitStatus),
                    "0",
                );
                await expectFrame(game.page, desktop.frame(desktop.waits), "at the end");
                assert.deepEqual(game.errors, []);
            });
        }
    }
});

describe("the lease of another tab", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("a tab lets go only of its own lease, and another's stays until it lets go", async t => {
        const context = await suite.context(t);
        const page = await otherTab(context, suite.site);
        const taken = await page.evaluate(async url => {
            const {takeLease, dropLease} = await import(url);
            const key = "jatsi.vornakip.dat";
            const steps = [await takeLease(key, "first", 60_000)];
            await dropLease(key, "second");
            steps.push(await takeLease(key, "second", 60_000));
            await dropLease(key, "first");
            steps.push(await takeLease(key, "second", 60_000));
            return steps;
        }, new URL("stamps.js", suite.site.url).href);
        assert.deepEqual(taken, [true, false, true]);
    });
});
