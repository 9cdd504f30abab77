// What the tests of the list in storage share: what other tabs and the
// browser do to the storage, run in a page before its scripts, and ways to
// play and to wait for what the tabs do in the background.
import assert from "node:assert/strict";
import {headlessGame, replayKeys, withName} from "./frames.mjs";
import {ListKey, gameState, settled} from "./game.mjs";
import {parseKeyScript, sendPress} from "./keys.mjs";

// How long a test waits for what the tabs do in the background.
export const Patience = 60_000;

// Run in the page before its scripts: this tab sees what other tabs write
// to localStorage only a while after its own copy has it, and is told of it
// (the storage event) then. A browser keeps a copy of the storage in each
// tab's process and brings it up to date in the background, so a tab may
// read a value older than one another tab has written, even after that tab
// let go of a lock it wrote under; here always, for long enough to see it.
export function laggingStorage(lagMilliseconds) {
    const {getItem, setItem} = Storage.prototype;
    // Per key: the value shown while other tabs' changes are on their way.
    const late = new Map();
    addEventListener(
        "storage",
        event => {
            if (!event.isTrusted || event.storageArea !== localStorage) {
                return;
            }
            event.stopImmediatePropagation();
            const shown = late.get(event.key) ?? {value: event.oldValue, coming: 0};
            shown.coming += 1;
            late.set(event.key, shown);
            setTimeout(() => {
                shown.coming -= 1;
                if (shown.coming === 0 && late.get(event.key) === shown) {
                    late.delete(event.key);
                } else {
                    shown.value = event.newValue;
                }
                dispatchEvent(
                    new StorageEvent("storage", {
                        key: event.key,
                        oldValue: event.oldValue,
                        newValue: event.newValue,
                        url: event.url,
                        storageArea: localStorage,
                    }),
                );
            }, lagMilliseconds);
        },
        {capture: true},
    );
    Storage.prototype.getItem = function (key) {
        return this === localStorage && late.has(key)
            ? late.get(key).value
            : getItem.call(this, key);
    };
    // The tab's own write is its copy's newest value at once.
    Storage.prototype.setItem = function (key, value) {
        if (this === localStorage) {
            late.delete(key);
        }
        return setItem.call(this, key, value);
    };
}
export const StorageLag = 300;

// Run in the page before its scripts: as a page served over plain http
// away from localhost, it has no Web Locks; and with noDatabase, no
// IndexedDB either.
export function withoutLocks(noDatabase) {
    Object.defineProperty(Navigator.prototype, "locks", {get: () => undefined});
    if (noDatabase) {
        Object.defineProperty(window, "indexedDB", {get: () => undefined});
    }
}

// Run in the page before its scripts: localStorage refuses every write but
// the list's, as a full storage refuses a new key or a longer value.
export function fullButForTheList(listKey) {
    const {setItem} = Storage.prototype;
    Storage.prototype.setItem = function (key, value) {
        if (this === localStorage && key !== listKey) {
            throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        }
        return setItem.call(this, key, value);
    };
}

// Run in the page before its scripts: IndexedDB refuses to store anything
// more, as a full disk makes it.
export function databaseFull() {
    const {put, add} = IDBObjectStore.prototype;
    for (const [name, original] of [
        ["put", put],
        ["add", add],
    ]) {
        IDBObjectStore.prototype[name] = function (...args) {
            if (this.transaction.db.name === "jatsi" && this.name !== "leases") {
                throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
            }
            return original.apply(this, args);
        };
    }
}

// Run in the page before its scripts: counts the page scripts' waits for a
// change of another tab's storage to arrive (window.storageWaits).
export function countStorageWaits() {
    window.storageWaits = 0;
    const {addEventListener: listen} = EventTarget.prototype;
    EventTarget.prototype.addEventListener = function (type, ...rest) {
        if (this === window && type === "storage") {
            window.storageWaits += 1;
        }
        return listen.call(this, type, ...rest);
    };
}

// Run in another tab: IndexedDB's database of the game is kept from opening,
// for as long as the tab stays, by a version change that waits for this
// tab's own connection, which never closes (as a careless page's does not).
export async function pendVersionChange() {
    const open = (...args) =>
        new Promise(resolve => {
            const request = indexedDB.open(...args);
            request.onsuccess = () => resolve(request.result);
            request.onblocked = () => resolve("blocked");
        });
    await open("jatsi");
    return open("jatsi", 99);
}

// Run in another tab: the game's database made at version, with its stores
// and nothing in them, as an earlier visit left it.
export function databaseAt(version) {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open("jatsi", version);
        request.onupgradeneeded = () => {
            request.result.createObjectStore("stamps");
            request.result.createObjectStore("leases");
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
            request.result.close();
            resolve();
        };
    });
}

