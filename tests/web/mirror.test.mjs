// A whole game played by ear and by the tree: the test reads the page only
// through Chromium's accessibility tree, as a screen reader does, and sends
// only keys. At every wait it finds the dice, the menu's offered values and
// the score sheet in the tree and chooses from them by a fixed policy; each
// of them agrees with what the live region says there, the live region
// with the headless host's description of the same wait, and the game ends
// with the headless game's list, stored bytes and last frame. The canvas is
// never in the tree, and the end of the game and its "Pelaa uudelleen" are.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, skipWithoutSite} from "./lib/frames.mjs";
import {Introduction, expectFrame, openGame, storedList} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {AccessibilityTree, nameOf, property} from "./lib/tree.mjs";

const ChangeTimeout = 10_000;
const LoadTimeout = 30_000;

// The name the player types, as key script tokens.
const NameTokens = ["<0x8E>", "i", "j", "<0x84>"];
const Name = "Äijä";

function pause(milliseconds) {
    return new Promise(resolve => setTimeout(resolve, milliseconds));
}

// What the tree says of the nodes a reader meets, to see that it changed.
function signature(tree) {
    return tree.nodes
        .filter(node => !node.ignored)
        .map(node => `${node.role?.value}:${nameOf(node)}`)
        .join("\n");
}

// The tree once it differs from before (a signature; null takes the first
// that has the game's first wait), polled with a generous limit.
async function changedTree(session, before, what, ready = () => true) {
    const deadline = Date.now() + (before === null ? LoadTimeout : ChangeTimeout);
    for (;;) {
        const tree = await AccessibilityTree.read(session);
        if (signature(tree) !== before && ready(tree)) {
            return tree;
        }
        if (Date.now() > deadline) {
            throw new Error(`${what}: the accessibility tree did not change`);
        }
        await pause(20);
    }
}

// What the tree shows of the game: the live region's text, the dice under
// their caption, the menu, the sheet, the name entry and the list, each
// missing where the screen has none.
function viewOf(tree) {
    const application = tree.find("application", "Jatsi, noppapeli");
    assert.ok(application, "the game is an application in the tree");
    const status = tree.all("status");
    assert.equal(status.length, 1, "one live region");
    const view = {
        application,
        spoken: tree.text(status[0]),
        ended: tree.find("button", "Pelaa uudelleen"),
    };
    const dice = tree.all("list", application);
    assert.ok(dice.length <= 1, "at most one list of dice");
    if (dice.length === 1) {
        view.caption = nameOf(dice[0]);
        view.dice = tree.all("listitem", dice[0]).map(item => {
            const text = tree.text(item);
            const match = text.match(/^([1-6])(, pidetty)?$/);
            assert.ok(match, `a die reads as its value, held or not: '${text}'`);
            return {value: Number(match[1]), held: match[2] !== undefined};
        });
        assert.equal(view.dice.length, 5, "five dice");
    }
    const table = name => {
        const node = tree.find("table", name);
        return node && {columns: tree.columns(node), rows: tree.rows(node)};
    };
    view.sheet = table("Pöytäkirja");
    assert.ok(view.sheet, "the score sheet is always shown");
    assert.deepEqual(view.sheet.columns, ["Rivi", "Pisteet"]);
    assert.equal(view.sheet.rows.length, 18, "eighteen rows of the sheet");
    view.menu = table("Valitse rivi");
    view.list = table(/^Tämän hetkinen top-10 on:$/);
    const paragraphs = tree.all("paragraph", application);
    if (paragraphs.length > 0) {
        view.prompt = tree.text(paragraphs[0]);
        view.typed = paragraphs.length > 1 ? tree.text(paragraphs[1]) : "";
        // The page's name field, for the device's own keyboard, is labelled
        // by the prompt.
        view.fields = tree.all("textbox").map(nameOf);
    }
    return view;
}

