// The browser shows what the desktop shows: a whole game played with real
// key presses gives, at every wait, the headless host's frame of that wait,
// and leaves the desktop's list file byte for byte.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { headlessGame, replayKeys, skipWithoutSite } from './lib/frames.mjs';
import { openGame, playAndCompare, startPlaying, storedList } from './lib/game.mjs';
import { browserSuite } from './lib/harness.mjs';

describe('the same pixels as the desktop', { skip: skipWithoutSite }, () => {
    const suite = browserSuite();

    test('a whole game, frame by frame, and its list', async () => {
        const keys = await replayKeys('whole_game.keys');
        const desktop = await headlessGame(keys);
        const game = await openGame(await suite.context(), suite.site);
        await startPlaying(game);
        await playAndCompare(game, keys, desktop);
        assert.deepEqual(await storedList(game.page), desktop.list);
        assert.deepEqual(game.errors, []);
    });
});
