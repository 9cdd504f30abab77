// The list in the browser's storage: a game ends normally when the storage
// is blocked or full, and two tabs that end their games together both keep
// their entries, whether the first list is made then or was there, and even
// when each tab sees the other's writes late; without Web Locks a game still
// saves.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { headlessGame, replayKeys, skipWithoutSite, withName } from './lib/frames.mjs';
import {
    ListKey, expectFrame, openGame, playAndCompare, putList, settled, startPlaying, storedList,
} from './lib/game.mjs';
import { browserSuite } from './lib/harness.mjs';
import { parseKeyScript, sendPress } from './lib/keys.mjs';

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

describe('the list in storage', { skip: skipWithoutSite }, () => {
    const suite = browserSuite();

    for (const [how, fault, failing] of StorageFaults) {
        test(`with the storage ${how}, a whole game ends normally`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            // What the desktop shows when the same file operations fail: a
            // list that cannot be read stays as the game started it, and one
            // that cannot be saved changes nothing on the screen.
            const desktop = await headlessGame(keys, null, failing);
            assert.equal(desktop.exitStatus, 0);
            const context = await suite.context(t);
            const game = await openGame(context, suite.site, { prepare: [[fault]] });
            await startPlaying(game);
            const end = await playAndCompare(game, keys, desktop);
            assert.equal(end.game, 'ended');
            assert.equal(await game.page.evaluate(() => document.documentElement.dataset.exitStatus),
                         '0', 'the game ends as a clean one does');
            assert.deepEqual(game.errors, [], 'no uncaught exception in the page');
            assert.equal(await listInContext(context, suite.site), null);
        });
    }

    test('without Web Locks, a game saves into the list there and says it had no lock', async (t) => {
        const keys = await replayKeys('whole_game.keys');
        const start = await earlierList();
        const desktop = await headlessGame(keys, start, ['lock=ENOLCK']);
        const context = await suite.context(t);
        await putList(context, suite.site, start);
        // As a page served over plain http away from localhost has none.
        const game = await openGame(context, suite.site, { prepare: [[() => {
            Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });
        }]] });
        const warnings = [];
        game.page.on('console', (message) => {
            if (message.type() === 'warn' && message.text().startsWith('jatsi: ')) {
                warnings.push(message.text());
            }
        });
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(await storedList(game.page), desktop.list);
        assert.equal(warnings.length, 1, warnings.join('\n'));
        assert.match(warnings[0], new RegExp('^jatsi: vornakip\\.dat could not be locked \\(.+\\); ' +
                                             'a game ending at the same time may lose its entry$'));
        assert.deepEqual(game.errors, []);
    });

    // The list the two tabs find at first: none, or an earlier game's.
    const Beginnings = [
        ['no list yet', async () => null],
        ['a list already there', earlierList],
    ];
    for (const [beginning, startingList] of Beginnings) {
        test(`two tabs that end their games together both keep their entries, with ${beginning}`, async (t) => {
            const keys = await replayKeys('whole_game.keys');
            const start = await startingList();
            const context = await suite.context(t);
            if (start) {
                await putList(context, suite.site, start);
            }
            const names = ['Eka', 'Toka'];
            const tabs = [];
            for (const name of names) {
                // Each tab plays to its name typed, the Enter still to come.
                const typed = withName(keys, name);
                const game = await openGame(context, suite.site, { prepare: [[laggingStorage, StorageLag]] });
                await startPlaying(game);
                tabs.push({ game, state: await playAndCompare(game, typed, await headlessGame(typed, start)) });
            }
            const [enter] = parseKeyScript('<Enter>');
            await Promise.all(tabs.map(({ game }) => sendPress(game.session, enter)));
            await Promise.all(tabs.map(({ game, state }) => settled(game.page, state.waits)));
            // Past the lag, both tabs' copies hold every write.
            await sleep(StorageLag * 2);

            // Whichever saved first, the other read its list again before saving.
            const ended = (name) => withName(keys, `${name} <Enter>`);
            const alone = await Promise.all(names.map((name) => headlessGame(ended(name), start)));
            const after = await Promise.all(names.map((name, i) => headlessGame(ended(name), alone[1 - i].list)));
            const stored = await storedList(tabs[0].game.page);
            assert.deepEqual(await storedList(tabs[1].game.page), stored, 'both tabs see the same list');
            const second = after.findIndex((game) => stored?.equals(game.list));
            assert.notEqual(second, -1, 'the stored list holds both entries, one saved after the other');
            const first = 1 - second;
            await expectFrame(tabs[first].game.page, alone[first].frame(alone[first].waits),
                              `${names[first]}, saved first`);
            await expectFrame(tabs[second].game.page, after[second].frame(after[second].waits),
                              `${names[second]}, saved second`);
            for (const { game } of tabs) {
                assert.deepEqual(game.errors, []);
            }
        });
    }
});
