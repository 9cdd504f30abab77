// The list in the browser's storage: a game ends normally when the storage
// is blocked or full, and says why on the console; tabs that end their games
// together all keep their entries, whether the first list is made then or was
// there, with or without Web Locks, and even when each tab sees the others'
// writes late; a lock another tab keeps makes the game give up; no wait
// under the lock lasts for ever.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { headlessGame, replayKeys, skipWithoutSite, withName } from './lib/frames.mjs';
import {
    ListKey, expectFrame, gameState, openGame, playAndCompare, putList, settled, startPlaying, storedList,
} from './lib/game.mjs';
import { browserSuite } from './lib/harness.mjs';
import { parseKeyScript, sendPress } from './lib/keys.mjs';

// How long a test waits for what the tabs do in the background.
const Patience = 60_000;

// The file operations of the list that read or write the storage, and those
// that only write it, as jatsi_frames --fail names them.
const Reading = ['test', 'open'];
const Writing = ['create', 'write', 'truncate'];
const failingWith = (error, operations) => operations.map((operation) => `${operation}=${error}`);

// Storage as a browser refuses it, run in the page before its scripts, and
// the file operations that fail the same way on the desktop.
const StorageFaults = [
    ['blocked, as with site data turned off', () => {
        Object.defineProperty(window, 'localStorage', {
            get() {
                throw new DOMException('Access is denied for this document.', 'SecurityError');
            },
        });
    }, failingWith('EACCES', [...Reading, ...Writing])],
    ['refusing every read and write', () => {
        for (const name of ['getItem', 'setItem', 'removeItem', 'key', 'clear']) {
            Storage.prototype[name] = () => {
                throw new DOMException('Access is denied for this document.', 'SecurityError');
            };
        }
    }, failingWith('EACCES', [...Reading, ...Writing])],
    ['full', () => {
        Storage.prototype.setItem = () => {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        };
    }, failingWith('ENOSPC', Writing)],
];

// Run in the page before its scripts: this tab sees what other tabs write
// to localStorage only a while after its own copy has it, and is told of it
// (the storage event) then. A browser keeps a copy of the storage in each
// tab's process and brings it up to date in the background, so a tab may
// read a value older than one another tab has written, even after that tab
// let go of a lock it wrote under; here always, for long enough to see it.
function laggingStorage(lagMilliseconds) {
    const { getItem, setItem } = Storage.prototype;
    // Per key: the value shown while other tabs' changes are on their way.
    const late = new Map();
    addEventListener('storage', (event) => {
        if (!event.isTrusted || event.storageArea !== localStorage) {
            return;
        }
        event.stopImmediatePropagation();
        const shown = late.get(event.key) ?? { value: event.oldValue, coming: 0 };
        shown.coming += 1;
        late.set(event.key, shown);
        setTimeout(() => {
            shown.coming -= 1;
            if (shown.coming === 0 && late.get(event.key) === shown) {
                late.delete(event.key);
            } else {
                shown.value = event.newValue;
            }
            dispatchEvent(new StorageEvent('storage', {
                key: event.key, oldValue: event.oldValue, newValue: event.newValue,
                url: event.url, storageArea: localStorage,
            }));
        }, lagMilliseconds);
    }, { capture: true });
    Storage.prototype.getItem = function (key) {
        return this === localStorage && late.has(key) ? late.get(key).value : getItem.call(this, key);
    };
    // The tab's own write is its copy's newest value at once.
    Storage.prototype.setItem = function (key, value) {
        if (this === localStorage) {
            late.delete(key);
        }
        return setItem.call(this, key, value);
    };
}
const StorageLag = 300;

// Run in the page before its scripts: as a page served over plain http
// away from localhost, it has no Web Locks; and with noDatabase, no
// IndexedDB either.
function withoutLocks(noDatabase) {
    Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });
    if (noDatabase) {
        Object.defineProperty(window, 'indexedDB', { get: () => undefined });
    }
}

// Run in the page before its scripts: localStorage refuses every write but
// the list's, as a full storage refuses a new key or a longer value.
function fullButForTheList(listKey) {
    const { setItem } = Storage.prototype;
    Storage.prototype.setItem = function (key, value) {
        if (this === localStorage && key !== listKey) {
            throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        }
        return setItem.call(this, key, value);
    };
}

// Run in the page before its scripts: IndexedDB refuses to store anything
// more, as a full disk makes it.
function databaseFull() {
    const { put, add } = IDBObjectStore.prototype;
    for (const [name, original] of [['put', put], ['add', add]]) {
        IDBObjectStore.prototype[name] = function (...args) {
            if (this.transaction.db.name === 'jatsi' && this.name !== 'leases') {
                throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
            }
            return original.apply(this, args);
        };
    }
}

