// The coach ("Opas") once its switch is on: the table of the best play's
// values, fetched the first time and kept for every later game of the page,
// and the region beside or below the screen where the game's advice shows
// as text. The page loads this module only when the switch is on (main.js
// keeps the switch): off, nothing of the coach is fetched. The advice is
// all the game's: the page only shows it.

// The compact table the build puts in the site beside the module. The
// service worker keeps it once it has been fetched, never before.
export const TableName = "opas.bin";
// Its size in bytes: a header of 20 and the values of the 1 430 528 states
// a game can reach, coded against their neighbours. The page takes a body
// of this size alone (the game refuses any other bytes), so no more of a
// body than this is read.
export const TableBytes = 826_962;
// How long the fetch may go without a byte before it is given up (the
// whole table may take far longer on a slow line).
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

// The table's bytes, fetched with signal and cache (a fetch's options);
// progressed() at each piece. Rejects with a TableMissing, or as signal
// stops it.
async function tableBytes(signal, cache, progressed) {
    let response;
    try {
        response = await fetch(new URL(TableName, import.meta.url), {signal, cache});
    } catch (exception) {
        throw signal.aborted
            ? exception
            : new TableMissing("yhteys palvelimeen ei toimi", reasonOf(exception));
    }
    if (!response.ok) {
        response.body?.cancel().catch(() => {});
        const status = `${response.status} ${response.statusText}`.trim();
        throw new TableMissing(`palvelin vastasi ${status}`, status);
    }
    try {
        return await bodyOf(response, progressed);
    } catch (exception) {
        throw exception instanceof TableMissing || signal.aborted
            ? exception
            : new TableMissing("lataus katkesi", reasonOf(exception));
    }
}

// The table's bytes for the record's review, with the coach off: resolves
// with them, or rejects with why in Finnish (the error's why). A fetch that
// goes stallMilliseconds without a byte is given up.
export async function fetchTable(stallMilliseconds = StallMilliseconds) {
    const controller = new AbortController();
    let timer;
    const progressed = () => {
        clearTimeout(timer);
        timer = setTimeout(() => controller.abort(), stallMilliseconds);
    };
    progressed();
    try {
        const bytes = await tableBytes(controller.signal, "default", progressed);
        if (bytes.length !== TableBytes) {
            throw new TableMissing(Damaged, `${bytes.length} bytes, not ${TableBytes}`);
        }
        return bytes;
    } catch (exception) {
        if (exception instanceof TableMissing) {
            throw exception;
        }
        throw new TableMissing(
            controller.signal.aborted ? "lataus pysähtyi" : "lataus katkesi",
            reasonOf(exception),
        );
    } finally {
        clearTimeout(timer);
    }
}

export class Coach {
    // toggle: the switch (a checkbox); region: the advice's section, with its
    // text in text. loaded(bytes) is called once the table has come, and
    // resolves to null when the game took it, else to why it refused it. A
    // fetch that goes stallMilliseconds without a byte is given up.
    constructor({toggle, region, text}, {loaded, stallMilliseconds = StallMilliseconds}) {
        this.toggle = toggle;
        this.region = region;
        this.text = text;
        this.loaded = loaded;
        this.stallMilliseconds = stallMilliseconds;
        // The table's bytes once the game took them; its fetch while it goes
        // on, and what stops that fetch.
        this.bytes = null;
        this.fetching = null;
        this.controller = null;
        this.tries = 0;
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
        if (this.on && this.bytes) {
            this.say(FromNextChoice);
        }
        this.start();
    }

    // The region as the switch has it, and the table fetched where the
    // switch is on and the table has not come.
    start() {
        this.show();
        if (this.on && !this.bytes) {
            this.fetchTable();
        }
    }

    get on() {
        return this.toggle.checked;
    }

    // Whether the game gives advice: the switch is on and the table here.
    get advising() {
        return this.on && this.bytes !== null;
    }

    // The region shows while the switch is on; <html data-coach> says
    // whether the coach is off, loading, ready or failed.
    show(failed = false) {
        this.region.hidden = !this.on;
        let state = "off";
        if (this.on) {
            state = this.bytes ? "ready" : failed ? "failed" : "loading";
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

    // Until the table's fetch, if one goes on, has ended, well or not.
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

    // One fetch of the table, which controller stops; a fetch stopped by
    // the switch leaves the region to the switch.
    async fetchOnce(controller) {
        this.say(Loading);
        const {signal} = controller;
        let timer;
        const progressed = () => {
            clearTimeout(timer);
            timer = setTimeout(() => controller.abort(Stalled), this.stallMilliseconds);
        };
        let bytes;
        try {
            progressed();
            // Again past the browser's cache, where an earlier answer may be
            // stuck or broken.
            bytes = await tableBytes(
                signal,
                this.tries++ === 0 ? "default" : "no-store",
                progressed,
            );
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
        let refused;
        try {
            refused = await this.loaded(bytes);
        } catch (exception) {
            refused = reasonOf(exception);
        }
        if (refused) {
            this.fail(Damaged, refused);
        } else {
            this.bytes = bytes;
            this.say(FromNextChoice);
            this.show();
        }
    }

    // The table did not come, or the game refused it (why, in Finnish for
    // the player and as it came for the console): the game plays on without
    // the coach, and turning the switch on again tries once more.
    fail(why, detail = why) {
        this.bytes = null;
        console.warn(`jatsi: oppaan taulukkoa ei saatu (${detail})`);
        this.say(
            `Opasta ei saatu ladattua: ${why}. Peli jatkuu ilman opasta. ` +
                "Kytke Opas pois ja uudelleen päälle, niin lataus yritetään uudelleen.",
        );
        this.show(true);
    }
}
