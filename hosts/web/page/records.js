// The record of every game on the page: the line of each game the game
// hands over as it ends (docs/record.md), kept in IndexedDB, a database of
// its own apart from the top-ten list (localStorage) and the list's stamps,
// so that nothing done here can lose the list.
//
// Every change is one readwrite transaction of the store. The browser runs
// those of all tabs one after another and each commits whole or not at all,
// so two tabs ending games together both keep their lines, and an import
// reads the record and adds its new games as one step; no lock is needed
// beyond that, so the record is kept the same with Web Locks or without.
// A connection is opened for each step and closed after it, and closed at
// once when another tab asks for a version change; no step is waited on
// longer than StepMilliseconds (opening a database whose version change
// another tab holds up, a transaction). A step that fails says why in
// Finnish and changes nothing.

import {late as lateBy, openDatabase} from "./databases.js";

const Database = "jatsi-arkisto";
const Version = 1;
const Games = "games";
export const StepMilliseconds = 5000;

// A failure of the store, with why in Finnish.
export class RecordFailure extends Error {
    constructor(why, detail = why) {
        super(detail);
        this.why = why;
    }
}

function reasonOf(exception) {
    return exception?.message || exception?.name || String(exception);
}

// The Finnish words for what went wrong.
export function failureOf(exception) {
    if (exception instanceof RecordFailure) {
        return exception;
    }
    switch (exception?.name) {
        case "QuotaExceededError":
            return new RecordFailure("selaimen tallennustila on täynnä", reasonOf(exception));
        case "SecurityError":
        case "InvalidStateError":
            return new RecordFailure(
                "selain ei anna tämän sivun käyttää tallennustilaa",
                reasonOf(exception),
            );
        case "TimeoutError":
            return new RecordFailure(
                "toinen välilehti piti pelien arkistoa varattuna",
                reasonOf(exception),
            );
        default:
            return new RecordFailure("selaimen tallennustila ei toiminut", reasonOf(exception));
    }
}

function late(what) {
    return lateBy(what, StepMilliseconds);
}

// Resolves with an open connection that has the store, of this version or
// of a later one (another page of the site made it), used as it is.
async function open() {
    if (typeof indexedDB === "undefined" || !indexedDB) {
        throw new RecordFailure("selaimessa ei ole tallennustilaa pelien arkistolle");
    }
    return openDatabase({
        name: Database,
        version: Version,
        stores: [Games],
        storeOptions: {autoIncrement: true},
        milliseconds: StepMilliseconds,
        what: "the record",
    });
}

// Resolves with what work(store, done) passes to done once its transaction
// has committed; rejects with a RecordFailure, the transaction undone.
async function transact(mode, work) {
    let database;
    try {
        database = await open();
    } catch (exception) {
        throw failureOf(exception);
    }
    try {
        return await new Promise((resolve, reject) => {
            let result;
            let failure = null;
            let transaction;
            const timer = setTimeout(() => {
                failure = late("a transaction of the record");
                try {
                    transaction.abort();
                } catch {
                    // It has ended meanwhile.
                }
            }, StepMilliseconds);
            const undo = exception => {
                failure ??= exception;
                try {
                    transaction.abort();
                } catch {
                    // It has ended meanwhile.
                }
            };
            try {
                transaction = database.transaction(Games, mode);
            } catch (exception) {
                clearTimeout(timer);
                reject(failureOf(exception));
                return;
            }
            transaction.oncomplete = () => {
                clearTimeout(timer);
                resolve(result);
            };
            transaction.onabort = () => {
                clearTimeout(timer);
                reject(failureOf(failure ?? transaction.error));
            };
            try {
                work(
                    transaction.objectStore(Games),
                    value => {
                        result = value;
                    },
                    undo,
                );
            } catch (exception) {
                undo(exception);
            }
        });
    } finally {
        database.close();
    }
}

// Keeps a game's line; rejects with a RecordFailure, nothing kept.
export function keep(line) {
    return transact("readwrite", store => {
        store.add({line});
    });
}

// Resolves with every line kept, in the order the games ended.
export function lines() {
    return transact("readonly", (store, done) => {
        const request = store.getAll();
        request.onsuccess = () => done(request.result.map(({line}) => line));
    });
}

// Reads the lines and adds what decide(lines) gives, as one step: decide
// runs inside the transaction and must not wait; it returns {add: [lines to
// add], ...} or {refused, ...} (nothing added). Resolves with what decide
// returned once its lines are kept, all of them or, rejecting, none.
export function addAfterReading(decide) {
    return transact("readwrite", (store, done, undo) => {
        const request = store.getAll();
        request.onsuccess = () => {
            try {
                const decided = decide(request.result.map(({line}) => line));
                for (const line of decided.add ?? []) {
                    store.add({line});
                }
                done(decided);
            } catch (exception) {
                undo(exception);
            }
        };
    });
}