// Run in the page before its scripts: counts the page scripts' waits for a
// change of another tab's storage to arrive (window.storageWaits).
function countStorageWaits() {
    window.storageWaits = 0;
    const { addEventListener: listen } = EventTarget.prototype;
    EventTarget.prototype.addEventListener = function (type, ...rest) {
        if (this === window && type === 'storage') {
            window.storageWaits += 1;
        }
        return listen.call(this, type, ...rest);
    };
}

// The page's console lines of the game ("jatsi: ..."), as they come.
function jatsiLines(page) {
    const lines = [];
    page.on('console', (message) => {
        if (message.text().startsWith('jatsi: ')) {
            lines.push(message.text());
        }
    });
    return lines;
}

// Plays a key script press by press, each once the game waits again.
async function playThrough({ page, session }, script) {
    let state = await gameState(page);
    for (const [k, press] of parseKeyScript(script).entries()) {
        await sendPress(session, press);
        state = await settled(page, state.waits, Patience, `after press ${k + 1} (${press.token})`);
    }
    return state;
}

async function playAgain(game) {
    await game.page.click('#play-again');
    await game.page.waitForFunction(() => document.documentElement.dataset.game === 'waiting',
                                    { polling: 'mutation', timeout: Patience });
}

// Until check(), run again and again, holds; fails with what after limit.
async function eventually(check, what, limit = Patience) {
    const end = Date.now() + limit;
    for (let pause = 20; ; pause = Math.min(2 * pause, 250)) {
        if (await check()) {
            return;
        }
        if (Date.now() > end) {
            assert.fail(`${what}: not within ${limit} ms`);
        }
        await new Promise((resolve) => setTimeout(resolve, pause));
    }
}

// Resolves with the Web Locks held in the context's origin, by name.
async function heldLocks(context, site) {
    const page = await context.newPage();
    await page.goto(`${site.url}no-such-page`);
    const held = await page.evaluate(async () => (await navigator.locks.query()).held.map((lock) => lock.name));
    await page.close();
    return held;
}

// A page of the site that does no game: for what another tab does meanwhile.
async function otherTab(context, site, prepare) {
    const page = await context.newPage();
    if (prepare) {
        await page.evaluateOnNewDocument(prepare);
    }
    await page.goto(`${site.url}no-such-page`);
    return page;
}

// The list an earlier game of the same dice left, with its entry "Vanha".
async function earlierList() {
    return (await headlessGame(withName(await replayKeys('whole_game.keys'), 'Vanha <Enter>'))).list;
}

// The list as a page of the context without any fault finds it.
async function listInContext(context, site) {
    const page = await context.newPage();
    await page.goto(`${site.url}no-such-page`);
    return page.evaluate((key) => localStorage.getItem(key), ListKey);
}

// The orders in which names can be saved one after another.
function orders(names) {
    if (names.length <= 1) {
        return [names];
    }
    return names.flatMap((name, i) =>
        orders(names.filter((_, j) => j !== i)).map((rest) => [name, ...rest]));
}

