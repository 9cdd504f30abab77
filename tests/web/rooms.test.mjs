// The page's layout (screen.js's layOut) over windows of every size from
// 320 x 240 CSS pixels up, at the pixel ratios of common screens and
// zooms, with fingers or a mouse and the coach off or on: no room of the
// page's own lies on the screen, everything is inside the window, each
// room holds what goes in it, and a desktop's screen is the largest whole
// multiple of 640 x 480 that leaves the controls their row. The sizes are
// index.html's own.
import assert from "node:assert/strict";
import {readFile} from "node:fs/promises";
import {join} from "node:path";
import {test} from "node:test";
import {RepoRoot} from "./lib/frames.mjs";

const PageDir = join(RepoRoot, "hosts/web/page");

// Imported from its text, which any Node.js takes as a module.
async function layOutFunction() {
    const source = await readFile(join(PageDir, "screen.js"), "utf8");
    const {layOut} = await import(`data:text/javascript,${encodeURIComponent(source)}`);
    return layOut;
}

// The lengths index.html's style sets on :root, by main.js's names.
async function pageSizes() {
    const html = await readFile(join(PageDir, "index.html"), "utf8");
    const sizes = {};
    for (const [, name, value] of html.matchAll(/--([a-z-]+):\s*(\d+(?:\.\d+)?)px;/g)) {
        sizes[name.replace(/-([a-z])/g, (_, letter) => letter.toUpperCase())] = Number(value);
    }
    return sizes;
}

// The play-again button and the switch's label as the page's style makes
// them, in CSS pixels (measured in Chromium, rounded up).
const Button = {width: 197, height: 44};
const Label = {width: 63, height: 17};

const Ratios = [1, 1.25, 1.5, 2, 2.625, 3, 4];
const slack = 1 / 64;

const overlaps = (a, b) =>
    Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left) > slack &&
    Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top) > slack;
const inside = (room, width, height) =>
    room.left >= -slack &&
    room.top >= -slack &&
    room.left + room.width <= width + slack &&
    room.top + room.height <= height + slack;

test("no room of the page on the screen, at any size, ratio, pointer and coach", async () => {
    const layOut = await layOutFunction();
    const sizes = await pageSizes();
    let desktops = 0;
    let compacts = 0;
    for (let width = 320; width <= 2600; width += 23) {
        for (let height = 240; height <= 1700; height += 19) {
            for (const ratio of Ratios) {
                for (const coarse of [false, true]) {
                    for (const coaching of [false, true]) {
                        const where = `${width} x ${height} at ${ratio}${coarse ? " by touch" : ""}${coaching ? " with the coach" : ""}`;
                        const rooms = layOut({width, height, ratio}, sizes, {coarse, coaching});
                        const {screen} = rooms;
                        const css = {
                            left: screen.left / ratio,
                            top: screen.top / ratio,
                            width: screen.width / ratio,
                            height: screen.height / ratio,
                        };
                        for (const value of Object.values(screen)) {
                            assert.ok(
                                Number.isInteger(value),
                                `${where}: the screen off whole pixels`,
                            );
                        }
                        assert.equal(screen.width * 3, screen.height * 4, `${where}: not 4:3`);
                        assert.ok(
                            inside(css, width, height),
                            `${where}: the screen leaves the window`,
                        );
                        const own = {switchRoom: rooms.switchRoom, buttonRoom: rooms.buttonRoom};
                        if (coaching) {
                            own.advice = rooms.advice;
                        } else {
                            assert.equal(rooms.advice, null, `${where}: room for advice`);
                        }
                        if (rooms.compact) {
                            own.keys = rooms.keys;
                        }
                        for (const [name, room] of Object.entries(own)) {
                            assert.ok(!overlaps(room, css), `${where}: ${name} on the screen`);
                            assert.ok(
                                inside(room, width, height),
                                `${where}: ${name} leaves the window`,
                            );
                        }
                        assert.ok(
                            !overlaps(rooms.switchRoom, rooms.buttonRoom) || rooms.compact,
                            `${where}: the switch in the button's room`,
                        );
                        for (const [name, room, least] of [
                            ["switchRoom", rooms.switchRoom, Label],
                            ["buttonRoom", rooms.buttonRoom, Button],
                        ]) {
                            assert.ok(
                                room.width >= least.width && room.height >= least.height,
                                `${where}: ${name} ${room.width} x ${room.height} is too small`,
                            );
                        }
                        if (rooms.compact) {
                            compacts += 1;
                            // On a compact page the button waits in the keys'
                            // room and shows once they have gone.
                            assert.deepEqual(rooms.buttonRoom, rooms.keys, where);
                            assert.ok(
                                !overlaps(rooms.switchRoom, rooms.keys),
                                `${where}: switch on keys`,
                            );
                            continue;
                        }
                        desktops += 1;
                        assert.ok(!coarse && width >= 640 && height >= 480, `${where}: a desktop`);
                        const scale = screen.width / 640;
                        assert.ok(
                            Number.isInteger(scale) && scale >= 1,
                            `${where}: scale ${scale}`,
                        );
                        // One more would leave the controls' row no room.
                        const more = 640 * (scale + 1);
                        const roomBelow =
                            (height - sizes.controlsHeight - (coaching ? sizes.coachBelow : 0)) *
                            ratio;
                        const besideWidth = coaching
                            ? Math.max(sizes.coachBeside, sizes.controlsWidth)
                            : sizes.controlsWidth;
                        const fitsBelow = more <= width * ratio && (more * 3) / 4 <= roomBelow;
                        const fitsBeside =
                            more <= (width - besideWidth) * ratio &&
                            (more * 3) / 4 <= height * ratio;
                        assert.ok(
                            !fitsBelow && !fitsBeside,
                            `${where}: the screen could be larger`,
                        );
                    }
                }
            }
        }
    }
    assert.ok(desktops > 0 && compacts > 0, `${desktops} desktops, ${compacts} compact pages`);
});
