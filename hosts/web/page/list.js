// The game's one file in localStorage: the key "jatsi." + its name holds the
// same bytes as the desktop's file, as standard base64 with padding. A
// missing key is no file. Every call answers with the module's own error
// numbers (errno.ENOENT ...), never throws, and changes the stored value
// only with one whole setItem, so a failed write leaves the old list.
//
// Games in several tabs share the file under a lock (navigator.locks) of
// its key: a game holds it from lockFile to closeFile, and createFile takes
// it to look for the file and make it as one step. Each tab reads
// localStorage from a copy of its own that the browser brings up to date in
// the background, so every write under the lock is numbered (the key
// "jatsi-stamp." + the name, and stamps.js), and a game given the lock waits
// until its copy holds the last number before it reads.

import {recordStamp, recordedStamp} from "./stamps.js";

const KeyPrefix = "jatsi.";
const StampPrefix = "jatsi-stamp.";
// How long a game waits for another one (another tab) to let go of the list,
// and then for the last holder's writes to reach this tab.
const LockWaitMilliseconds = 5000;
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

export class List {
    // errno: the module's error numbers by name.
    constructor(errno) {
        this.errno = errno;
        this.handles = new Map();
        this.nextHandle = 1;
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
    // write under the lock (hold) is numbered after it: a next holder that
    // sees the number sees the bytes, stored before it.
    store(key, bytes, hold) {
        try {
            localStorage.setItem(key, encode(bytes));
        } catch (exception) {
            return this.errorOf(exception);
        }
        if (hold) {
            try {
                localStorage.setItem(hold.stampKey, String(hold.stamp + 1));
                hold.stamp += 1;
                hold.written = true;
            } catch {
                // The bytes are stored; the next holder just cannot wait for them.
            }
        }
        return 0;
    }

    // 1 when the name holds a file, 0 when not, or the error's negative.
    test(name) {
        const {value, error} = this.stored(KeyPrefix + name);
        if (error) {
            return -error;
        }
        return value === null ? 0 : 1;
    }

    // A handle on the file's bytes, or the error's negative. A value that
    // is not base64 is a file that cannot be read.
    open(name) {
        const key = KeyPrefix + name;
        const {value, error} = this.stored(key);
        if (error) {
            return -error;
        }
        if (value === null) {
            return -this.errno.ENOENT;
        }
        const bytes = decode(value);
        if (bytes === null) {
            return -this.errno.EIO;
        }
        const handle = this.nextHandle++;
        this.handles.set(handle, {name, key, bytes, hold: null});
        return handle;
    }

    // Resolves with 0 once a new file holds the bytes, with EEXIST when the
    // name holds one already, or with the error. Where the browser has no
    // locks, the look and the write are two steps, and two tabs making the
    // first list at the same moment may lose one of them.
    async create(name, bytes) {
        const key = KeyPrefix + name;
        const hold = await this.hold(name);
        if (hold === this.errno.ENOLCK) {
            return this.createNow(key, bytes, null);
        }
        if (typeof hold === "number") {
            return hold;
        }
        try {
            return this.createNow(key, bytes, hold);
        } finally {
            this.letGo(hold);
        }
    }

    createNow(key, bytes, hold) {
        const {value, error} = this.stored(key);
        if (error) {
            return error;
        }
        if (value !== null) {
            return this.errno.EEXIST;
        }
        return this.store(key, bytes, hold);
    }

    // Resolves with 0 once this game holds the file's lock until close, the
    // handle holding what the game that held it before saved; with EAGAIN
    // when another game keeps it too long, ENOLCK where the browser has no
    // locks.
    async lock(handle) {
        const file = this.handles.get(handle);
        if (!file) {
            return this.errno.EBADF;
        }
        const hold = await this.hold(file.name);
        if (typeof hold === "number") {
            return hold;
        }
        file.hold = hold;
        const {value} = this.stored(file.key);
        const bytes = value == null ? null : decode(value);
        if (bytes !== null) {
            file.bytes = bytes;
        }
        return 0;
    }

    // Resolves with the lock of a name held, once this tab's copy of the
    // storage holds every write made under it before: { key, stampKey,
    // release, stamp (the last write's number), written }; or with EAGAIN or
    // ENOLCK. Only a lock that another game holds, or writes that have not
    // reached this tab yet, start a timer.
    async hold(name) {
        if (!navigator.locks) {
            return this.errno.ENOLCK;
        }
        const key = KeyPrefix + name;
        let release;
        try {
            release = await this.acquire(key);
        } catch (exception) {
            return exception?.name === "AbortError" ? this.errno.EAGAIN : this.errno.ENOLCK;
        }
        const stampKey = StampPrefix + name;
        return {key, stampKey, release, stamp: await this.caughtUp(key, stampKey), written: false};
    }

    // Resolves with the function that lets go of the lock, once it is held.
    async acquire(key) {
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

    // The number of the last write this tab's copy of the storage holds.
    localStamp(stampKey) {
        const {value} = this.stored(stampKey);
        return Number(value) || 0;
    }

    // Resolves, with the lock held, once this tab holds the last write made
    // under it (or has waited long enough for one that never comes), with
    // the number of that write.
    async caughtUp(key, stampKey) {
        const recorded = await recordedStamp(key);
        if (this.localStamp(stampKey) < recorded) {
            await new Promise(resolve => {
                const check = () => {
                    if (this.localStamp(stampKey) >= recorded) {
                        done();
                    }
                };
                const done = () => {
                    clearTimeout(timer);
                    removeEventListener("storage", check);
                    resolve();
                };
                const timer = setTimeout(done, LockWaitMilliseconds);
                addEventListener("storage", check);
            });
        }
        return Math.max(this.localStamp(stampKey), recorded);
    }

    // Lets go of a held lock once the number of its last write is recorded
    // for the next holder.
    letGo(hold) {
        const recorded = hold.written ? recordStamp(hold.key, hold.stamp) : Promise.resolve();
        recorded.then(hold.release);
    }

    // Up to count bytes from offset, or the error's negative.
    read(handle, offset, count) {
        const file = this.handles.get(handle);
        if (!file) {
            return -this.errno.EBADF;
        }
        return file.bytes.subarray(offset, offset + count);
    }

    // Writes bytes at offset and stores the whole file at once: the count
    // written, or the error's negative with the file as it was.
    write(handle, offset, bytes) {
        const file = this.handles.get(handle);
        if (!file) {
            return -this.errno.EBADF;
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
            this.letGo(file.hold);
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
