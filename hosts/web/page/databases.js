// Opening one of the page's IndexedDB databases, alike for each: the list's
// stamps (stamps.js) and the record of the games (records.js).
//
// The database is opened at its version and, where another page of the site
// made it at a later one, as it is; its stores are made where they are
// missing. No open is waited on longer than its step (another tab's
// connection can hold a version change up): one that runs late rejects with
// a TimeoutError, and the connection it opened late is closed. A connection
// closes at once when another tab asks for a version change, so that it
// holds no tab up.

// A step of the database that ran past its time: what, in words.
export function late(what, milliseconds) {
    return new DOMException(
        `IndexedDB: ${what} took longer than ${milliseconds} ms`,
        "TimeoutError",
    );
}

// One open of the database at version (undefined: as it is).
function openRequest({name, stores, storeOptions, milliseconds, what}, version) {
    return new Promise((resolve, reject) => {
        let timedOut = false;
        const timer = setTimeout(() => {
            timedOut = true;
            reject(late(`opening ${what}`, milliseconds));
        }, milliseconds);
        const fail = error => {
            clearTimeout(timer);
            reject(error);
        };
        let request;
        try {
            request = version === undefined ? indexedDB.open(name) : indexedDB.open(name, version);
        } catch (exception) {
            fail(exception);
            return;
        }
        request.onupgradeneeded = () => {
            const database = request.result;
            for (const store of stores) {
                if (!database.objectStoreNames.contains(store)) {
                    database.createObjectStore(store, storeOptions);
                }
            }
        };
        // Another tab's connection holds the version change up: the timer
        // bounds the wait.
        request.onblocked = () => {};
        request.onsuccess = () => {
            const database = request.result;
            database.onversionchange = () => database.close();
            if (timedOut) {
                database.close();
                return;
            }
            clearTimeout(timer);
            if (!stores.every(store => database.objectStoreNames.contains(store))) {
                database.close();
                fail(new DOMException(`IndexedDB: ${what} lacks its stores`, "NotFoundError"));
                return;
            }
            resolve(database);
        };
        request.onerror = () => fail(request.error);
    });
}

// Resolves with an open connection to the database that has its stores.
// database: {name, version, stores (their names), storeOptions (how a store
// is made), milliseconds (the longest an open may take), what (the
// database in words, for the errors)}.
export async function openDatabase(database) {
    try {
        return await openRequest(database, database.version);
    } catch (exception) {
        if (exception?.name !== "VersionError") {
            throw exception;
        }
        return openRequest(database, undefined);
    }
}
