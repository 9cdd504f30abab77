// The game's page driven as a player drives it, and read back as the
// desktop's frames: state from the page's dataset, pixels from the canvas,
// the list from localStorage.
import assert from "node:assert/strict";
import {mkdtemp, writeFile} from "node:fs/promises";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {FrameBytes, Height, TimeOfDay, Width, frameDifference} from "./frames.mjs";
import {parseKeyScript, sendPress} from "./keys.mjs";

export const ListKey = "jatsi.vornakip.dat";

// What the page says first, in its live region with the first wait's
// description and before it: the game and its keys to hear again.
export const Introduction =
    "Jatsi, noppapeli. Viisi noppaa, viisitoista vuoroa, kolme heittoa vuorossa. " +
    "F2 toistaa viimeisen kuvauksen, F3 lukee nopat, F4 avoimet rivit ja F8 summat.";

// The 16 EGA colours, index 0 black to 15 white, as 0xRRGGBB.
export const EgaColours = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa, 0x555555,
    0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

const PressTimeout = 10_000;
const LoadTimeout = 30_000;

// Runs in the page before its own scripts: every Date without arguments is
// the same moment, at the time of day the desktop's frames were played at.
export function fixClock({hours, minutes, seconds, milliseconds}) {
    const RealDate = Date;
    const fixed = new RealDate(2024, 0, 15, hours, minutes, seconds, milliseconds).getTime();
    globalThis.Date = class extends RealDate {
        constructor(...args) {
            if (args.length === 0) {
                super(fixed);
            } else {
                super(...args);
            }
        }
        static now() {
            return fixed;
        }
    };
}

// A page in the browser context with the clock fixed, and whatever the
// prepare functions (run before the page's scripts, with their argument)
// change in it, at the site's start page. Resolves to { page, session,
// errors }, errors being the page's uncaught exceptions so far.
export async function openGame(context, site, {prepare = [], viewport} = {}) {
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", error => errors.push(error));
    if (viewport) {
        await page.setViewport(viewport);
    }
    await page.evaluateOnNewDocument(fixClock, TimeOfDay);
    for (const [script, argument] of prepare) {
        await page.evaluateOnNewDocument(script, argument);
    }
    const session = await page.createCDPSession();
    await page.goto(site.url, {waitUntil: "load"});
    return {page, session, errors};
}

// Runs in the page before its scripts: every text put into the live region,
// in order, on window.jatsiSpoken.
export function recordSpoken() {
    window.jatsiSpoken = [];
    document.addEventListener("DOMContentLoaded", () => {
        const region = document.getElementById("spoken");
        new MutationObserver(records => {
            for (const record of records) {
                for (const node of record.addedNodes) {
                    window.jatsiSpoken.push(node.textContent);
                }
            }
        }).observe(region, {childList: true, characterData: true, subtree: true});
    });
}

export function gameState(page) {
    return page.evaluate(() => ({
        game: document.documentElement.dataset.game,
        waits: Number(document.documentElement.dataset.waits ?? 0),
    }));
}

// Until the game waits for input after more than `after` waits, or has ended.
export async function settled(page, after = 0, timeout = PressTimeout, what = "the page") {
    try {
        await page.waitForFunction(
            before => {
                const {game, waits} = document.documentElement.dataset;
                return game === "ended" || (game === "waiting" && Number(waits ?? 0) > before);
            },
            {polling: "mutation", timeout},
            after,
        );
    } catch (error) {
        const state = await gameState(page).catch(() => "unreadable");
        throw new Error(
            `${what}: no new wait after wait ${after} within ${timeout} ms ` +
                `(state ${JSON.stringify(state)}): ${error.message}`,
        );
    }
    return gameState(page);
}

export function isShown(page, selector) {
    return page.$eval(selector, element =>
        element.checkVisibility({visibilityProperty: true, opacityProperty: true}),
    );
}

// Until a game (a new one, after a reload or the play-again button) has
// reached its first wait.
async function firstWait(page) {
    try {
        await page.waitForFunction(() => document.documentElement.dataset.game === "waiting", {
            polling: "mutation",
            timeout: LoadTimeout,
        });
    } catch (error) {
        throw new Error(
            `the game never waited for input (state ${JSON.stringify(await gameState(page))}): ` +
                error.message,
        );
    }
}