describe('the list in storage', { skip: skipWithoutSite, concurrency: 4 }, () => {
    const suite = browserSuite();

    for (const [how, fault, failing] of StorageFaults) {
        test(`with the storage ${how}, a whole game ends normally and the console says why`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            // What the desktop shows when the same file operations fail: a
            // list that cannot be read stays as the game started it, and one
            // that cannot be saved changes nothing on the screen.
            const desktop = await headlessGame(keys, null, failing);
            assert.equal(desktop.exitStatus, 0);
            const context = await suite.context(t);
            const game = await openGame(context, suite.site, { prepare: [[fault]] });
            const lines = jatsiLines(game.page);
            await startPlaying(game);
            const end = await playAndCompare(game, keys, desktop);
            assert.equal(end.game, 'ended');
            assert.equal(await game.page.evaluate(() => document.documentElement.dataset.exitStatus),
                         '0', 'the game ends as a clean one does');
            assert.deepEqual(game.errors, [], 'no uncaught exception in the page');
            assert.equal(await listInContext(context, suite.site), null);
            // The reason of the storage's refusal, and never a save answered as done.
            const reason = failing[0].endsWith('ENOSPC') ? 'No space left on device' : 'Permission denied';
            assert.ok(lines.some((line) => line.startsWith('jatsi: the top-ten list ') && line.includes(reason) &&
                                           /not (be )?saved/.test(line)),
                      lines.join('\n'));
        });
    }

    test('a stored value that is not base64 is shown as a list that cannot be read, and stays', async (t) => {
        const keys = await replayKeys('whole_game.keys');
        // As a file there that cannot be opened.
        const desktop = await headlessGame(keys, await earlierList(), ['open=EIO']);
        const context = await suite.context(t);
        const page = await otherTab(context, suite.site);
        const notBase64 = 'dGhpcyBpcyBub3Q=!not base64';
        await page.evaluate((key, value) => localStorage.setItem(key, value), ListKey, notBase64);
        const game = await openGame(context, suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.equal(await listInContext(context, suite.site), notBase64);
        assert.deepEqual(game.errors, []);
    });

    test('a stored list longer than 200 bytes keeps its tail', async (t) => {
        const keys = await replayKeys('whole_game.keys');
        const start = Buffer.concat([await earlierList(), Buffer.from('the tail of a longer file: ' + 'x'.repeat(40))]);
        const desktop = await headlessGame(keys, start);
        assert.equal(desktop.list.length, start.length);
        const context = await suite.context(t);
        await putList(context, suite.site, start);
        const game = await openGame(context, suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        const stored = await storedList(game.page);
        assert.deepEqual(stored, desktop.list);
        assert.deepEqual(stored.subarray(200), start.subarray(200));
        assert.notDeepEqual(stored.subarray(0, 200), start.subarray(0, 200), 'the entry is saved');
    });

    // Tabs whose games end together, with the list they find at first, each
    // with the others' writes coming late, and the browser as prepared.
    const Together = [
        { what: 'two tabs, no list yet', names: ['Eka', 'Toka'], frames: true },
        { what: 'two tabs, a list already there', names: ['Eka', 'Toka'], list: true, frames: true },
        { what: 'two tabs without Web Locks, no list yet', names: ['Eka', 'Toka'], prepare: [[withoutLocks, false]] },
        { what: 'two tabs without Web Locks, a list already there', names: ['Eka', 'Toka'], list: true,
          prepare: [[withoutLocks, false]] },
        { what: 'three tabs without Web Locks, no list yet', names: ['Eka', 'Toka', 'Kolmas'],
          prepare: [[withoutLocks, false]] },
        { what: 'two tabs, a list there and localStorage full for any other key', names: ['Eka', 'Toka'], list: true,
          prepare: [[fullButForTheList, ListKey]] },
        { what: 'two tabs, a list there and the count of saves at 2^53', names: ['Eka', 'Toka'], list: true,
          stamp: '9007199254740992' },
    ];
    for (const { what, names, list, frames, prepare = [], stamp } of Together) {
        test(`tabs that end their games together all keep their entries: ${what}`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            const start = list ? await earlierList() : null;
            const context = await suite.context(t);
            if (start) {
                await putList(context, suite.site, start);
            }
            if (stamp) {
                const page = await otherTab(context, suite.site);
                await page.evaluate((value) => localStorage.setItem('jatsi-stamp.vornakip.dat', value), stamp);
                await page.close();
            }
            const tabs = [];
            for (const name of names) {
                // Each tab plays to its name typed, the Enter still to come.
                const typed = withName(keys, name);
                const game = await openGame(context, suite.site,
                                            { prepare: [[laggingStorage, StorageLag], ...prepare] });
                await startPlaying(game);
                tabs.push({ game, state: await playAndCompare(game, typed, await headlessGame(typed, start)) });
            }
            const [enter] = parseKeyScript('<Enter>');
            await Promise.all(tabs.map(({ game }) => sendPress(game.session, enter)));
            await Promise.all(tabs.map(({ game, state }) => settled(game.page, state.waits, Patience)));

            // Whichever saved first, each next one read the list again before saving.
            const ended = (name) => withName(keys, `${name} <Enter>`);
            const chains = [];
            for (const order of orders(names)) {
                let saved = start;
                const games = new Map();
                for (const name of order) {
                    const game = await headlessGame(ended(name), saved);
                    games.set(name, game);
                    saved = game.list;
                }
                chains.push({ order, games, list: saved });
            }
            // Once every tab's copy holds every write.
            let chain;
            await eventually(async () => {
                const stored = await Promise.all(tabs.map(({ game }) => storedList(game.page)));
                chain = chains.find(({ list: all }) => stored.every((one) => one?.equals(all)));
                return chain !== undefined;
            }, 'every tab sees one list that holds every entry, one saved after another');
            if (frames) {
                for (const [i, name] of names.entries()) {
                    const game = chain.games.get(name);
                    await expectFrame(tabs[i].game.page, game.frame(game.waits),
                                      `${name}, saved ${chain.order.indexOf(name) + 1}.`);
                }
            }
            for (const { game } of tabs) {
                assert.deepEqual(game.errors, []);
            }
        });
    }

    // With neither Web Locks nor IndexedDB nothing keeps two tabs apart.
    for (const [beginning, startingList] of [['no list yet', async () => null], ['a list there', earlierList]]) {
        test(`with no lock of any kind, a game saves and the console says so, with ${beginning}`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            const start = await startingList();
            const desktop = await headlessGame(keys, start, start ? ['lock=ENOLCK'] : []);
            const context = await suite.context(t);
            if (start) {
                await putList(context, suite.site, start);
            }
            const game = await openGame(context, suite.site, { prepare: [[withoutLocks, true]] });
            const lines = jatsiLines(game.page);
            await startPlaying(game);
            await playAndCompare(game, keys, desktop);
            assert.deepEqual(await storedList(game.page), desktop.list);
            assert.equal(lines.length, 1, lines.join('\n'));
            assert.match(lines[0], new RegExp('^jatsi: vornakip\\.dat could not be locked \\(.+\\); ' +
                                              'a game ending at the same time may lose its entry$'));
            assert.deepEqual(game.errors, []);
        });
    }

    // Another tab keeps IndexedDB's version change from ending.
    const PendingVersionChanges = [
        ['a version change waits for a connection that stays open', async () => {
            const open = (...args) => new Promise((resolve) => {
                const request = indexedDB.open(...args);
                request.onsuccess = () => resolve(request.result);
                request.onblocked = () => resolve('blocked');
            });
            // Deaf to versionchange, as a careless page is.
            await open('jatsi');
            return open('jatsi', 99);
        }],
        ['another tab opened it at a higher version and its upgrade never ends', () => new Promise((resolve) => {
            const request = indexedDB.open('jatsi', 99);
            request.onupgradeneeded = () => {
                const store = request.result.createObjectStore('busy');
                const spin = () => {
                    store.get(0).onsuccess = spin;
                };
                spin();
                resolve('upgrading');
            };
        })],
    ];
    for (const [how, block] of PendingVersionChanges) {
        test(`when ${how}, the game saves and lets go of the lock`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            const start = await earlierList();
            const desktop = await headlessGame(keys, start);
            const context = await suite.context(t);
            await putList(context, suite.site, start);
            const blocker = await otherTab(context, suite.site);
            await blocker.evaluate(block);
            const game = await openGame(context, suite.site);
            await startPlaying(game);
            await playAndCompare(game, keys, desktop);
            assert.deepEqual(await storedList(game.page), desktop.list);
            await eventually(async () => !(await heldLocks(context, suite.site)).includes(ListKey),
                             'the lock is let go');
            assert.deepEqual(game.errors, []);
        });
    }

    test('with IndexedDB full, a game saves and the console says its save is not recorded', async (t) => {
        const keys = await replayKeys('whole_game.keys');
        const start = await earlierList();
        const desktop = await headlessGame(keys, start);
        const context = await suite.context(t);
        await putList(context, suite.site, start);
        const game = await openGame(context, suite.site, { prepare: [[databaseFull]] });
        const lines = jatsiLines(game.page);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(await storedList(game.page), desktop.list);
        await eventually(() => lines.length > 0, 'a line on the console');
        assert.equal(lines.length, 1, lines.join('\n'));
        assert.match(lines[0], /^jatsi: the save of vornakip\.dat could not be recorded for the other tabs \(.+\); /);
        assert.deepEqual(game.errors, []);
    });
});

