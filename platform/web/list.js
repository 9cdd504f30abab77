// The game's one file in localStorage: the key "jatsi." + its name holds the
// same bytes as the desktop's file, as standard base64 with padding. A
// missing key is no file. Every call answers with the module's own error
// numbers (errno.ENOENT ...), never throws, and changes the stored value
// only with one whole setItem, so a failed write leaves the old list.

const KeyPrefix = "jatsi.";
// How long a game waits for another one (another tab) to let go of the list.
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

    // Stores the bytes whole: 0, or the error that left the old value.
    store(key, bytes) {
        try {
            localStorage.setItem(key, encode(bytes));
            return 0;
        } catch (exception) {
            return this.errorOf(exception);
        }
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
        this.handles.set(handle, {key, bytes, release: null});
        return handle;
    }

    // A new file holding bytes, unless the name holds one already.
    create(name, bytes) {
        const key = KeyPrefix + name;
        const {value, error} = this.stored(key);
        if (error) {
            return error;
        }
        if (value !== null) {
            return this.errno.EEXIST;
        }
        return this.store(key, bytes);
    }

    // Resolves with 0 once this game holds the file's lock, shared with
    // every tab of this site, until close; with EAGAIN when another game
    // keeps it too long, ENOLCK where the browser has no locks. The lock
    // granted, the handle takes up what the other game saved meanwhile.
    // Only a lock that another game holds starts a timer.
    async lock(handle) {
        const file = this.handles.get(handle);
        if (!file) {
            return this.errno.EBADF;
        }
        if (!navigator.locks) {
            return this.errno.ENOLCK;
        }
        try {
            if (await this.hold(file, {ifAvailable: true})) {
                return 0;
            }
            const giveUp = new AbortController();
            const timer = setTimeout(() => giveUp.abort(), LockWaitMilliseconds);
            try {
                await this.hold(file, {signal: giveUp.signal});
            } finally {
                clearTimeout(timer);
            }
            return 0;
        } catch (exception) {
            return exception?.name === "AbortError" ? this.errno.EAGAIN : this.errno.ENOLCK;
        }
    }

    // Resolves with whether the lock was granted; it is then held until
    // file.release() is called.
    hold(file, options) {
        return new Promise((resolve, reject) => {
            navigator.locks
                .request(file.key, options, granted => {
                    if (!granted) {
                        resolve(false);
                        return undefined;
                    }
                    const {value} = this.stored(file.key);
                    const bytes = value == null ? null : decode(value);
                    if (bytes !== null) {
                        file.bytes = bytes;
                    }
                    resolve(true);
                    return new Promise(release => {
                        file.release = release;
                    });
                })
                .catch(reject);
        });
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
        const error = this.store(file.key, next);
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
        file.release?.();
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
