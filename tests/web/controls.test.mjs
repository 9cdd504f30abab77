// The ways a game ends early, and the button that starts the next one:
// Escape in the category menu and Control+C in the name entry end the game
// with its last frame kept, and the play-again button appears; a click on
// it starts a fresh game.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {isShown, openGame, playAndCompare, startPlaying, storedList} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";

describe("ending a game early", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const [how, script] of [
        ["Escape in the category menu", async () => "1 3 <Enter> 2 <Enter> <Esc>"],
        [
            "Control+C in the name entry",
            async () => withName(await replayKeys("whole_game.keys"), "Ab<Ctrl+C>"),
        ],
    ]) {
        test(`${how} ends the game; play-again starts a fresh one`, async t => {
            const keys = await script();
            const desktop = await headlessGame(keys);
            assert.notEqual(desktop.exitStatus, null, "the keys end the headless game");
            const game = await openGame(await suite.context(t), suite.site);
            await startPlaying(game);
            assert.equal(
                await isShown(game.page, "#play-again"),
                false,
                "no play-again button in a game",
            );

            // The comparison ends with the frame the game showed last.
            const end = await playAndCompare(game, keys, desktop);
            assert.equal(end.game, "ended");
            assert.equal(
                await isShown(game.page, "#play-again"),
                true,
                "the play-again button at the end",
            );
            assert.equal(await storedList(game.page), null, "nothing saved");

            await game.page.click("#play-again");
            await startPlaying(game);
            assert.equal(
                await isShown(game.page, "#play-again"),
                false,
                "the button gone in the new game",
            );
            const fresh = "1 3 <Enter>";
            await playAndCompare(game, fresh, await headlessGame(fresh));
            assert.deepEqual(game.errors, []);
        });
    }
});
