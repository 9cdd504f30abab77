// The coach ("Opas") once its switch is on: the coach's own module (the
// coach, the best play and the table's decoding, apart from the game's
// module) and the table of the best play's values, both fetched the first
// time, side by side, and kept for every later game of the page; and the
// region beside or below the screen where the game's advice shows as text.
// The page loads this script only when the switch is on (main.js keeps the
// switch): off, nothing of the coach is fetched. The advice is all the
// game's and the coach module's: the page only relays their bytes and shows
// the advice.

import {wasiImports} from "./wasi.js";

// The coach's module the build puts in the site beside the game's. The
// service worker keeps it once it has been fetched, never before.
export const ModuleName = "opas.wasm";
// The record's module: what reads the record with the table (a game's
// review, the statistics) and the record's import and export, which the
// page's sections ask for; never the switch, whose first advice waits for
// none of its bytes. Kept by the service worker as the coach's module is.
export const RecordModuleName = "arkisto.wasm";
// The compact table the build puts in the site beside the module. The
// service worker keeps it once it has been fetched, never before.
export const TableName = "opas.bin";
// Its size in bytes: a header of 20 and the values of the 1 430 528 states
// a game can reach, coded against their neighbours. The page takes a body
// of this size alone (the game refuses any other bytes), so no more of a
// body than this is read.
export const TableBytes = 839_677;
// How long the fetches of the module and the table may go without a byte
// of either before they are given up (the whole table may take far longer
// on a slow line).
export const StallMilliseconds = 15_000;

const Loading = "Opas latautuu…";
const FromNextChoice = "Opas neuvoo seuraavasta valinnasta alkaen.";

function reasonOf(exception) {
    return exception?.message || exception?.name || String(exception);
}

// Why the table did not come: in Finnish for the player, and as it came
// for the console.
class TableMissing extends Error {
    constructor(why, detail = why) {
        super(detail);
        this.why = why;
    }
}

// The reasons a fetch is stopped with.
const SwitchedOff = Symbol("switched off");
const Stalled = Symbol("stalled");

const Damaged = "taulukko on viallinen";

// The body of response, read no further than TableBytes; progressed() at
// each piece.
async function bodyOf(response, progressed) {
    const encoding = response.headers.get("Content-Encoding");
    const length = response.headers.get("Content-Length");
    // A compressed body's length is not the table's.
    if (
        length !== null &&
        (encoding ?? "identity") === "identity" &&
        Number(length) !== TableBytes
    ) {
        response.body?.cancel().catch(() => {});
        throw new TableMissing(Damaged, `Content-Length ${length}, not ${TableBytes}`);
    }
    const bytes = new Uint8Array(TableBytes);
    let size = 0;
    const reader = response.body?.getReader();
    while (reader) {
        const {done, value} = await reader.read();
        if (done) {
            break;
        }
        progressed();
        if (value.length > TableBytes - size) {
            reader.cancel().catch(() => {});
            throw new TableMissing(Damaged, `more than ${TableBytes} bytes`);
        }
        bytes.set(value, size);
        size += value.length;
    }
    return size === TableBytes ? bytes : bytes.slice(0, size);
}

// More than the coach's module may be: a body that goes on past it is no
// module of the coach's.
const ModuleLimit = 4 << 20;

// The whole body of response, up to ModuleLimit, progressed() at each piece.
async function wholeBody(response, progressed) {
    const pieces = [];
    let size = 0;
    const reader = response.body?.getReader();
    while (reader) {
        const {done, value} = await reader.read();
        if (done) {
            break;
        }
        progressed();
        size += value.length;
        if (size > ModuleLimit) {
            reader.cancel().catch(() => {});
            throw new TableMissing(
                "oppaan tiedosto on viallinen",
                `more than ${ModuleLimit} bytes`,
            );
        }
        pieces.push(value);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
        bytes.set(piece, at);
        at += piece.length;
    }
    return bytes;
}

