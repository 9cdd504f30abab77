// The page's layout (screen.js's layOut) over windows of every size from
// 320 x 240 CSS pixels up, at the pixel ratios of common screens and
// zooms, with fingers or a mouse, the coach off or on and the notice of a
// list not saved shown or not: no room of the page's own lies on the
// screen, everything is inside the window, each room holds what goes in
// it, the notice's room meets no other, and a desktop's screen is the
// largest whole multiple of 640 x 480 that leaves the controls their row,
// the same with the notice as without it. The sizes are index.html's own.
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
// The longest notice ("Listaa ei tallennettu: sitä ei voitu lukea (selain
// ei anna tämän sivun käyttää tallennustilaa).") in three lines of
// 10-pixel letters.
const Notice = {width: 220, height: 52};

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

// Windows where the screen keeps its place and size while the notice shows.
const KeptWithNotice = [
    [640, 560, 1],
    [1280, 1024, 1],
    [1920, 1080, 1],
    [1366, 768, 2],
    [800, 600, 1],
];

test("no room of the page on the screen, at any size, ratio, pointer, coach and notice", async () => {
    const layOut = await layOutFunction();
    const sizes = await pageSizes();
    let desktops = 0;
    let compacts = 0;
    for (let width = 320; width <= 2600; width += 23) {
        for (let height = 240; height <= 1700; height += 19) {
            for (const ratio of Ratios) {
                for (const coarse of [false, true]) {
                    for (const [coaching, noticing] of [
                        [false, false],
                        [true, false],
                        [false, true],
                        [true, true],
                    ]) {
                        const where = `${width} x ${height} at ${ratio}${coarse ? " by touch" : ""}${coaching ? " with the coach" : ""}${noticing ? " with the notice" : ""}`;
                        const rooms = layOut({width, height, ratio}, sizes, {
                            coarse,
                            coaching,
                            noticing,
                        });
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
                        // A page that reads down is higher than the window
                        // (it scrolls), never wider.
                        const pageHeight = rooms.reads ? rooms.height : height;
                        assert.ok(
                            rooms.reads ? rooms.height >= height : rooms.height === height,
                            `${where}: the page is ${rooms.height} high`,
                        );
                        assert.ok(
                            !rooms.reads || (!coarse && rooms.compact),
                            `${where}: reads down`,
                        );
                        assert.ok(
                            inside(css, width, pageHeight),
                            `${where}: the screen leaves the page`,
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
                        if (noticing) {
                            own.notice = rooms.notice;
                        } else {
                            assert.equal(rooms.notice, null, `${where}: room for the notice`);
                        }
                        for (const [name, room] of Object.entries(own)) {
                            assert.ok(!overlaps(room, css), `${where}: ${name} on the screen`);
                            assert.ok(
                                inside(room, width, pageHeight),
                                `${where}: ${name} leaves the page`,
                            );
                        }
                        assert.ok(
                            !overlaps(rooms.switchRoom, rooms.buttonRoom) || rooms.compact,
                            `${where}: the switch in the button's room`,
                        );
                        if (noticing) {
                            for (const [name, room] of Object.entries(own)) {
                                assert.ok(
                                    name === "notice" || !overlaps(room, rooms.notice),
                                    `${where}: ${name} on the notice`,
                                );
                            }
                            assert.ok(
                                rooms.notice.width >= Notice.width &&
                                    rooms.notice.height >= Notice.height,
                                `${where}: the notice's room ${rooms.notice.width} x ${rooms.notice.height} is too small`,
                            );
                            const without = layOut({width, height, ratio}, sizes, {
                                coarse,
                                coaching,
                                noticing: false,
                            });
                            // The notice takes its room from the page's
                            // other rooms and the window's spare, never from
                            // the picture.
                            assert.equal(
                                screen.width,
                                without.screen.width,
                                `${where}: the screen's size changes with the notice`,
                            );
                            assert.equal(rooms.compact, without.compact, where);
                        }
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
                        if (noticing) {
                            continue;
                        }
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

test("the screen keeps its place and size with the notice where the window has room", async () => {
    const layOut = await layOutFunction();
    const sizes = await pageSizes();
    for (const [width, height, ratio] of KeptWithNotice) {
        for (const coaching of [false, true]) {
            const where = `${width} x ${height} at ${ratio}${coaching ? " with the coach" : ""}`;
            const window = {width, height, ratio};
            const shown = layOut(window, sizes, {coarse: false, coaching, noticing: true});
            const hidden = layOut(window, sizes, {coarse: false, coaching, noticing: false});
            assert.deepEqual(shown.screen, hidden.screen, where);
            assert.equal(shown.compact, false, where);
        }
    }
    for (const [width, height] of [
        [390, 844],
        [844, 390],
    ]) {
        for (const coaching of [false, true]) {
            const window = {width, height, ratio: 3};
            const shown = layOut(window, sizes, {coarse: true, coaching, noticing: true});
            const hidden = layOut(window, sizes, {coarse: true, coaching, noticing: false});
            assert.deepEqual(shown.screen, hidden.screen, `${width} x ${height} by touch`);
        }
    }
});

// The browser's zoom levels from 100 % to 400 %.
const Zooms = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4];

// Zooming in step by step in one window of width x height device pixels
// on a screen of this pixel ratio, as Screen.fit lays the page out: the
// window's CSS size shrinks by the zoom, the ratio grows by it, and each
// fit keeps at least the screen's width of the fit before it.
function zoomIn(layOut, sizes, {width, height, base, coaching, noticing}) {
    const steps = [];
    let least = 0;
    for (const zoom of Zooms) {
        const ratio = base * zoom;
        const window = {
            width: width / ratio,
            height: Math.floor(height / ratio),
            ratio,
            deviceWidth: width,
        };
        const rooms = layOut(window, sizes, {coarse: false, coaching, noticing, least});
        steps.push({zoom, window, rooms});
        least = Math.max(least, rooms.screen.width);
    }
    return steps;
}

test("zooming in from 100 % to 400 % never shrinks the screen nor covers it", async () => {
    const layOut = await layOutFunction();
    const sizes = await pageSizes();
    let series = 0;
    for (let width = 800; width <= 3840; width += 61) {
        for (let height = 500; height <= 2160; height += 53) {
            for (const base of [1, 2]) {
                for (const [coaching, noticing] of [
                    [false, false],
                    [true, false],
                    [false, true],
                ]) {
                    series += 1;
                    let before = 0;
                    for (const {zoom, window, rooms} of zoomIn(layOut, sizes, {
                        width,
                        height,
                        base,
                        coaching,
                        noticing,
                    })) {
                        const where = `${width} x ${height} device pixels at ratio ${base}, zoom ${zoom * 100} %${coaching ? " with the coach" : ""}${noticing ? " with the notice" : ""}`;
                        const {screen} = rooms;
                        const ratio = window.ratio;
                        assert.ok(
                            screen.width >= before,
                            `${where}: the screen ${screen.width} wide, ${before} before`,
                        );
                        before = screen.width;
                        assert.ok(screen.width <= width, `${where}: wider than the window`);
                        const css = {
                            left: screen.left / ratio,
                            top: screen.top / ratio,
                            width: screen.width / ratio,
                            height: screen.height / ratio,
                        };
                        const own = [
                            rooms.switchRoom,
                            rooms.buttonRoom,
                            rooms.advice,
                            rooms.notice,
                        ];
                        for (const room of own.filter(Boolean)) {
                            assert.ok(!overlaps(room, css), `${where}: a room on the screen`);
                            assert.ok(
                                inside(room, window.width, rooms.height),
                                `${where}: a room leaves the page`,
                            );
                        }
                    }
                    // At 400 % (a ratio of 4 on an ordinary screen) the
                    // screen is as wide as its 640 CSS pixels are there, or
                    // as the window, but for one whole scale at most.
                    if (base === 1) {
                        const natural = Math.min(640 * 4, width);
                        assert.ok(
                            before >= natural - (natural >= 1280 ? 640 : 4),
                            `${width} x ${height}: ${before} wide at 400 %`,
                        );
                    }
                }
            }
        }
    }
    assert.ok(series > 1000, `${series} windows`);
});

test("a 1280 x 960 window at 400 % shows the screen at 320 x 240 CSS pixels, twice its size", async () => {
    const layOut = await layOutFunction();
    const sizes = await pageSizes();
    for (const coaching of [false, true]) {
        const window = {width: 320, height: 240, ratio: 4};
        const fresh = layOut(window, sizes, {coarse: false, coaching});
        assert.deepEqual(fresh.screen, {left: 0, top: 0, width: 1280, height: 960});
        assert.equal(fresh.reads, true);
        assert.ok(fresh.height > 240, "the controls below the screen, a scroll away");
    }
});
