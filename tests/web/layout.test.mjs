// On a desktop (a mouse, a window of at least 640 x 480 CSS pixels) the
// canvas takes the largest whole multiple of 640 x 480 device pixels that
// leaves the page's row of controls (52 CSS pixels high) room below it, or
// its column (280 CSS pixels wide) room beside it, below where both fit the
// same; the screen and that room together in the middle of the window, on
// black, at load and after the window changes size or moves to a screen of
// another pixel ratio. Phones and smaller windows are touch.test.mjs's.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {skipWithoutSite} from "./lib/frames.mjs";
import {openGame, settled} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";

// The window in CSS pixels, its device pixel ratio, the multiple of
// 640 x 480 device pixels the screen must take and where the controls go.
// Each case also opens the page of the next one, then changes the window
// to it; the window's size changes each time, since DevTools' emulation of
// a new pixel ratio alone tells the page nothing (no resize, no media
// query change).
const Cases = [
    {width: 800, height: 600, ratio: 1, scale: 1, controls: "below"},
    {width: 1366, height: 768, ratio: 1, scale: 1, controls: "below"},
    {width: 1366, height: 767, ratio: 2, scale: 3, controls: "beside"},
    {width: 800, height: 600, ratio: 2, scale: 2, controls: "below"},
    // Twice the size fills the window: the controls would cover it.
    {width: 1280, height: 960, ratio: 1, scale: 1, controls: "below"},
    {width: 1280, height: 1012, ratio: 1, scale: 2, controls: "below"},
    {width: 1280, height: 1011, ratio: 1, scale: 1, controls: "below"},
    {width: 1920, height: 1080, ratio: 1, scale: 2, controls: "below"},
    {width: 2560, height: 1440, ratio: 1, scale: 3, controls: "beside"},
    {width: 640, height: 1000, ratio: 1, scale: 1, controls: "below"},
    {width: 640, height: 896, ratio: 3, scale: 3, controls: "below"},
    {width: 1280, height: 720, ratio: 3, scale: 4, controls: "below"},
];
const ControlsHeight = 52;
const ControlsWidth = 280;

// Where the screen's top left corner must be, in device pixels.
function placeOf({width, height, ratio, scale, controls}) {
    const [screenWidth, screenHeight] = [640 * scale, 480 * scale];
    const [groupWidth, groupHeight] =
        controls === "below"
            ? [screenWidth, screenHeight + ControlsHeight * ratio]
            : [screenWidth + ControlsWidth * ratio, screenHeight];
    return [
        Math.floor((width * ratio - groupWidth) / 2),
        Math.floor((height * ratio - groupHeight) / 2),
    ];
}

const viewport = ({width, height, ratio}) => ({width, height, deviceScaleFactor: ratio});
const describeCase = ({width, height, ratio}) => `${width} x ${height} at ratio ${ratio}`;

// The canvas's place and size in device pixels, and what surrounds it.
function measure() {
    const canvas = document.getElementById("screen");
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    const transparent = "rgba(0, 0, 0, 0)";
    const htmlBackground = getComputedStyle(document.documentElement).backgroundColor;
    return {
        ratio,
        x: box.left * ratio,
        y: box.top * ratio,
        width: box.width * ratio,
        height: box.height * ratio,
        backingStore: [canvas.width, canvas.height],
        rendering: getComputedStyle(canvas).imageRendering,
        // The canvas of the page takes the root's background, or the body's.
        background:
            htmlBackground !== transparent
                ? htmlBackground
                : getComputedStyle(document.body).backgroundColor,
    };
}

async function expectLayout(page, expected, what) {
    const width = 640 * expected.scale;
    const height = 480 * expected.scale;
    // Layout keeps sizes in 64ths of a CSS pixel, so a third of a pixel is
    // a little off until drawing snaps it to whole device pixels; a whole
    // device pixel too many or too few is not.
    const near = (a, b) => Math.abs(a - b) < 0.5;
    const [x, y] = placeOf(expected);
    // The page lays itself out again when told of the change; give it the
    // moment that takes before measuring. The size alone may not change (a
    // larger window at the same scale), so the place is waited for too.
    await page
        .waitForFunction(
            (w, left, top) => {
                const box = document.getElementById("screen").getBoundingClientRect();
                const ratio = window.devicePixelRatio;
                return (
                    Math.abs(box.width * ratio - w) < 0.5 &&
                    Math.abs(box.left * ratio - left) <= 1 &&
                    Math.abs(box.top * ratio - top) <= 1
                );
            },
            {timeout: 2000, polling: "raf"},
            width,
            x,
            y,
        )
        .catch(() => {});
    const shown = await page.evaluate(measure);
    assert.equal(shown.ratio, expected.ratio, `${what}: the emulated pixel ratio`);
    assert.ok(
        near(shown.width, width) && near(shown.height, height),
        `${what}: the screen is ${shown.width} x ${shown.height} device pixels, not ${width} x ${height}`,
    );
    assert.ok(
        Math.abs(shown.x - x) <= 1 && Math.abs(shown.y - y) <= 1,
        `${what}: the screen at (${shown.x}, ${shown.y}), not at (${x}, ${y}) with the ` +
            `controls ${expected.controls} it`,
    );
    assert.deepEqual(shown.backingStore, [640, 480], `${what}: the backing store`);
    assert.equal(shown.rendering, "pixelated", `${what}: image-rendering`);
    assert.equal(shown.background, "rgb(0, 0, 0)", `${what}: the colour around the screen`);
}

describe("the screen fits the window", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const [i, opened] of Cases.entries()) {
        const changed = Cases[(i + 1) % Cases.length];
        test(`${describeCase(opened)}, then ${describeCase(changed)}`, async t => {
            const context = await suite.context(t);
            const {page} = await openGame(context, suite.site, {viewport: viewport(opened)});
            await settled(page);
            await expectLayout(page, opened, `opened at ${describeCase(opened)}`);
            await page.setViewport(viewport(changed));
            await expectLayout(page, changed, `changed to ${describeCase(changed)}`);
        });
    }
});