// Where the live region tells what the tree shows, they agree: the throw,
// a hold toggled, the menu, the row entered and the final list.
function checkAgainstSpoken(view, what) {
    const {spoken} = view;
    const thrown = spoken.match(/(Heitto\d): (\d), (\d), (\d), (\d), (\d)\./);
    if (thrown) {
        assert.equal(view.caption, thrown[1], `${what}: the dice's caption`);
        assert.deepEqual(
            view.dice.map(die => die.value),
            thrown.slice(2).map(Number),
            `${what}: the dice`,
        );
    }
    const toggled = spoken.match(/^Noppa (\d) (pidetty|vapautettu): (\d)\.$/);
    if (toggled) {
        const die = view.dice[Number(toggled[1]) - 1];
        assert.deepEqual(
            die,
            {value: Number(toggled[3]), held: toggled[2] === "pidetty"},
            `${what}: the die toggled`,
        );
    }
    if (spoken.includes("Valitse rivi.")) {
        assert.deepEqual(view.menu.columns, ["Näppäin", "Rivi", "Pisteet"]);
        // The rows that offer points one by one, then those that offer 0 by name.
        const scoring = view.menu.rows.filter(([, , value]) => value !== "0");
        const zeros = view.menu.rows.filter(([, , value]) => value === "0");
        const lines = scoring.map(([key, name, value]) => `${key}: ${name} ${value}.`);
        if (zeros.length > 0) {
            lines.push(`Nollaksi: ${zeros.map(([, name]) => name).join(", ")}.`);
        }
        assert.ok(
            spoken.endsWith(`Valitse rivi. ${lines.join(" ")}`),
            `${what}: the menu's table is what is said: ${lines.join(" ")}`,
        );
    } else {
        assert.equal(view.menu, undefined, `${what}: no menu`);
    }
    const entered = spoken.match(/^Kirjattu: (.+?) (\d+)\. Yhteensä (\d+)\./);
    if (entered) {
        const rows = view.sheet.rows.filter(([label]) => label === entered[1]);
        assert.deepEqual(rows, [[entered[1], entered[2]]], `${what}: the row entered`);
        assert.deepEqual(view.sheet.rows.at(-1), ["Yhteensä", entered[3]], `${what}: the total`);
    }
    const list = spoken.match(/Tämän hetkinen top-10 on: (.*) Paina jotain näppäintä\.$/);
    if (list) {
        assert.deepEqual(view.list.columns, ["Sija", "Nimi", "Pisteet"]);
        // The places at the end that no game holds are said in one sentence.
        const rows = [...view.list.rows];
        let empty = 0;
        while (rows.length > 0 && rows.at(-1)[1] === "Ei tulosta" && rows.at(-1)[2] === "0") {
            rows.pop();
            ++empty;
        }
        const lines = rows.map(
            ([place, name, score]) => `${place}. ${name || "Ei nimeä"}, ${score}.`,
        );
        if (empty > 0) {
            lines.push(
                rows.length === 0
                    ? "Kaikki sijat tyhjät."
                    : empty === 1
                      ? "Sija 10 tyhjä."
                      : "Muut sijat tyhjät.",
            );
        }
        assert.equal(lines.join(" "), list[1], `${what}: the list's table is what is said`);
    }
}

// The policy: keep the dice of the value most shown (of two, the higher),
// when it shows more than once; choose the category that offers most (of
// equals, the first in the menu); type the name; end the list.
function nextToken(view) {
    if (view.menu) {
        let best = view.menu.rows[0];
        for (const row of view.menu.rows) {
            if (Number(row[2]) > Number(best[2])) {
                best = row;
            }
        }
        return best[0];
    }
    if (view.dice) {
        const counts = new Map();
        for (const {value} of view.dice) {
            counts.set(value, (counts.get(value) ?? 0) + 1);
        }
        let kept = 0;
        let keptCount = 1;
        for (const [value, count] of counts) {
            if (count > keptCount || (count === keptCount && count > 1 && value > kept)) {
                kept = value;
                keptCount = count;
            }
        }
        const toggle = view.dice.findIndex(die => die.held !== (die.value === kept));
        return toggle >= 0 ? String(toggle + 1) : "<Enter>";
    }
    if (view.prompt !== undefined) {
        assert.deepEqual(view.fields, [view.prompt], "the name field's label is the prompt");
        const typed = [...view.typed];
        assert.equal(view.typed, [...Name].slice(0, typed.length).join(""), "the name as typed");
        return typed.length < NameTokens.length ? NameTokens[typed.length] : "<Enter>";
    }
    assert.ok(view.list, "the wait shows the dice, the menu, the name entry or the list");
    return "x";
}

