// The few WASI calls the C library in the game's module may make: standard
// output and error go to the console, and every call this page does not
// serve answers ENOSYS. Error numbers come from the module (errno.ENOSYS ...).

const Stdout = 1;
const Stderr = 2;

// Thrown by proc_exit, as by the game's own exit: the end of the instance.
export class InstanceExit {
    constructor(status) {
        this.status = status;
    }
}

// The imports of module "wasi_snapshot_preview1" that `module` asks for.
// memory() gives the instance's memory once it exists; errno its error
// numbers by name.
export function wasiImports(module, memory, errno) {
    const decoder = new TextDecoder();
    const pending = new Map([
        [Stdout, ""],
        [Stderr, ""],
    ]);
    const served = {
        fd_write(fd, iovs, iovsLength, writtenAt) {
            if (!pending.has(fd)) {
                return errno.EBADF;
            }
            const view = new DataView(memory().buffer);
            let text = pending.get(fd);
            let written = 0;
            for (let i = 0; i < iovsLength; ++i) {
                const at = view.getUint32(iovs + 8 * i, true);
                const length = view.getUint32(iovs + 8 * i + 4, true);
                text += decoder.decode(new Uint8Array(memory().buffer, at, length), {stream: true});
                written += length;
            }
            const lines = text.split("\n");
            pending.set(fd, lines.pop());
            for (const line of lines) {
                (fd === Stderr ? console.error : console.log)(line);
            }
            view.setUint32(writtenAt, written, true);
            return 0;
        },
        fd_close(fd) {
            return pending.has(fd) ? 0 : errno.EBADF;
        },
        proc_exit(status) {
            throw new InstanceExit(status);
        },
        random_get(at, length) {
            crypto.getRandomValues(new Uint8Array(memory().buffer, at, length));
            return 0;
        },
        clock_time_get(clock, precision, timeAt) {
            const nanoseconds = BigInt(Date.now()) * 1000000n;
            new DataView(memory().buffer).setBigUint64(timeAt, nanoseconds, true);
            return 0;
        },
        environ_sizes_get: noStrings,
        args_sizes_get: noStrings,
        environ_get: () => 0,
        args_get: () => 0,
    };
    function noStrings(countAt, bytesAt) {
        const view = new DataView(memory().buffer);
        view.setUint32(countAt, 0, true);
        view.setUint32(bytesAt, 0, true);
        return 0;
    }
    const imports = {};
    for (const {module: from, name, kind} of WebAssembly.Module.imports(module)) {
        if (from === "wasi_snapshot_preview1" && kind === "function") {
            imports[name] = served[name] ?? (() => errno.ENOSYS);
        }
    }
    return imports;
}
