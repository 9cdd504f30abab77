// The game's one file in localStorage: the key "jatsi." + its name holds the
// same bytes as the desktop's file, as standard base64 with padding. A
// missing key is no file. Every call answers with the module's own error
// numbers (errno.ENOENT ...), never throws, and changes the stored value
// only with one whole setItem, so a failed write leaves the old list.
//
// Games in several tabs share the file under a lock of its key: a game
// holds it from lockFile to closeFile, and createFile takes it to look for
// the file and make it as one step. The lock is the browser's Web Lock, or
// where the page has no Web Locks (plain http away from localhost) a lease
// in IndexedDB (stamps.js). Each tab reads localStorage from a copy of its
// own that the browser brings up to date in the background, so the value
// the last holder stored is recorded in IndexedDB, and a game given the
// lock waits until its copy holds that value before it reads.
//
// Every wait under the lock has an end (LockWaitMilliseconds, and each step
// of IndexedDB its own), and the lock is let go on every path.
//
// Where the game says that it did not save the list, the page tells the
// player why in Finnish (unsavedNotice), from the storage call that failed
// last: each call that fails keeps its reason.

// The records and leases in IndexedDB (stamps.js), loaded the first time a
// lock is taken, not with the page: the game's first frame needs none of
// them. A module that cannot be loaded fails as IndexedDB would.
let stampsLoading = null;
function stamps() {
    stampsLoading ??= import("./stamps.js").catch(error => {
        stampsLoading = null;
        throw error;
    });
    return stampsLoading;
}

const KeyPrefix = "jatsi.";
// How long a game waits for another one (another tab) to let go of the list,
// as the desktop's game does, and then for the last holder's save to reach
// this tab: a holder lets go well within the wait of the next.
const LockWaitMilliseconds = 10000;
const CatchUpMilliseconds = 4000;
// A lease of a tab that has gone ends this long after it was last renewed;
// its holder renews it while it holds it.
const LeaseMilliseconds = 8000;
const LeaseRenewMilliseconds = 2000;
// The pauses between looks at a lease another tab holds grow to this.
const LeasePollMilliseconds = 400;

const sleep = milliseconds => new Promise(resolve => setTimeout(resolve, milliseconds));

// A name for this tab's leases no other tab has.
function ownerName() {
    return Array.from(crypto.getRandomValues(new Uint32Array(4)), word => word.toString(16)).join(
        "-",
    );
}

function reasonOf(exception) {
    return exception?.message || exception?.name || String(exception);
}
const Base64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

function encode(bytes) {
    let text = "";
    for (const byte of bytes) {
        text += String.fromCharCode(byte);
    }
    return btoa(text);
}

// The bytes of a stored value, or null for one that is not base64.
function decode(value) {
    if (!Base64.test(value)) {
        return null;
    }
    return Uint8Array.from(atob(value), character => character.charCodeAt(0));
}

// Why a stored value that is not base64 is no list to read.
const NotTheGames = "tallennettu arvo ei ole pelin lista";

export class List {
    // errno: the module's error numbers by name.
    constructor(errno) {
        this.errno = errno;
        this.handles = new Map();
        this.nextHandle = 1;
        // Why the storage call that failed last did, in Finnish; null
        // while none has.
        this.failure = null;
    }

    // The Finnish words for an error of the storage or the lock.
    wordsOf(error) {
        switch (error) {
            case this.errno.ENOSPC:
                return "selaimen tallennustila on täynnä";
            case this.errno.EACCES:
                return "selain ei anna tämän sivun käyttää tallennustilaa";
            case this.errno.EAGAIN:
                return `toinen peli piti sitä lukittuna ${LockWaitMilliseconds / 1000} sekuntia`;
            default:
                return "selaimen tallennustila ei toiminut";
        }
    }

    // Keeps why a call failed (while reading the list, or saving it): the
    // error, for the caller to answer with.
    failed(error, reading, words = this.wordsOf(error)) {
        this.failure = reading ? `sitä ei voitu lukea (${words})` : words;
        return error;
    }

