// The name as the device's keyboard types it: text whose letters come
// decomposed (a base and a combining mark, as some keyboards and pastes
// give them) is the name with its ä and ö, typed or composed; a character
// code page 437 lacks is dropped with the bell, as text or as a key, and
// the rest of the name is kept.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {openGame, settled, storedList} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {Portrait} from "./lib/touch.mjs";

const Decomposed = "Ma\u0308kela\u0308";
const Stored = "M<0x84>kel<0x84>";

// Runs in the page before its scripts: the tones the bell starts, counted.
function countTones() {
    window.jatsiTones = 0;
    const start = AudioContext.prototype.createOscillator;
    AudioContext.prototype.createOscillator = function createOscillator(...args) {
        window.jatsiTones += 1;
        return start.apply(this, args);
    };
}

// What the device's keyboard does, step by step, the name the game must
// have stored (a key script's tokens), and the tones the bell starts.
const Cases = [
    ["decomposed text", [["insert", Decomposed]], Stored, 0],
    [
        "a decomposed composition",
        [
            ["compose", "Ma\u0308"],
            ["compose", Decomposed],
            ["commit", Decomposed],
        ],
        Stored,
        0,
    ],
    ["a character the code page lacks, in text", [["insert", "Mä€kelä"]], Stored, 1],
    [
        "a character the code page lacks, as a key",
        [
            ["insert", "Mäkelä"],
            ["key", "€"],
        ],
        Stored,
        1,
    ],
];

describe("the name from the device's keyboard", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const [what, steps, name, tones] of Cases) {
        test(what, async t => {
            const whole = await replayKeys("whole_game.keys");
            const presses = parseKeyScript(whole);
            const nameAt = presses.findIndex(press => press.token === "P");
            const expected = await headlessGame(withName(whole, `${name} <Enter> x`));
            const game = await openGame(await suite.context(t), suite.site, {
                viewport: Portrait,
                prepare: [[countTones]],
            });
            const {page, session} = game;
            let state = await settled(page);
            for (const press of presses.slice(0, nameAt)) {
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            assert.equal(
                await page.evaluate(() => document.activeElement?.id),
                "name-field",
                "the name field has the device's keyboard",
            );
            for (const [kind, text] of steps) {
                if (kind === "insert" || kind === "commit") {
                    await session.send("Input.insertText", {text});
                } else if (kind === "compose") {
                    await session.send("Input.imeSetComposition", {
                        text,
                        selectionStart: text.length,
                        selectionEnd: text.length,
                    });
                } else {
                    // As AltGr+E gives it on a Finnish keyboard.
                    const key = {key: text, code: "KeyE", windowsVirtualKeyCode: 69};
                    await session.send("Input.dispatchKeyEvent", {type: "keyDown", ...key, text});
                    await session.send("Input.dispatchKeyEvent", {type: "keyUp", ...key});
                }
                // A commit of what was composed types nothing more.
                if (kind !== "commit") {
                    state = await settled(page, state.waits, 10_000, `${kind} ${text}`);
                }
            }
            assert.equal(await page.evaluate(() => window.jatsiTones), tones, "tones of the bell");
            for (const press of parseKeyScript("<Enter> x")) {
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            assert.equal(state.game, "ended");
            assert.deepEqual(await storedList(page), expected.list, `the list with ${name}`);
            assert.deepEqual(game.errors, []);
        });
    }
});