// What the last save left that cannot be a count of saves: in localStorage
// (the count's key) and in IndexedDB (the record of the last save).
const Unreadable = [
    ['9007199254740992', 2 ** 53],
    ['Infinity', Infinity],
    ['1e400', 'garbage'],
    ['garbage', -5],
    ['', NaN],
    ['NaN', { list: 5 }],
    ['-5', 1.5],
];

describe('a count of saves that cannot be read', { skip: skipWithoutSite, concurrency: true }, () => {
    const suite = browserSuite();

    for (const [stored, recorded] of Unreadable) {
        test(`makes no save wait: ${JSON.stringify(stored)} stored, ${String(recorded)} recorded`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            // Each game to its end: the name, then the final key.
            const ended = (name) => withName(keys, `${name} <Enter> x`);
            const first = await headlessGame(ended('Eka'));
            const second = await headlessGame(ended('Toka'), first.list);
            const context = await suite.context(t);
            const game = await openGame(context, suite.site, { prepare: [[countStorageWaits]] });
            await startPlaying(game);
            await playThrough(game, ended('Eka'));
            assert.deepEqual(await storedList(game.page), first.list);
            await game.page.evaluate(async (value, record) => {
                localStorage.setItem('jatsi-stamp.vornakip.dat', value);
                const database = await new Promise((resolve, reject) => {
                    const request = indexedDB.open('jatsi');
                    request.onsuccess = () => resolve(request.result);
                    request.onerror = () => reject(request.error);
                });
                await new Promise((resolve, reject) => {
                    const transaction = database.transaction('stamps', 'readwrite');
                    const store = transaction.objectStore('stamps');
                    store.getAllKeys().onsuccess = (event) => {
                        for (const key of event.target.result) {
                            store.put(record === 'NaN' ? NaN : record, key);
                        }
                    };
                    transaction.oncomplete = resolve;
                    transaction.onerror = () => reject(transaction.error);
                });
                database.close();
                window.storageWaits = 0;
            }, stored, Number.isNaN(recorded) ? 'NaN' : recorded);
            await playAgain(game);
            await startPlaying(game);
            await playThrough(game, ended('Toka'));
            assert.deepEqual(await storedList(game.page), second.list);
            assert.equal(await game.page.evaluate(() => window.storageWaits), 0,
                         'the save waited for no write of another tab');
            assert.deepEqual(game.errors, []);
        });
    }
});