// "NAME=value" lines of a C string in memory, as an object.
function constantsAt(memory, at) {
    const bytes = new Uint8Array(memory.buffer, at);
    const text = new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
    return Object.fromEntries(
        text
            .split("\n")
            .filter(line => line.includes("="))
            .map(line => {
                const [name, value] = line.split("=");
                return [name, Number(value)];
            }),
    );
}

const NoAnswer = new Uint8Array(0);

// The coach's module, one instance for the page: it takes the table once,
// gives each game the page attaches a coach of its own, and answers the
// game's calls (their bytes and the answers' are the game's and the
// module's own layout: this side only moves them). The record's module
// takes the table the same way; the page's sections reach its exports
// through `exports`.
export class CoachModule {
    constructor(instance) {
        this.exports = instance.exports;
        // Once the module failed (a trap), it answers nothing more: what it
        // holds may be half made.
        this.broken = false;
    }

    // An instance of the compiled module.
    static async instantiate(module) {
        let self = null;
        const errno = {};
        const imports = {
            wasi_snapshot_preview1: wasiImports(module, () => self.exports.memory, errno),
        };
        self = new CoachModule(await WebAssembly.instantiate(module, imports));
        self.exports._initialize();
        Object.assign(
            errno,
            constantsAt(self.exports.memory, self.exports.jatsi_coach_constants()),
        );
        return self;
    }

    // Takes the table's bytes: null, or why the module refused them.
    takeTable(bytes) {
        const {exports} = this;
        const at = exports.jatsi_coach_table(bytes.length);
        if (at === 0) {
            return "no room for the table";
        }
        new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
        const refused = exports.jatsi_coach_load(bytes.length);
        if (refused === 0) {
            return null;
        }
        const text = new Uint8Array(exports.memory.buffer, refused);
        return new TextDecoder().decode(text.subarray(0, text.indexOf(0)));
    }

    // A new game: a coach of its own from now on. Whether the module has the
    // table for it.
    attach() {
        return !this.broken && this.exports.jatsi_coach_game() === 1;
    }

    // A call of the game's coach as bytes: the answer's bytes, none where
    // the module has no coach or failed. A failure in the module is said on
    // the console and goes no further: the game plays on, told nothing.
    call(request) {
        if (this.broken) {
            return NoAnswer;
        }
        try {
            const {exports} = this;
            const at = exports.jatsi_coach_request(request.length);
            if (at === 0) {
                return NoAnswer;
            }
            new Uint8Array(exports.memory.buffer, at, request.length).set(request);
            const length = exports.jatsi_coach_call(request.length);
            return new Uint8Array(
                exports.memory.buffer,
                exports.jatsi_coach_answer(),
                length,
            ).slice();
        } catch (exception) {
            this.broken = true;
            console.error("jatsi: opas lakkasi toimimasta", exception);
            return NoAnswer;
        }
    }
}

export class Coach {
    // toggle: the switch (a checkbox); region: the advice's section, with its
    // text in text. loaded(bytes) is called once the table has come and the
    // coach's module has taken it, and resolves to null when the game took
    // the coach, else to why it did not. Fetches that go stallMilliseconds
    // without a byte are given up.
    constructor({toggle, region, text}, {loaded, stallMilliseconds = StallMilliseconds}) {
        this.toggle = toggle;
        this.region = region;
        this.text = text;
        this.loaded = loaded;
        this.stallMilliseconds = stallMilliseconds;
        // The coach's module once it has come (a CoachModule), and whether
        // it took the table; their fetch while it goes on, what stops it,
        // and why the last one failed.
        this.instance = null;
        this.tableTaken = false;
        // The table's bytes, kept from the coach's module taking them until
        // the record's module has taken them too; that module once it has,
        // and its fetch while it goes on.
        this.table = null;
        this.records = null;
        this.recordsLoading = null;
        this.recordTries = 0;
        this.fetching = null;
        this.controller = null;
        this.tries = 0;
        this.failure = null;
        this.start();
    }

