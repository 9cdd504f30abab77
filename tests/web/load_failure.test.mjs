// A game module that cannot be had (the server refuses it, the download
// breaks off, the connection drops) is said in one Finnish line, on the
// page and in the live region, with the reason; nothing else shows, and
// nothing is thrown.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {expectNothingOverScreen} from "./lib/composed.mjs";
import {SiteDir, skipWithoutSite} from "./lib/frames.mjs";
import {openGame} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {serveDirectory} from "./lib/server.mjs";

const Patience = 30_000;

// The server's fault with jatsi.wasm, and the reason the page gives.
const Faults = [
    [404, "palvelin vastasi 404 Not Found"],
    [500, "palvelin vastasi 500 Internal Server Error"],
    ["cut", "lataus katkesi"],
    ["drop", "yhteys palvelimeen ei toimi"],
];

describe("a game module that cannot be loaded", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    for (const [fault, reason] of Faults) {
        test(`the server's ${fault}`, async t => {
            const site = await serveDirectory(SiteDir, {}, {faults: {"/jatsi.wasm": fault}});
            t.after(() => site.close());
            const {page, errors} = await openGame(await suite.context(t), site);
            try {
                await page.waitForFunction(
                    () => document.documentElement.dataset.game === "failed",
                    {polling: "mutation", timeout: Patience},
                );
            } catch (error) {
                const said = await page.$eval("#spoken", spoken => spoken.textContent);
                assert.fail(
                    `the page never said the load failed (live region "${said}"): ${error}`,
                );
            }
            const line = `Pelin lataus epäonnistui: ${reason}. Lataa sivu uudelleen.`;
            const [shown, said] = await page.evaluate(() => [
                document.getElementById("load-failure").textContent,
                document.getElementById("spoken").textContent,
            ]);
            assert.equal(shown, line);
            assert.equal(said, line);
            // The line alone: no veil asking for a click, no switch, no button.
            const elements = await expectNothingOverScreen(page, "after the failure");
            assert.deepEqual(elements, [`p#load-failure "${line.slice(0, 24)}"`]);
            assert.ok(site.requests.includes("/jatsi.wasm"));
            assert.deepEqual(errors, []);
        });
    }
});
