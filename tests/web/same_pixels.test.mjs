// The browser shows what the desktop shows: a whole game played with real
// key presses gives, at every wait, the headless host's frame of that wait,
// and leaves the desktop's list file byte for byte.
import assert from "node:assert/strict";
import {readFile} from "node:fs/promises";
import {join} from "node:path";
import {describe, test} from "node:test";
import {RepoRoot, headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {openGame, playAndCompare, putList, startPlaying, storedList} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";

describe("the same pixels as the desktop", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("a whole game, frame by frame, and its list", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys);
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(await storedList(game.page), desktop.list);
        assert.deepEqual(game.errors, []);
    });

    for (const [how, restart] of [
        ["the play-again button", page => page.click("#play-again")],
        ["a reload", page => page.reload({waitUntil: "load"})],
    ]) {
        test(`after ${how}, the next game lists the first game's entry`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const first = await headlessGame(keys);
            // The same dice again: an equal total, so the new name goes below.
            const secondKeys = withName(keys, "Toinen <Enter> x");
            const second = await headlessGame(secondKeys, first.list);
            const game = await openGame(await suite.context(t), suite.site);
            await startPlaying(game);
            await playAndCompare(game, keys, first);
            await restart(game.page);
            await startPlaying(game);
            await playAndCompare(game, secondKeys, second);
            assert.deepEqual(await storedList(game.page), second.list);
            assert.deepEqual(game.errors, []);
        });
    }

    test("the desktop's list file is the list the page shows and keeps", async t => {
        const keys = await replayKeys("whole_game.keys");
        // Written by the desktop's own save: a full list with names in
        // code page 437, which the total of this game enters.
        const desktopFile = await readFile(join(RepoRoot, "tests/data/lists/vornakip.dat"));
        const desktop = await headlessGame(keys, desktopFile);
        const context = await suite.context(t);
        await putList(context, suite.site, desktopFile);
        const game = await openGame(context, suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(await storedList(game.page), desktop.list);
    });
});
