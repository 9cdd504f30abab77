// The page's parts that come after the first frame (the keys of a phone,
// the name field, the screen's tables, the bell, the service worker's
// registration): each comes on its own, so a part the server cannot give
// costs only itself and is asked for a few times at most, not at every
// wait; a part that fails once is fetched again, and what the game handed
// the page meanwhile is done in order once it has come; a part that throws
// stops nothing else; and the browser is asked to keep the site's storage
// where it does not yet.
import assert from "node:assert/strict";
import {writeFile} from "node:fs/promises";
import {join} from "node:path";
import {describe, test} from "node:test";
import {SiteDir, headlessGame, replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {Introduction, gameState, isShown, openGame, settled} from "./lib/game.mjs";
import {browserSuite, changedSite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {serveDirectory} from "./lib/server.mjs";
import {eventually} from "./lib/storage.mjs";
import {Portrait, shownKeys} from "./lib/touch.mjs";

const Patience = 30_000;

// Runs in the page before its scripts: each registration of a service
// worker, on window.jatsiRegistered.
function noteRegistrations() {
    window.jatsiRegistered = 0;
    const container = navigator.serviceWorker;
    const register = container?.register;
    if (register) {
        container.register = function (...args) {
            window.jatsiRegistered += 1;
            return register.apply(this, args);
        };
    }
}

// What the game said by wait k + 1 (after k presses).
function saidBy(headless, k) {
    return headless.said.filter(said => said.before <= k).at(-1)?.text ?? "";
}

const spokenText = page => page.$eval("#spoken", element => element.textContent);
const mirroredDice = page =>
    page.$$eval("#mirror li", items => items.map(item => item.textContent));

// How often the page itself fetched this file of the site (a worker's
// fetches are not the page's).
const fetchesOf = (page, path) =>
    page.evaluate(
        wanted =>
            performance
                .getEntriesByType("resource")
                .filter(entry => new URL(entry.name).pathname === wanted).length,
        path,
    );

async function until(page, check, what) {
    try {
        await page.waitForFunction(check, {polling: 50, timeout: Patience});
    } catch (error) {
        throw new Error(`${what}: ${error.message}`);
    }
}

describe("the page's parts", {skip: skipWithoutSite, concurrency: 5}, () => {
    const suite = browserSuite();

    // What each part gives the page: the rest of the page keeps all of it
    // when another part is missing.
    const Parts = ["key_panel.js", "name_field.js", "mirror.js", "bell.js", "offline.js"];
    for (const missing of Parts) {
        test(`without ${missing}, a phone's whole game has every other part`, async t => {
            const keys = withName(await replayKeys("whole_game.keys"), "A b <Enter> x");
            const desktop = await headlessGame(keys);
            const path = `/${missing}`;
            const site = await serveDirectory(SiteDir, {}, {notFound: {[path]: Infinity}});
            t.after(() => site.close());
            const game = await openGame(await suite.context(t), site, {
                prepare: [[noteRegistrations]],
                viewport: Portrait,
            });
            const {page, session} = game;
            let state = await settled(page, 0, Patience, "the first wait");
            assert.equal(
                await spokenText(page),
                Introduction + saidBy(desktop, 0),
                "said at the first wait",
            );
            assert.deepEqual(
                (await shownKeys(page)).map(key => key.caption),
                missing === "key_panel.js" ? [] : ["1", "2", "3", "4", "5", "Heitä"],
                "the first wait's keys",
            );
            assert.equal(
                (await mirroredDice(page)).length,
                missing === "mirror.js" ? 0 : 5,
                "the dice in the tables",
            );
            let typing = null;
            const presses = parseKeyScript(keys);
            for (const [k, press] of presses.entries()) {
                await sendPress(session, press);
                const what = `after press ${k + 1} (${press.token})`;
                state = await settled(page, state.waits, Patience, what);
                if (state.game === "waiting") {
                    assert.equal(await spokenText(page), saidBy(desktop, k + 1), what);
                }
                if (typing === null && press.token === "A") {
                    typing = await page.evaluate(() => document.activeElement?.id);
                }
            }
            assert.equal(state.game, "ended");
            assert.equal(await isShown(page, "#play-again"), true, "Pelaa uudelleen");
            assert.match(await spokenText(page), /^Peli päättyi\. Painike Pelaa uudelleen /);
            // On a phone the name goes to the field that brings up its keyboard.
            assert.equal(typing, missing === "name_field.js" ? "game" : "name-field");
            if (missing !== "offline.js") {
                await until(page, () => window.jatsiRegistered === 1, "the worker's registration");
            }
            // Fetched again after it failed, but not at every wait.
            const fetched = await fetchesOf(page, path);
            assert.ok(fetched >= 2 && fetched <= 3, `${missing} fetched ${fetched} times`);
            assert.deepEqual(game.errors, []);
        });
    }

    test("a part that fails once is fetched again; what the game did meanwhile comes in order", async t => {
        const desktop = await headlessGame("1");
        // The first request fails; the second is held until released.
        const site = await serveDirectory(
            SiteDir,
            {},
            {notFound: {"/mirror.js": 1}, held: ["/mirror.js"]},
        );
        t.after(() => site.close());
        const game = await openGame(await suite.context(t), site);
        const {page, session} = game;
        await eventually(
            () => site.requests.filter(path => path === "/mirror.js").length === 2,
            "mirror.js was not asked for again",
        );
        assert.deepEqual(await gameState(page), {game: "loading", waits: 0});
        await sendPress(session, parseKeyScript("1")[0]);
        assert.equal(await spokenText(page), "", "nothing said before the part has come");
        site.release();
        const state = await settled(page, 1);
        assert.deepEqual(state, {game: "waiting", waits: 2});
        assert.equal(await spokenText(page), saidBy(desktop, 1));
        const dice = await mirroredDice(page);
        assert.equal(dice.length, 5);
        assert.match(dice[0], /, pidetty$/, "the tables show the first die held");
        assert.deepEqual(game.errors, []);
    });

    test("a part that throws at every call stops neither the live region nor the game", async t => {
        const keys = "1 3 <Enter> 2 <Enter> t <Enter>";
        const desktop = await headlessGame(keys);
        const site = await changedSite(t, directory =>
            writeFile(
                join(directory, "mirror.js"),
                'export class Mirror {\n    show() {\n        throw new Error("planted");\n    }\n}\n',
            ),
        );
        const game = await openGame(await suite.context(t), site);
        const {page, session} = game;
        let state = await settled(page, 0, Patience, "the first wait");
        assert.equal(await spokenText(page), Introduction + saidBy(desktop, 0));
        for (const [k, press] of parseKeyScript(keys).entries()) {
            await sendPress(session, press);
            const what = `after press ${k + 1} (${press.token})`;
            state = await settled(page, state.waits, Patience, what);
            assert.equal(await spokenText(page), saidBy(desktop, k + 1), what);
        }
        assert.deepEqual(state, {game: "waiting", waits: desktop.waits});
        assert.deepEqual(game.errors, []);
    });

    // Runs in the page before its scripts: a storage that is kept or not,
    // and each request to keep it on window.jatsiPersistAsked.
    function storageKept(kept) {
        window.jatsiPersistAsked = 0;
        const storage = navigator.storage;
        storage.persisted = async () => kept;
        storage.persist = async () => {
            window.jatsiPersistAsked += 1;
            return true;
        };
    }

    for (const [kept, what] of [
        [false, "the browser is asked to keep a storage it does not keep"],
        [true, "the browser is not asked to keep a storage it keeps"],
    ]) {
        test(what, async t => {
            const game = await openGame(await suite.context(t), suite.site, {
                prepare: [[noteRegistrations], [storageKept, kept]],
            });
            await settled(game.page, 0, Patience, "the first wait");
            // The request comes with the worker's registration.
            await until(game.page, () => window.jatsiRegistered === 1, "the registration");
            if (kept) {
                assert.equal(await game.page.evaluate(() => window.jatsiPersistAsked), 0);
            } else {
                await until(game.page, () => window.jatsiPersistAsked === 1, "persist()");
            }
            assert.deepEqual(game.errors, []);
        });
    }
});
