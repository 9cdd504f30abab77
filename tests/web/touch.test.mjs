// The game on a phone with touch alone: taps on the dice, the throw caption
// and the menu lines, and on the page's keys, which show what each wait
// takes; the name typed on the device's keyboard (text, composition, its
// Backspace and Enter); the final tap. The list and the stored bytes are
// the keyboard's game's, and nothing scrolls or zooms under one finger; two zoom.
import assert from "node:assert/strict";
import {setTimeout as sleep} from "node:timers/promises";
import {describe, test} from "node:test";
import {headlessGame, skipWithoutSite} from "./lib/frames.mjs";
import {expectFrame, gameState, openGame, settled, storedList} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {
    Landscape,
    Portrait,
    Unshifted,
    expectFingerSizedKeys,
    pointOfPixel,
    screenBox,
    shownKeys,
    tapKey,
    tapPixel,
    viewportShift,
} from "./lib/touch.mjs";

// A whole game whose every press a finger can give: the holds and Enter of
// each turn, then its category.
const Turns = [
    "1 3 <Enter> 2 <Enter> t",
    "4 5 <Enter> <Enter> r",
    "1 2 3 4 5 <Enter> <Enter> e",
    "<Enter> 5 5 5 <Enter> w",
    "2 3 <Enter> 2 3 <Enter> q",
    "1 <Enter> 1 <Enter> 0",
    "<Enter> <Enter> 9",
    "3 4 5 <Enter> 3 4 5 <Enter> 8",
    "5 <Enter> 4 5 <Enter> 7",
    "<Enter> <Enter> 6",
    "1 2 <Enter> 1 2 <Enter> 5",
    "<Enter> <Enter> 4",
    "3 <Enter> <Enter> 3",
    "2 <Enter> 1 <Enter> 2",
    "<Enter> <Enter> 1",
];
// The name as the keyboard types it, and the key that ends the game.
const NameKeys = "P<0x94>ll<0x94> <Space> <0x8E>rr<0x84> <Enter>";
const FinalKey = "x";

// The menu in its order: each category's key face and name.
const Menu = [
    ["1", "Ykköset"],
    ["2", "Kakkoset"],
    ["3", "Kolmoset"],
    ["4", "Neloset"],
    ["5", "Viitoset"],
    ["6", "Kuutoset"],
    ["7", "Pari"],
    ["8", "Kaksi paria"],
    ["9", "Kolme samaa"],
    ["0", "Neljä samaa"],
    ["Q", "Täyskäsi"],
    ["W", "Pieni suora"],
    ["E", "Iso suora"],
    ["R", "Jatsi"],
    ["T", "Sattuma"],
];
const HoldKeys = ["1", "2", "3", "4", "5", "Heitä"];

// Framebuffer pixels that stand for keys: the middle of die k, of the throw
// caption, and of menu line k (from 1).
const diePixel = k => [200 + 20 * (k - 1) + 6, 56];
const CaptionPixel = [244, 24];
const menuLinePixel = k => [12, 16 * (k - 1) + 8];

// The keys of the hold choice, or of the menu with these categories open.
async function expectKeys(page, open, what) {
    const keys = await shownKeys(page);
    if (open === null) {
        assert.deepEqual(
            keys.map(key => key.caption),
            HoldKeys,
            `${what}: the hold choice's keys`,
        );
        assert.ok(
            keys.every(key => key.name === ""),
            `${what}: hold keys have no names`,
        );
    } else {
        const menu = Menu.filter(([caption]) => open.has(caption));
        assert.deepEqual(
            keys.map(key => key.caption),
            menu.map(([caption]) => caption),
            `${what}: the open categories' keys`,
        );
        for (const [i, key] of keys.entries()) {
            assert.match(
                key.name,
                new RegExp(`^${menu[i][1]} \\(\\d+\\)$`),
                `${what}: key ${key.caption}`,
            );
        }
    }
    await expectFingerSizedKeys(page, keys, what);
}

