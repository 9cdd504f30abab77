// The number of the last write made to each list under its lock, kept in
// IndexedDB. A tab reads localStorage from a copy of its own, which the
// browser brings up to date in the background, so a tab just given the lock
// may not see yet what the game that held it before wrote. IndexedDB is one
// database that every tab reads alike: its number tells the new holder which
// write to wait for. Where IndexedDB cannot be used, no number is known.

const Database = "jatsi";
const Store = "stamps";

function open() {
    return new Promise((resolve, reject) => {
        const request = indexedDB.open(Database, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(Store);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
    });
}

// Resolves with the result of one request on the store, once its
// transaction has committed.
async function transact(mode, makeRequest) {
    const database = await open();
    try {
        return await new Promise((resolve, reject) => {
            const transaction = database.transaction(Store, mode);
            const request = makeRequest(transaction.objectStore(Store));
            transaction.oncomplete = () => resolve(request.result);
            transaction.onabort = () => reject(transaction.error);
        });
    } finally {
        database.close();
    }
}

// The number recorded for key, 0 when there is none.
export async function recordedStamp(key) {
    try {
        return Number(await transact("readonly", store => store.get(key))) || 0;
    } catch {
        return 0;
    }
}

// Resolves once the number is recorded for every tab to read, or could not be.
export async function recordStamp(key, stamp) {
    try {
        await transact("readwrite", store => store.put(stamp, key));
    } catch {
        // The next holder then waits for no write of this one.
    }
}
