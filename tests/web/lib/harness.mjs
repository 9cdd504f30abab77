// What every browser test file shares: the site served on the loopback
// interface, one Chromium, and a fresh browser context (its own storage)
// for each test.
import { after, afterEach, before } from 'node:test';
import { launchChromium } from './browser.mjs';
import { SiteDir } from './frames.mjs';
import { serveDirectory } from './server.mjs';

// Call inside a describe(); the returned object's site and context() are
// ready in the tests.
export function browserSuite() {
    let chromium;
    let contexts = [];
    const suite = {
        site: null,
        async context() {
            const context = await chromium.browser.createBrowserContext();
            contexts.push(context);
            return context;
        },
    };
    before(async () => {
        suite.site = await serveDirectory(SiteDir);
        chromium = await launchChromium();
    });
    afterEach(async () => {
        await Promise.all(contexts.map((context) => context.close()));
        contexts = [];
    });
    after(async () => {
        await chromium?.close();
        await suite.site?.close();
    });
    return suite;
}
