// The coach's three modes in the page, chosen beside its advice while the
// switch is on and kept across loads: "Aina" shows the advice at every
// wait, "Pyydettäessä" nothing until "Näytä neuvo" or H asks for this
// wait's, which the next wait clears, and "Opettaja" nothing until a choice
// costs more than a point. Each is checked over a whole game against the
// headless host's coach in the same mode (jatsi_frames --coach-mode). H is
// the coach's only at a hold choice or the menu of a coach that waits to be
// asked: elsewhere, and with the switch off, it is the game's as before.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, toldAtAToggle} from "./lib/frames.mjs";
import {gameState, openGame, settled, startPlaying, storedList} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {Portrait} from "./lib/touch.mjs";

const Patience = 30_000;
const ModeKey = "jatsi-opas-tapa";
// What the region says once the table has come, until a wait tells more.
const FromNextChoice = "Opas neuvoo seuraavasta valinnasta alkaen.";

// Runs in the page before its scripts: the switch on and the mode as a
// visit before left them.
function coachIn(mode) {
    localStorage.setItem("jatsi-opas", "1");
    if (mode) {
        localStorage.setItem("jatsi-opas-tapa", mode);
    }
}

// Runs in the page before its scripts: the mode alone, the switch off.
function modeOnly(mode) {
    localStorage.setItem("jatsi-opas-tapa", mode);
}

const adviceText = page => page.$eval("#coach-text", text => text.textContent);
const checkedMode = page =>
    page.$$eval('#coach-mode input[type="radio"]', radios =>
        radios.filter(radio => radio.checked).map(radio => radio.value),
    );
const askShown = page => page.$eval("#coach-ask", button => !button.hidden);

async function coachReady(page) {
    await page.waitForFunction(() => document.documentElement.dataset.coach === "ready", {
        polling: "mutation",
        timeout: Patience,
    });
}

// What the headless game's coach had told last by wait k + 1 (after k
// presses), or none.
function toldBy(headless, k) {
    return headless.advice.filter(advice => advice.before <= k).at(-1);
}

// What the headless coach told as waits began, without what it told at a
// hold toggled within a wait.
function atWaits(headless) {
    return {advice: headless.advice.filter(advice => !toldAtAToggle(advice))};
}

