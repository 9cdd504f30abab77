// Key scripts as key presses: the same presses the headless host takes, and
// in a page the key events a Finnish keyboard gives.
import assert from "node:assert/strict";
import {after, before, test} from "node:test";
import {launchChromium} from "./lib/browser.mjs";
import {headlessGame, replayKeys} from "./lib/frames.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";

test("a script is the presses the headless host takes", async () => {
    const keys = await replayKeys("whole_game.keys");
    const presses = parseKeyScript(keys);
    // The headless game takes one press at each wait, the last one included.
    assert.equal(presses.length, (await headlessGame(keys)).waits);
    assert.deepEqual(
        parseKeyScript("# a comment <Esc>\n1 <Space>\n  <0x94>x").map(p => p.token),
        ["1", "<Space>", "<0x94>", "x"],
    );
});

test("keys a browser has no press for are refused", () => {
    for (const script of ["<Close>", "<Ctrl+X>", "<0x00>", "<0xFF>", "<F13>", "<Enter", "€"]) {
        assert.throws(() => parseKeyScript(script), Error, script);
    }
});

let chromium;
before(async () => {
    chromium = await launchChromium();
});
after(async () => {
    await chromium?.close();
});

// Each token and the keydown events a page sees for it, as
// [key, code, Shift, Control].
const Presses = [
    ["p", [["p", "KeyP", false, false]]],
    ["P", [["P", "KeyP", true, false]]],
    ["5", [["5", "Digit5", false, false]]],
    ["<Space>", [[" ", "Space", false, false]]],
    ["-", [["-", "Slash", false, false]]],
    ["<0x84>", [["ä", "Quote", false, false]]],
    ["<0x8E>", [["Ä", "Quote", true, false]]],
    ["<0x94>", [["ö", "Semicolon", false, false]]],
    ["<0x99>", [["Ö", "Semicolon", true, false]]],
    ["<0x86>", [["å", "BracketLeft", false, false]]],
    // AltGr's characters, as Chromium on Linux gives them.
    ["@", [["@", "Digit2", false, false]]],
    ["<0x9C>", [["£", "Digit3", false, false]]],
    ["|", [["|", "IntlBackslash", false, false]]],
    [
        "<0x82>",
        [
            ["Dead", "Equal", false, false],
            ["é", "KeyE", false, false],
        ],
    ],
    [
        "<0x81>",
        [
            ["Dead", "BracketRight", false, false],
            ["ü", "KeyU", false, false],
        ],
    ],
    ["<Enter>", [["Enter", "Enter", false, false]]],
    ["<0x0D>", [["Enter", "Enter", false, false]]],
    ["<Esc>", [["Escape", "Escape", false, false]]],
    ["<Backspace>", [["Backspace", "Backspace", false, false]]],
    ["<Tab>", [["Tab", "Tab", false, false]]],
    ["<Ctrl+C>", [["c", "KeyC", false, true]]],
    ["<0x01>", [["a", "KeyA", false, true]]],
    ["<Shift>", [["Shift", "ShiftLeft", true, false]]],
    ["<F1>", [["F1", "F1", false, false]]],
    ["<F12>", [["F12", "F12", false, false]]],
    ["<Up>", [["ArrowUp", "ArrowUp", false, false]]],
    ["<PgDn>", [["PageDown", "PageDown", false, false]]],
    ["<Delete>", [["Delete", "Delete", false, false]]],
];

test("each press gives the key events of a Finnish keyboard", async () => {
    const page = await chromium.browser.newPage();
    await page.setContent('<input id="field">');
    await page.focus("#field");
    await page.evaluate(() => {
        window.seen = [];
        for (const type of ["keydown", "keyup"]) {
            addEventListener(type, event => {
                window.seen.push([type, event.key, event.code, event.shiftKey, event.ctrlKey]);
            });
        }
    });
    const session = await page.createCDPSession();
    for (const [token, keydowns] of Presses) {
        await page.evaluate(() => {
            window.seen = [];
        });
        await sendPress(session, parseKeyScript(token)[0]);
        const seen = await page.evaluate(() => window.seen);
        assert.deepEqual(
            seen.filter(([type]) => type === "keydown").map(event => event.slice(1)),
            keydowns,
            token,
        );
        // Every key goes up again, so nothing is left held for the next.
        assert.equal(seen.filter(([type]) => type === "keyup").length, keydowns.length, token);
    }
    // The characters reach the page as text, once each (Tab took the
    // focus away meanwhile).
    await page.$eval("#field", field => {
        field.value = "";
    });
    await page.focus("#field");
    for (const press of parseKeyScript(
        "P<0x94>ll<0x94> <Space> <0x8E>rr<0x84> <Space> <0x82><0x81>",
    )) {
        await sendPress(session, press);
    }
    assert.equal(await page.$eval("#field", field => field.value), "Pöllö Ärrä éü");
});
