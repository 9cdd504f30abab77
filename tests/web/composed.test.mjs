// Nothing of the page lies over the game's screen: at every size, turn and
// zoom of the window, in each wait of a game and after it, with the coach
// off and on, every element the page shows (the coach's switch and advice,
// the play-again button, the phone's keys, the name field) is off the
// screen's rectangle and inside the window, and the screen's pixels as the
// browser composes the page are the game's frame. The notice of a list that
// could not be saved lies on neither the screen nor any other element, and
// its text shows whole, from the list's wait until the next game.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {replayKeys, skipWithoutSite} from "./lib/frames.mjs";
import {
    expectComposedScreen,
    expectNoticeReadable,
    expectNothingOverScreen,
} from "./lib/composed.mjs";
import {isShown, openGame, settled, startPlaying} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {Landscape, Portrait} from "./lib/touch.mjs";

const Patience = 30_000;

const Windows = [
    ["a wide desktop", {width: 1920, height: 1080, deviceScaleFactor: 1}],
    ["a laptop at 200 %", {width: 1366, height: 768, deviceScaleFactor: 2}],
    ["a 1280 x 1024 desktop", {width: 1280, height: 1024, deviceScaleFactor: 1}],
    ["an 800 x 600 window", {width: 800, height: 600, deviceScaleFactor: 1}],
    ["a phone upright", Portrait],
    ["a phone turned", Landscape],
    // A 1280 x 960 window zoomed to 400 %.
    ["a window at 400 %", {width: 320, height: 240, deviceScaleFactor: 4}],
];

// The coach's switch turned on or off as a player turns it, once the page
// shows its advice or no longer does.
async function switchCoach(page, on) {
    await page.$eval(
        "#coach-toggle",
        (toggle, wanted) => {
            if (toggle.checked !== wanted) {
                toggle.click();
            }
        },
        on,
    );
    await page.waitForFunction(
        wanted => document.getElementById("coach").hidden === !wanted,
        {polling: "raf", timeout: Patience},
        on,
    );
}

// Runs in the page before its scripts: the coach in the mode that waits to
// be asked, whose button shows beside its modes.
function askMode() {
    localStorage.setItem("jatsi-opas-tapa", "ask");
}

// The coach's modes and its button, which show with its advice here.
const CoachParts = ["section#coach", "fieldset#coach-mode", 'button#coach-ask "Näytä neuvo"'];

describe("nothing of the page over the screen", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const [name, viewport] of Windows) {
        test(name, async t => {
            const presses = parseKeyScript(await replayKeys("whole_game.keys"));
            const menuAt = parseKeyScript("1 3 <Enter> 2 <Enter>").length;
            const nameAt = presses.findIndex(press => press.token === "P");
            const finalAt = presses.length - 1;
            const game = await openGame(await suite.context(t), suite.site, {
                viewport,
                prepare: [[askMode]],
            });
            const {page, session} = game;
            const compact = viewport.width < 640 || viewport.hasTouch === true;

            // The page at this moment, and the elements that must show then.
            const check = async (what, expected) => {
                assert.equal(await isShown(page, "#veil"), false, `${what}: the veil is up`);
                const shown = await expectNothingOverScreen(page, what);
                for (const element of ["label#coach-switch", ...expected]) {
                    assert.ok(
                        shown.some(shownName => shownName.startsWith(element)),
                        `${what}: no ${element} among ${JSON.stringify(shown)}`,
                    );
                }
                await expectComposedScreen(page, what);
            };
            const keys = compact ? ["div#keys"] : [];

            await startPlaying(game);
            let state = await settled(page);
            await check("the hold choice", keys);
            for (const [k, press] of presses.entries()) {
                if (k === menuAt) {
                    await check("the category menu", keys);
                } else if (k === nameAt) {
                    await check("the name entry", ["input#name-field"]);
                    await switchCoach(page, true);
                    await check("the name entry with the coach", CoachParts);
                } else if (k === finalAt) {
                    await check("the final list with the coach", CoachParts);
                    await switchCoach(page, false);
                    await check("the final list", []);
                }
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            assert.equal(state.game, "ended");
            await check("the game's end", ["button#play-again"]);
            await switchCoach(page, true);
            await check("the game's end with the coach", ["button#play-again", ...CoachParts]);

            await page.click("#play-again");
            await startPlaying(game);
            state = await settled(page);
            // The advice asked for (by H, which scrolls nothing), as long as
            // it comes at these waits.
            const [ask] = parseKeyScript("h");
            await sendPress(session, ask);
            await check("a new game's hold choice with the coach", [
                ...CoachParts,
                'p#coach-text "Pidä',
                ...keys,
            ]);
            for (const press of parseKeyScript("1 3 <Enter> 2 <Enter>")) {
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            await sendPress(session, ask);
            await check("its category menu with the coach", [
                ...CoachParts,
                'p#coach-text "',
                ...keys,
            ]);
            assert.deepEqual(game.errors, []);
        });
    }
});

