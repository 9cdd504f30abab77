// What every browser test file shares: the site served on the loopback
// interface, one Chromium, and a fresh browser context (its own storage)
// for each test.
import {cp, mkdtemp, rm} from "node:fs/promises";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before} from "node:test";
import {launchChromium} from "./browser.mjs";
import {SiteDir} from "./frames.mjs";
import {serveDirectory} from "./server.mjs";

// Call inside a describe(); the returned object's site and context(t) are
// ready in the tests. A context is closed when its test t ends.
export function browserSuite() {
    let chromium;
    const suite = {
        site: null,
        async context(t) {
            const context = await chromium.browser.createBrowserContext();
            t.after(() => context.close());
            return context;
        },
    };
    before(async () => {
        suite.site = await serveDirectory(SiteDir);
        chromium = await launchChromium();
    });
    after(async () => {
        await chromium?.close();
        await suite.site?.close();
    });
    return suite;
}

// A copy of the built site, changed by `change(directory)`, served (with
// serveDirectory's options) until the test t ends.
export async function changedSite(t, change, options = {}) {
    const directory = await mkdtemp(join(tmpdir(), "jatsi-site-"));
    t.after(() => rm(directory, {recursive: true, force: true}));
    await cp(SiteDir, directory, {recursive: true});
    await change(directory);
    const served = await serveDirectory(directory, {}, options);
    t.after(() => served.close());
    return served;
}