    // The switch changed. Off, a fetch that goes on is stopped: on again
    // fetches afresh, whatever became of the last one.
    switched() {
        if (!this.on && this.controller) {
            this.controller.abort(SwitchedOff);
            this.controller = null;
            this.fetching = null;
        }
        if (this.on && this.tableTaken) {
            this.say(FromNextChoice);
        }
        this.start();
    }

    // The region as the switch has it, and the table fetched where the
    // switch is on and the table has not come.
    start() {
        this.show();
        if (this.on && !this.tableTaken) {
            this.fetchTable();
        }
    }

    get on() {
        return this.toggle.checked;
    }

    // Whether the game gives advice: the switch is on and the table here.
    get advising() {
        return this.on && this.tableTaken;
    }

    // The coach's module with its table taken, whatever the switch: fetched
    // as the switch fetches it where it has not come. Rejects with why it
    // could not be had (a switch turned off stops a fetch that goes on,
    // this one's too).
    async module() {
        if (!this.tableTaken) {
            this.fetchTable();
            await this.settled();
        }
        if (!this.tableTaken) {
            throw new Error(this.failure ?? "the coach's table did not come");
        }
        return this.instance;
    }

    // The record's module with the table taken, for the page's sections (a
    // game's review, the statistics), whatever the switch: the table
    // fetched as module() fetches it and the record's module beside it,
    // once. Rejects with why it could not be had; asked again, it tries
    // again.
    recordModule() {
        this.recordsLoading ??= this.recordModuleOnce().finally(() => {
            this.recordsLoading = null;
        });
        return this.recordsLoading;
    }

    async recordModuleOnce() {
        if (this.records) {
            return this.records;
        }
        const controller = new AbortController();
        let timer;
        const progressed = () => {
            clearTimeout(timer);
            timer = setTimeout(() => controller.abort(Stalled), this.stallMilliseconds);
        };
        let bytes;
        try {
            progressed();
            const fresh = this.recordTries++ > 0;
            [bytes] = await Promise.all([
                this.fetchFile(RecordModuleName, controller.signal, fresh, wholeBody, progressed),
                this.module(),
            ]);
        } catch (exception) {
            if (controller.signal.reason === Stalled) {
                throw new Error(`no byte of ${RecordModuleName} in ${this.stallMilliseconds} ms`);
            }
            throw exception;
        } finally {
            clearTimeout(timer);
        }
        let records;
        try {
            records = await CoachModule.instantiate(await WebAssembly.compile(bytes));
        } catch (exception) {
            throw new TableMissing("oppaan tiedosto on viallinen", reasonOf(exception));
        }
        const refused = records.takeTable(this.table);
        if (refused) {
            throw new Error(refused);
        }
        this.records = records;
        this.table = null;
        return records;
    }

    // The region shows while the switch is on; <html data-coach> says
    // whether the coach is off, loading, ready or failed.
    show(failed = false) {
        this.region.hidden = !this.on;
        let state = "off";
        if (this.on) {
            state = this.tableTaken ? "ready" : failed ? "failed" : "loading";
        }
        document.documentElement.dataset.coach = state;
    }

    say(text) {
        this.text.textContent = text;
    }

    // The game's advice at a wait; empty clears it.
    advise(text) {
        if (this.advising) {
            this.say(text);
        }
    }

    // Until the fetch, if one goes on, has ended, well or not.
    settled() {
        return this.fetching ?? Promise.resolve();
    }

    fetchTable() {
        if (!this.fetching) {
            const controller = new AbortController();
            this.controller = controller;
            const fetching = this.fetchOnce(controller).finally(() => {
                if (this.fetching === fetching) {
                    this.fetching = null;
                    this.controller = null;
                }
            });
            this.fetching = fetching;
        }
    }