    // The page's line for a list the game said it did not save: why, as the
    // last call that failed tells it.
    unsavedNotice() {
        const why = this.failure;
        this.failure = null;
        return why ? `Listaa ei tallennettu: ${why}.` : "Listaa ei tallennettu.";
    }

    // The error a failed storage call stands for: a full storage, storage
    // turned off or denied, or anything else.
    errorOf(exception) {
        switch (exception?.name) {
            case "QuotaExceededError":
                return this.errno.ENOSPC;
            case "SecurityError":
                return this.errno.EACCES;
            default:
                return this.errno.EIO;
        }
    }

    // The stored value of a name (null when there is none), or the error.
    stored(key) {
        try {
            return {value: localStorage.getItem(key)};
        } catch (exception) {
            return {error: this.errorOf(exception)};
        }
    }

    // Stores the bytes whole: 0, or the error that left the old value. A
    // write under the lock (hold) is kept there for the next holder.
    store(key, bytes, hold) {
        const value = encode(bytes);
        try {
            localStorage.setItem(key, value);
        } catch (exception) {
            return this.failed(this.errorOf(exception), false);
        }
        if (hold) {
            hold.written = value;
        }
        return 0;
    }

    // 1 when the name holds a file, 0 when not, or the error's negative.
    test(name) {
        const {value, error} = this.stored(KeyPrefix + name);
        if (error) {
            return -this.failed(error, true);
        }
        return value === null ? 0 : 1;
    }

    // A handle on the file's bytes, or the error's negative. A value that
    // is not base64 is a file that cannot be read.
    open(name) {
        const key = KeyPrefix + name;
        const {value, error} = this.stored(key);
        if (error) {
            return -this.failed(error, true);
        }
        if (value === null) {
            return -this.errno.ENOENT;
        }
        const bytes = decode(value);
        if (bytes === null) {
            return -this.failed(this.errno.EIO, true, NotTheGames);
        }
        const handle = this.nextHandle++;
        // unreadable: the error of a read under the lock that found no list
        // of the game's, which every later read and write answers with.
        this.handles.set(handle, {name, key, bytes, hold: null, unreadable: 0});
        return handle;
    }

    // Resolves with 0 once a new file holds the bytes, with EEXIST when the
    // name holds one already, or with the error; EAGAIN when another game
    // keeps the lock. Where the browser has no lock of any kind, the look
    // and the write are two steps, and two tabs making the first list at the
    // same moment may lose one of them: the console says so.
    async create(name, bytes) {
        const key = KeyPrefix + name;
        const hold = await this.hold(name);
        if (hold === this.errno.ENOLCK) {
            console.warn(
                `jatsi: ${name} could not be locked (this browser has no locks); ` +
                    "a game ending at the same time may lose its entry",
            );
            return this.createNow(key, bytes, null);
        }
        if (typeof hold === "number") {
            return this.failed(hold, false);
        }
        try {
            return this.createNow(key, bytes, hold);
        } finally {
            await this.letGo(hold);
        }
    }

    createNow(key, bytes, hold) {
        const {value, error} = this.stored(key);
        if (error) {
            return this.failed(error, false);
        }
        if (value !== null) {
            return this.errno.EEXIST;
        }
        return this.store(key, bytes, hold);
    }

    // Resolves with 0 once this game holds the file's lock until close, the
    // handle holding what the game that held it before saved; with EAGAIN
    // when another game keeps it too long, ENOLCK where the browser has no
    // locks. What another game stored meanwhile is read as open reads it: a
    // value that cannot be read, or is not base64, makes every read of the
    // handle fail, so the game leaves it as it is. A value gone meanwhile
    // leaves the bytes read at open.
    async lock(handle) {
        const file = this.handles.get(handle);
        if (!file) {
            return this.errno.EBADF;
        }
        const hold = await this.hold(file.name);
        if (typeof hold === "number") {
            return hold === this.errno.ENOLCK ? hold : this.failed(hold, false);
        }
        file.hold = hold;
        const {value, error} = this.stored(file.key);
        if (error) {
            file.unreadable = this.failed(error, true);
        } else if (value !== null) {
            const bytes = decode(value);
            if (bytes === null) {
                file.unreadable = this.failed(this.errno.EIO, true, NotTheGames);
            } else {
                file.bytes = bytes;
            }
        }
        return 0;
    }

