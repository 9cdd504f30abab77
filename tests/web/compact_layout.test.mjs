// On a phone, a tablet or a window smaller than 640 x 480 CSS pixels the
// screen fills the room the wait's keys leave it: a whole multiple of
// 640 x 480 device pixels where twice fits, else the largest size that
// fits, pixelated; the keys below it when the window is higher than wide,
// beside it otherwise, each one big enough for a finger. Beside the keys,
// the screen is in the middle of the window's height, or as far up as
// leaves the coach's switch its row (32 CSS pixels) under it.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {skipWithoutSite} from "./lib/frames.mjs";
import {openGame, settled} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {expectFingerSizedKeys, screenBox, shownKeys} from "./lib/touch.mjs";

const touch = {isMobile: true, hasTouch: true};

// The window, and the screen's size in device pixels there.
const Cases = [
    {width: 360, height: 640, ratio: 3, ...touch, screen: [1080, 810], keys: "below"},
    {width: 360, height: 640, ratio: 2, ...touch, screen: [720, 540], keys: "below"},
    {width: 360, height: 640, ratio: 1, ...touch, screen: [360, 270], keys: "below"},
    {width: 640, height: 360, ratio: 3, ...touch, screen: [1260, 945], keys: "beside"},
    {width: 390, height: 844, ratio: 3, ...touch, screen: [1168, 876], keys: "below"},
    {width: 844, height: 390, ratio: 3, ...touch, screen: [1280, 960], keys: "beside"},
    {width: 768, height: 1024, ratio: 2, ...touch, screen: [1280, 960], keys: "below"},
    {width: 1024, height: 1366, ratio: 2, ...touch, screen: [1920, 1440], keys: "below"},
    {width: 1366, height: 1024, ratio: 2, ...touch, screen: [1920, 1440], keys: "beside"},
    // Desktop windows too small for the desktop's screen, with a mouse.
    {width: 414, height: 896, ratio: 3, screen: [1240, 930], keys: "below"},
    {width: 600, height: 900, ratio: 1, screen: [600, 450], keys: "below"},
];

const viewport = ({width, height, ratio, isMobile = false, hasTouch = false}) => ({
    width,
    height,
    deviceScaleFactor: ratio,
    isMobile,
    hasTouch,
    isLandscape: width > height,
});
const describeCase = ({width, height, ratio, hasTouch}) =>
    `${width} x ${height} at ratio ${ratio}${hasTouch ? " by touch" : ""}`;

async function expectLayout(page, expected, what) {
    const shown = await page.evaluate(() => ({
        box: document.getElementById("screen").getBoundingClientRect().toJSON(),
        rendering: getComputedStyle(document.getElementById("screen")).imageRendering,
        window: [innerWidth, innerHeight],
    }));
    const {ratio} = expected;
    const [width, height] = expected.screen;
    // Layout keeps 64ths of a CSS pixel: a third of one is a little off.
    const near = (a, b) => Math.abs(a - b) < 0.5;
    assert.ok(
        near(shown.box.width * ratio, width) && near(shown.box.height * ratio, height),
        `${what}: the screen is ${shown.box.width * ratio} x ${shown.box.height * ratio} device pixels, ` +
            `not ${width} x ${height}`,
    );
    const [windowWidth, windowHeight] = shown.window.map(size => size * ratio);
    const spare = windowHeight - height;
    const switchRow = 32 * ratio;
    const [left, top] =
        expected.keys === "below"
            ? [Math.floor((windowWidth - width) / 2), 0]
            : [
                  0,
                  spare >= switchRow
                      ? Math.min(Math.floor(spare / 2), spare - switchRow)
                      : Math.floor(spare / 2),
              ];
    assert.ok(
        near(shown.box.left * ratio, left) && near(shown.box.top * ratio, top),
        `${what}: the screen at (${shown.box.left * ratio}, ${shown.box.top * ratio}), not (${left}, ${top})`,
    );
    assert.equal(shown.rendering, "pixelated", `${what}: image-rendering`);

    const keys = await shownKeys(page);
    assert.ok(keys.length > 0, `${what}: the wait's keys show`);
    const screen = await screenBox(page);
    const placed =
        expected.keys === "below"
            ? keys.every(key => key.top >= screen.bottom)
            : keys.every(key => key.left >= screen.right);
    assert.ok(placed, `${what}: the keys are ${expected.keys} the screen`);
    await expectFingerSizedKeys(page, keys, what);
}

