// The page under a finger or a mouse: phone viewports with touch, the CSS
// point of a framebuffer pixel, taps on pixels and on the page's keys, and
// the keys as the page shows them.
import assert from "node:assert/strict";
import {Height, Width} from "./frames.mjs";

export const Portrait = {
    width: 390,
    height: 844,
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
};
export const Landscape = {...Portrait, width: 844, height: 390, isLandscape: true};

// The keys the page shows, in order, each with its face, its name and its
// place in CSS pixels; none while the panel is hidden.
export function shownKeys(page) {
    return page.evaluate(() => {
        const panel = document.getElementById("keys");
        if (!panel.checkVisibility({visibilityProperty: true, opacityProperty: true})) {
            return [];
        }
        return [...panel.querySelectorAll("button")].map(button => {
            const [caption, name] = [...button.children].map(part => part.textContent);
            const {left, top, width, height} = button.getBoundingClientRect();
            // Where the letters of the face and the name are drawn.
            const faces = [...button.children].map(part => {
                const range = document.createRange();
                range.selectNodeContents(part);
                return range.getBoundingClientRect().toJSON();
            });
            return {caption, name: name ?? "", left, top, width, height, faces};
        });
    });
}

// The screen's place in CSS pixels.
export async function screenBox(page) {
    return page.$eval("#screen", canvas => canvas.getBoundingClientRect().toJSON());
}

// The CSS point at the middle of framebuffer pixel (x, y).
export async function pointOfPixel(page, x, y) {
    const box = await screenBox(page);
    return {
        x: box.left + ((x + 0.5) * box.width) / Width,
        y: box.top + ((y + 0.5) * box.height) / Height,
    };
}

export async function tapPixel(page, x, y) {
    const point = await pointOfPixel(page, x, y);
    await page.touchscreen.tap(point.x, point.y);
}

// Taps the page's key with this face.
export async function tapKey(page, caption) {
    const key = (await shownKeys(page)).find(shown => shown.caption === caption);
    if (!key) {
        throw new Error(`no key "${caption}" on the page`);
    }
    await page.touchscreen.tap(key.left + key.width / 2, key.top + key.height / 2);
}

// Every key at least 44 x 44 CSS pixels, wholly in the window and off the
// screen, its letters wholly inside it.
export async function expectFingerSizedKeys(page, keys, what) {
    const screen = await screenBox(page);
    const [width, height] = await page.evaluate(() => [innerWidth, innerHeight]);
    for (const key of keys) {
        const where = `${what}: key ${key.caption} at ${key.left},${key.top} ${key.width} x ${key.height}`;
        assert.ok(key.width >= 44 && key.height >= 44, `${where} is smaller than 44 x 44`);
        assert.ok(
            key.left >= 0 &&
                key.top >= 0 &&
                key.left + key.width <= width &&
                key.top + key.height <= height,
            `${where} leaves the window`,
        );
        for (const face of key.faces) {
            assert.ok(
                face.left >= key.left &&
                    face.top >= key.top &&
                    face.right <= key.left + key.width &&
                    face.bottom <= key.top + key.height,
                `${where}: its letters (${face.left},${face.top} to ${face.right},${face.bottom}) ` +
                    "leave the key",
            );
        }
        const apart =
            key.left >= screen.right ||
            key.left + key.width <= screen.left ||
            key.top >= screen.bottom ||
            key.top + key.height <= screen.top;
        assert.ok(apart, `${where} covers the screen`);
    }
}

// Whether the page has scrolled or zoomed: all 0, and the scale 1, when not.
export function viewportShift(page) {
    return page.evaluate(() => ({
        scrollX: window.scrollX,
        scrollY: window.scrollY,
        scale: visualViewport.scale,
        offsetLeft: visualViewport.offsetLeft,
        offsetTop: visualViewport.offsetTop,
    }));
}
export const Unshifted = {scrollX: 0, scrollY: 0, scale: 1, offsetLeft: 0, offsetTop: 0};
