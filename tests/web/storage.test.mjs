// The list in the browser's storage: a game ends normally when the storage
// is blocked or full, and says why on the console, on the page and in the
// live region; a value that is not base64 stays, whether found at the start
// or written by another tab while the game waits for the lock; a longer file
// keeps its tail; with no lock of any kind a game still saves and says so;
// no wait under the lock lasts for ever, and the lease that stands for the
// lock without Web Locks is let go whole.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {
    ListKey,
    openGame,
    playAndCompare,
    putList,
    recordSpoken,
    settled,
    startPlaying,
    storedList,
} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {
    Patience,
    countTimers,
    databaseAt,
    databaseFull,
    earlierList,
    eventually,
    heldLocks,
    jatsiLines,
    leasesInContext,
    listInContext,
    notice,
    otherTab,
    pendVersionChange,
    playThrough,
    withoutLocks,
} from "./lib/storage.mjs";

// The file operations of the list that read or write the storage, and those
// that only write it, as jatsi_frames --fail names them.
const Reading = ["test", "open"];
const Writing = ["create", "write", "truncate"];
const failingWith = (error, operations) => operations.map(operation => `${operation}=${error}`);

// Storage as a browser refuses it, run in the page before its scripts, the
// file operations that fail the same way on the desktop, and what the page
// says of the list it could not save.
const StorageFaults = [
    [
        "blocked, as with site data turned off",
        () => {
            Object.defineProperty(window, "localStorage", {
                get() {
                    throw new DOMException("Access is denied for this document.", "SecurityError");
                },
            });
        },
        failingWith("EACCES", [...Reading, ...Writing]),
        "Listaa ei tallennettu: sitä ei voitu lukea (selain ei anna tämän sivun käyttää tallennustilaa).",
    ],
    [
        "refusing every read and write",
        () => {
            for (const name of ["getItem", "setItem", "removeItem", "key", "clear"]) {
                Storage.prototype[name] = () => {
                    throw new DOMException("Access is denied for this document.", "SecurityError");
                };
            }
        },
        failingWith("EACCES", [...Reading, ...Writing]),
        "Listaa ei tallennettu: sitä ei voitu lukea (selain ei anna tämän sivun käyttää tallennustilaa).",
    ],
    [
        "full",
        () => {
            Storage.prototype.setItem = () => {
                throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
            };
        },
        failingWith("ENOSPC", Writing),
        "Listaa ei tallennettu: selaimen tallennustila on täynnä.",
    ],
];

