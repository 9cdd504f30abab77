// The page as axe-core (tests/web's lock file pins it) checks it: no
// violation of any of its rules at each kind of wait (the hold choice, the
// category menu, the name entry, the final list) and after the game, with
// the coach off and on, in a window at 100 % and the same window zoomed to
// 400 %.
//
// The zoom is the browser's as DevTools' device metrics give it: the
// window's device pixels stay, its CSS size shrinks by the zoom and the
// device pixel ratio grows by it, both at once, as Chromium's own zoom
// does. (CSS zoom on the body would leave the ratio and the window's CSS
// size as they were, which no real zoom does.)
import assert from "node:assert/strict";
import {readFile} from "node:fs/promises";
import {join} from "node:path";
import {describe, test} from "node:test";
import {RepoRoot, replayKeys, skipWithoutSite} from "./lib/frames.mjs";
import {openGame, settled, startPlaying} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";

const Patience = 30_000;
const AxeSource = join(RepoRoot, "tests/web/node_modules/axe-core/axe.min.js");

// A 1280 x 960 window at 100 % and at 400 %.
const Zooms = [
    ["100 %", {width: 1280, height: 960, deviceScaleFactor: 1}],
    ["400 %", {width: 320, height: 240, deviceScaleFactor: 4}],
];

// Every rule's violations in the page as it is, one line each.
async function violations(page) {
    if (!(await page.evaluate(() => "axe" in window))) {
        await page.evaluate(await readFile(AxeSource, "utf8"));
    }
    const found = await page.evaluate(async () => {
        const results = await window.axe.run(document, {resultTypes: ["violations"]});
        return results.violations.map(
            violation =>
                `${violation.id}: ${violation.help} at ` +
                violation.nodes.map(node => node.target.join(" ")).join(", "),
        );
    });
    return found;
}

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
        wanted =>
            document.getElementById("coach").hidden === !wanted &&
            document.documentElement.dataset.coach === (wanted ? "ready" : "off"),
        {polling: "raf", timeout: Patience},
        on,
    );
}

describe("axe-core finds nothing wrong", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const [zoom, viewport] of Zooms) {
        test(`at each kind of wait, the coach off and on, at ${zoom}`, async t => {
            const presses = parseKeyScript(await replayKeys("whole_game.keys"));
            const menuAt = parseKeyScript("1 3 <Enter> 2 <Enter>").length;
            const nameAt = presses.findIndex(press => press.token === "P");
            const finalAt = presses.length - 1;
            // The coach, once on, in the mode whose button shows.
            const game = await openGame(await suite.context(t), suite.site, {
                viewport,
                prepare: [[() => localStorage.setItem("jatsi-opas-tapa", "ask")]],
            });
            const {page, session} = game;
            const checked = [];
            const check = async what => {
                assert.deepEqual(await violations(page), [], `${what} at ${zoom}`);
                checked.push(what);
            };

            await startPlaying(game);
            let state = await settled(page);
            await check("the hold choice");
            for (const [k, press] of presses.entries()) {
                if (k === menuAt) {
                    await check("the category menu");
                } else if (k === nameAt) {
                    // The coach on before would keep the game off the list.
                    await check("the name entry");
                    await switchCoach(page, true);
                    await check("the name entry with the coach");
                } else if (k === finalAt) {
                    await check("the final list with the coach");
                    await switchCoach(page, false);
                    await check("the final list");
                }
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            assert.equal(state.game, "ended");
            await check("the game's end");

            await switchCoach(page, true);
            await page.click("#play-again");
            await startPlaying(game);
            state = await settled(page);
            await page.click("#coach-ask");
            await check("the hold choice with the coach");
            for (const press of parseKeyScript("1 3 <Enter> 2 <Enter>")) {
                await sendPress(session, press);
                state = await settled(page, state.waits);
            }
            await check("the category menu with the coach");
            assert.equal(checked.length, 9);
            assert.deepEqual(game.errors, []);
        });
    }
});
