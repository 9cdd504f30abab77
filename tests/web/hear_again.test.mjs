// The page says what the desktop says with --speak: the coach's advice and
// review as one line each in the live region, after the description of the
// wait they come with; Alt+O's switch in words; and the keys to hear again
// (F2 the wait's description, F3 the dice, F4 the open rows, F8 the totals)
// at each kind of wait, ending none of them.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite, toldAtAToggle} from "./lib/frames.mjs";
import {Introduction, gameState, openGame, settled, startPlaying} from "./lib/game.mjs";
import {browserSuite, changedSite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";

const PressTimeout = 10_000;

function switchOn() {
    localStorage.setItem("jatsi-opas", "1");
}

// The live region's parts: the description, then the advice's line.
const regionParts = page =>
    page.$eval("#spoken", region => [...region.childNodes].map(node => node.textContent));

// What the headless game had said last by wait k + 1 (after k presses).
const saidBy = (headless, k) => headless.said.filter(said => said.before <= k).at(-1);

// Until the live region says text (a repeat told apart by a no-break space).
async function regionSays(page, text, what) {
    try {
        await page.waitForFunction(
            expected => document.getElementById("spoken").textContent.trim() === expected,
            {polling: "mutation", timeout: PressTimeout},
            text,
        );
    } catch (error) {
        const shown = await page.$eval("#spoken", region => region.textContent);
        throw new Error(`${what}: the region says ${JSON.stringify(shown)}: ${error.message}`);
    }
}

const Keys = {F2: "<F2>", F3: "<F3>", F4: "<F4>", F8: "<F8>"};
const press = token => parseKeyScript(token)[0];

describe("the page by ear", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("with the coach, each wait's region is its description, then the advice in one line", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys, null, [], {coach: true});
        // The waits' advice, each said after its wait's description; what a
        // toggle tells is said after the toggle's, its last line alone.
        const waitsAdvice = desktop.advice.filter(advice => !toldAtAToggle(advice));
        assert.equal(waitsAdvice.length, 15 * 3 + 1);
        const site = await changedSite(t, async () => {});
        const game = await openGame(await suite.context(t), site, {prepare: [[switchOn]]});
        const {page, session} = game;
        await startPlaying(game);
        await page.waitForFunction(() => document.documentElement.dataset.coach === "ready", {
            timeout: 30_000,
        });
        const presses = parseKeyScript(keys);
        let state = await gameState(page);
        const adviceSaid = new Set();
        let reviewSaid = false;
        for (let k = 0; k <= presses.length; ++k) {
            const what =
                k === 0 ? "at the first wait" : `after press ${k} (${presses[k - 1].token})`;
            if (k > 0) {
                await sendPress(session, presses[k - 1]);
                state = await settled(page, state.waits, PressTimeout, what);
            }
            if (state.game !== "waiting") {
                break;
            }
            // The advice told with the last description, after it: the
            // wait's, or the line a toggle's advice says.
            const said = saidBy(desktop, k);
            const advice = desktop.advice.find(told => told.before === said.before);
            const expected = [
                ...(k === 0 ? [Introduction] : []),
                said.text,
                ...(advice?.spoken ? [advice.spoken] : []),
            ];
            const parts = await regionParts(page);
            assert.deepEqual(parts, expected, what);
            for (const part of parts) {
                assert.doesNotMatch(part, /[\n\r]/, `${what}: one line`);
            }
            if (advice?.spoken && !toldAtAToggle(advice)) {
                adviceSaid.add(advice);
                reviewSaid ||= advice === waitsAdvice.at(-1);
            }
            // F9 says the advice told last again, whole: at the first wait,
            // after the first toggle (the wait's advice and the toggle's
            // line), and the review at the list, of which the wait said only
            // its short form.
            const review = advice === waitsAdvice.at(-1);
            if (k === 0 || k === 1 || review) {
                await sendPress(session, press("<F9>"));
                if (review) {
                    assert.match(advice.spoken, /\. Arvosana: \S+\. F9 toistaa koko arvion\.$/);
                    const opening = advice.spoken.split(" Alku ")[0];
                    await page.waitForFunction(
                        start => {
                            const said = document.getElementById("spoken").textContent;
                            return (
                                said.startsWith(start) && said.includes("Kalleimmat päätökset: ")
                            );
                        },
                        {polling: "mutation", timeout: PressTimeout},
                        opening,
                    );
                } else {
                    const whole =
                        k === 0 ? advice.spoken : `${waitsAdvice[0].spoken} ${advice.spoken}`;
                    await regionSays(page, whole, `${what}: F9`);
                }
                assert.deepEqual(await gameState(page), state, `${what}: F9 ends no wait`);
            }
        }
        assert.equal(state.game, "ended");
        assert.equal(adviceSaid.size, waitsAdvice.length, "every advice said, the review too");
        assert.ok(reviewSaid, "the review comes after the last row entered");
        assert.match(desktop.advice.at(-1).spoken, /^Edellinen valintasi .*\. Peli päättyi: /);
        assert.deepEqual(game.errors, []);
    });

    test("Alt+O says the coach's switch in words", async t => {
        const site = await changedSite(t, async () => {});
        const game = await openGame(await suite.context(t), site);
        await startPlaying(game);
        const altO = async () => {
            for (const type of ["keyDown", "keyUp"]) {
                await game.session.send("Input.dispatchKeyEvent", {
                    type,
                    modifiers: 1,
                    key: "o",
                    code: "KeyO",
                    windowsVirtualKeyCode: 79,
                });
            }
        };
        const stageKeys = () =>
            game.page.$eval("#game", stage => [
                stage.getAttribute("aria-keyshortcuts"),
                stage.getAttribute("aria-description"),
            ]);
        const [keys, description] = await stageKeys();
        assert.equal(keys, "F2 F3 F4 F8");
        await altO();
        await regionSays(game.page, "Opas päällä", "switched on");
        // F9 says the coach's advice again while it is on.
        assert.deepEqual(await stageKeys(), [
            "F2 F3 F4 F8 F9",
            `${description} F9 toistaa oppaan neuvon.`,
        ]);
        await altO();
        await regionSays(game.page, "Opas pois", "switched off");
        assert.deepEqual(await stageKeys(), [keys, description]);
        assert.deepEqual(game.errors, []);
    });

    test("the keys to hear again say the core's texts at each kind of wait and end none", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys);
        const presses = parseKeyScript(keys);
        const game = await openGame(await suite.context(t), suite.site);
        const {page, session} = game;
        await startPlaying(game);
        let state = await gameState(page);
        const hear = async (key, text, what) => {
            const waits = (await gameState(page)).waits;
            await sendPress(session, press(Keys[key]));
            await regionSays(page, text, `${what}: ${key}`);
            assert.deepEqual(
                await gameState(page),
                {game: "waiting", waits},
                `${what}: ${key} ends no wait`,
            );
        };
        const Rows =
            "Avoimet rivit: Ykköset 1, Kakkoset 4, Kolmoset 0, Neloset 0, Viitoset 0, " +
            "Kuutoset 12, Pari 12, Kaksi paria 16, Kolme samaa 0, Neljä samaa 0, Täyskäsi 0, " +
            "Pieni suora 0, Iso suora 0, Jatsi 0, Sattuma 17.";
        await hear("F2", saidBy(desktop, 0).text, "the first hold");
        await hear("F3", "Heitto1: 1, 2, 2, 6, 6.", "the first hold");
        await hear("F4", Rows, "the first hold");
        await hear("F8", "Yhteensä 0. Välisumma 0. Bonukseen puuttuu 63.", "the first hold");
        // The same words again are said again.
        await hear("F8", "Yhteensä 0. Välisumma 0. Bonukseen puuttuu 63.", "again");
        assert.equal(await page.$eval("#spoken", r => r.textContent.endsWith("\u00a0")), true);
        await sendPress(session, presses[0]);
        state = await settled(page, state.waits);
        await hear("F3", "Heitto1: 1 pidetty, 2, 2, 6, 6.", "die 1 held");

        // On to the menu of the second turn, the name entry and the list.
        const kinds = [
            {
                what: "the menu with the chance filled",
                at: desktop.said.find(said =>
                    said.text.startsWith("Heitto3: 3, 3, 4, 4, 6. Valitse rivi."),
                ).before,
                F4: /^Avoimet rivit: Ykköset 0, Kakkoset 0, Kolmoset 6, .*, Jatsi 0\.$/,
                F8: "Yhteensä 16. Välisumma 0. Bonukseen puuttuu 63.",
            },
            {
                what: "the name entry",
                at: desktop.said.find(said => said.text.includes("Anna nimesi")).before,
                F3: "Ei noppia.",
                F4: "Kaikki rivit on täytetty.",
                F8: "Yhteensä 33. Välisumma 5. Bonusta ei saatu.",
            },
            {
                what: "the final list",
                at: presses.length - 1,
                F3: "Ei noppia.",
                F4: "Kaikki rivit on täytetty.",
            },
        ];
        let k = 1;
        for (const kind of kinds) {
            for (; k < kind.at; ++k) {
                await sendPress(session, presses[k]);
                state = await settled(page, state.waits, PressTimeout, `press ${k + 1}`);
            }
            await hear("F2", saidBy(desktop, kind.at).text, kind.what);
            for (const key of ["F3", "F4", "F8"]) {
                if (typeof kind[key] === "string") {
                    await hear(key, kind[key], kind.what);
                } else if (kind[key]) {
                    await sendPress(session, press(Keys[key]));
                    await page.waitForFunction(
                        () => document.getElementById("spoken").textContent.startsWith("Avoimet"),
                        {polling: "mutation", timeout: PressTimeout},
                    );
                    assert.match(await page.$eval("#spoken", r => r.textContent), kind[key]);
                }
            }
        }
        // The list's own key ends the game, as before.
        await sendPress(session, presses.at(-1));
        state = await settled(page, state.waits);
        assert.equal(state.game, "ended");
        assert.deepEqual(game.errors, []);
    });
});
