// The page as the player sees it: where its own elements lie against the
// game's screen, and the screen's pixels as the browser composed them with
// everything else on the page.
import assert from "node:assert/strict";
import {Height, Width} from "./frames.mjs";
import {EgaColours, canvasFrame} from "./game.mjs";
import {decodePng} from "./png.mjs";

// Runs in the page: every element that shows on it, other than the screen
// and what holds it, with its place in CSS pixels. The veil, which covers
// the screen until the game has the keys, is left out, and so is what only a
// screen reader reads (clipped to nothing); of an element inside a scrolling
// one, only what that one shows counts. An element shown with no
// opacity (the name field) counts: it still takes presses and the focus.
function shownElements() {
    const canvas = document.getElementById("screen");
    const readOnly = element => {
        for (let at = element; at; at = at.parentElement) {
            if (getComputedStyle(at).clipPath === "inset(50%)") {
                return true;
            }
        }
        return false;
    };
    const shown = [];
    for (const element of document.body.querySelectorAll("*")) {
        if (element.contains(canvas) || element.closest("#veil") || readOnly(element)) {
            continue;
        }
        if (!element.checkVisibility({visibilityProperty: true})) {
            continue;
        }
        // What shows of it: what its scrolling or clipping holders leave.
        const rect = element.getBoundingClientRect();
        const box = {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom};
        const page = {left: scrollX, top: scrollY};
        // The document's own scrolling (a page that reads down) hides
        // nothing: the page is measured whole, below the window too.
        for (
            let holder = element.parentElement;
            holder && holder !== document.documentElement;
            holder = holder.parentElement
        ) {
            const {overflowX, overflowY} = getComputedStyle(holder);
            if (overflowX !== "visible" || overflowY !== "visible") {
                const clip = holder.getBoundingClientRect();
                box.left = Math.max(box.left, clip.left);
                box.top = Math.max(box.top, clip.top);
                box.right = Math.min(box.right, clip.right);
                box.bottom = Math.min(box.bottom, clip.bottom);
            }
        }
        if (box.right <= box.left || box.bottom <= box.top) {
            continue;
        }
        const name =
            element.tagName.toLowerCase() +
            (element.id ? `#${element.id}` : "") +
            (element.textContent.trim() ? ` "${element.textContent.trim().slice(0, 24)}"` : "");
        // In the page's coordinates: one that reads down scrolls.
        shown.push({
            name,
            left: box.left + page.left,
            right: box.right + page.left,
            top: box.top + page.top,
            bottom: box.bottom + page.top,
        });
    }
    const screen = canvas.getBoundingClientRect();
    const root = document.documentElement;
    return {
        screen: {
            left: screen.left + scrollX,
            right: screen.right + scrollX,
            top: screen.top + scrollY,
            bottom: screen.bottom + scrollY,
        },
        window: [innerWidth, Math.max(innerHeight, root.scrollHeight)],
        wide: root.scrollWidth,
        shown,
    };
}

const place = box =>
    `(${box.left.toFixed(2)}, ${box.top.toFixed(2)}) to (${box.right.toFixed(2)}, ${box.bottom.toFixed(2)})`;

// Every shown element of the page wholly off the screen's rectangle and
// inside the window (below it too where the page reads down and scrolls,
// never beside it); resolves to the names of those shown, for the caller
// to check that what it expects is among them.
export async function expectNothingOverScreen(page, what) {
    const {screen, window, wide, shown} = await page.evaluate(shownElements);
    assert.ok(wide <= window[0], `${what}: the page scrolls sideways (${wide} wide)`);
    // Layout keeps 64ths of a CSS pixel; an edge shared with the screen's
    // is no cover.
    const slack = 1 / 32;
    const over = shown.filter(
        box =>
            Math.min(box.right, screen.right) - Math.max(box.left, screen.left) > slack &&
            Math.min(box.bottom, screen.bottom) - Math.max(box.top, screen.top) > slack,
    );
    assert.deepEqual(
        over.map(box => `${box.name} at ${place(box)}`),
        [],
        `${what}: on the screen at ${place(screen)}`,
    );
    const [width, height] = window;
    const outside = shown.filter(
        box =>
            box.left < -slack ||
            box.top < -slack ||
            box.right > width + slack ||
            box.bottom > height + slack,
    );
    assert.deepEqual(
        outside.map(box => `${box.name} at ${place(box)}`),
        [],
        `${what}: out of the ${width} x ${height} window`,
    );
    // Nor does the notice of a list not saved lie on any other element.
    const notice = shown.find(box => box.name.startsWith("p#notice"));
    if (notice) {
        const onNotice = shown.filter(
            box =>
                box !== notice &&
                Math.min(box.right, notice.right) - Math.max(box.left, notice.left) > slack &&
                Math.min(box.bottom, notice.bottom) - Math.max(box.top, notice.top) > slack,
        );
        assert.deepEqual(
            onNotice.map(box => `${box.name} at ${place(box)}`),
            [],
            `${what}: on the notice at ${place(notice)}`,
        );
    }
    return shown.map(box => box.name);
}

