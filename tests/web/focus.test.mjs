// The keyboard's way into the game: the screen (the application around
// the canvas) has the focus from the start, the veil shows while it has not
// and a click gives it back; a click on the screen is a press there and leaves the focus on it; Alt+Enter
// toggles full screen and never reaches the game; a held key's repeats are
// no key press; the keys a browser would act on itself are kept from it
// while the game takes them.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {
    expectFrame,
    gameState,
    isShown,
    openGame,
    playAndCompare,
    recordSpoken,
    settled,
    startPlaying,
    storedList,
} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {pointOfPixel} from "./lib/touch.mjs";
import {AccessibilityTree} from "./lib/tree.mjs";

const Alt = 1;

function firstWait(page) {
    return page.waitForFunction(() => document.documentElement.dataset.game === "waiting", {
        polling: "mutation",
        timeout: 30_000,
    });
}

// What the page's one live region holds, as the accessibility tree has it.
async function liveRegionText(session) {
    const tree = await AccessibilityTree.read(session);
    const [status, ...more] = tree.all("status");
    assert.equal(more.length, 0, "one live region");
    return tree.text(status);
}

const screenHasFocus = page =>
    page.evaluate(
        () => document.activeElement === document.getElementById("game") && document.hasFocus(),
    );

describe("the keyboard reaches the game", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("the canvas has the focus at load and after a click; the veil shows while it has not", async t => {
        const game = await openGame(await suite.context(t), suite.site);
        await game.page.bringToFront();
        await firstWait(game.page);
        assert.equal(await screenHasFocus(game.page), true, "the canvas has the focus at load");
        assert.equal(await isShown(game.page, "#veil"), false, "no veil while it has");

        // A click on the black beside the screen takes the focus away, and
        // the veil asks for it back.
        await game.page.mouse.click(4, 4);
        assert.equal(await screenHasFocus(game.page), false);
        assert.equal(await isShown(game.page, "#veil"), true, "the veil without the focus");

        // A click on the veil gives the focus back, and the game goes on.
        await startPlaying(game);
        assert.equal(await screenHasFocus(game.page), true);
        const keys = "1 3 <Enter>";
        await playAndCompare(game, keys, await headlessGame(keys));
        assert.deepEqual(game.errors, []);
    });

    test("a whole game with the focus taken away at every fifth wait: each loss said once, no key lost", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys);
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[recordSpoken]],
        });
        const {page, session} = game;
        await game.page.bringToFront();
        await startPlaying(game);
        const veilText = await page.$eval("#veil", veil => veil.textContent);
        const presses = parseKeyScript(keys);
        const [tab] = parseKeyScript("<Tab>");
        let state = await settled(page);
        let losses = 0;
        for (const [k, press] of presses.entries()) {
            const what = `at wait ${k + 1}`;
            if (k % 5 === 4) {
                // As after a screen reader's reading of another part of the
                // page: the focus on the page's body, the veil up.
                await page.evaluate(() => document.activeElement.blur());
                losses += 1;
                const said = await liveRegionText(session);
                assert.match(said, /^Näppäimet eivät mene peliin\./, `${what}: ${said}`);
                assert.ok(said.includes(veilText), `${what}: the veil's text in "${said}"`);
                assert.equal(await isShown(page, "#veil"), true, `${what}: no veil`);
                // Every other time Tab brings the keys back, and is no key
                // of the game's; else the game's key itself does.
                if (k % 10 === 4) {
                    await sendPress(session, tab);
                    assert.equal(await screenHasFocus(page), true, `${what}: Tab gave no focus`);
                    assert.deepEqual(await gameState(page), state, `${what}: Tab went to the game`);
                }
            }
            await sendPress(session, press);
            state = await settled(page, state.waits, 10_000, `${what} (${press.token})`);
            assert.equal(await screenHasFocus(page), true, `${what}: the keys are not the game's`);
            await expectFrame(page, desktop.frame(k + 1), `${what}, after ${press.token}`);
        }
        assert.equal(state.game, "ended");
        const spoken = await page.evaluate(() => window.jatsiSpoken);
        const away = spoken.filter(text => text.startsWith("Näppäimet eivät mene peliin."));
        assert.equal(away.length, losses, "each loss said once");
        assert.deepEqual(await storedList(page), desktop.list);
        assert.deepEqual(game.errors, []);
    });

    test("a key on the page's body is the game's; a control of the page keeps its own", async t => {
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[recordSpoken]],
        });
        const {page, session} = game;
        await game.page.bringToFront();
        await startPlaying(game);
        let state = await settled(page);
        // A click beside the screen leaves the focus on the body: the first
        // key after it is the game's.
        await page.mouse.click(4, 4);
        await sendPress(session, parseKeyScript("1")[0]);
        state = await settled(page, state.waits);
        assert.equal(await screenHasFocus(page), true);
        // The coach's switch, focused (as a reader's focus would take it),
        // keeps its own keys, and the loss is said once however often the
        // focus moves before it comes back.
        await page.focus("#coach-toggle");
        await page.evaluate(() => document.activeElement.blur());
        await page.focus("#coach-toggle");
        await sendPress(session, parseKeyScript("<Space>")[0]);
        assert.equal(await page.$eval("#coach-toggle", toggle => toggle.checked), true);
        assert.deepEqual(await gameState(page), state, "the switch's key went to the game");
        await page.focus("#game");
        const spoken = await page.evaluate(() => window.jatsiSpoken);
        assert.equal(
            spoken.filter(text => text.startsWith("Näppäimet eivät mene peliin.")).length,
            2,
            JSON.stringify(spoken),
        );
        assert.deepEqual(game.errors, []);
    });

    test("a click on the screen is a press there; a click on the veil only gives the focus back", async t => {
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        const desktop = await headlessGame("1 4 <Enter> <Enter> 2 3");
        let state = await gameState(game.page);
        const click = async (x, y) => {
            const point = await pointOfPixel(game.page, x, y);
            await game.page.mouse.click(point.x, point.y);
        };
        // Dice 1 and 4, the throw caption twice, the menu's second line.
        for (const [k, [x, y]] of [
            [206, 56],
            [266, 56],
            [244, 24],
            [244, 24],
            [12, 24],
        ].entries()) {
            await click(x, y);
            state = await settled(game.page, state.waits);
            await expectFrame(game.page, desktop.frame(k + 1), `after click ${k + 1}`);
        }
        assert.equal(
            await screenHasFocus(game.page),
            true,
            "the clicks leave the focus on the canvas",
        );
        await sendPress(game.session, parseKeyScript("3")[0]);
        await settled(game.page, state.waits);
        await expectFrame(game.page, desktop.frame(6), "after a key");

        // In the list's wait for a key, where a press anywhere on the screen
        // ends the game, the veil's click only gives the focus back.
        const keys = withName(await replayKeys("whole_game.keys"), "Ab <Enter>");
        const atList = await openGame(await suite.context(t), suite.site);
        await startPlaying(atList);
        const waiting = await playAndCompare(atList, keys, await headlessGame(keys));
        await atList.page.mouse.click(4, 4);
        assert.equal(await isShown(atList.page, "#veil"), true, "the veil without the focus");
        await atList.page.click("#veil");
        assert.equal(await screenHasFocus(atList.page), true, "the veil gives the focus back");
        assert.deepEqual(await gameState(atList.page), waiting, "the veil is no press");
        const anywhere = await pointOfPixel(atList.page, 600, 400);
        await atList.page.mouse.click(anywhere.x, anywhere.y);
        assert.equal((await settled(atList.page, waiting.waits)).game, "ended");
        assert.deepEqual([...game.errors, ...atList.errors], []);
    });

    test("Alt+Enter toggles full screen and never reaches the game", async t => {
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        const [enter] = parseKeyScript("<Enter>");
        const altEnter = {...enter, text: undefined, modifiers: Alt};
        const fullScreen = () => game.page.evaluate(() => document.fullscreenElement !== null);
        const keys = "1 3 <Enter>";
        const desktop = await headlessGame(keys);
        for (const expected of [true, false]) {
            await sendPress(game.session, altEnter);
            await game.page.waitForFunction(
                on => (document.fullscreenElement !== null) === on,
                {timeout: 5000},
                expected,
            );
            assert.equal(await fullScreen(), expected);
            // An Enter in the hold choice would have ended it.
            await settled(game.page);
            await expectFrame(
                game.page,
                desktop.frame(0),
                `after Alt+Enter, full screen ${expected}`,
            );
        }
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(game.errors, []);
    });

    test("a held key's repeats do not end the wait for a key; a modifier alone does", async t => {
        const keys = withName(await replayKeys("whole_game.keys"), "Ab <Enter>");
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        // The list shown, the game waits for the key that ends it.
        const atList = await playAndCompare(game, keys, await headlessGame(keys));
        const [x] = parseKeyScript("x");
        for (let repeat = 0; repeat < 3; ++repeat) {
            await game.session.send("Input.dispatchKeyEvent", {
                type: "keyDown",
                key: x.key,
                code: x.code,
                windowsVirtualKeyCode: x.keyCode,
                nativeVirtualKeyCode: x.keyCode,
                text: x.text,
                autoRepeat: true,
            });
        }
        await game.session.send("Input.dispatchKeyEvent", {
            type: "keyUp",
            key: x.key,
            code: x.code,
            windowsVirtualKeyCode: x.keyCode,
        });
        assert.deepEqual(await gameState(game.page), atList, "repeats are no key press");
        await sendPress(game.session, parseKeyScript("<Shift>")[0]);
        assert.equal((await settled(game.page, atList.waits)).game, "ended");
        assert.deepEqual(game.errors, []);
    });

    test("the keys a browser acts on are kept from it", async t => {
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        // After the page's own handler: whether it kept the browser from
        // the key.
        await game.page.evaluate(() => {
            window.kept = [];
            addEventListener("keydown", event =>
                window.kept.push([event.key, event.defaultPrevented]),
            );
        });
        const script =
            "<Backspace> <Tab> <F1> <F5> <F11> <F12> <Up> <Down> <Left> <Right> " +
            "<PgDn> <Home> <Space> p <Shift>";
        for (const press of parseKeyScript(script)) {
            await sendPress(game.session, press);
        }
        const kept = await game.page.evaluate(() => window.kept);
        assert.deepEqual(kept, [
            ["Backspace", true],
            ["Tab", true],
            ["F1", true],
            ["F5", true],
            ["F11", true],
            ["F12", true],
            ["ArrowUp", true],
            ["ArrowDown", true],
            ["ArrowLeft", true],
            ["ArrowRight", true],
            ["PageDown", true],
            ["Home", true],
            [" ", true],
            ["p", true],
            // A modifier alone gives the game nothing to take.
            ["Shift", false],
        ]);
        assert.equal(await screenHasFocus(game.page), true, "Tab left the focus where it was");
        assert.equal((await gameState(game.page)).game, "waiting");
        assert.deepEqual(game.errors, []);
    });
});
