// The record of every game on the page: each game's line kept in IndexedDB
// across reloads and by tabs ending together, a record that cannot be kept
// said in Finnish without losing the list or an earlier game, the review and
// the statistics below the game as a reader's tree shows them, the coach's
// table fetched for them only when asked, and the download and upload in the
// desktop's format, a bad file refused with why and nothing changed.
import assert from "node:assert/strict";
import {mkdtemp, rm, writeFile} from "node:fs/promises";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {describe, test} from "node:test";
import {replayKeys, skipWithoutSite, withName} from "./lib/frames.mjs";
import {ListKey, openGame, settled, startPlaying} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {
    Patience,
    eventually,
    otherTab,
    playAgain,
    playThrough,
    withoutLocks,
} from "./lib/storage.mjs";
import {AccessibilityTree, nameOf} from "./lib/tree.mjs";

const Database = "jatsi-arkisto";

// Run in a page: the record's lines in IndexedDB, in order.
function storedLines(database) {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open(database);
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
            const db = request.result;
            if (!db.objectStoreNames.contains("games")) {
                db.close();
                resolve([]);
                return;
            }
            const all = db.transaction("games").objectStore("games").getAll();
            all.onsuccess = () => {
                db.close();
                resolve(all.result.map(({line}) => line));
            };
            all.onerror = () => reject(all.error);
        };
    });
}

async function linesInContext(context, site) {
    const page = await otherTab(context, site);
    const lines = await page.evaluate(storedLines, Database);
    await page.close();
    return lines;
}

// Run in the page before its scripts: IndexedDB refuses to add to the
// record, as a full disk makes it.
function recordFull(database) {
    const {add} = IDBObjectStore.prototype;
    IDBObjectStore.prototype.add = function (...args) {
        if (this.transaction.db.name === database) {
            throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        }
        return add.apply(this, args);
    };
}

// Run in another tab: the record's database kept from opening by a version
// change that waits for this tab's own connection, which never closes.
async function pendRecordVersionChange(database) {
    const open = (...args) =>
        new Promise(resolve => {
            const request = indexedDB.open(...args);
            request.onupgradeneeded = () => {
                if (!request.result.objectStoreNames.contains("games")) {
                    request.result.createObjectStore("games", {autoIncrement: true});
                }
            };
            request.onsuccess = () => resolve(request.result);
            request.onblocked = () => resolve("blocked");
        });
    await open(database, 1);
    return open(database, 99);
}

// Run in the page before its scripts: each object URL's blob, as a download
// of it gets it, on window.jatsiDownloads.
function keepDownloads() {
    window.jatsiDownloads = [];
    const {createObjectURL} = URL;
    URL.createObjectURL = blob => {
        window.jatsiDownloads.push(blob);
        return createObjectURL(blob);
    };
}

async function recordedCount(page) {
    return page.evaluate(() => Number(document.documentElement.dataset.recorded ?? 0));
}

// Plays the whole game with this name (and ends it at the final list with
// end) and waits until the page has dealt with its record (kept or not).
async function playWholeGame(game, name, end = false) {
    const keys = withName(await replayKeys("whole_game.keys"), `${name} <Enter>${end ? " x" : ""}`);
    await startPlaying(game);
    const before = await recordedCount(game.page);
    await playThrough(game, keys);
    await eventually(
        async () => (await recordedCount(game.page)) > before,
        `the record of ${name}'s game dealt with`,
    );
}

function textOf(page, selector) {
    return page.$eval(selector, element => element.textContent);
}

