// What tabs of the site share about each list in IndexedDB, which every tab
// reads alike (a tab reads localStorage from a copy of its own that the
// browser brings up to date in the background): the record of the last save
// made under the list's lock, { list: the value it stored }, and, where the
// browser has no Web Locks, the lease that stands for the lock, { owner,
// expires }, taken in a readwrite transaction (those of all tabs run one
// after another).
//
// No step here is waited on for longer than StepMilliseconds: opening the
// database (while another tab's version change is pending, say), its
// upgrade, a transaction. A step that runs late rejects, and what it opened
// late is closed.

import {late as lateBy, openDatabase} from "./databases.js";

const Database = "jatsi";
const Version = 2;
const Records = "stamps";
const Leases = "leases";
const StepMilliseconds = 2000;

function late(what) {
    return lateBy(what, StepMilliseconds);
}

// Resolves with an open connection that has both stores; a database of a
// later version (another page of the site made it) is used as it is, when
// it has them.
function open() {
    return openDatabase({
        name: Database,
        version: Version,
        stores: [Records, Leases],
        milliseconds: StepMilliseconds,
        what: "the database",
    });
}

// Resolves with what work (given the stores by name) returns, once its
// transaction has committed.
async function transact(mode, work) {
    const database = await open();
    try {
        return await new Promise((resolve, reject) => {
            const transaction = database.transaction([Records, Leases], mode);
            const timer = setTimeout(() => {
                try {
                    transaction.abort();
                } catch {
                    // It has ended meanwhile.
                }
                reject(late("a transaction"));
            }, StepMilliseconds);
            let result;
            transaction.oncomplete = () => {
                clearTimeout(timer);
                resolve(result);
            };
            transaction.onabort = () => {
                clearTimeout(timer);
                reject(
                    transaction.error ??
                        new DOMException("IndexedDB: the transaction was aborted", "AbortError"),
                );
            };
            work(
                {
                    records: transaction.objectStore(Records),
                    leases: transaction.objectStore(Leases),
                },
                value => {
                    result = value;
                },
            );
        });
    } finally {
        database.close();
    }
}

// Now in milliseconds since 1970, the same in every tab; Date may be
// another page script's.
function now() {
    return performance.timeOrigin + performance.now();
}

// The record of the last save of key: what it holds, undefined when there
// is none; rejects when IndexedDB cannot be used.
export function readRecord(key) {
    return transact("readonly", ({records}, answer) => {
        const request = records.get(key);
        request.onsuccess = () => answer(request.result);
    });
}

// Resolves once the record holds the value stored last; rejects when it
// could not be recorded.
export function writeRecord(key, list) {
    return transact("readwrite", ({records}) => records.put({list}, key));
}

// Resolves once key has no record: a holder that finds none waits for no
// save; rejects when IndexedDB cannot be used.
export function dropRecord(key) {
    return transact("readwrite", ({records}) => records.delete(key));
}

// Resolves with true when owner holds the lease of key for milliseconds
// from now (it was free, had expired, or was owner's), false when another
// tab holds it; rejects when IndexedDB cannot be used.
export function takeLease(key, owner, milliseconds) {
    return transact("readwrite", ({leases}, answer) => {
        const request = leases.get(key);
        request.onsuccess = () => {
            const lease = request.result;
            const at = now();
            const free =
                !lease ||
                typeof lease.expires !== "number" ||
                !(lease.expires > at) ||
                lease.expires > at + 10 * milliseconds ||
                lease.owner === owner;
            if (free) {
                leases.put({owner, expires: at + milliseconds}, key);
            }
            answer(free);
        };
    });
}

// Lets go of owner's lease of key; a lease of another owner stays.
export function dropLease(key, owner) {
    return transact("readwrite", ({leases}) => {
        const request = leases.get(key);
        request.onsuccess = () => {
            if (request.result?.owner === owner) {
                leases.delete(key);
            }
        };
    });
}
