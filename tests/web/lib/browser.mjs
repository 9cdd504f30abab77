// Debian's Chromium, headless, with a profile of its own that is thrown away.
import {accessSync, constants} from "node:fs";
import {mkdtemp, rm} from "node:fs/promises";
import {tmpdir} from "node:os";
import {delimiter, join} from "node:path";
import puppeteer from "puppeteer-core";

// CHROMIUM when set, else the first chromium on PATH.
export function chromiumPath() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const directory of (process.env.PATH ?? "").split(delimiter)) {
        const candidate = join(directory || ".", "chromium");
        try {
            accessSync(candidate, constants.X_OK);
            return candidate;
        } catch {
            // Not in this directory.
        }
    }
    throw new Error("no chromium on PATH (tools/install-deps test installs it); or set CHROMIUM");
}

// Resolves to { browser, close() }.
export async function launchChromium() {
    const profile = await mkdtemp(join(tmpdir(), "jatsi-chromium-"));
    const args = [
        "--headless=new",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to run as root; anyone else keeps it.
    if (process.getuid?.() === 0) {
        args.push("--no-sandbox");
    }
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: chromiumPath(),
            ignoreDefaultArgs: true,
            args,
            pipe: true,
            headless: true,
            defaultViewport: {width: 800, height: 600},
        });
    } catch (error) {
        await rm(profile, {recursive: true, force: true});
        throw error;
    }
    return {
        browser,
        close: async () => {
            await browser.close();
            await rm(profile, {recursive: true, force: true});
        },
    };
}
