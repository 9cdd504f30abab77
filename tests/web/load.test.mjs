// The page's load: the module fetched once and compiled from the page's
// start, the service worker registered only after the first frame, the
// first frame put while the page's other parts have not come (and what
// the game did meanwhile done in order once they have), and a server that
// does not name the module application/wasm still serving a game that
// plays. Orders and counts of what the page did, not times.
import assert from "node:assert/strict";
import {mkdtemp, readFile, rm, writeFile} from "node:fs/promises";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {describe, test} from "node:test";
import {SiteDir, TimeOfDay, headlessGame, skipWithoutSite} from "./lib/frames.mjs";
import {expectFrame, fixClock, gameState, openGame, settled} from "./lib/game.mjs";
import {browserSuite, changedSite} from "./lib/harness.mjs";
import {parseKeyScript, sendPress} from "./lib/keys.mjs";
import {serveDirectory} from "./lib/server.mjs";

// Runs in the page before its own scripts: the order of the first frame,
// the animation frames and the worker's registration, as they happen.
function noteSteps() {
    const steps = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function putImageData(...args) {
        steps.push("put");
        put.apply(this, args);
    };
    const frame = window.requestAnimationFrame;
    window.requestAnimationFrame = callback =>
        frame(time => {
            steps.push("animation frame");
            callback(time);
        });
    if (navigator.serviceWorker) {
        const register = navigator.serviceWorker.register;
        navigator.serviceWorker.register = function (...args) {
            steps.push("register");
            return register.apply(this, args);
        };
    }
    Object.defineProperty(window, "loadSteps", {value: steps});
}

const modulesFetched = page =>
    page.evaluate(
        () =>
            performance
                .getEntriesByType("resource")
                .filter(entry => new URL(entry.name).pathname.endsWith("/jatsi.wasm")).length,
    );

describe("the page's load", {skip: skipWithoutSite}, () => {
    const suite = browserSuite();

    test("the module is fetched once; the worker registers after the first frame is painted", async t => {
        const game = await openGame(await suite.context(t), suite.site, {prepare: [[noteSteps]]});
        await settled(game.page, 0);
        await game.page.waitForFunction(() => window.loadSteps.includes("register"), {
            polling: 50,
            timeout: 30_000,
        });
        const steps = await game.page.evaluate(() => window.loadSteps);
        const put = steps.indexOf("put");
        assert.ok(put >= 0, `the game put its first frame: ${steps}`);
        assert.ok(
            steps.indexOf("animation frame", put) > put &&
                steps.indexOf("register") > steps.indexOf("animation frame", put),
            `the worker registers after an animation frame after the first put: ${steps}`,
        );
        assert.equal(steps.filter(step => step === "register").length, 1, `${steps}`);
        assert.equal(await modulesFetched(game.page), 1, "one fetch of jatsi.wasm");
        assert.deepEqual(game.errors, []);
    });

    test("the first frame waits for no other part of the page; a key pressed before they come is shown in order after", async t => {
        // The server holds back one of the parts until released.
        const site = await serveDirectory(SiteDir, {}, {held: ["/mirror.js"]});
        t.after(() => site.close());
        const context = await suite.context(t);
        const page = await context.newPage();
        const errors = [];
        page.on("pageerror", error => errors.push(error));
        await page.evaluateOnNewDocument(fixClock, TimeOfDay);
        await page.evaluateOnNewDocument(noteSteps);
        const session = await page.createCDPSession();
        await page.goto(site.url, {waitUntil: "domcontentloaded"});
        const puts = () => page.evaluate(() => window.loadSteps.filter(s => s === "put").length);
        await page.waitForFunction(() => window.loadSteps.includes("put"), {timeout: 30_000});
        const desktop = await headlessGame("1");
        await expectFrame(page, desktop.frame(0), "the first frame, with a part held");
        assert.ok(site.requests.includes("/mirror.js"), "the parts were asked for");
        // The wait's state and description wait for the parts; a key goes to
        // the game at once, which shows its frame.
        assert.equal((await gameState(page)).game, "loading");
        await sendPress(session, parseKeyScript("1")[0]);
        await page.waitForFunction(() => window.loadSteps.filter(s => s === "put").length >= 2, {
            timeout: 30_000,
        });
        assert.equal(await puts(), 2);
        await expectFrame(page, desktop.frame(1), "after the key, with a part held");
        assert.equal(await page.$eval("#spoken", element => element.textContent), "");
        site.release();
        const state = await settled(page, 1);
        assert.deepEqual(state, {game: "waiting", waits: 2});
        const said = desktop.said.filter(s => s.before <= 1).at(-1).text;
        assert.equal(await page.$eval("#spoken", element => element.textContent), said);
        const dice = await page.$$eval("#mirror li", items => items.map(item => item.textContent));
        assert.equal(dice.length, 5);
        assert.match(dice[0], /, pidetty$/, "the mirror shows the first die held");
        assert.deepEqual(errors, []);
    });

    test("a server that names the module application/octet-stream still serves a game that plays", async t => {
        const context = await suite.context(t);
        const page = await context.newPage();
        const errors = [];
        page.on("pageerror", error => errors.push(error));
        await page.evaluateOnNewDocument(fixClock, TimeOfDay);
        const bytes = await readFile(join(SiteDir, "jatsi.wasm"));
        await page.setRequestInterception(true);
        // Counted as asked for: the resource timing of a fetch whose body
        // the refused compile never read may or may not be there.
        let asked = 0;
        page.on("request", request => {
            if (new URL(request.url()).pathname.endsWith("/jatsi.wasm")) {
                asked += 1;
                request.respond({
                    status: 200,
                    contentType: "application/octet-stream",
                    body: bytes,
                });
            } else {
                request.continue();
            }
        });
        await page.goto(suite.site.url, {waitUntil: "load"});
        const state = await settled(page, 0);
        assert.equal(state.game, "waiting");
        await expectFrame(page, (await headlessGame("")).frame(0), "at the first wait");
        // The early compile refused the type; the page fetched it again.
        assert.equal(asked, 2);
        assert.deepEqual(errors, []);
    });
    test("a style sheet of another origin, as an extension adds, leaves the screen where it was", async t => {
        // The sheet's rules cannot be read from the page: the page's own
        // lengths are found all the same.
        const elsewhere = await mkdtemp(join(tmpdir(), "jatsi-sheet-"));
        t.after(() => rm(elsewhere, {recursive: true, force: true}));
        await writeFile(join(elsewhere, "added.css"), "#screen { outline: none; }\n");
        const other = await serveDirectory(elsewhere);
        t.after(() => other.close());
        const site = await changedSite(t, async directory => {
            const page = join(directory, "index.html");
            const html = await readFile(page, "utf8");
            const sheet = `<link rel="stylesheet" href="${other.url}added.css">\n<style>`;
            await writeFile(page, html.replace("<style>", sheet));
        });
        const placed = async served => {
            const game = await openGame(await suite.context(t), served);
            assert.equal((await settled(game.page, 0)).game, "waiting");
            await expectFrame(game.page, (await headlessGame("")).frame(0), "at the first wait");
            assert.deepEqual(game.errors, []);
            return game.page.$eval("#screen", canvas => canvas.style.transform);
        };
        const transform = await placed(site);
        assert.notEqual(transform, "");
        assert.equal(transform, await placed(suite.site));
    });
});