    // One fetch of name, which signal stops, its body read by read(response,
    // progressed); again past the browser's cache after the first try,
    // where an earlier answer may be stuck or broken.
    async fetchFile(name, signal, fresh, read, progressed) {
        let response;
        try {
            response = await fetch(new URL(name, import.meta.url), {
                signal,
                cache: fresh ? "no-store" : "default",
            });
        } catch (exception) {
            throw signal.aborted
                ? exception
                : new TableMissing("yhteys palvelimeen ei toimi", reasonOf(exception));
        }
        if (!response.ok) {
            response.body?.cancel().catch(() => {});
            const status = `${response.status} ${response.statusText}`.trim();
            throw new TableMissing(`palvelin vastasi ${status}`, `${name}: ${status}`);
        }
        try {
            return await read(response, progressed);
        } catch (exception) {
            throw exception instanceof TableMissing || signal.aborted
                ? exception
                : new TableMissing("lataus katkesi", reasonOf(exception));
        }
    }

    // The coach's module, compiled, and an instance of it; the one the page
    // has where it has come.
    async moduleOnce(signal, fresh, progressed) {
        if (this.instance) {
            return this.instance;
        }
        const bytes = await this.fetchFile(ModuleName, signal, fresh, wholeBody, progressed);
        // Bytes that are no module of the coach's, or one that does not
        // start, are the file's fault, not the line's.
        let instance;
        try {
            instance = await CoachModule.instantiate(await WebAssembly.compile(bytes));
        } catch (exception) {
            throw new TableMissing("oppaan tiedosto on viallinen", reasonOf(exception));
        }
        if (!signal.aborted) {
            this.instance = instance;
        }
        return instance;
    }

    // One fetch of the module and the table, side by side, which controller
    // stops; a fetch stopped by the switch leaves the region to the switch.
    async fetchOnce(controller) {
        this.say(Loading);
        const {signal} = controller;
        let timer;
        const progressed = () => {
            clearTimeout(timer);
            timer = setTimeout(() => controller.abort(Stalled), this.stallMilliseconds);
        };
        let instance;
        let bytes;
        try {
            progressed();
            const fresh = this.tries++ > 0;
            [instance, bytes] = await Promise.all([
                this.moduleOnce(signal, fresh, progressed),
                this.fetchFile(TableName, signal, fresh, bodyOf, progressed),
            ]).catch(exception => {
                // The other fetch goes no further.
                if (!signal.aborted) {
                    controller.abort(exception);
                }
                throw exception;
            });
        } catch (exception) {
            if (signal.reason === SwitchedOff) {
                return;
            }
            if (signal.reason === Stalled) {
                this.fail("lataus pysähtyi", `no byte in ${this.stallMilliseconds} ms`);
            } else if (exception instanceof TableMissing) {
                this.fail(exception.why, exception.message);
            } else {
                this.fail("lataus katkesi", reasonOf(exception));
            }
            return;
        } finally {
            clearTimeout(timer);
        }
        let refused = instance.takeTable(bytes);
        if (!refused) {
            this.tableTaken = true;
            if (!this.records) {
                this.table = bytes;
            }
            try {
                refused = await this.loaded(bytes);
            } catch (exception) {
                refused = reasonOf(exception);
            }
        }
        if (refused) {
            this.fail(Damaged, refused);
        } else {
            this.failure = null;
            this.say(FromNextChoice);
            this.show();
        }
    }

    // The table did not come, or the game refused it (why, in Finnish for
    // the player and as it came for the console): the game plays on without
    // the coach, and turning the switch on again tries once more.
    fail(why, detail = why) {
        this.tableTaken = false;
        this.failure = detail;
        console.warn(`jatsi: oppaan taulukkoa ei saatu (${detail})`);
        this.say(
            `Opasta ei saatu ladattua: ${why}. Peli jatkuu ilman opasta. ` +
                "Kytke Opas pois ja uudelleen päälle, niin lataus yritetään uudelleen.",
        );
        this.show(true);
    }
}