// Waits for the game's first wait and clicks the middle of the screen, as
// a player does to give it the keys.
export async function startPlaying({page}) {
    await firstWait(page);
    const box = await (await page.$("#screen")).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(
        () => !document.querySelector("#veil")?.checkVisibility({visibilityProperty: true}),
        {timeout: PressTimeout},
    );
    await firstWait(page);
}

// The canvas's backing store as colour indices (255 for a colour that is
// none of the sixteen).
export async function canvasFrame(page) {
    const {width, height, base64} = await page.evaluate(palette => {
        const canvas = document.getElementById("screen");
        const {data} = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
        const index = new Map(palette.map((rgb, i) => [rgb, i]));
        const indices = new Uint8Array(data.length / 4);
        for (let p = 0; p < indices.length; ++p) {
            const rgb = (data[4 * p] << 16) | (data[4 * p + 1] << 8) | data[4 * p + 2];
            indices[p] = data[4 * p + 3] === 255 ? (index.get(rgb) ?? 255) : 255;
        }
        let binary = "";
        for (let start = 0; start < indices.length; start += 0x8000) {
            binary += String.fromCharCode(...indices.subarray(start, start + 0x8000));
        }
        return {width: canvas.width, height: canvas.height, base64: btoa(binary)};
    }, EgaColours);
    assert.deepEqual([width, height], [Width, Height], "the canvas backing store is 640 x 480");
    return Buffer.from(base64, "base64");
}

// Writes a differing frame as a PGM picture (colour index times 17) beside
// the desktop's, for a person to look at; returns where.
async function keepPictures(actual, expected) {
    const directory = await mkdtemp(join(tmpdir(), "jatsi-web-frame-"));
    const pgm = frame =>
        Buffer.concat([
            Buffer.from(`P5\n${Width} ${Height}\n255\n`),
            Buffer.from(frame.map(colour => Math.min(colour * 17, 255))),
        ]);
    await writeFile(join(directory, "page.pgm"), pgm(actual));
    await writeFile(join(directory, "desktop.pgm"), pgm(expected));
    return directory;
}

export async function expectFrame(page, expected, what) {
    const actual = await canvasFrame(page);
    assert.equal(expected.length, FrameBytes);
    const difference = frameDifference(actual, expected);
    if (difference) {
        const pictures = await keepPictures(actual, expected);
        assert.fail(
            `${what}: the canvas is not the desktop's frame: ${difference} (pictures in ${pictures})`,
        );
    }
}

// Plays a key script press by press from the game's first wait (see
// startPlaying). After each press, once the game waits again or has ended,
// the canvas must show the headless game's frame of that wait and the game
// be in the same state; resolves to the page's state.
export async function playAndCompare({page, session}, script, headless) {
    const presses = parseKeyScript(script);
    // The headless game took one press at each wait, and none at its last
    // when the keys ran out before the end.
    const played = headless.exitStatus === null ? headless.waits - 1 : headless.waits;
    assert.equal(presses.length, played, "the page is given the presses the headless game took");
    let state = await gameState(page);
    await expectFrame(page, headless.frame(0), "at the first wait");
    for (const [k, press] of presses.entries()) {
        assert.equal(state.game, "waiting", `before press ${k + 1} (${press.token})`);
        await sendPress(session, press);
        const what = `after press ${k + 1} (${press.token})`;
        state = await settled(page, state.waits, PressTimeout, what);
        await expectFrame(page, headless.frame(k + 1), what);
    }
    assert.equal(
        state.game,
        headless.exitStatus === null ? "waiting" : "ended",
        "at the end of the keys",
    );
    return state;
}

// The list file the page stored: its bytes, or null when there is none.
export async function storedList(page) {
    const base64 = await page.evaluate(key => localStorage.getItem(key), ListKey);
    if (base64 === null) {
        return null;
    }
    assert.match(base64, /^[A-Za-z0-9+/]*={0,2}$/, "the list is stored as standard base64");
    assert.equal(base64.length % 4, 0, "the stored base64 keeps its padding");
    return Buffer.from(base64, "base64");
}

// Puts a list file into the context's storage for the site, as a game of
// an earlier visit would have left it.
export async function putList(context, site, bytes) {
    const page = await context.newPage();
    await page.goto(`${site.url}no-such-page`);
    await page.evaluate(
        (key, base64) => localStorage.setItem(key, base64),
        ListKey,
        bytes.toString("base64"),
    );
    await page.close();
}