describe("the screen and the keys fit a phone", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const expected of Cases) {
        test(describeCase(expected), async t => {
            const {page, session} = await openGame(await suite.context(t), suite.site, {
                viewport: viewport(expected),
            });
            let state = await settled(page);
            await expectLayout(page, expected, "in the hold choice");
            // Fifteen keys with names, the most the page shows.
            for (const press of parseKeyScript("1 3 <Enter> 2 <Enter>")) {
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            assert.equal((await shownKeys(page)).length, 15, "the first menu has every category");
            await expectLayout(page, expected, "in the category menu");
        });
    }

    test("turning the phone lays the page out again", async t => {
        const [portrait, landscape] = [Cases[4], Cases[5]];
        const {page} = await openGame(await suite.context(t), suite.site, {
            viewport: viewport(portrait),
        });
        await settled(page);
        await expectLayout(page, portrait, "upright");
        await page.setViewport(viewport(landscape));
        await page
            .waitForFunction(
                width =>
                    Math.abs(
                        document.getElementById("screen").getBoundingClientRect().width *
                            devicePixelRatio -
                            width,
                    ) < 0.5,
                {timeout: 2000, polling: "raf"},
                landscape.screen[0],
            )
            .catch(() => {});
        await expectLayout(page, landscape, "turned");
    });
});

describe("the phone's keys for a screen reader", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("at a choice of holds each die's key says its value and whether it is held", async t => {
        const game = await openGame(await suite.context(t), suite.site, {
            viewport: viewport({width: 390, height: 844, ratio: 3, ...touch}),
        });
        const {page, session} = game;
        let state = await settled(page);
        const keysNow = () =>
            page.$$eval("#keys button", buttons =>
                buttons.map(button => [
                    button.getAttribute("aria-label"),
                    button.getAttribute("aria-pressed"),
                ]),
            );
        const dice = () => page.$$eval("#mirror li", items => items.map(item => item.textContent));
        const expected = shown =>
            shown.map((text, k) => {
                const [value, held] = text.split(", ");
                return [`Noppa ${k + 1}: ${value}`, String(held !== undefined)];
            });
        const before = await dice();
        assert.equal(before.length, 5);
        assert.deepEqual(await keysNow(), [...expected(before), [null, null]]);
        for (const press of parseKeyScript("2 4")) {
            await sendPress(session, press);
            state = await settled(page, state.waits);
        }
        const held = await dice();
        assert.deepEqual(
            held.map(text => text.includes(",")),
            [false, true, false, true, false],
        );
        assert.deepEqual(await keysNow(), [...expected(held), [null, null]]);
        // At the menu no key is a die's.
        for (const press of parseKeyScript("<Enter> <Enter>")) {
            await sendPress(session, press);
            state = await settled(page, state.waits);
        }
        const menuKeys = await keysNow();
        assert.ok(menuKeys.length > 5);
        assert.ok(menuKeys.every(([label, pressed]) => label === null && pressed === null));
        assert.deepEqual(game.errors, []);
    });

    test("in forced colours the coach's advised keys keep a mark", async t => {
        const game = await openGame(await suite.context(t), suite.site, {
            viewport: viewport({width: 390, height: 844, ratio: 3, ...touch}),
            prepare: [[() => localStorage.setItem("jatsi-opas", "1")]],
        });
        const {page, session} = game;
        await session.send("Emulation.setEmulatedMedia", {
            features: [{name: "forced-colors", value: "active"}],
        });
        assert.equal(
            await page.evaluate(() => matchMedia("(forced-colors: active)").matches),
            true,
        );
        await page.waitForFunction(
            () =>
                document.documentElement.dataset.coach === "ready" &&
                document.querySelector("#keys button.advised") !== null,
            {polling: "raf", timeout: 30_000},
        );
        // The ring around the advised key as the page draws it, and the same
        // key's without the mark: they must differ.
        const ring = async () => {
            const box = await page.$eval("#keys button.advised, #keys button.unmarked", button =>
                button.getBoundingClientRect().toJSON(),
            );
            return page.screenshot({
                type: "png",
                clip: {x: box.x - 6, y: box.y - 6, width: box.width + 12, height: box.height + 12},
            });
        };
        const marked = await ring();
        await page.$eval("#keys button.advised", button => {
            button.classList.remove("advised");
            button.classList.add("unmarked");
        });
        const unmarked = await ring();
        assert.notDeepEqual(marked, unmarked, "the advised key looks like any other");
        assert.deepEqual(game.errors, []);
    });
});