// The notice's text wholly inside its box, in letters of at least 10 CSS
// pixels and in at most four lines.
export async function expectNoticeReadable(page, what) {
    const {box, text, lines, fontSize} = await page.$eval("#notice", element => {
        const range = document.createRange();
        range.selectNodeContents(element);
        const tops = new Set([...range.getClientRects()].map(rect => Math.round(rect.top)));
        return {
            box: element.getBoundingClientRect().toJSON(),
            text: range.getBoundingClientRect().toJSON(),
            lines: tops.size,
            fontSize: Number.parseFloat(getComputedStyle(element).fontSize),
        };
    });
    const slack = 1 / 32;
    assert.ok(
        text.left >= box.left - slack &&
            text.top >= box.top - slack &&
            text.right <= box.right + slack &&
            text.bottom <= box.bottom + slack,
        `${what}: the notice's text at ${place(text)} leaves its box at ${place(box)}`,
    );
    assert.ok(fontSize >= 10, `${what}: the notice's letters are ${fontSize} pixels`);
    assert.ok(lines >= 1 && lines <= 4, `${what}: the notice takes ${lines} lines`);
}

// The page's screenshot in its device pixels: the screen's rectangle in it
// must hold the canvas's frame, each device pixel the colour of a frame
// pixel it covers (at a whole scale, exactly the one it shows): no other
// element's pixel, no blended edge.
export async function expectComposedScreen(page, what) {
    const frame = await canvasFrame(page);
    const where = () =>
        page.evaluate(() => ({
            box: document.getElementById("screen").getBoundingClientRect().toJSON(),
            ratio: devicePixelRatio,
        }));
    const {box, ratio} = await where();
    // Puppeteer's screenshot is one picture pixel a device pixel, and keeps
    // the window's emulated pixel ratio (DevTools' own clip and scale drop it).
    const shot = decodePng(Buffer.from(await page.screenshot({type: "png"})));
    assert.deepEqual(await where(), {box, ratio}, `${what}: the screenshot moved the screen`);
    const device = value => {
        // Layout keeps 64ths of a CSS pixel.
        const scaled = value * ratio;
        assert.ok(
            Math.abs(scaled - Math.round(scaled)) <= ratio / 64,
            `${what}: the screen's edge at ${scaled} device pixels is not on a whole pixel`,
        );
        return Math.round(scaled);
    };
    const [left, top, right, bottom] = [box.left, box.top, box.right, box.bottom].map(device);
    const [width, height] = [right - left, bottom - top];
    assert.ok(
        left >= 0 && top >= 0 && right <= shot.width && bottom <= shot.height,
        `${what}: the screen at ${left},${top} to ${right},${bottom} leaves the ` +
            `${shot.width} x ${shot.height} screenshot`,
    );
    // The frame pixels [first, last] that device pixel d of a size-wide
    // picture of count pixels covers.
    const covered = (d, size, count) => [
        Math.floor((d * count) / size),
        Math.min(count - 1, Math.floor(((d + 1) * count - 1) / size)),
    ];
    let wrong = 0;
    let first = null;
    for (let y = 0; y < height; ++y) {
        const [firstRow, lastRow] = covered(y, height, Height);
        for (let x = 0; x < width; ++x) {
            const at = 4 * ((top + y) * shot.width + left + x);
            const rgb = (shot.rgba[at] << 16) | (shot.rgba[at + 1] << 8) | shot.rgba[at + 2];
            const [firstColumn, lastColumn] = covered(x, width, Width);
            let found = false;
            for (let row = firstRow; row <= lastRow && !found; ++row) {
                for (let column = firstColumn; column <= lastColumn && !found; ++column) {
                    found = EgaColours[frame[row * Width + column]] === rgb;
                }
            }
            if (!found) {
                wrong += 1;
                first ??= {x, y, row: firstRow, column: firstColumn, rgb};
            }
        }
    }
    if (wrong > 0) {
        const text = `text row ${Math.trunc(first.row / 16) + 1}, column ${Math.trunc(first.column / 8) + 1}`;
        assert.fail(
            `${what}: ${wrong} device pixels of the composed screen are not the frame's, ` +
                `the first at (${first.x}, ${first.y}) of ${width} x ${height} (${text}): ` +
                `#${first.rgb.toString(16).padStart(6, "0")}`,
        );
    }
}