// Plays the turns by taps, every other one on the page's keys, checking the
// keys of each wait and the screen after each tap against the keyboard's
// game; resolves to the state at the end.
async function playTurnsByTouch(game, desktop, turns) {
    const open = new Set(Menu.map(([caption]) => caption));
    let press = 0;
    let state = await gameState(game.page);
    await expectFrame(game.page, desktop.frame(0), "at the first wait");
    for (const [turn, line] of turns.entries()) {
        const tokens = parseKeyScript(line).map(({token}) => token);
        let enters = 0;
        for (const token of tokens) {
            const inMenu = enters === 2;
            const what = `turn ${turn + 1}, press ${press + 1} (${token})`;
            await expectKeys(game.page, inMenu ? open : null, what);
            const byKey = press % 2 === 1;
            if (inMenu) {
                const caption = token.toUpperCase();
                const line =
                    Menu.filter(([c]) => open.has(c)).findIndex(([c]) => c === caption) + 1;
                await (byKey
                    ? tapKey(game.page, caption)
                    : tapPixel(game.page, ...menuLinePixel(line)));
                open.delete(caption);
            } else if (token === "<Enter>") {
                enters += 1;
                await (byKey ? tapKey(game.page, "Heitä") : tapPixel(game.page, ...CaptionPixel));
            } else {
                await (byKey
                    ? tapKey(game.page, token)
                    : tapPixel(game.page, ...diePixel(Number(token))));
            }
            press += 1;
            state = await settled(game.page, state.waits, 10_000, what);
            await expectFrame(game.page, desktop.frame(press), what);
        }
    }
    return {state, press};
}

const nameField = page =>
    page.evaluate(() => ({
        focused: document.activeElement?.id ?? null,
        value: document.getElementById("name-field").value,
    }));