// Storage that takes no more: the list of the game that ended is not saved.
function storageFull() {
    Storage.prototype.setItem = () => {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
}
const Unsaved = "Listaa ei tallennettu: selaimen tallennustila on täynnä.";

// Where the picture fills the window's width or height, where the row under
// it is narrow, and on a phone.
const NoticeWindows = [
    ["640 x 560", {width: 640, height: 560, deviceScaleFactor: 1}],
    ["1280 x 1024", {width: 1280, height: 1024, deviceScaleFactor: 1}],
    ["640 x 480 at 150 %", {width: 640, height: 480, deviceScaleFactor: 1.5}],
    ["a phone upright", Portrait],
    ["a phone turned", Landscape],
    ["a window at 400 %", {width: 320, height: 240, deviceScaleFactor: 4}],
];

describe(
    "the notice of a list not saved, off the screen and the controls",
    {skip: skipWithoutSite},
    () => {
        const suite = browserSuite();

        for (const [name, viewport] of NoticeWindows) {
            test(name, async t => {
                const presses = parseKeyScript(await replayKeys("whole_game.keys"));
                const game = await openGame(await suite.context(t), suite.site, {
                    viewport,
                    prepare: [[storageFull]],
                });
                const {page, session} = game;
                const check = async (what, expected) => {
                    const shown = await expectNothingOverScreen(page, what);
                    for (const element of [
                        'p#notice "Listaa ei',
                        "label#coach-switch",
                        ...expected,
                    ]) {
                        assert.ok(
                            shown.some(shownName => shownName.startsWith(element)),
                            `${what}: no ${element} among ${JSON.stringify(shown)}`,
                        );
                    }
                    assert.equal(
                        await page.$eval("#notice", element => element.textContent),
                        Unsaved,
                    );
                    await expectNoticeReadable(page, what);
                    await expectComposedScreen(page, what);
                };

                await startPlaying(game);
                let state = await settled(page);
                for (const press of presses.slice(0, -1)) {
                    await sendPress(session, press);
                    state = await settled(page, state.waits);
                }
                await check("the final list", []);
                await switchCoach(page, true);
                await check("the final list with the coach", ["section#coach"]);
                await sendPress(session, presses.at(-1));
                state = await settled(page, state.waits);
                assert.equal(state.game, "ended");
                await check("the game's end with the coach", [
                    "button#play-again",
                    "section#coach",
                ]);
                await switchCoach(page, false);
                await check("the game's end", ["button#play-again"]);

                await page.click("#play-again");
                await startPlaying(game);
                await settled(page);
                assert.equal(await isShown(page, "#notice"), false, "the notice outlives its game");
                await expectNothingOverScreen(page, "a new game");
                assert.deepEqual(game.errors, []);
            });
        }
    },
);

// The browser's zoom levels from 100 % to 400 %, each as DevTools' device
// metrics give it (the window's CSS size divided by the zoom, the device
// pixel ratio multiplied by it, the device pixels as they were), in a window
// of 1280 x 960 device pixels.
const ZoomWindow = {width: 1280, height: 960};
const Zooms = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4];

describe("the page zoomed in", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const coaching of [false, true]) {
        test(`from 100 % to 400 %, the screen never shrinks nor is covered${coaching ? ", with the coach" : ""}`, async t => {
            const game = await openGame(await suite.context(t), suite.site, {
                viewport: ZoomWindow,
            });
            const {page} = game;
            await startPlaying(game);
            await settled(page);
            if (coaching) {
                await switchCoach(page, true);
            }
            const widths = [];
            for (const zoom of Zooms) {
                const what = `at ${zoom * 100} %`;
                await page.setViewport({
                    width: Math.round(ZoomWindow.width / zoom),
                    height: Math.round(ZoomWindow.height / zoom),
                    deviceScaleFactor: zoom,
                });
                await page.waitForFunction(
                    // DevTools keeps the ratio in single precision.
                    ratio => Math.abs(devicePixelRatio - ratio) < 1e-5,
                    {polling: "raf", timeout: Patience},
                    zoom,
                );
                // The resize's fit is done by the next frame.
                await page.evaluate(
                    () =>
                        new Promise(done =>
                            requestAnimationFrame(() => requestAnimationFrame(done)),
                        ),
                );
                const width = await page.$eval(
                    "#screen",
                    canvas => canvas.getBoundingClientRect().width * devicePixelRatio,
                );
                widths.push(Math.round(width));
                await expectNothingOverScreen(page, what);
                await expectComposedScreen(page, what);
            }
            for (let k = 1; k < widths.length; ++k) {
                assert.ok(widths[k] >= widths[k - 1], `the screen shrinks: ${widths.join(", ")}`);
            }
            // Once to fill the window's width, where 100 % left it a whole
            // scale short.
            assert.equal(widths[0], 640);
            assert.equal(widths.at(-1), 1280);
            assert.deepEqual(game.errors, []);
        });
    }
});