describe("the list in storage", {skip: skipWithoutSite, concurrency: 4}, () => {
    const suite = browserSuite();

    for (const [how, fault, failing, unsaved] of StorageFaults) {
        test(`with the storage ${how}, a whole game ends normally and says why on the console, the page and the live region`, async t => {
            const keys = await replayKeys("whole_game.keys");
            // What the desktop shows when the same file operations fail: a
            // list that cannot be read stays as the game started it, and one
            // that cannot be saved changes nothing on the screen.
            const desktop = await headlessGame(keys, null, failing);
            assert.equal(desktop.exitStatus, 0);
            const context = await suite.context(t);
            const game = await openGame(context, suite.site, {
                prepare: [[fault], [recordSpoken]],
            });
            const lines = jatsiLines(game.page);
            await startPlaying(game);
            const end = await playAndCompare(game, keys, desktop);
            assert.equal(end.game, "ended");
            assert.equal(
                await game.page.evaluate(() => document.documentElement.dataset.exitStatus),
                "0",
                "the game ends as a clean one does",
            );
            assert.deepEqual(game.errors, [], "no uncaught exception in the page");
            assert.equal(await listInContext(context, suite.site), null);
            // The reason of the storage's refusal, and never a save answered as done.
            const reason = failing[0].endsWith("ENOSPC")
                ? "No space left on device"
                : "Permission denied";
            assert.ok(
                lines.some(
                    line =>
                        line.startsWith("jatsi: the top-ten list ") &&
                        line.includes(reason) &&
                        /not (be )?saved/.test(line),
                ),
                lines.join("\n"),
            );
            // And in Finnish to the player, with what the list's wait says.
            assert.equal(await notice(game.page), unsaved);
            const spoken = await game.page.evaluate(() => window.jatsiSpoken);
            assert.ok(spoken.includes(`${unsaved} ${desktop.said.at(-1).text}`), spoken.join("\n"));
        });
    }

    test("a stored value that is not base64 is shown as a list that cannot be read, and stays", async t => {
        const keys = await replayKeys("whole_game.keys");
        // As a file there that cannot be opened.
        const desktop = await headlessGame(keys, await earlierList(), ["open=EIO"]);
        const context = await suite.context(t);
        const page = await otherTab(context, suite.site);
        const notBase64 = "dGhpcyBpcyBub3Q=!not base64";
        await page.evaluate((key, value) => localStorage.setItem(key, value), ListKey, notBase64);
        const game = await openGame(context, suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.equal(await listInContext(context, suite.site), notBase64);
        assert.deepEqual(game.errors, []);
    });

    // Another tab holds the lock while the game's name is typed, writes a
    // value that is not base64, and lets go: the game, given the lock, finds
    // a list it cannot read, as at the start, and leaves it.
    for (const [beginning, startingList] of [
        ["a list there", earlierList],
        ["no list yet", async () => null],
    ]) {
        test(`a value that is not base64, written while the game waits for the lock, stays (${beginning})`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const start = await startingList();
            const context = await suite.context(t);
            if (start) {
                await putList(context, suite.site, start);
            }
            const other = await otherTab(context, suite.site);
            await other.evaluate(
                key =>
                    new Promise(resolve => {
                        navigator.locks.request(key, () => {
                            resolve();
                            return new Promise(letGo => {
                                window.letGo = letGo;
                            });
                        });
                    }),
                ListKey,
            );
            const game = await openGame(context, suite.site);
            await startPlaying(game);
            const typed = withName(keys, "Toka");
            const state = await playAndCompare(game, typed, await headlessGame(typed, start));
            const [enter] = parseKeyScript("<Enter>");
            await sendPress(game.session, enter);
            await eventually(
                () =>
                    other.evaluate(
                        async key =>
                            (await navigator.locks.query()).pending.some(lock => lock.name === key),
                        ListKey,
                    ),
                "the game waits for the lock",
            );
            const notBase64 = "bm90IHRoZSBnYW1lJ3M=!";
            await other.evaluate(
                (key, value) => {
                    localStorage.setItem(key, value);
                    window.letGo();
                },
                ListKey,
                notBase64,
            );
            await settled(game.page, state.waits, Patience);
            assert.equal(await listInContext(context, suite.site), notBase64);
            assert.equal(
                await notice(game.page),
                "Listaa ei tallennettu: sitä ei voitu lukea (tallennettu arvo ei ole pelin lista).",
            );
            const end = await playThrough(game, "x");
            assert.equal(end.game, "ended");
            assert.equal(await listInContext(context, suite.site), notBase64);
            assert.deepEqual(game.errors, []);
        });
    }

    test("a stored list longer than 200 bytes keeps its tail", async t => {
        const keys = await replayKeys("whole_game.keys");
        const start = Buffer.concat([
            await earlierList(),
            Buffer.from("the tail of a longer file: " + "x".repeat(40)),
        ]);
        const desktop = await headlessGame(keys, start);
        assert.equal(desktop.list.length, start.length);
        const context = await suite.context(t);
        await putList(context, suite.site, start);
        const game = await openGame(context, suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        const stored = await storedList(game.page);
        assert.deepEqual(stored, desktop.list);
        assert.deepEqual(stored.subarray(200), start.subarray(200));
        assert.notDeepEqual(stored.subarray(0, 200), start.subarray(0, 200), "the entry is saved");
    });

    // With neither Web Locks nor IndexedDB nothing keeps two tabs apart.
    for (const [beginning, startingList] of [
        ["no list yet", async () => null],
        ["a list there", earlierList],
    ]) {
        test(`with no lock of any kind, a game saves and the console says so, with ${beginning}`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const start = await startingList();
            const desktop = await headlessGame(keys, start, start ? ["lock=ENOLCK"] : []);
            const context = await suite.context(t);
            if (start) {
                await putList(context, suite.site, start);
            }
            const game = await openGame(context, suite.site, {prepare: [[withoutLocks, true]]});
            const lines = jatsiLines(game.page);
            await startPlaying(game);
            await playAndCompare(game, keys, desktop);
            assert.deepEqual(await storedList(game.page), desktop.list);
            assert.equal(lines.length, 1, lines.join("\n"));
            assert.match(
                lines[0],
                new RegExp(
                    "^jatsi: vornakip\\.dat could not be locked \\(.+\\); " +
                        "a game ending at the same time may lose its entry$",
                ),
            );
            assert.equal(await notice(game.page), null, "the list was saved");
            assert.deepEqual(game.errors, []);
        });
    }

    // Another tab keeps IndexedDB's version change from ending.
    const PendingVersionChanges = [
        ["a version change waits for a connection that stays open", pendVersionChange],
        [
            "another tab opened it at a higher version and its upgrade never ends",
            () =>
                new Promise(resolve => {
                    const request = indexedDB.open("jatsi", 99);
                    request.onupgradeneeded = () => {
                        const store = request.result.createObjectStore("busy");
                        const spin = () => {
                            store.get(0).onsuccess = spin;
                        };
                        spin();
                        resolve("upgrading");
                    };
                }),
        ],
    ];
    for (const [how, block] of PendingVersionChanges) {
        test(`when ${how}, the game saves and lets go of the lock`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const start = await earlierList();
            const desktop = await headlessGame(keys, start);
            const context = await suite.context(t);
            await putList(context, suite.site, start);
            const blocker = await otherTab(context, suite.site);
            await blocker.evaluate(block);
            const game = await openGame(context, suite.site);
            await startPlaying(game);
            await playAndCompare(game, keys, desktop);
            assert.deepEqual(await storedList(game.page), desktop.list);
            await eventually(
                async () => !(await heldLocks(context, suite.site)).includes(ListKey),
                "the lock is let go",
            );
            assert.deepEqual(game.errors, []);
        });
    }

    test("with IndexedDB full, a game saves and the console says its save is not recorded", async t => {
        const keys = await replayKeys("whole_game.keys");
        const start = await earlierList();
        const desktop = await headlessGame(keys, start);
        const context = await suite.context(t);
        await putList(context, suite.site, start);
        const game = await openGame(context, suite.site, {prepare: [[databaseFull]]});
        const lines = jatsiLines(game.page);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(await storedList(game.page), desktop.list);
        await eventually(() => lines.length > 0, "a line on the console");
        assert.equal(lines.length, 1, lines.join("\n"));
        assert.match(
            lines[0],
            /^jatsi: tiedoston vornakip\.dat tallennusta ei voitu merkitä muille välilehdille \(.+\); /,
        );
        assert.deepEqual(game.errors, []);
    });

    // Without Web Locks the lease in IndexedDB stands for the lock. A
    // database an earlier visit left, at the game's version or at a later
    // one with the game's stores, takes the lease as a new one does: the
    // game saves under it with nothing to say, lets go of it, and renews it
    // no more: once the game has ended, no timer of the page is left to run.
    for (const version of [2, 3]) {
        test(`without Web Locks, with the database already at version ${version}, a game saves with no warning and lets go of its lease whole`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const start = await earlierList();
            const desktop = await headlessGame(keys, start);
            const context = await suite.context(t);
            await putList(context, suite.site, start);
            const earlier = await otherTab(context, suite.site);
            await earlier.evaluate(databaseAt, version);
            await earlier.close();
            const game = await openGame(context, suite.site, {
                prepare: [[withoutLocks, false], [countTimers]],
            });
            const lines = jatsiLines(game.page);
            await startPlaying(game);
            await playAndCompare(game, keys, desktop);
            assert.deepEqual(await storedList(game.page), desktop.list);
            await eventually(
                () => game.page.evaluate(() => window.timersLeft() === 0),
                "no timer of the page is left",
            );
            assert.deepEqual(await leasesInContext(context, suite.site), [], "no lease is left");
            assert.deepEqual(lines, []);
            assert.equal(await notice(game.page), null);
            assert.deepEqual(game.errors, []);
        });
    }
});