// Another tab keeps the lock for good: the game waits for it as long as the
// desktop's does, then saves nothing and ends as usual.
const HeldLocks = [
    ['a Web Lock', null, async (key) => {
        navigator.locks.request(key, () => new Promise(() => {}));
        await new Promise((resolve) => {
            const look = async () => ((await navigator.locks.query()).held.length ? resolve() : setTimeout(look, 10));
            look();
        });
    }],
    ['the lease in IndexedDB, without Web Locks', [withoutLocks, false], (key) => new Promise((resolve, reject) => {
        const request = indexedDB.open('jatsi', 2);
        request.onupgradeneeded = () => {
            request.result.createObjectStore('stamps');
            request.result.createObjectStore('leases');
        };
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
            const database = request.result;
            const transaction = database.transaction('leases', 'readwrite');
            transaction.objectStore('leases').put(
                { owner: 'another tab', expires: performance.timeOrigin + performance.now() + 60_000 }, key);
            transaction.oncomplete = () => {
                database.close();
                resolve();
            };
        };
    })],
];

describe('the lock held by another tab', { skip: skipWithoutSite, concurrency: true }, () => {
    const suite = browserSuite();

    for (const [lock, prepare, hold] of HeldLocks) {
        for (const [beginning, startingList, fault] of [['a list there', earlierList, 'lock=EAGAIN'],
                                                         ['no list yet', async () => null, 'create=EAGAIN']]) {
            test(`the lock held by another tab: the game gives up, writes nothing, ends normally (${lock}, ${beginning})`,
                 async (t) => {
                     const keys = await replayKeys('whole_game.keys');
                     const start = await startingList();
                     const desktop = await headlessGame(keys, start, [fault]);
                     const context = await suite.context(t);
                     if (start) {
                         await putList(context, suite.site, start);
                     }
                     const other = await otherTab(context, suite.site);
                     await other.evaluate(hold, ListKey);
                     const game = await openGame(context, suite.site, { prepare: prepare ? [prepare] : [] });
                     await startPlaying(game);
                     const typed = withName(keys, 'P<0x94>ll<0x94> <Space> <0x8E>rr<0x84>');
                     const state = await playAndCompare(game, typed, await headlessGame(typed, start));
                     const [enter] = parseKeyScript('<Enter>');
                     await sendPress(game.session, enter);
                     await settled(game.page, state.waits, Patience);
                     const end = await playThrough(game, keys.slice(keys.lastIndexOf('<Enter>') + '<Enter>'.length));
                     assert.equal(end.game, 'ended');
                     assert.equal(await game.page.evaluate(() => document.documentElement.dataset.exitStatus), '0');
                     await expectFrame(game.page, desktop.frame(desktop.waits), 'at the end');
                     assert.deepEqual(await storedList(game.page), start, 'nothing is written');
                     assert.deepEqual(game.errors, []);
                 });
        }
    }
});
