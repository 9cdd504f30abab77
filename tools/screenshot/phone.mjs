// Draws docs/phone.png: the browser's game on a phone, upright, at its first
// choice of holds with two dice kept, the page's keys below the screen.
//
//   node tools/screenshot/phone.mjs SITE OUT.png
//
// Uses the browser tests' packages (tests/web/run installs them) and
// Debian's Chromium, as the tests do.
import {writeFile} from "node:fs/promises";
import {launchChromium} from "../../tests/web/lib/browser.mjs";
import {serveDirectory} from "../../tests/web/lib/server.mjs";
import {Portrait, tapKey} from "../../tests/web/lib/touch.mjs";

const [site, out] = process.argv.slice(2);
if (!site || !out) {
    console.error("usage: node tools/screenshot/phone.mjs SITE OUT.png");
    process.exit(2);
}

// Until the game waits for input after more than `after` waits.
async function waitingAfter(page, after) {
    await page.waitForFunction(
        before => {
            const {game, waits} = document.documentElement.dataset;
            return game === "waiting" && Number(waits ?? 0) > before;
        },
        {timeout: 60000},
        after,
    );
}

const server = await serveDirectory(site);
const chromium = await launchChromium();
try {
    const page = await chromium.browser.newPage();
    // Twice an ordinary screen's density: sharp, and a small file.
    await page.emulate({viewport: {...Portrait, deviceScaleFactor: 2}, userAgent: ""});
    await page.goto(server.url);
    await waitingAfter(page, 0);
    await tapKey(page, "2");
    await tapKey(page, "3");
    await page.waitForFunction(() => document.querySelectorAll("#keys button").length > 0);
    await writeFile(out, await page.screenshot({type: "png"}));
} finally {
    await chromium.close();
    await server.close();
}