async function canvasNode(session) {
    const {root} = await session.send("DOM.getDocument", {depth: 0});
    const {nodeId} = await session.send("DOM.querySelector", {
        nodeId: root.nodeId,
        selector: "#screen",
    });
    const {node} = await session.send("DOM.describeNode", {nodeId});
    return node.backendNodeId;
}

describe("the screen in the accessibility tree", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("a whole game chosen from the tree and sent as keys is the desktop's game", async t => {
        const game = await openGame(await suite.context(t), suite.site);
        const {page, session} = game;
        const canvas = await canvasNode(session);
        let tree = await changedTree(session, null, "at the start", candidate =>
            candidate.find("list", "Heitto1"),
        );
        const focused = viewOf(tree).application;
        assert.equal(property(focused, "focused"), true, "the application has the keys");

        const tokens = [];
        const spoken = [];
        let view = viewOf(tree);
        while (!view.ended) {
            const what = `at wait ${tokens.length + 1}`;
            assert.deepEqual(
                tree.nodes.filter(node => node.backendDOMNodeId === canvas && !node.ignored),
                [],
                `${what}: the canvas is not in the tree`,
            );
            checkAgainstSpoken(view, what);
            spoken.push(view.spoken);
            const token = nextToken(view);
            assert.ok(tokens.length < 400, "the game ends");
            tokens.push(token);
            await sendPress(session, parseKeyScript(token)[0]);
            tree = await changedTree(session, signature(tree), `after ${token} ${what}`);
            view = viewOf(tree);
        }

        // The same keys on the headless host: the same descriptions, wait by
        // wait, the same list file and the same last frame.
        const desktop = await headlessGame(tokens.join(" "));
        assert.equal(desktop.exitStatus, 0);
        assert.equal(desktop.waits, tokens.length, "a key at every wait");
        for (const [k, text] of spoken.entries()) {
            const said =
                (k === 0 ? Introduction : "") +
                (desktop.said.filter(s => s.before <= k).at(-1)?.text ?? "");
            assert.equal(text, said, `the live region at wait ${k + 1}`);
        }
        assert.ok(spoken.at(-1).startsWith("Sijasi on 1."), "the game enters the empty list");
        assert.deepEqual(await storedList(page), desktop.list);
        await expectFrame(page, desktop.frame(desktop.waits), "at the end");
        assert.equal(
            view.spoken,
            "Peli päättyi. Painike Pelaa uudelleen aloittaa uuden pelin.",
            "the end is said with the button's name",
        );

        // Tab reaches the button, and Enter on it starts a new game.
        await sendPress(session, parseKeyScript("<Tab>")[0]);
        tree = await changedTree(session, signature(tree), "after Tab", candidate =>
            property(candidate.find("button", "Pelaa uudelleen") ?? {}, "focused"),
        );
        await sendPress(session, parseKeyScript("<Enter>")[0]);
        tree = await changedTree(session, signature(tree), "after Enter on the button", candidate =>
            candidate.find("list", "Heitto1"),
        );
        assert.ok(
            viewOf(tree).sheet.rows.every(
                ([label, score]) => label === "Yhteensä" || label === "Bonus" || score === "",
            ),
            "the new game's sheet is empty",
        );
        assert.deepEqual(game.errors, []);
    });
});
