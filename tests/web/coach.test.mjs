// The coach ("Opas") in the page: with its switch on, every wait shows the
// advice the desktop's coach gives at that wait, the end of the game its
// review, and a phone's keys mark the advised keys; switched on during a
// game it advises from the next wait; a table that cannot be had is said in
// Finnish and the game plays on; off, the page never asks for the table.
import assert from "node:assert/strict";
import {rm, truncate, writeFile} from "node:fs/promises";
import {join} from "node:path";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite} from "./lib/frames.mjs";
import {gameState, openGame, settled, startPlaying} from "./lib/game.mjs";
import {browserSuite, changedSite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";

const TableName = "opas.bin";
const TablePath = `/${TableName}`;
const PressTimeout = 10_000;
const Patience = 30_000;

// Runs in the page before its scripts: the switch as a visit before left it.
function switchOn() {
    localStorage.setItem("jatsi-opas", "1");
}

// Runs in the page before its scripts: every text put into the advice
// region, in order, on window.jatsiAdvice.
function recordAdvice() {
    window.jatsiAdvice = [];
    document.addEventListener("DOMContentLoaded", () => {
        new MutationObserver(records => {
            for (const record of records) {
                for (const node of record.addedNodes) {
                    window.jatsiAdvice.push(node.textContent);
                }
            }
        }).observe(document.getElementById("coach-text"), {childList: true, subtree: true});
    });
}

const adviceText = page => page.$eval("#coach-text", text => text.textContent);
const coachState = page => page.evaluate(() => document.documentElement.dataset.coach);

async function coachReady(page, state = "ready") {
    await page.waitForFunction(
        expected => document.documentElement.dataset.coach === expected,
        {polling: "mutation", timeout: Patience},
        state,
    );
}

// What the headless game's coach had said last by wait k + 1 (after k presses).
function advisedBy(headless, k) {
    return headless.advice.filter(advice => advice.before <= k).at(-1);
}

// The captions of the page's keys that carry out the advised keystrokes.
function captionsOf(keys) {
    return keys.map(({character}) =>
        character === 13 ? "Heitä" : String.fromCharCode(character).toUpperCase(),
    );
}

const markedCaptions = async page =>
    (
        await page.$$eval("#keys button.advised", buttons =>
            buttons.map(button => button.firstElementChild.textContent),
        )
    ).sort();

// Into the next choice: the presses of the first wait, up to its Enter; k
// is the index of that Enter, state the page's state after it.
async function intoTheNextChoice({page, session}, presses, state) {
    let k = 0;
    for (; presses[k].token !== "<Enter>"; ++k) {
        await sendPress(session, presses[k]);
        state = await settled(page, state.waits);
    }
    await sendPress(session, presses[k]);
    return {k, state: await settled(page, state.waits)};
}

describe("the coach in the page", {skip: skipWithoutSite, concurrency: 4}, () => {
    const suite = browserSuite();

    test("on, every wait shows the desktop coach's advice, and the end its review", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys, null, [], {coach: true});
        // Three waits a turn, and the review.
        assert.equal(desktop.advice.length, 15 * 3 + 1, "the desktop's coach advises every wait");
        assert.match(desktop.advice.at(-1).text, /^Edellinen valintasi .*\nPeli päättyi: /);
        const site = await changedSite(t, async () => {});
        const game = await openGame(await suite.context(t), site, {
            prepare: [[switchOn], [recordAdvice]],
        });
        const {page, session} = game;
        await startPlaying(game);
        assert.equal(await coachState(page), "ready");
        assert.equal(await page.$eval("#coach-toggle", toggle => toggle.checked), true);
        const presses = parseKeyScript(keys);
        let state = await gameState(page);
        assert.equal(await adviceText(page), advisedBy(desktop, 0).text, "at the first wait");
        for (const [k, press] of presses.entries()) {
            await sendPress(session, press);
            const what = `after press ${k + 1} (${press.token})`;
            state = await settled(page, state.waits, PressTimeout, what);
            if (state.game === "waiting") {
                assert.equal(await adviceText(page), advisedBy(desktop, k + 1)?.text ?? "", what);
            }
        }
        assert.equal(state.game, "ended");
        // Every advice in order, the review last, and it stays.
        const shown = (await page.evaluate(() => window.jatsiAdvice)).filter(
            text => !text.startsWith("Opas "),
        );
        assert.deepEqual(
            shown,
            desktop.advice.map(advice => advice.text).filter(text => text !== ""),
        );
        assert.equal(await adviceText(page), desktop.advice.at(-1).text, "the review stays");
        assert.equal(
            site.requests.filter(path => path === TablePath).length,
            1,
            "the page fetched the table once",
        );
        assert.deepEqual(game.errors, []);
    });

    test("off, the page never asks for the table, the worker neither", async t => {
        const site = await changedSite(t, async () => {});
        const game = await openGame(await suite.context(t), site);
        const {page, session} = game;
        await startPlaying(game);
        assert.equal(await coachState(page), "off");
        assert.equal(await page.$eval("#coach", region => region.hidden), true);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
            polling: 100,
            timeout: Patience,
        });
        let state = await gameState(page);
        for (const press of parseKeyScript("1 3 <Enter> 2 <Enter>")) {
            await sendPress(session, press);
            state = await settled(page, state.waits);
        }
        await page.reload({waitUntil: "load"});
        await startPlaying(game);
        assert.deepEqual(
            site.requests.filter(path => path === TablePath),
            [],
            "no request for the table",
        );
        const kept = await page.evaluate(async name => {
            const names = await caches.keys();
            const found = await Promise.all(
                names.map(async cache => (await caches.open(cache)).match(name)),
            );
            return found.some(response => response !== undefined);
        }, TableName);
        assert.equal(kept, false, "no cache holds the table");
        assert.deepEqual(game.errors, []);
    });

    test("switched on during a game, the coach advises from the next wait", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys, null, [], {coach: true});
        const site = await changedSite(t, async () => {});
        const game = await openGame(await suite.context(t), site);
        const {page, session} = game;
        await startPlaying(game);
        let state = await gameState(page);
        assert.equal(await page.evaluate(() => document.activeElement?.id), "game");
        await page.click("#coach-switch");
        await coachReady(page);
        assert.equal(
            await page.evaluate(() => document.activeElement?.id),
            "game",
            "the keys stay with the game",
        );
        assert.match(await adviceText(page), /^Opas neuvoo seuraavasta valinnasta alkaen\.$/);
        const presses = parseKeyScript(keys);
        let k;
        ({k, state} = await intoTheNextChoice(game, presses, state));
        const expected = advisedBy(desktop, k + 1);
        assert.ok(expected.before === k + 1, "the desktop's coach advises this wait");
        const shown = await adviceText(page);
        assert.notEqual(shown, "");
        // The advice for the choice is the desktop's; what the last choice
        // cost, which the desktop's says first, needs the wait before, which
        // the coach did not see.
        assert.match(expected.text, /^Edellinen valintasi /);
        assert.equal(shown, expected.text.split("\n").slice(1).join("\n"));

        // Off again, from the keyboard: the region goes and the next wait
        // advises nothing.
        for (const type of ["keyDown", "keyUp"]) {
            await session.send("Input.dispatchKeyEvent", {
                type,
                modifiers: 1,
                key: "o",
                code: "KeyO",
                windowsVirtualKeyCode: 79,
            });
        }
        assert.equal(await coachState(page), "off");
        assert.equal(await page.$eval("#coach", region => region.hidden), true);
        assert.equal(await page.evaluate(() => localStorage.getItem("jatsi-opas")), null);
        await sendPress(session, presses[k + 1]);
        await settled(page, state.waits);
        assert.equal(await adviceText(page), shown, "nothing new while off");
        assert.equal(await page.evaluate(() => document.activeElement?.id), "game");
        assert.equal(
            site.requests.filter(path => path === TablePath).length,
            1,
            "the table was fetched once",
        );
        assert.deepEqual(game.errors, []);
    });

    test("left on, a table that does not come holds the game up a moment only", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys, null, [], {coach: true});
        const site = await changedSite(t, async () => {}, {held: [TablePath]});
        const game = await openGame(await suite.context(t), site, {prepare: [[switchOn]]});
        const {page, session} = game;
        // The server never answers for the table, yet the game starts.
        let state = await settled(page, 0, Patience, "the first wait");
        assert.equal(state.game, "waiting");
        assert.equal(await coachState(page), "loading");
        assert.deepEqual(
            site.requests.filter(path => path === TablePath),
            [TablePath],
            "the table was asked for",
        );
        // Once it comes, the coach advises from the next wait on.
        site.release();
        await coachReady(page);
        const presses = parseKeyScript(keys);
        let k;
        ({k, state} = await intoTheNextChoice(game, presses, state));
        const expected = advisedBy(desktop, k + 1);
        assert.match(expected.text, /^Edellinen valintasi /);
        assert.equal(await adviceText(page), expected.text.split("\n").slice(1).join("\n"));
        assert.deepEqual(game.errors, []);
    });

    const Failures = [
        {
            what: "a site without the table",
            change: directory => rm(join(directory, TableName)),
            says: /^Opasta ei saatu ladattua: palvelin vastasi 404/,
        },
        {
            what: "a table cut short",
            change: directory => truncate(join(directory, TableName), 1000),
            says: /^Opasta ei saatu ladattua: taulukko on viallinen\./,
        },
        {
            what: "a table of another kind",
            change: directory => writeFile(join(directory, TableName), "<!doctype html>\n"),
            says: /^Opasta ei saatu ladattua: taulukko on viallinen\./,
        },
    ];
    for (const {what, change, says} of Failures) {
        test(`${what}: the region says so in Finnish and the game plays on`, async t => {
            const site = await changedSite(t, change);
            const game = await openGame(await suite.context(t), site, {
                prepare: [[switchOn]],
            });
            const {page, session} = game;
            await startPlaying(game);
            assert.equal(await coachState(page), "failed");
            assert.match(await adviceText(page), says);
            assert.match(await adviceText(page), /Peli jatkuu ilman opasta\./);
            const before = await gameState(page);
            await sendPress(session, parseKeyScript("<Enter>")[0]);
            const after = await settled(page, before.waits);
            assert.equal(after.game, "waiting", "the game plays on");
            assert.match(await adviceText(page), says, "and still says why");
            assert.deepEqual(game.errors, []);
        });
    }

    test("on a phone the keys of the advice are marked", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys, null, [], {coach: true});
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[switchOn]],
            viewport: {
                width: 390,
                height: 844,
                deviceScaleFactor: 3,
                isMobile: true,
                hasTouch: true,
            },
        });
        const {page, session} = game;
        await page.waitForFunction(() => document.documentElement.dataset.game === "waiting", {
            timeout: Patience,
        });
        const presses = parseKeyScript(keys);
        let state = await gameState(page);
        // The first turn: two hold choices and the menu.
        let checked = 0;
        for (let k = 0; checked < 3; ++k) {
            const advised = advisedBy(desktop, k);
            if (advised.before === k) {
                assert.deepEqual(
                    await markedCaptions(page),
                    captionsOf(advised.keys).sort(),
                    `the marks at wait ${k + 1}`,
                );
                checked += 1;
            }
            await sendPress(session, presses[k]);
            state = await settled(page, state.waits);
        }
        assert.deepEqual(game.errors, []);
    });
});