    // Resolves with the lock of a name held, once this tab's copy of the
    // storage holds the value the last holder stored: { name, key, release,
    // written (the value this holder stored last, or null) }; or with EAGAIN
    // when another game keeps the lock past the wait, ENOLCK where no lock
    // of any kind can be had. Only a lock that another game holds, or a save
    // that has not reached this tab yet, starts a timer.
    async hold(name) {
        const key = KeyPrefix + name;
        const lock = await this.acquire(key);
        if (typeof lock === "number") {
            return lock;
        }
        const hold = {name, key, release: lock, written: null};
        try {
            await this.caughtUp(hold);
        } catch (exception) {
            await this.letGo(hold);
            throw exception;
        }
        return hold;
    }

    // Resolves with the function that lets go of the lock of key once it is
    // held, or with EAGAIN or ENOLCK.
    async acquire(key) {
        if (navigator.locks) {
            try {
                return await this.webLock(key);
            } catch (exception) {
                if (exception?.name === "AbortError") {
                    return this.errno.EAGAIN;
                }
                // Web Locks refused here (an opaque origin, say): the lease.
            }
        }
        return this.lease(key);
    }

    // Resolves with the release of the Web Lock of key; rejects with an
    // AbortError when another tab keeps it past the wait.
    async webLock(key) {
        const release = await this.request(key, {ifAvailable: true});
        if (release) {
            return release;
        }
        const giveUp = new AbortController();
        const timer = setTimeout(() => giveUp.abort(), LockWaitMilliseconds);
        try {
            return await this.request(key, {signal: giveUp.signal});
        } finally {
            clearTimeout(timer);
        }
    }

    // Resolves with the release of a granted lock, or null when it is not.
    request(key, options) {
        return new Promise((resolve, reject) => {
            navigator.locks
                .request(key, options, granted => {
                    if (!granted) {
                        resolve(null);
                        return undefined;
                    }
                    return new Promise(release => resolve(release));
                })
                .catch(reject);
        });
    }

    // The lock as a lease in IndexedDB, looked at again with growing pauses
    // while another tab holds it: resolves with its release, renewed until
    // then, or with EAGAIN when it stays taken past the wait, ENOLCK where
    // IndexedDB cannot be used either. A look that runs late (another tab's
    // version change of the database is pending, say) is a lease not had:
    // the lock may be held meanwhile, and saving without it could lose that
    // game's entry.
    async lease(key) {
        if (typeof indexedDB === "undefined" || !indexedDB) {
            return this.errno.ENOLCK;
        }
        this.owner ??= ownerName();
        const owner = this.owner;
        const giveUp = performance.now() + LockWaitMilliseconds;
        for (let pause = 20; ; pause = Math.min(2 * pause, LeasePollMilliseconds)) {
            try {
                if (await (await stamps()).takeLease(key, owner, LeaseMilliseconds)) {
                    break;
                }
            } catch (exception) {
                if (exception?.name !== "TimeoutError") {
                    return this.errno.ENOLCK;
                }
            }
            const left = giveUp - performance.now();
            if (left <= 0) {
                return this.errno.EAGAIN;
            }
            await sleep(Math.min(left, pause * (0.5 + Math.random())));
        }
        const renewal = setInterval(() => {
            stamps()
                .then(({takeLease}) => takeLease(key, owner, LeaseMilliseconds))
                .catch(() => {});
        }, LeaseRenewMilliseconds);
        return async () => {
            clearInterval(renewal);
            try {
                await (await stamps()).dropLease(key, owner);
            } catch {
                // It ends by itself LeaseMilliseconds after its last renewal.
            }
        };
    }

