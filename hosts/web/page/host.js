// One game in one instance of the module: the imports of module "jatsi"
// (hosts/web/imports.h), and asyncify's unwinding and rewinding, which let the
// game block in wait_for_input, lock_file and create_file while the page goes
// on. This side moves keys, presses, text, pixels, bytes and time; every rule
// is the module's, the places of the screen and the keys of each wait too.

import {List} from "./list.js";
import {InstanceExit, wasiImports} from "./wasi.js";

// An offer with no keys: nothing between games.
export const NoOffer = {kind: "none", keys: []};

// The values of asyncify_get_state (Binaryen's asyncify pass).
const Unwinding = 1;
const Rewinding = 2;

// Why the game's module could not be had: reason says it in Finnish, for
// the player, and the message as it came, for the console.
export class ModuleUnloadable extends Error {
    constructor(reason, detail) {
        super(detail);
        this.name = "ModuleUnloadable";
        this.reason = reason;
    }
}

function reasonOf(exception) {
    return exception?.message || exception?.name || String(exception);
}

// The compiled module, compiled as it arrives where the server names it
// application/wasm, and from its whole bytes where it does not. An early
// compile of the same module, begun before the page's scripts ran, is taken
// where it succeeded. Rejects with a ModuleUnloadable: no answer from the
// server, an answer other than the file, a download broken off, or bytes
// that are no module.
export async function loadModule(url, early) {
    if (early) {
        try {
            return await early;
        } catch {
            // Fetched again below, which tells why where it fails.
        }
    }
    let response;
    try {
        response = await fetch(url);
    } catch (exception) {
        throw new ModuleUnloadable("yhteys palvelimeen ei toimi", reasonOf(exception));
    }
    if (!response.ok) {
        const status = `${response.status} ${response.statusText}`.trim();
        throw new ModuleUnloadable(`palvelin vastasi ${status}`, `${url}: ${status}`);
    }
    try {
        if (response.headers.get("Content-Type")?.startsWith("application/wasm")) {
            return await WebAssembly.compileStreaming(response);
        }
        return await WebAssembly.compile(await response.arrayBuffer());
    } catch (exception) {
        // A module the download left whole but that does not compile is
        // not the game's; anything else broke the download off.
        throw new ModuleUnloadable(
            exception instanceof WebAssembly.CompileError
                ? "pelin tiedosto on viallinen"
                : "lataus katkesi",
            reasonOf(exception),
        );
    }
}

// A time of day as the record keeps it: the local date and time, ISO 8601
// with its offset ("2025-06-14T18:03:22+03:00").
export function localTime(date) {
    const two = number => String(number).padStart(2, "0");
    const east = -date.getTimezoneOffset();
    const offset = Math.abs(east);
    return (
        `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}` +
        `T${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}` +
        `${east < 0 ? "-" : "+"}${two(Math.floor(offset / 60))}:${two(offset % 60)}`
    );
}

