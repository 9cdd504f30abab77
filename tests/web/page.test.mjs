// The page's own handling of input: AltGr's characters as Linux and Windows
// report them, an input method's keydown, a phone's first tap, the mouse's
// other buttons, presses at the very edge of a place on a scaled screen,
// the page's keys after an early end, and the bell.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {
    frameDifference,
    headlessGame,
    replayKeys,
    skipWithoutSite,
    withName,
} from "./lib/frames.mjs";
import {
    canvasFrame,
    expectFrame,
    gameState,
    isShown,
    openGame,
    playAndCompare,
    settled,
    startPlaying,
} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {Portrait, screenBox, shownKeys, tapPixel} from "./lib/touch.mjs";

// Until the canvas shows the frame, however many waits it takes.
async function untilFrame(page, expected, what, limit = 30_000) {
    const end = Date.now() + limit;
    for (;;) {
        const difference = frameDifference(await canvasFrame(page), expected);
        if (!difference) {
            return;
        }
        if (Date.now() > end) {
            assert.fail(`${what}: ${difference}`);
        }
        await new Promise(resolve => setTimeout(resolve, 50));
    }
}

// A window where the screen shows at three times its size, with the row
// of the page's controls below it.
const Scaled = {width: 1920, height: 1492};

describe("the page's input", {skip: skipWithoutSite, concurrency: true}, () => {
    const suite = browserSuite();

    test("AltGr characters of the Finnish layout type into the name, as Linux and Windows give them", async t => {
        const whole = await replayKeys("whole_game.keys");
        const linux = "A @ <0x9C> $ { [ ] } \\ |";
        const desktop = await headlessGame(withName(whole, `${linux} @ |`));
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        let state = await playAndCompare(
            game,
            withName(whole, linux),
            await headlessGame(withName(whole, linux)),
        );
        // Windows reports AltGr as Control and Alt besides: the character counts.
        for (const [key, code] of [
            ["@", "Digit2"],
            ["|", "IntlBackslash"],
        ]) {
            await game.page.$eval(
                "#screen",
                (canvas, init) =>
                    canvas.dispatchEvent(
                        new KeyboardEvent("keydown", {
                            ...init,
                            ctrlKey: true,
                            altKey: true,
                            modifierAltGraph: true,
                            bubbles: true,
                            cancelable: true,
                        }),
                    ),
                {key, code},
            );
            state = await settled(game.page, state.waits);
        }
        await untilFrame(game.page, desktop.frame(desktop.waits), "after the name");
        assert.deepEqual(game.errors, []);
    });

    test("an input method's keydown (keyCode 229) types nothing of itself", async t => {
        const whole = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(withName(whole, "A b"));
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        const state = await playAndCompare(
            game,
            withName(whole, "A"),
            await headlessGame(withName(whole, "A")),
        );
        // The key an input method takes for its composition.
        await game.session.send("Input.dispatchKeyEvent", {
            type: "rawKeyDown",
            key: "k",
            code: "KeyK",
            windowsVirtualKeyCode: 229,
            nativeVirtualKeyCode: 229,
        });
        await game.session.send("Input.dispatchKeyEvent", {
            type: "keyUp",
            key: "k",
            code: "KeyK",
            windowsVirtualKeyCode: 229,
        });
        await sendPress(game.session, parseKeyScript("b")[0]);
        await settled(game.page, state.waits);
        await untilFrame(game.page, desktop.frame(desktop.waits), "after the keydown and b");
        assert.deepEqual(game.errors, []);
    });

    test("on a phone no veil shows, and the first tap counts", async t => {
        const desktop = await headlessGame("1");
        const game = await openGame(await suite.context(t), suite.site, {viewport: Portrait});
        const before = await settled(game.page);
        assert.equal(await isShown(game.page, "#veil"), false, "no veil at load");
        await game.page.$eval("#game", stage => stage.blur());
        assert.equal(await isShown(game.page, "#veil"), false, "no veil without the focus");
        // The middle of die 1.
        await tapPixel(game.page, 206, 56);
        await settled(game.page, before.waits);
        await expectFrame(game.page, desktop.frame(1), "after the first tap");
        assert.deepEqual(game.errors, []);
    });

    test("the mouse's other buttons do nothing; a press at a place's very edge counts, beside it not", async t => {
        const desktop = await headlessGame("1 2 <Enter> <Enter> 1");
        const game = await openGame(await suite.context(t), suite.site, {viewport: Scaled});
        await startPlaying(game);
        const box = await screenBox(game.page);
        assert.equal(box.width, 1920, "the screen at three times its size");
        // The CSS point a quarter or three quarters into a CSS pixel of the
        // screen, three of them to a framebuffer pixel.
        const at = (x, y) => ({x: box.left + x, y: box.top + y});
        let state = await gameState(game.page);
        const click = async ({x, y}, button = "left") => game.page.mouse.click(x, y, {button});
        for (const button of ["middle", "right", "back", "forward"]) {
            await click(at(206 * 3, 56 * 3), button);
        }
        // Die 1 spans framebuffer columns 200 to 211 and rows 30 to 61, die 2
        // columns 220 to 231; the columns between are no die.
        await click(at(212 * 3 + 0.25, 61 * 3 + 2.75));
        await click(at(211 * 3 + 2.75, 61 * 3 + 2.75));
        state = await settled(game.page, state.waits);
        await expectFrame(game.page, desktop.frame(1), "after the bottom right corner of die 1");
        await click(at(219 * 3 + 2.75, 40 * 3));
        await click(at(220 * 3 + 0.25, 30 * 3 + 0.25));
        state = await settled(game.page, state.waits);
        await expectFrame(game.page, desktop.frame(2), "after the top left corner of die 2");
        for (const press of parseKeyScript("<Enter> <Enter>")) {
            await sendPress(game.session, press);
            state = await settled(game.page, state.waits);
        }
        await expectFrame(game.page, desktop.frame(4), "the menu");
        // The last row of the menu's first line, framebuffer row 15.
        await click(at(12 * 3, 15 * 3 + 2.75));
        state = await settled(game.page, state.waits);
        await expectFrame(game.page, desktop.frame(5), "after the bottom row of the first line");
        assert.deepEqual(game.errors, []);
    });

    test("the mouse's other buttons press none of the page's keys", async t => {
        const desktop = await headlessGame("1");
        // A window too small for the screen: the keys show.
        const game = await openGame(await suite.context(t), suite.site, {
            viewport: {width: 600, height: 700},
        });
        await startPlaying(game);
        const before = await gameState(game.page);
        const [one] = await shownKeys(game.page);
        assert.equal(one?.caption, "1");
        const middle = {x: one.left + one.width / 2, y: one.top + one.height / 2};
        for (const button of ["middle", "right", "back", "forward"]) {
            await game.page.mouse.click(middle.x, middle.y, {button});
        }
        await game.page.mouse.click(middle.x, middle.y);
        await settled(game.page, before.waits);
        await expectFrame(game.page, desktop.frame(1), "after one press of key 1");
        assert.deepEqual(game.errors, []);
    });

    for (const [how, script] of [
        ["Escape in the category menu", async () => "1 3 <Enter> 2 <Enter> <Esc>"],
        [
            "Control+C in the name entry",
            async () => withName(await replayKeys("whole_game.keys"), "Ab<Ctrl+C>"),
        ],
    ]) {
        test(`after ${how}, no key of the last wait stays on the page`, async t => {
            const keys = await script();
            const game = await openGame(await suite.context(t), suite.site, {viewport: Portrait});
            await settled(game.page);
            const end = await playAndCompare(game, keys, await headlessGame(keys));
            assert.equal(end.game, "ended");
            assert.deepEqual(await shownKeys(game.page), []);
            assert.equal(
                await game.page.$eval("#keys", panel => panel.childElementCount),
                0,
                "the keys panel is empty",
            );
            await game.page.click("#play-again");
            await settled(game.page, end.waits);
            assert.deepEqual(
                (await shownKeys(game.page)).map(key => key.caption),
                ["1", "2", "3", "4", "5", "Heitä"],
                "the new game's keys",
            );
            assert.deepEqual(game.errors, []);
        });
    }

    test("bells that come while one sounds make one tone", async t => {
        const context = await suite.context(t);
        const page = await context.newPage();
        await page.goto(suite.site.url.replace(/\/?$/, "/") + "no-such-page");
        // The browser lets a page sound only after the player's first press.
        await page.mouse.click(10, 10);
        const tones = await page.evaluate(async url => {
            const {Bell} = await import(url);
            let started = 0;
            const {createOscillator} = AudioContext.prototype;
            AudioContext.prototype.createOscillator = function () {
                started += 1;
                return createOscillator.call(this);
            };
            const bell = new Bell();
            bell.ring();
            bell.ring();
            bell.ring();
            const during = started;
            // Once the tone has ended, the next bell sounds again.
            const deadline = performance.now() + 30_000;
            while (bell.sounding && performance.now() < deadline) {
                await new Promise(resolve => setTimeout(resolve, 20));
            }
            bell.ring();
            return [during, started];
        }, new URL("bell.js", suite.site.url).href);
        assert.deepEqual(tones, [1, 2]);
    });
});
