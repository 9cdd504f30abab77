// The coach ("Opas") in the page: with its switch on, every wait shows the
// advice the desktop's coach gives at that wait, the end of the game its
// review, and a phone's keys mark the advised keys; switched on during a
// game it advises from the next wait; a table that cannot be had is said in
// Finnish and the game plays on; off, the page never asks for the table.
import assert from "node:assert/strict";
import {createHash} from "node:crypto";
import {once} from "node:events";
import {existsSync, statSync} from "node:fs";
import {readFile, rm, truncate, writeFile} from "node:fs/promises";
import {createServer} from "node:http";
import {join} from "node:path";
import {describe, test} from "node:test";
import {SiteDir, headlessGame, replayKeys, skipWithoutSite, toldAtAToggle} from "./lib/frames.mjs";
import {gameState, openGame, settled, startPlaying} from "./lib/game.mjs";
import {browserSuite, changedSite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {eventually} from "./lib/storage.mjs";
import {Portrait} from "./lib/touch.mjs";
import {gzipSync} from "node:zlib";

const TableName = "opas.bin";
const TablePath = `/${TableName}`;
const ModuleName = "opas.wasm";
const ModulePath = `/${ModuleName}`;
const CoachPaths = [ModulePath, TablePath];
// The record's module, which the page fetches only for its sections: with the
// switch off, not at a game's end nor at a load with games kept.
const RecordModulePath = "/arkisto.wasm";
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

// The size of the coach's table, as the site holds it (0 with no site: the
// tests then skip).
const SiteTable = join(SiteDir, TableName);
const TableBytes = existsSync(SiteTable) ? statSync(SiteTable).size : 0;
// What the loopback line and the browser's buffers may hold of a body on its
// way beside what the page reads (measured: 7 to 10 MB), whatever the
// table's size.
const LineHolds = 28 * 1024 * 1024;

// What of the site the coach's script needs beside it: the scripts it
// imports and the coach's module.
const SiteScripts = new Set(["/coach.js", "/wasi.js", "/opas.wasm"]);

// A stand-in server on the loopback interface for the coach's script alone:
// a blank page at /, the site's coach.js and what it needs beside it, and the table as
// answer(response, n) answers its n-th request (from 1). Resolves to {url,
// tableRequests, written: the table's bytes sent so far, dropped: the
// table's answers the client went away from before their end}; closed when
// the test t ends.
async function tableServer(t, answer) {
    const served = {tableRequests: 0, written: 0, dropped: 0};
    const server = createServer(async (request, response) => {
        if (request.url === "/") {
            response.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
            response.end("<!doctype html><title>Opas</title>");
        } else if (SiteScripts.has(request.url)) {
            response.writeHead(200, {
                "Content-Type": request.url.endsWith(".js")
                    ? "text/javascript"
                    : "application/wasm",
                "Cache-Control": "no-store",
            });
            response.end(await readFile(join(SiteDir, request.url.slice(1))));
        } else if (request.url === TablePath) {
            served.tableRequests += 1;
            response.once("close", () => {
                served.dropped += response.writableFinished ? 0 : 1;
            });
            const write = response.write;
            response.write = function (chunk, ...rest) {
                served.written += chunk.length;
                return write.call(this, chunk, ...rest);
            };
            await answer(response, served.tableRequests);
        } else {
            response.writeHead(404).end();
        }
    });
    server.listen(0, "127.0.0.1");
    await once(server, "listening");
    t.after(() => {
        server.closeAllConnections();
        server.close();
    });
    served.url = `http://127.0.0.1:${server.address().port}/`;
    return served;
}

// In the page: the coach with a switch that is on (unless told), a region
// and its text of their own, a fetch given up after stallMilliseconds
// without a byte, and every table it hands over taken, on window.jatsiTaken
// as SHA-256 digests in hex.
async function startCoach(page, stallMilliseconds, on = true) {
    await page.evaluate(
        async (stall, checked) => {
            const {Coach} = await import(new URL("coach.js", location.href));
            const toggle = Object.assign(document.createElement("input"), {type: "checkbox"});
            toggle.checked = checked;
            const region = document.createElement("section");
            const text = document.createElement("p");
            region.append(text);
            document.body.append(toggle, region);
            window.jatsiTaken = [];
            window.jatsiCoach = new Coach(
                {toggle, region, text},
                {
                    async loaded(bytes) {
                        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
                        window.jatsiTaken.push(
                            [...digest].map(byte => byte.toString(16).padStart(2, "0")).join(""),
                        );
                        return null;
                    },
                    stallMilliseconds: stall,
                },
            );
            window.jatsiText = text;
            window.jatsiToggle = toggle;
            window.jatsiRegion = region;
        },
        stallMilliseconds,
        on,
    );
}

const sha256 = bytes => createHash("sha256").update(bytes).digest("hex");

// Writes 64 KiB pieces of nothing until served.written reaches limit or
// the client goes.
async function endlessBody(response, served, limit) {
    const piece = Buffer.alloc(1 << 16);
    const gone = once(response, "close");
    let closed = false;
    gone.then(() => {
        closed = true;
    });
    while (!closed && served.written < limit) {
        if (!response.write(piece)) {
            await Promise.race([once(response, "drain"), gone]);
        }
    }
    response.end();
}

describe("the coach in the page", {skip: skipWithoutSite, concurrency: 4}, () => {
    const suite = browserSuite();

    test("on, every wait shows the desktop coach's advice, and the end its review", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys, null, [], {coach: true});
        // Three waits a turn, and the review; and the advice again at each
        // toggle, which the page shows as it shows the rest.
        assert.equal(
            desktop.advice.filter(advice => !toldAtAToggle(advice)).length,
            15 * 3 + 1,
            "the desktop's coach advises every wait",
        );
        assert.ok(desktop.advice.some(toldAtAToggle), "and tells of the toggles");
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
        for (const path of CoachPaths) {
            assert.equal(
                site.requests.filter(requested => requested === path).length,
                1,
                `the page fetched ${path} once`,
            );
        }
        assert.deepEqual(game.errors, []);
    });

    test("off through a whole game, no byte of the coach's module or table is asked for, the worker's neither", async t => {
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
        for (const press of parseKeyScript(await replayKeys("whole_game.keys"))) {
            await sendPress(session, press);
            state = await settled(page, state.waits, PressTimeout, press.token);
        }
        assert.equal(state.game, "ended");
        await page.reload({waitUntil: "load"});
        await startPlaying(game);
        assert.deepEqual(
            site.requests.filter(path => [...CoachPaths, RecordModulePath].includes(path)),
            [],
            "no request for the coach's module or table, nor the record's module",
        );
        const kept = await page.evaluate(
            async names => {
                const found = [];
                for (const cache of await caches.keys()) {
                    for (const name of names) {
                        if (await (await caches.open(cache)).match(name)) {
                            found.push(name);
                        }
                    }
                }
                return found;
            },
            [...CoachPaths, RecordModulePath].map(path => path.slice(1)),
        );
        assert.deepEqual(kept, [], "no cache holds them");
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
        for (const path of CoachPaths) {
            assert.equal(
                site.requests.filter(requested => requested === path).length,
                1,
                `${path} was fetched once`,
            );
        }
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
            what: "a site without the coach's module",
            change: directory => rm(join(directory, ModuleName)),
            says: /^Opasta ei saatu ladattua: palvelin vastasi 404/,
        },
        {
            what: "a coach's module of another kind",
            change: directory => writeFile(join(directory, ModuleName), "<!doctype html>\n"),
            says: /^Opasta ei saatu ladattua: oppaan tiedosto on viallinen\./,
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

    // A table that does not come, once: each time off and on again fetches
    // it afresh, and the coach then advises from the next choice.
    const FirstFetches = [
        {what: "stalls", options: {held: [TablePath]}, state: "loading"},
        {what: "fails", options: {notFound: {[TablePath]: 1}}, state: "failed"},
    ];
    for (const {what, options, state: first} of FirstFetches) {
        test(`a table whose first fetch ${what}: off and on again fetches it again`, async t => {
            const keys = await replayKeys("whole_game.keys");
            const desktop = await headlessGame(keys, null, [], {coach: true});
            const site = await changedSite(t, async () => {}, options);
            const game = await openGame(await suite.context(t), site);
            const {page} = game;
            await startPlaying(game);
            let state = await gameState(page);
            await page.click("#coach-switch");
            await coachReady(page, first);
            await eventually(() => site.requests.includes(TablePath), "the table asked for");
            await page.click("#coach-switch");
            assert.equal(await coachState(page), "off");
            await page.click("#coach-switch");
            await eventually(
                () => site.requests.filter(path => path === TablePath).length === 2,
                "the table asked for again",
            );
            site.release();
            await coachReady(page);
            let k;
            ({k, state} = await intoTheNextChoice(game, parseKeyScript(keys), state));
            const expected = advisedBy(desktop, k + 1);
            assert.equal(await adviceText(page), expected.text.split("\n").slice(1).join("\n"));
            assert.deepEqual(game.errors, []);
        });
    }

    test("the coach's code that does not come is said, and on again loads it", async t => {
        const site = await changedSite(t, async () => {}, {notFound: {"/coach.js": 1}});
        const game = await openGame(await suite.context(t), site, {prepare: [[switchOn]]});
        const {page, session} = game;
        await startPlaying(game);
        assert.equal(await page.$eval("#coach-toggle", toggle => toggle.checked), true);
        assert.equal(await coachState(page), "failed", "the page does not say the coach is off");
        assert.equal(await page.$eval("#coach", region => region.hidden), false);
        assert.match(
            await adviceText(page),
            /^Opasta ei saatu ladattua: .*Peli jatkuu ilman opasta\. Kytke Opas pois ja uudelleen päälle/,
        );
        const before = await gameState(page);
        await sendPress(session, parseKeyScript("<Enter>")[0]);
        assert.equal((await settled(page, before.waits)).game, "waiting", "the game plays on");
        await page.click("#coach-switch");
        assert.equal(await coachState(page), "off");
        assert.equal(await page.$eval("#coach", region => region.hidden), true);
        await page.click("#coach-switch");
        await coachReady(page);
        assert.deepEqual(game.errors, []);
    });

    test("switched off on a phone, no advice comes and no key stays marked", async t => {
        const keys = parseKeyScript(await replayKeys("whole_game.keys"));
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[switchOn], [recordAdvice]],
            viewport: Portrait,
        });
        const {page, session} = game;
        let state = await settled(page, 0, Patience, "the first wait");
        await coachReady(page);
        assert.notDeepEqual(await markedCaptions(page), [], "the advice's keys are marked");
        await page.click("#coach-switch");
        assert.equal(await coachState(page), "off");
        assert.deepEqual(await markedCaptions(page), [], "off at once");
        const advised = (await page.evaluate(() => window.jatsiAdvice)).length;
        for (const press of keys.slice(0, 4)) {
            await sendPress(session, press);
            state = await settled(page, state.waits);
            assert.deepEqual(await markedCaptions(page), [], `after ${press.token}`);
        }
        assert.equal(
            (await page.evaluate(() => window.jatsiAdvice)).length,
            advised,
            "no advice while off",
        );
        assert.deepEqual(game.errors, []);
    });

    // The table as a server may give it, each failure in turn, then given
    // right at the switch's next turn on.
    const never = () => new Promise(() => {});
    const TableAnswers = [
        {
            what: "no answer",
            stall: 300,
            answer: never,
            says: /^Opasta ei saatu ladattua: lataus pysähtyi\. /,
        },
        {
            what: "half a table, then nothing",
            stall: 300,
            answer(response, served, table) {
                response.writeHead(200, {"Content-Length": TableBytes});
                response.write(table.subarray(0, TableBytes / 2));
                return never();
            },
            says: /^Opasta ei saatu ladattua: lataus pysähtyi\. /,
        },
        {
            what: "a length that is not the table's, and no body",
            stall: 2 * Patience,
            answer(response) {
                response.writeHead(200, {"Content-Length": 2 * TableBytes});
                response.flushHeaders();
                return never();
            },
            says: /^Opasta ei saatu ladattua: taulukko on viallinen\. /,
        },
        {
            what: "a body without end",
            stall: 2 * Patience,
            answer: (response, served) => {
                response.writeHead(200, {"Content-Type": "application/octet-stream"});
                return endlessBody(response, served, TableBytes + 2 * LineHolds);
            },
            says: /^Opasta ei saatu ladattua: taulukko on viallinen\. /,
        },
    ];
    for (const {what, stall, answer, says} of TableAnswers) {
        test(`a table's fetch given ${what} fails at once or within its bound, and on again it comes`, async t => {
            const table = await readFile(join(SiteDir, TableName));
            let served = null;
            served = await tableServer(t, (response, n) => {
                if (n > 1) {
                    response.writeHead(200, {"Content-Length": table.length});
                    return response.end(table);
                }
                return answer(response, served, table);
            });
            const context = await suite.context(t);
            const page = await context.newPage();
            await page.goto(served.url);
            await startCoach(page, stall);
            await page.waitForFunction(() => document.documentElement.dataset.coach !== "loading", {
                polling: 50,
                timeout: Patience,
            });
            assert.equal(await coachState(page), "failed");
            assert.match(await page.evaluate(() => window.jatsiText.textContent), says);
            assert.deepEqual(await page.evaluate(() => window.jatsiTaken), [], "no table taken");
            // The page lets the answer go, having read no more of it than
            // the table's size and what the line holds on its way.
            await eventually(() => served.dropped === 1, "the answer given up");
            assert.ok(served.written < TableBytes + LineHolds, `${served.written} bytes sent`);
            await page.evaluate(() => {
                window.jatsiToggle.checked = false;
                window.jatsiCoach.switched();
                window.jatsiToggle.checked = true;
                window.jatsiCoach.switched();
            });
            await coachReady(page);
            assert.equal(served.tableRequests, 2);
            assert.deepEqual(await page.evaluate(() => window.jatsiTaken), [sha256(table)]);
        });
    }

    test("a compressed table, its length the compressed one, is taken", async t => {
        const table = await readFile(join(SiteDir, TableName));
        const compressed = gzipSync(table);
        const served = await tableServer(t, response => {
            response.writeHead(200, {
                "Content-Encoding": "gzip",
                "Content-Length": compressed.length,
            });
            response.end(compressed);
        });
        const page = await (await suite.context(t)).newPage();
        await page.goto(served.url);
        await startCoach(page, Patience);
        await coachReady(page);
        assert.deepEqual(await page.evaluate(() => window.jatsiTaken), [sha256(table)]);
    });

    test("asked for its module with the switch off, the coach fetches it and the table once and stays off", async t => {
        const table = await readFile(join(SiteDir, TableName));
        const served = await tableServer(t, response => {
            response.writeHead(200, {"Content-Length": table.length});
            response.end(table);
        });
        const page = await (await suite.context(t)).newPage();
        await page.goto(served.url);
        await startCoach(page, Patience, false);
        assert.equal(served.tableRequests, 0, "nothing fetched while off");
        const got = await page.evaluate(async () => {
            const [first, second] = await Promise.all([
                window.jatsiCoach.module(),
                window.jatsiCoach.module(),
            ]);
            return {
                same: first === second,
                attaches: first.attach(),
                calls: typeof first.exports.jatsi_coach_call,
                coach: document.documentElement.dataset.coach,
                hidden: window.jatsiRegion.hidden,
            };
        });
        assert.deepEqual(got, {
            same: true,
            attaches: true,
            calls: "function",
            coach: "off",
            hidden: true,
        });
        assert.equal(served.tableRequests, 1);
        assert.deepEqual(await page.evaluate(() => window.jatsiTaken), [sha256(table)]);
    });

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
        // The first turn: the marks follow the advice as each of its three
        // waits begins and as each hold toggled changes it, and what a
        // toggle made of the holds is said after the toggle itself.
        let waits = 0;
        let toggles = 0;
        for (let k = 0; waits < 3; ++k) {
            const advised = advisedBy(desktop, k);
            assert.deepEqual(
                await markedCaptions(page),
                captionsOf(advised.keys).sort(),
                `the marks at wait ${k + 1}`,
            );
            if (advised.before === k && toldAtAToggle(advised)) {
                toggles += 1;
                assert.equal(
                    await page.$eval("#spoken", region => region.lastElementChild?.textContent),
                    advised.spoken,
                    `said at wait ${k + 1}`,
                );
            } else if (advised.before === k) {
                waits += 1;
            }
            await sendPress(session, presses[k]);
            state = await settled(page, state.waits);
        }
        assert.ok(toggles > 0, "holds toggled in the first turn");
        assert.deepEqual(game.errors, []);
    });
});