// The first wait after wait `after` + 1 that begins a new choice: the
// headless coach in Always mode advises it (counted in presses, like toldBy).
function firstChoiceAfter(always, after) {
    return atWaits(always).advice.find(advice => advice.before > after).before;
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

const [AskKey] = parseKeyScript("h");

describe("the coach's modes in the page", {skip: skipWithoutSite, concurrency: 4}, () => {
    const suite = browserSuite();

    // The mode kept from before (with none kept, coach.test.mjs plays the
    // coach's own, Always).
    for (const mode of ["tutor", "always"]) {
        test(`in ${mode} mode, every wait shows what the desktop's coach in it tells`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const desktop = await headlessGame(keys, null, [], {
                coach: true,
                coachMode: mode,
            });
            const told = atWaits(desktop).advice.filter(advice => advice.text !== "");
            if (mode === "tutor") {
                // Some choice of the game costs more than a point, and not
                // every one: the tutor is silent at some waits.
                assert.ok(
                    told.length > 1 && told.length < 15 * 3 + 1,
                    `the tutor told ${told.length}`,
                );
                assert.ok(
                    told.slice(0, -1).every(advice => /^Edellinen valintasi /.test(advice.text)),
                    "the tutor tells only what a choice cost",
                );
            } else {
                assert.equal(told.length, 15 * 3 + 1, "advice at every wait, and the review");
            }
            const game = await openGame(await suite.context(t), suite.site, {
                prepare: [[coachIn, mode]],
            });
            const {page, session} = game;
            await startPlaying(game);
            await coachReady(page);
            assert.deepEqual(await checkedMode(page), [mode]);
            assert.equal(await askShown(page), false, "no button to ask");
            const presses = parseKeyScript(keys);
            let state = await gameState(page);
            let silent = 0;
            for (let k = 0; ; ++k) {
                const what = `at wait ${k + 1}`;
                if (state.game === "waiting") {
                    const expected = toldBy(desktop, k)?.text ?? FromNextChoice;
                    assert.equal(await adviceText(page), expected, what);
                    silent += toldBy(desktop, k)?.before === k ? 0 : 1;
                }
                if (k === presses.length) {
                    break;
                }
                await sendPress(session, presses[k]);
                state = await settled(page, state.waits, Patience, what);
            }
            assert.equal(state.game, "ended");
            assert.equal(await adviceText(page), desktop.advice.at(-1).text, "the review");
            assert.ok(mode !== "tutor" || silent > 0, "the tutor silent at some waits");
            assert.deepEqual(game.errors, []);
        });
    }

    test("asked for, a wait shows its advice at H or the button, and the next wait clears it", async t => {
        const keys = await replayKeys("whole_game.keys");
        const always = await headlessGame(keys, null, [], {coach: true});
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[coachIn, "ask"]],
        });
        const {page, session} = game;
        await startPlaying(game);
        await coachReady(page);
        assert.deepEqual(await checkedMode(page), ["ask"]);
        assert.equal(await askShown(page), true, "the button to ask");
        const presses = parseKeyScript(keys);
        let state = await gameState(page);
        let asked = 0;
        for (let k = 0; k < presses.length; ++k) {
            const what = `at wait ${k + 1}`;
            const advice = toldBy(atWaits(always), k);
            // Every hold choice and menu of the game, once its wait began
            // (asked for, a hold toggled then shows what the holds are worth).
            const review = advice === always.advice.at(-1);
            if (advice?.before === k && state.game === "waiting" && !review) {
                assert.equal(
                    await adviceText(page),
                    asked === 0 ? FromNextChoice : "",
                    `${what}: nothing before it is asked`,
                );
                // By key and by button in turn; H twice asks twice, the same.
                if (asked % 2 === 0) {
                    await sendPress(session, AskKey);
                    await sendPress(session, AskKey);
                } else {
                    await page.click("#coach-ask");
                    assert.equal(
                        await page.evaluate(() => document.activeElement?.id),
                        "game",
                        `${what}: the keys stay with the game`,
                    );
                }
                assert.equal(await adviceText(page), advice.text, `${what}: asked`);
                assert.equal(
                    await page.$eval("#spoken", region => region.lastElementChild?.textContent),
                    advice.spoken,
                    `${what}: said`,
                );
                assert.equal(
                    (await gameState(page)).waits,
                    state.waits,
                    `${what}: the ask reached the game`,
                );
                asked += 1;
            }
            await sendPress(session, presses[k]);
            state = await settled(page, state.waits, Patience, what);
        }
        assert.equal(asked, 15 * 3);
        assert.equal(state.game, "ended");
        // The review comes unasked, the same as in the other modes.
        assert.equal(await adviceText(page), always.advice.at(-1).text, "the review");
        assert.deepEqual(game.errors, []);
    });

    test("asked for on a phone, the advice's keys are marked until the next wait", async t => {
        const keys = await replayKeys("whole_game.keys");
        const always = await headlessGame(keys, null, [], {coach: true});
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[coachIn, "ask"]],
            viewport: Portrait,
        });
        const {page, session} = game;
        let state = await settled(page, 0, Patience, "the first wait");
        await coachReady(page);
        assert.deepEqual(await markedCaptions(page), [], "nothing marked unasked");
        await page.click("#coach-ask");
        const advice = toldBy(always, 0);
        assert.equal(await adviceText(page), advice.text);
        assert.notDeepEqual(advice.keys, []);
        assert.deepEqual(await markedCaptions(page), captionsOf(advice.keys).sort());
        // A hold toggled is the same choice: what was asked stays, with what
        // the holds are worth now.
        const presses = parseKeyScript(keys);
        const next = firstChoiceAfter(always, 0);
        for (let k = 1; k <= next; ++k) {
            await sendPress(session, presses[k - 1]);
            state = await settled(page, state.waits);
            if (k < next) {
                assert.equal(await adviceText(page), toldBy(always, k).text, `at wait ${k + 1}`);
            }
        }
        assert.deepEqual(await markedCaptions(page), [], "the next choice marks nothing");
        assert.equal(await adviceText(page), "", "the next choice shows nothing");
        assert.deepEqual(game.errors, []);
    });

    test("a mode chosen counts from the next wait, and a reload keeps it", async t => {
        const keys = await replayKeys("whole_game.keys");
        const always = await headlessGame(keys, null, [], {coach: true});
        const tutor = await headlessGame(keys, null, [], {coach: true, coachMode: "tutor"});
        const game = await openGame(await suite.context(t), suite.site, {prepare: [[coachIn]]});
        const {page, session} = game;
        await startPlaying(game);
        await coachReady(page);
        assert.deepEqual(await checkedMode(page), ["always"]);
        assert.equal(await adviceText(page), toldBy(always, 0).text);
        await page.click('#coach-mode input[value="tutor"]');
        assert.deepEqual(await checkedMode(page), ["tutor"]);
        assert.equal(await page.evaluate(key => localStorage.getItem(key), ModeKey), "tutor");
        assert.equal(
            await page.evaluate(() => document.activeElement?.id),
            "game",
            "the keys stay with the game",
        );
        assert.equal(await adviceText(page), toldBy(always, 0).text, "this wait's advice stays");
        // From the next choice on, the tutor's: the advice shown goes where
        // the tutor tells nothing (a hold toggled is the same choice).
        const presses = parseKeyScript(keys);
        const next = firstChoiceAfter(always, 0);
        let state = await gameState(page);
        for (let k = 1; k <= next + 6; ++k) {
            await sendPress(session, presses[k - 1]);
            state = await settled(page, state.waits);
            const expected = k < next ? toldBy(always, k).text : (toldBy(tutor, k)?.text ?? "");
            assert.equal(await adviceText(page), expected, `at wait ${k + 1}`);
        }

        await page.reload({waitUntil: "load"});
        await startPlaying(game);
        await coachReady(page);
        assert.deepEqual(await checkedMode(page), ["tutor"], "kept");
        assert.equal(await adviceText(page), FromNextChoice, "the tutor silent at the first wait");
        // Back to Always: the next choice is advised again.
        await page.click('#coach-mode input[value="always"]');
        state = await gameState(page);
        for (let k = 1; k <= next; ++k) {
            await sendPress(session, presses[k - 1]);
            state = await settled(page, state.waits);
        }
        assert.equal(await adviceText(page), toldBy(always, next).text, "Always again");
        assert.equal(await page.evaluate(key => localStorage.getItem(key), ModeKey), "always");
        assert.deepEqual(game.errors, []);
    });

    test("H is the game's with the switch off, and at the name entry", async t => {
        const keys = await replayKeys("whole_game.keys");
        // The same game with an H at its first hold choice, which it
        // ignores, and an h typed at the start of the name.
        const named = `h\n${keys.replace(/^P/m, "hP")}`;
        const desktop = await headlessGame(named);
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[modeOnly, "ask"]],
        });
        const {page, session} = game;
        await startPlaying(game);
        let state = await gameState(page);
        const presses = parseKeyScript(named);
        const nameAt = presses.findIndex(
            (press, k) => press.token === "h" && presses[k + 1]?.token === "P",
        );
        assert.ok(nameAt > 0);
        for (let k = 0; k < presses.length; ++k) {
            if (k === nameAt) {
                // On at the name entry, in the mode that waits to be asked.
                await page.click("#coach-switch");
                await coachReady(page);
                assert.equal(await askShown(page), true);
            }
            await sendPress(session, presses[k]);
            state = await settled(page, state.waits);
        }
        assert.equal(state.game, "ended");
        assert.deepEqual(await storedList(page), desktop.list, "the name typed with its h");
        assert.deepEqual(game.errors, []);
    });
});