// A C string in memory, UTF-8.
function cString(memory, at) {
    const bytes = new Uint8Array(memory.buffer, at);
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

// "NAME=value" lines of a C string in memory, as an object.
function constantsAt(memory, at) {
    const text = cString(memory, at);
    const constants = {};
    for (const line of text.split("\n")) {
        const [name, value] = line.split("=");
        if (name) {
            constants[name] = Number(value);
        }
    }
    return constants;
}

// The running game: one instance of the game's module on this page, from
// its start to its end.
export class RunningGame {
    // page: present(pixels, width, height), bell(), waiting(), running(),
    // offer({kind, keys: [{caption, name}], advised}), describe(text) when
    // it listens to what the game says at its waits, mirror(screen) when it
    // shows the screen as data (hosts/web/mirror_json.h), advise(text,
    // line) when it shows the coach's advice (its lines, then the same as
    // one line to be said), say(text) when it says what a key to hear again
    // asks for, unsaved(text) when it shows why the list was not saved
    // (the text is also said first at the next wait), and recorded(line)
    // when it keeps the record's line of each game that ends.
    constructor(module, page) {
        this.page = page;
        this.constants = {};
        this.list = new List(this.constants);
        // The notice of a list not saved, said with the next description.
        this.toSay = null;
        this.wake = null;
        this.resumeWith = undefined;
        this.suspended = null;
        this.ended = false;
        // The coach's module (coach.js's CoachModule) once it is attached to
        // this game, and the answer of its last call, until the game reads it.
        this.coachModule = null;
        this.coachAnswer = null;
        const memory = () => this.exports.memory;
        const text = (at, length) =>
            new TextDecoder().decode(new Uint8Array(memory().buffer, at, length));
        const bytes = (at, length) => new Uint8Array(memory().buffer, at, length);
        const imports = {
            jatsi: {
                wait_for_input: this.suspending(() => {
                    page.waiting();
                    return new Promise(resolve => {
                        this.wake = resolve;
                    });
                }),
                offer_input: () => page.offer(this.offer()),
                present: (at, width, height) =>
                    page.present(
                        new Uint8ClampedArray(memory().buffer, at, width * height * 4),
                        width,
                        height,
                    ),
                sound_bell: () => page.bell(),
                hundredths_since_midnight: () => {
                    const now = new Date();
                    const seconds =
                        (now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds();
                    return seconds * 100 + Math.floor(now.getMilliseconds() / 10);
                },
                local_time: (into, room) =>
                    new TextEncoder().encodeInto(localTime(new Date()), bytes(into, room)).written,
                record_game: (at, length) => page.recorded?.(text(at, length)),
                report_without_display: (at, length) => console.error(text(at, length)),
                report_problem: (at, length) => this.reportProblem(text(at, length)),
                describe: (at, length) => {
                    const said = text(at, length);
                    const notice = this.toSay;
                    this.toSay = null;
                    page.describe?.(notice ? `${notice} ${said}` : said);
                },
                mirror: (at, length) => page.mirror?.(JSON.parse(text(at, length))),
                advise: (at, length, lineAt, lineLength) =>
                    page.advise?.(text(at, length), text(lineAt, lineLength)),
                say: (at, length) => page.say?.(text(at, length)),
                // The coach's calls, relayed to its module and answered at
                // once: the game waits for nothing here.
                coach_call: (at, length) => {
                    this.coachAnswer = this.coachModule?.call(bytes(at, length).slice()) ?? null;
                    return this.coachAnswer?.length ?? 0;
                },
                coach_answer: into => {
                    const answer = this.coachAnswer ?? new Uint8Array(0);
                    this.coachAnswer = null;
                    bytes(into, answer.length).set(answer);
                },
                test_file: (at, length) => this.list.test(text(at, length)),
                open_file: (at, length) => this.list.open(text(at, length)),
                create_file: this.suspending((at, length, from, count) =>
                    this.list.create(text(at, length), bytes(from, count).slice()),
                ),
                lock_file: this.suspending(handle => this.list.lock(handle)),
                read_file: (handle, offset, into, count) => {
                    const read = this.list.read(handle, offset, count);
                    if (typeof read === "number") {
                        return read;
                    }
                    bytes(into, read.length).set(read);
                    return read.length;
                },
                write_file: (handle, offset, from, count) =>
                    this.list.write(handle, offset, bytes(from, count).slice()),
                truncate_file: (handle, size) => this.list.truncate(handle, size),
                flush_file: handle => this.list.flush(handle),
                close_file: handle => this.list.close(handle),
                exit_game: status => {
                    throw new InstanceExit(status);
                },
            },
            wasi_snapshot_preview1: wasiImports(module, memory, this.constants),
        };
        this.ready = WebAssembly.instantiate(module, imports).then(instance => {
            this.exports = instance.exports;
            this.exports._initialize();
            Object.assign(this.constants, constantsAt(memory(), this.exports.jatsi_constants()));
            this.asyncifyData = this.exports.jatsi_asyncify_data();
        });
    }

    // An import that returns a promise, made one the game blocks in: the
    // first call unwinds the game's stack and leaves the promise for run();
    // the call again while rewinding gives the game what the promise gave.
    suspending(start) {
        return (...args) => {
            if (this.exports.asyncify_get_state() === Rewinding) {
                this.exports.asyncify_stop_rewind();
                return this.resumeWith;
            }
            this.suspended = start(...args);
            this.exports.asyncify_start_unwind(this.asyncifyData);
            return 0;
        };
    }

    // Plays the game to its end: the exit status, or null when the module
    // broke down (reported on the console).
    async run() {
        await this.ready;
        this.page.running();
        try {
            this.exports.jatsi_run();
            while (this.exports.asyncify_get_state() === Unwinding) {
                this.exports.asyncify_stop_unwind();
                this.resumeWith = await this.suspended;
                this.suspended = null;
                this.page.running();
                this.exports.asyncify_start_rewind(this.asyncifyData);
                this.exports.jatsi_run();
            }
            console.error("jatsi: peli palasi päättymättä");
            return null;
        } catch (exception) {
            if (exception instanceof InstanceExit) {
                return exception.status;
            }
            console.error("jatsi:", exception);
            return null;
        } finally {
            this.ended = true;
            this.wake = null;
            this.list.closeAll();
        }
    }

    // The game in a few words, with its keys to hear again: what the page
    // says as it opens.
    introduction() {
        return cString(this.exports.memory, this.exports.jatsi_introduction());
    }

    // The input the game offers at the wait it begins: its kind ("holds",
    // "category", "line", "any-key"), the keys to show, with their captions
    // and names, and the indices of those the coach advises, in the order
    // they are pressed.
    offer() {
        const [kind, ...lines] = cString(this.exports.memory, this.exports.jatsi_offer()).split(
            "\n",
        );
        const keys = lines
            .filter(line => line !== "")
            .map(line => {
                const [caption, name] = line.split("\t");
                return {caption, name};
            });
        const advised = cString(this.exports.memory, this.exports.jatsi_advised_keys())
            .split(" ")
            .filter(index => index !== "")
            .map(Number);
        return {kind, keys, advised};
    }

    // The coach from the next wait on (on), or off: the coach's module (a
    // CoachModule holding the table) is attached to this game the first
    // time it comes, and gives it a coach of its own. Resolves to null, or
    // to why the coach cannot advise this game (then it stays off).
    async coach(coachModule, on) {
        await this.ready;
        if (this.ended) {
            return null;
        }
        if (coachModule && this.coachModule !== coachModule) {
            if (!coachModule.attach()) {
                return "the coach's module holds no table";
            }
            this.coachModule = coachModule;
        }
        this.exports.jatsi_coach_switch(on && this.coachModule ? 1 : 0);
        return null;
    }

    // The coach's mode from the next wait on, by the coach's own name for
    // it ("always", "ask", "tutor").
    async coachMode(name) {
        await this.ready;
        const mode = this.constants[`COACH_${name.toUpperCase()}`];
        if (!this.ended && mode !== undefined) {
            this.exports.jatsi_coach_mode(mode);
        }
    }

    // The player asks for this wait's advice (the coach in the mode that
    // waits to be asked): it comes as any wait's does, through advise and
    // the wait's offer again.
    askCoach() {
        if (this.listening()) {
            this.exports.jatsi_coach_ask();
        }
    }

    // The game's line of a problem, as the desktop's goes to standard error.
    // A line that begins so tells of a list the game did not save
    // (highscores/): the player is told why in Finnish, on the page and
    // with what the game says next, the list's wait.
    reportProblem(line) {
        console.warn("jatsi: " + line);
        if (line.startsWith("the top-ten list ")) {
            this.toSay = this.list.unsavedNotice();
            this.page.unsaved?.(this.toSay);
        }
    }

    // Whether the game takes input now: between games, and while the game
    // is not waiting, nothing reaches it.
    listening() {
        return !this.ended && this.exports && this.suspended !== null;
    }

    // Text for the module, written where it reads a key's; its length in
    // bytes. Composed first (NFC): a letter typed as its base and a
    // combining mark ("a" and U+0308, as some keyboards and pastes give it)
    // is the one character (ä) the code page has, not an "a" and a mark it
    // lacks.
    writeText(text) {
        const at = this.exports.jatsi_key_text();
        return new TextEncoder().encodeInto(
            text.normalize("NFC"),
            new Uint8Array(this.exports.memory.buffer, at, this.constants.KEY_TEXT_CAPACITY),
        ).written;
    }

    // What the page does with the module's answer to an input: whether the
    // game took it and whether full screen toggles; a wait it ends is woken.
    answer(bits) {
        const {KEY_TAKEN, KEY_FULLSCREEN, KEY_WAKES} = this.constants;
        if ((bits & KEY_WAKES) !== 0 && this.wake) {
            const wake = this.wake;
            this.wake = null;
            wake();
        }
        return {taken: (bits & KEY_TAKEN) !== 0, fullscreen: (bits & KEY_FULLSCREEN) !== 0};
    }

    // A keydown for the game.
    keyDown(event) {
        if (!this.listening()) {
            return {taken: false, fullscreen: false};
        }
        const written = this.writeText(event.key);
        return this.answer(
            this.exports.jatsi_key_down(
                written,
                event.ctrlKey,
                event.altKey,
                event.getModifierState("AltGraph"),
                event.metaKey,
                event.repeat,
                event.isComposing || event.keyCode === 229,
            ),
        );
    }

    // A press at pixel (x, y) of the 640 x 480 framebuffer.
    pointerDown(x, y) {
        return this.listening() ? this.answer(this.exports.jatsi_pointer_down(x, y)) : {};
    }

    // A press of the key at index among the offer's keys.
    offeredKey(index) {
        return this.listening() ? this.answer(this.exports.jatsi_offered_key(index)) : {};
    }

    // An input event of the name field: kind is a TEXT_ constant's name.
    textInput(kind, text = "") {
        if (!this.listening()) {
            return {};
        }
        const written = this.writeText(text);
        return this.answer(this.exports.jatsi_text_input(this.constants[kind], written));
    }
}