    // Resolves, with the lock held, once this tab's copy of the storage holds
    // the value the last holder stored, or the wait for it is over (the
    // console then says so). A record that cannot be read or holds no
    // string tells of no save to wait for.
    async caughtUp(hold) {
        let record;
        try {
            record = await (await stamps()).readRecord(hold.key);
        } catch {
            return;
        }
        const expected = record?.list;
        if (typeof expected !== "string") {
            return;
        }
        const arrived = () => this.stored(hold.key).value === expected;
        if (arrived()) {
            return;
        }
        await new Promise(resolve => {
            const check = () => {
                if (arrived()) {
                    done();
                }
            };
            const done = () => {
                clearTimeout(timer);
                removeEventListener("storage", check);
                resolve();
            };
            const timer = setTimeout(done, CatchUpMilliseconds);
            addEventListener("storage", check);
        });
        if (!arrived()) {
            console.warn(
                `jatsi: tiedoston ${hold.name} viimeisin tallennus ei ehtinyt tähän välilehteen ` +
                    `${CatchUpMilliseconds / 1000} sekunnissa; lista luetaan sellaisena kuin se tässä on`,
            );
        }
    }

    // Resolves once a held lock is let go, after the value its holder
    // stored is recorded for the next holder. When it cannot be recorded
    // (the storage is full, say), the record of the save before goes too,
    // lest a next holder wait for it, and the console says what may follow.
    async letGo(hold) {
        try {
            if (hold.written !== null) {
                try {
                    await (await stamps()).writeRecord(hold.key, hold.written);
                } catch (exception) {
                    try {
                        await (await stamps()).dropRecord(hold.key);
                    } catch {
                        // Then IndexedDB can be used for nothing.
                    }
                    console.warn(
                        `jatsi: tiedoston ${hold.name} tallennusta ei voitu merkitä muille välilehdille ` +
                            `(${reasonOf(exception)}); pian sen jälkeen toisessa välilehdessä päättyvä ` +
                            "peli voi lukea listan ilman sitä",
                    );
                }
            }
        } finally {
            await hold.release();
        }
    }

    // Up to count bytes from offset, or the error's negative.
    read(handle, offset, count) {
        const file = this.handles.get(handle);
        if (!file) {
            return -this.errno.EBADF;
        }
        if (file.unreadable) {
            return -file.unreadable;
        }
        return file.bytes.subarray(offset, offset + count);
    }

    // Writes bytes at offset and stores the whole file at once: the count
    // written, or the error's negative with the file as it was. A file that
    // could not be read under the lock is not written over.
    write(handle, offset, bytes) {
        const file = this.handles.get(handle);
        if (!file) {
            return -this.errno.EBADF;
        }
        if (file.unreadable) {
            return -file.unreadable;
        }
        const next = new Uint8Array(Math.max(file.bytes.length, offset + bytes.length));
        next.set(file.bytes);
        next.set(bytes, offset);
        const error = this.commit(file, next);
        return error ? -error : bytes.length;
    }

    truncate(handle, size) {
        const file = this.handles.get(handle);
        if (!file) {
            return this.errno.EBADF;
        }
        if (file.unreadable) {
            return file.unreadable;
        }
        const next = new Uint8Array(size);
        next.set(file.bytes.subarray(0, size));
        return this.commit(file, next);
    }

    // Stores the file's next bytes: 0, or the error that kept the old ones.
    commit(file, next) {
        const error = this.store(file.key, next, file.hold);
        if (!error) {
            file.bytes = next;
        }
        return error;
    }

    // Every setItem is whole at once: nothing is left to flush.
    flush(handle) {
        return this.handles.has(handle) ? 0 : this.errno.EBADF;
    }

    close(handle) {
        const file = this.handles.get(handle);
        if (!file) {
            return this.errno.EBADF;
        }
        if (file.hold) {
            this.letGo(file.hold).catch(() => {});
        }
        this.handles.delete(handle);
        return 0;
    }

    // The instance has ended: every lock it held goes.
    closeAll() {
        for (const handle of [...this.handles.keys()]) {
            this.close(handle);
        }
    }
}