describe("touch alone plays the game", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("a whole game by taps, the name by the device keyboard, in portrait", async t => {
        const keys = `${Turns.join("\n")}\n${NameKeys} ${FinalKey}`;
        const desktop = await headlessGame(keys);
        const game = await openGame(await suite.context(t), suite.site, {viewport: Portrait});
        await settled(game.page);
        let {state, press} = await playTurnsByTouch(game, desktop, Turns);

        // The name entry: no keys, and the name field takes the focus for
        // the device's keyboard; where the device kept it from the field
        // (it may open its keyboard only for a tap), a tap on the screen
        // gives it.
        assert.deepEqual(await shownKeys(game.page), [], "no keys in the name entry");
        assert.equal(
            (await nameField(game.page)).focused,
            "name-field",
            "the name field has the focus",
        );
        await game.page.focus("#game");
        await tapPixel(game.page, 320, 40);
        assert.equal(
            (await nameField(game.page)).focused,
            "name-field",
            "a tap gives the name field the focus",
        );
        const session = game.session;
        const input = async (what, send, typed) => {
            await send();
            if (typed) {
                state = await settled(game.page, state.waits, 10_000, what);
            }
        };
        const compose = text =>
            session.send("Input.imeSetComposition", {
                text,
                selectionStart: text.length,
                selectionEnd: text.length,
            });
        const insert = text => session.send("Input.insertText", {text});
        await input("P", () => insert("P"), true);
        // An input method makes ö of o, which the echo follows.
        await input("o", () => compose("o"), true);
        await input("ö", () => compose("ö"), true);
        await input("commit ö", () => insert("ö"), false);
        // A hardware key in the field goes the keyboard's way, and once.
        await input("key l", () => sendPress(session, parseKeyScript("l")[0]), true);
        await input("lö ", () => insert("lö "), true);
        await expectFrame(game.page, desktop.frame(press + 6), 'after "Pöllö "');
        // A mistake taken back with the device keyboard's Backspace.
        await input("x", () => insert("x"), true);
        await input(
            "Backspace",
            () =>
                game.page.$eval("#name-field", field =>
                    field.dispatchEvent(
                        new InputEvent("beforeinput", {
                            inputType: "deleteContentBackward",
                            bubbles: true,
                            cancelable: true,
                        }),
                    ),
                ),
            true,
        );
        await expectFrame(game.page, desktop.frame(press + 6), "after x and Backspace");
        for (const text of ["A", "Ä", "Är", "Ärr", "Ärrä"]) {
            await input(text, () => compose(text), true);
        }
        await input("commit Ärrä", () => insert("Ärrä"), false);
        await expectFrame(game.page, desktop.frame(press + 10), 'after "Pöllö Ärrä"');
        assert.equal(
            (await nameField(game.page)).value,
            "",
            "the field keeps nothing of what it typed",
        );
        // Enter as the device keyboard sends it ends the line; the list shows.
        const enter = {key: "Enter", code: "Enter", windowsVirtualKeyCode: 13};
        await input(
            "Enter",
            () => session.send("Input.dispatchKeyEvent", {type: "keyDown", ...enter, text: "\r"}),
            true,
        );
        await session.send("Input.dispatchKeyEvent", {type: "keyUp", ...enter});
        await expectFrame(game.page, desktop.frame(press + 11), "the list");
        assert.equal(
            (await nameField(game.page)).focused,
            "game",
            "the name field lets go of the focus",
        );
        assert.deepEqual(await shownKeys(game.page), [], "no keys in the final wait");

        // A tap anywhere ends the game, as a key does.
        await tapPixel(game.page, 600, 470);
        assert.equal((await settled(game.page, state.waits)).game, "ended");
        await expectFrame(game.page, desktop.frame(desktop.waits), "at the end");
        assert.deepEqual(await storedList(game.page), desktop.list, "the keyboard's game's list");
        assert.deepEqual(await viewportShift(game.page), Unshifted, "nothing scrolled or zoomed");
        assert.deepEqual(game.errors, []);
    });

    test("in landscape the keys stand beside the screen", async t => {
        const turns = Turns.slice(0, 2);
        const desktop = await headlessGame(turns.join("\n"));
        const game = await openGame(await suite.context(t), suite.site, {viewport: Landscape});
        await settled(game.page);
        await playTurnsByTouch(game, desktop, turns);
        const screen = await screenBox(game.page);
        const keys = await shownKeys(game.page);
        assert.ok(
            keys.every(key => key.left >= screen.right),
            "every key right of the screen",
        );
        assert.deepEqual(game.errors, []);
    });

    test("taps, double taps, long presses and swipes neither scroll nor zoom; a pinch zooms", async t => {
        const desktop = await headlessGame("");
        const game = await openGame(await suite.context(t), suite.site, {viewport: Portrait});
        const before = await settled(game.page);
        await game.page.evaluate(() => {
            window.menus = [];
            addEventListener("contextmenu", event => window.menus.push(event.defaultPrevented));
        });
        // Black places of the screen that stand for no key, and the gap
        // between the keys' panel and the window's edge.
        const black = await pointOfPixel(game.page, 320, 400);
        const keys = await shownKeys(game.page);
        const belowKeys = {x: 195, y: keys[0].top + keys[0].height + 20};
        const {touchscreen} = game.page;
        for (const point of [black, belowKeys]) {
            await touchscreen.tap(point.x, point.y);
            await touchscreen.tap(point.x, point.y);
            await touchscreen.touchStart(point.x, point.y);
            await sleep(1000);
            await touchscreen.touchEnd();
        }
        assert.deepEqual(await viewportShift(game.page), Unshifted, "after taps and long presses");
        for (const yDistance of [300, -300]) {
            await game.session.send("Input.synthesizeScrollGesture", {
                x: belowKeys.x,
                y: belowKeys.y,
                yDistance,
                gestureSourceType: "touch",
            });
        }
        // A finger drawn down from the top, as to pull the page to reload it,
        // and across the screen.
        for (const [from, to] of [
            [
                {x: black.x, y: 5},
                {x: black.x, y: 600},
            ],
            [black, {x: 5, y: black.y}],
        ]) {
            await touchscreen.touchStart(from.x, from.y);
            for (let step = 1; step <= 20; ++step) {
                await touchscreen.touchMove(
                    from.x + ((to.x - from.x) * step) / 20,
                    from.y + ((to.y - from.y) * step) / 20,
                );
            }
            await touchscreen.touchEnd();
        }
        assert.deepEqual(await viewportShift(game.page), Unshifted, "after swipes");
        // A menu asked for the way a mouse asks, on the screen and on a key.
        for (const point of [black, {x: keys[0].left + 4, y: keys[0].top + 4}]) {
            await game.page.mouse.click(point.x, point.y, {button: "right"});
        }
        const menus = await game.page.evaluate(() => window.menus);
        assert.ok(
            menus.length >= 2 && menus.every(prevented => prevented),
            `no long-press menu: ${JSON.stringify(menus)}`,
        );
        assert.equal(
            await game.page.evaluate(() => getSelection().toString()),
            "",
            "nothing selected",
        );
        assert.equal((await gameState(game.page)).waits, before.waits, "no press reached the game");
        await expectFrame(game.page, desktop.frame(0), "after the gestures");
        // Two fingers zoom the page, as on any other, and press nothing.
        // (Headless Chromium zooms a page that lets it for this pinch, not
        // for a pinch of touch events.)
        await game.session.send("Input.synthesizePinchGesture", {
            x: black.x,
            y: black.y,
            scaleFactor: 2.5,
            gestureSourceType: "default",
        });
        await game.page.waitForFunction(() => visualViewport.scale > 1, {timeout: 10_000});
        assert.equal((await gameState(game.page)).waits, before.waits, "the pinch pressed a key");
        assert.deepEqual(game.errors, []);
    });
});