describe("the record on the page", {skip: skipWithoutSite, concurrency: 3}, () => {
    const suite = browserSuite();

    test("a game is kept across reloads, and reviewed once the table is asked for", async t => {
        const context = await suite.context(t);
        const game = await openGame(context, suite.site);
        const tables = [];
        game.page.on("request", request => {
            if (/\/(opas\.(bin|wasm)|arkisto\.wasm)$/.test(request.url())) {
                tables.push(request.url());
            }
        });
        await playWholeGame(game, "Eka");
        const lines = await linesInContext(context, suite.site);
        assert.equal(lines.length, 1);
        const kept = JSON.parse(lines[0]);
        assert.equal(kept.format, "jatsi-game");
        assert.equal(kept.name, "Eka");
        assert.equal(kept.coached, false);
        assert.equal(kept.turns.length, 15);
        assert.match(kept.ended, /^2024-01-15T12:34:56[+-]\d\d:\d\d$/);
        // The coach off: no byte of its module or table during the game,
        // nor after it until the review is asked for.
        assert.deepEqual(tables, []);
        const tree = await AccessibilityTree.read(game.session);
        assert.ok(tree.find("heading", "Arvio"));
        assert.ok(tree.find("button", "Arvioi peli"));
        assert.ok(tree.find("heading", "Tilastot"));
        assert.ok(tree.find("button", "Näytä tilastot"));
        assert.equal(tree.all("table").filter(node => /Tunnusluvut/.test(nameOf(node))).length, 0);

        await game.page.click("#review button");
        await game.page.waitForFunction(() => "reviewed" in document.documentElement.dataset, {
            timeout: Patience,
        });
        assert.deepEqual(tables.map(url => url.split("/").at(-1)).sort(), [
            "arkisto.wasm",
            "opas.bin",
            "opas.wasm",
        ]);
        const reviewed = await AccessibilityTree.read(game.session);
        const decisions = reviewed.find("table", /^Päätökset/);
        assert.ok(decisions, "the decisions' table");
        assert.deepEqual(reviewed.columns(decisions), [
            "Heitto",
            "Nopat",
            "Tehty",
            "Paras",
            "Menetys",
            "Merkki",
        ]);
        const rows = reviewed.rows(decisions);
        assert.equal(rows.length, 45);
        assert.equal(rows[0][0], "Vuoro 1, heitto 1");
        assert.ok(rows.every(row => row[3] === "(paras)" || /^-\d+,\d$/.test(row[4])));
        assert.equal(reviewed.rows(reviewed.find("table", "Onnekkaimmat heitot")).length, 3);
        assert.equal(reviewed.rows(reviewed.find("table", "Epäonnisimmat heitot")).length, 3);
        const section = reviewed.text(reviewed.find("region", "Arvio"));
        assert.match(section, /Arvio pelistä 15\.1\.2024 klo 12\.34 \(Eka\), ilman opasta\./);
        assert.match(section, /Loppusumma \d+ = alku 248,4/);
        assert.match(
            section,
            /Arvosana: (Mestari|Erinomainen|Hyvä|Kohtalainen|Aloittelija|Harjoittelija)/,
        );
        // The statistics with the table: luck and loss, the line of the loss.
        await eventually(
            async () =>
                (await AccessibilityTree.read(game.session)).find("image", /^Menetys peleittäin/),
            "the loss's picture",
        );
        const judged = await AccessibilityTree.read(game.session);
        assert.match(nameOf(judged.find("image", /^Loppusummat/)), /Loppusummat/);
        assert.ok(judged.find("table", "Tuuri ja menetys"));
        assert.equal(
            judged.all("table").filter(node => /Tunnusluvut/.test(nameOf(node))).length,
            1,
        );
        assert.equal(judged.find("button", "Näytä tilastot"), undefined);

        // Another page of the same browser finds the game kept, and shows
        // its statistics once asked.
        const again = await openGame(context, suite.site);
        await eventually(
            async () => (await again.page.$("#statistics button")) !== null,
            "the statistics' button after the reload",
        );
        await again.page.click("#statistics button");
        await eventually(
            async () => /Pelattuja pelejä: 1(?!\d)/.test(await textOf(again.page, "#statistics")),
            "the statistics after the reload",
        );
        assert.deepEqual(game.errors, []);
        assert.deepEqual(again.errors, []);
    });

    test("a game Escape ended is reviewed as far as it went; one with the coach at once", async t => {
        const context = await suite.context(t);
        const game = await openGame(context, suite.site);
        const tables = [];
        game.page.on("request", request => {
            if (/\/(opas\.(bin|wasm)|arkisto\.wasm)$/.test(request.url())) {
                tables.push(request.url());
            }
        });
        // Ended by Escape at the first category menu, the coach off: its
        // record is kept, and once asked it is reviewed up to its two holds.
        await startPlaying(game);
        await playThrough(game, "1 3 <Enter> 2 <Enter> <Esc>");
        await eventually(async () => (await recordedCount(game.page)) === 1, "the record kept");
        assert.deepEqual(tables, []);
        await eventually(
            async () => (await game.page.$("#review button")) !== null,
            "the review's button",
        );
        await game.page.click("#review button");
        await game.page.waitForFunction(() => "reviewed" in document.documentElement.dataset, {
            timeout: Patience,
        });
        let tree = await AccessibilityTree.read(game.session);
        assert.match(
            tree.text(tree.find("region", "Arvio")),
            /Peli keskeytettiin vuorossa 1: arvio kattaa 2 päätöstä\./,
        );
        assert.match(tree.text(tree.find("region", "Arvio")), /ei arvosanaa, peli jäi kesken/);
        assert.equal(tree.rows(tree.find("table", /^Päätökset/)).length, 2);
        assert.equal(tree.find("button", "Arvioi peli"), undefined);
        assert.equal(tables.length, 3);

        // The coach on from the first wait: the game asks no name, and its
        // review shows as it ends, with no button and no second fetch.
        await game.page.click("#play-again");
        await startPlaying(game);
        await game.page.click("#coach-toggle");
        await game.page.waitForFunction(() => document.documentElement.dataset.coach === "ready", {
            timeout: Patience,
        });
        await playThrough(game, withName(await replayKeys("whole_game.keys"), "x"));
        await eventually(async () => (await recordedCount(game.page)) === 2, "the record kept");
        await eventually(async () => {
            tree = await AccessibilityTree.read(game.session);
            return tree.find("table", /^Päätökset/) !== undefined;
        }, "the coached game's review");
        assert.match(tree.text(tree.find("region", "Arvio")), /, opas päällä\./);
        assert.equal(tree.find("button", "Arvioi peli"), undefined);
        assert.equal(tables.length, 3, "nothing fetched again");
        const lines = (await linesInContext(context, suite.site)).map(line => JSON.parse(line));
        assert.deepEqual(
            lines.map(({escaped, coached, name, turns}) => [escaped, coached, name, turns.length]),
            [
                [true, false, null, 1],
                [false, true, null, 15],
            ],
        );
        assert.deepEqual(game.errors, []);
    });

    for (const [what, prepare] of [
        ["with Web Locks", []],
        ["without Web Locks", [[withoutLocks, false]]],
    ]) {
        test(`two tabs ending their games together keep both, ${what}`, async t => {
            const context = await suite.context(t);
            const keys = await replayKeys("whole_game.keys");
            const tabs = [];
            for (const name of ["Eka", "Toka"]) {
                const game = await openGame(context, suite.site, {prepare});
                await startPlaying(game);
                await playThrough(game, withName(keys, name));
                tabs.push(game);
            }
            const [enter] = parseKeyScript("<Enter>");
            await Promise.all(tabs.map(game => sendPress(game.session, enter)));
            await eventually(
                async () =>
                    (await Promise.all(tabs.map(recordedCountOf))).every(count => count === 1),
                "both tabs' records dealt with",
            );
            const names = (await linesInContext(context, suite.site))
                .map(line => JSON.parse(line).name)
                .sort();
            assert.deepEqual(names, ["Eka", "Toka"]);
        });
    }

    function recordedCountOf(game) {
        return recordedCount(game.page);
    }

    const Faults = [
        {
            what: "IndexedDB full",
            prepare: [[recordFull, Database]],
            notice: "Peliä ei tallennettu arkistoon: selaimen tallennustila on täynnä.",
        },
        {
            what: "no IndexedDB",
            prepare: [[withoutLocks, true]],
            notice: "Peliä ei tallennettu arkistoon: selaimessa ei ole tallennustilaa pelien arkistolle.",
        },
        {
            what: "another tab holding a version change",
            blocked: true,
            notice: "Peliä ei tallennettu arkistoon: toinen välilehti piti pelien arkistoa varattuna.",
        },
    ];
    for (const {what, prepare = [], blocked, notice} of Faults) {
        test(`a record that cannot be kept is said, the list and earlier games kept: ${what}`, async t => {
            const context = await suite.context(t);
            const first = await openGame(context, suite.site);
            await playWholeGame(first, "Eka");
            const listBefore = await first.page.evaluate(key => localStorage.getItem(key), ListKey);
            await first.page.close();
            const blocker = blocked ? await otherTab(context, suite.site) : null;
            await blocker?.evaluate(pendRecordVersionChange, Database);

            const game = await openGame(context, suite.site, {prepare});
            await playWholeGame(game, "Toka");
            assert.equal(await textOf(game.page, "#archive-notice"), notice);
            assert.ok(
                await game.page.$eval("#archive-notice", element => !element.hidden),
                "the notice shows",
            );
            // The list took the game all the same.
            await eventually(
                async () =>
                    (await game.page.evaluate(key => localStorage.getItem(key), ListKey)) !==
                    listBefore,
                "the list saved with the second game",
            );
            await blocker?.close();
            const names = (await linesInContext(context, suite.site)).map(
                line => JSON.parse(line).name,
            );
            assert.deepEqual(names, ["Eka"]);
        });
    }

    test("a download imported into a fresh browser gives the same games; a bad file changes nothing", async t => {
        const context = await suite.context(t);
        const game = await openGame(context, suite.site, {prepare: [[keepDownloads]]});
        await playWholeGame(game, "Eka", true);
        await playAgain(game);
        await playWholeGame(game, "Toka");
        const lines = await linesInContext(context, suite.site);
        assert.equal(lines.length, 2);
        await game.page.click("#archive-download");
        await eventually(
            async () => /Arkisto ladattu/.test(await textOf(game.page, "#archive-said")),
            "the download said",
        );
        assert.equal(
            await textOf(game.page, "#archive-said"),
            "Arkisto ladattu: Arkistossa 2 peliä.",
        );
        const file = await game.page.evaluate(() => window.jatsiDownloads.at(-1).text());
        assert.equal(file, lines.map(line => `${line}\n`).join(""));

        const directory = await mkdtemp(join(tmpdir(), "jatsi-record-"));
        t.after(() => rm(directory, {recursive: true, force: true}));
        const upload = async (page, name, bytes) => {
            const path = join(directory, name);
            await writeFile(path, bytes);
            const before = await textOf(page, "#archive-said");
            await (await page.$("#archive-upload")).uploadFile(path);
            await eventually(
                async () => (await textOf(page, "#archive-said")) !== before,
                `the upload of ${name} said`,
            );
            return textOf(page, "#archive-said");
        };

        const fresh = await suite.context(t);
        const other = await openGame(fresh, suite.site);
        // An empty record: nothing to count, nothing of the coach fetched.
        await eventually(
            async () =>
                (await other.page.evaluate(() => document.documentElement.dataset.records)) === "0",
            "the empty record read",
        );
        assert.equal(
            await upload(other.page, "pelit.jsonl", file),
            "2 peliä lisätty arkistoon, 0 oli siellä jo.",
        );
        assert.deepEqual(await linesInContext(fresh, suite.site), lines);
        // Again: nothing twice.
        assert.equal(
            await upload(other.page, "again.jsonl", file),
            "0 peliä lisätty arkistoon, 2 oli siellä jo.",
        );
        // A file with a line cut short, and one that is no record: refused
        // with why, the record as it was.
        const [line1, line2] = lines;
        const refusals = [
            ["cut.jsonl", `${line1}\n${line2.slice(0, 120)}\n`, "rivi 2 ei ole kokonainen peli"],
            ["list.csv", "nimi,pisteet\nEka,200\n", "tiedosto ei ole Jatsin pelien arkisto"],
        ];
        for (const [name, bytes, why] of refusals) {
            assert.equal(
                await upload(other.page, name, bytes),
                `Tiedostoa ei tuotu: ${why}. Arkisto on ennallaan.`,
            );
        }
        assert.deepEqual(await linesInContext(fresh, suite.site), lines);
        await eventually(
            async () => /Pelattuja pelejä: 2(?!\d)/.test(await textOf(other.page, "#statistics")),
            "the statistics of the imported games",
        );
        assert.deepEqual(game.errors, []);
        assert.deepEqual(other.errors, []);
    });
});