// The leases in the context's IndexedDB for the site, by key.
export async function leasesInContext(context, site) {
    const page = await otherTab(context, site);
    const leases = await page.evaluate(
        () =>
            new Promise((resolve, reject) => {
                const request = indexedDB.open("jatsi");
                request.onerror = () => reject(request.error);
                request.onsuccess = () => {
                    const database = request.result;
                    if (!database.objectStoreNames.contains("leases")) {
                        database.close();
                        resolve([]);
                        return;
                    }
                    const keys = database.transaction("leases").objectStore("leases").getAllKeys();
                    keys.onsuccess = () => {
                        database.close();
                        resolve(keys.result);
                    };
                };
            }),
    );
    await page.close();
    return leases;
}

// Run in the page before its scripts: counts the page scripts' requests to
// open an IndexedDB database (window.databaseOpens).
export function countDatabaseOpens() {
    window.databaseOpens = 0;
    const {open} = IDBFactory.prototype;
    IDBFactory.prototype.open = function (...args) {
        window.databaseOpens += 1;
        return open.apply(this, args);
    };
}

// Run in the page before its scripts: keeps the count of the page's timers
// still to run (window.timersLeft()): a timeout until it has run or is
// cleared, an interval until it is cleared.
export function countTimers() {
    const live = new Set();
    const {setTimeout: after, setInterval: every, clearTimeout, clearInterval} = window;
    window.setTimeout = (callback, ...rest) => {
        const id = after(
            (...args) => {
                live.delete(id);
                return typeof callback === "function" ? callback(...args) : undefined;
            },
            ...rest,
        );
        live.add(id);
        return id;
    };
    window.setInterval = (...args) => {
        const id = every(...args);
        live.add(id);
        return id;
    };
    for (const [name, clear] of [
        ["clearTimeout", clearTimeout],
        ["clearInterval", clearInterval],
    ]) {
        window[name] = id => {
            live.delete(id);
            return clear(id);
        };
    }
    window.timersLeft = () => live.size;
}

// The page's notice of a list that was not saved: its text while it shows,
// else null.
export function notice(page) {
    return page.$eval("#notice", element =>
        element.checkVisibility({visibilityProperty: true}) ? element.textContent : null,
    );
}

// The page's console lines of the game ("jatsi: ..."), as they come.
export function jatsiLines(page) {
    const lines = [];
    page.on("console", message => {
        if (message.text().startsWith("jatsi: ")) {
            lines.push(message.text());
        }
    });
    return lines;
}

// Plays a key script press by press, each once the game waits again.
export async function playThrough({page, session}, script) {
    let state = await gameState(page);
    for (const [k, press] of parseKeyScript(script).entries()) {
        await sendPress(session, press);
        state = await settled(page, state.waits, Patience, `after press ${k + 1} (${press.token})`);
    }
    return state;
}

export async function playAgain(game) {
    await game.page.click("#play-again");
    await game.page.waitForFunction(() => document.documentElement.dataset.game === "waiting", {
        polling: "mutation",
        timeout: Patience,
    });
}

// Until check(), run again and again, holds; fails with what after limit.
export async function eventually(check, what, limit = Patience) {
    const end = Date.now() + limit;
    for (let pause = 20; ; pause = Math.min(2 * pause, 250)) {
        if (await check()) {
            return;
        }
        if (Date.now() > end) {
            assert.fail(`${what}: not within ${limit} ms`);
        }
        await new Promise(resolve => setTimeout(resolve, pause));
    }
}

// Resolves with the Web Locks held in the context's origin, by name.
export async function heldLocks(context, site) {
    const page = await context.newPage();
    await page.goto(`${site.url}no-such-page`);
    const held = await page.evaluate(async () =>
        (await navigator.locks.query()).held.map(lock => lock.name),
    );
    await page.close();
    return held;
}

// A page of the site that does no game: for what another tab does meanwhile.
export async function otherTab(context, site, prepare) {
    const page = await context.newPage();
    if (prepare) {
        await page.evaluateOnNewDocument(prepare);
    }
    await page.goto(`${site.url}no-such-page`);
    return page;
}

// The list an earlier game of the same dice left, with its entry "Vanha".
export async function earlierList() {
    return (await headlessGame(withName(await replayKeys("whole_game.keys"), "Vanha <Enter>")))
        .list;
}

// The list as a page of the context without any fault finds it.
export async function listInContext(context, site) {
    const page = await context.newPage();
    await page.goto(`${site.url}no-such-page`);
    return page.evaluate(key => localStorage.getItem(key), ListKey);
}

// The orders in which names can be saved one after another.
export function orders(names) {
    if (names.length <= 1) {
        return [names];
    }
    return names.flatMap((name, i) =>
        orders(names.filter((_, j) => j !== i)).map(rest => [name, ...rest]),
    );
}
