// The page says what the game says: at every wait its live region holds the
// headless host's description of that wait, every description reaches it in
// order, the end of the game is told there, and the canvas is no part of the
// accessibility tree while the keys still go to the game.
import assert from "node:assert/strict";
import {describe, test} from "node:test";
import {headlessGame, replayKeys, skipWithoutSite} from "./lib/frames.mjs";
import {
    Introduction,
    gameState,
    openGame,
    recordSpoken,
    settled,
    startPlaying,
    storedList,
} from "./lib/game.mjs";
import {browserSuite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";

const PressTimeout = 10_000;

function regionText(page) {
    return page.$eval("#spoken", region => region.textContent);
}

// What the headless game had said last by wait k + 1 (after k presses).
function saidBy(headless, k) {
    const before = headless.said.filter(said => said.before <= k);
    return before.at(-1)?.text ?? "";
}

// The accessibility tree's nodes that are not ignored, with the DOM's
// backend node id of the canvas.
async function accessibleNodes(session) {
    const {root} = await session.send("DOM.getDocument", {depth: 0});
    const {nodeId} = await session.send("DOM.querySelector", {
        nodeId: root.nodeId,
        selector: "#screen",
    });
    const {node} = await session.send("DOM.describeNode", {nodeId});
    const {nodes} = await session.send("Accessibility.getFullAXTree");
    return {nodes: nodes.filter(n => !n.ignored), canvas: node.backendNodeId};
}

function property(node, name) {
    return node.properties?.find(p => p.name === name)?.value.value;
}

describe("the page says what the game says", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("every wait's live region is the desktop's description of it", async t => {
        const keys = await replayKeys("whole_game.keys");
        const desktop = await headlessGame(keys);
        assert.ok(desktop.said.length > desktop.waits / 2, "the desktop's game says much");
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[recordSpoken]],
        });
        const {page, session} = game;
        await startPlaying(game);
        const presses = parseKeyScript(keys);
        assert.equal(presses.length, desktop.waits);
        let state = await settled(page);
        assert.equal(
            await regionText(page),
            Introduction + saidBy(desktop, 0),
            "the game and its keys, then the first wait",
        );
        for (const [k, press] of presses.entries()) {
            await sendPress(session, press);
            const what = `after press ${k + 1} (${press.token})`;
            state = await settled(page, state.waits, PressTimeout, what);
            if (state.game === "waiting") {
                assert.equal(await regionText(page), saidBy(desktop, k + 1), what);
            }
        }
        assert.equal(state.game, "ended");
        // Nothing said is lost, none twice, and the end comes after it all.
        const spoken = await page.evaluate(() => window.jatsiSpoken);
        const label = await page.$eval("#play-again", button => button.textContent);
        assert.deepEqual(spoken, [
            Introduction,
            ...desktop.said.map(said => said.text),
            `Peli päättyi. Painike ${label} aloittaa uuden pelin.`,
        ]);
        assert.deepEqual(await storedList(page), desktop.list);
        assert.deepEqual(game.errors, []);
    });

    // Said with the first wait, in the same change of the region, as a
    // reader that has just loaded the page says that change whole; a new
    // game on the same page does not say it again.
    test("the page opens with the game and its keys, once", async t => {
        const game = await openGame(await suite.context(t), suite.site, {
            prepare: [[recordSpoken]],
        });
        const {page, session} = game;
        await startPlaying(game);
        const first = await page.$eval("#spoken", region => region.textContent);
        const {nodes} = await accessibleNodes(session);
        assert.ok(
            nodes.some(n => n.role?.value === "StaticText" && n.name?.value === Introduction),
            "the tree has the words as text of their own",
        );
        assert.equal(first, `${Introduction}${await page.evaluate(() => window.jatsiSpoken[1])}`);
        assert.match(first, /^Jatsi, noppapeli\. .*Heitto1: \d, \d, \d, \d, \d\./);

        let state = await gameState(page);
        for (const press of parseKeyScript("1 3 <Enter> 2 <Enter> <Esc>")) {
            await sendPress(session, press);
            state = await settled(page, state.waits, PressTimeout, press.token);
        }
        assert.equal(state.game, "ended");
        await page.click("#play-again");
        await startPlaying(game);
        assert.match(await regionText(page), /^Heitto1: /, "a new game begins with its wait");
        const spoken = await page.evaluate(() => window.jatsiSpoken);
        assert.equal(spoken.filter(said => said === Introduction).length, 1, "said once");
        assert.equal(spoken[0], Introduction, "before anything else");
    });

    test("the tree has the live region and the application, not the canvas", async t => {
        const game = await openGame(await suite.context(t), suite.site);
        await startPlaying(game);
        assert.equal(
            await game.page.evaluate(() => document.activeElement?.id),
            "game",
            "the application around the canvas has the keys",
        );
        const {nodes, canvas} = await accessibleNodes(game.session);
        assert.deepEqual(
            nodes.filter(n => n.backendDOMNodeId === canvas),
            [],
            "the canvas is hidden from the tree, focused as it is",
        );
        assert.equal(nodes.filter(n => n.role?.value === "canvas").length, 0, "no canvas role");
        const status = nodes.filter(n => n.role?.value === "status");
        assert.equal(status.length, 1, "one live region");
        assert.equal(property(status[0], "live"), "polite");
        const application = nodes.filter(n => n.role?.value === "application");
        assert.equal(application.length, 1, "the game is an application");
        assert.equal(application[0].name?.value, "Jatsi, noppapeli");

        // The keys reach the game, and the region says the first hold.
        const before = await gameState(game.page);
        await sendPress(game.session, parseKeyScript("1")[0]);
        await settled(game.page, before.waits);
        assert.match(await regionText(game.page), /^Noppa 1 pidetty: \d\.$/);
    });
});
