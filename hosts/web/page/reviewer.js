// The record's review, statistics, import and export: the game's own rules
// (record/page_json.h), run by the game's module in an instance of its own
// that plays no game. The page hands it the record's lines and shows what
// it answers; it computes nothing of its own.

import {wasiImports} from "./wasi.js";

// A C string in memory, UTF-8.
function cString(memory, at) {
    const bytes = new Uint8Array(memory.buffer, at);
    return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

// The record's bytes as the desktop's file holds them: a line per game.
export function recordBytes(lines) {
    return new TextEncoder().encode(lines.map(line => `${line}\n`).join(""));
}

// Why a call could not be made: the bytes do not fit the instance's room.
export class TooLarge extends Error {}

class Reviewer {
    constructor(instance) {
        this.exports = instance.exports;
        // Whether this instance holds the coach's table.
        this.hasTable = false;
    }

    // Hands over the coach's table: null once it is here, else why not.
    loadTable(bytes) {
        if (this.hasTable) {
            return null;
        }
        const at = this.exports.jatsi_coach_table(bytes.length);
        if (at === 0) {
            return "no room for the table";
        }
        new Uint8Array(this.exports.memory.buffer, at, bytes.length).set(bytes);
        const refused = this.exports.jatsi_coach_load(bytes.length);
        if (refused !== 0) {
            return cString(this.exports.memory, refused);
        }
        this.hasTable = true;
        return null;
    }

    // Writes bytes into room slot (0 the record, 1 a line or a file).
    write(slot, bytes) {
        const at = this.exports.jatsi_record_room(slot, bytes.length);
        if (at === 0) {
            throw new TooLarge(`${bytes.length} bytes`);
        }
        new Uint8Array(this.exports.memory.buffer, at, bytes.length).set(bytes);
    }

    answer(at) {
        return at === 0 ? null : JSON.parse(cString(this.exports.memory, at));
    }

    // The review of the game on a record's line; null where it needs the
    // table (a game Escape ended has none, and says so without it).
    review(line) {
        this.write(1, new TextEncoder().encode(line));
        return this.answer(this.exports.jatsi_review());
    }

    // The statistics of the record's lines, with luck and loss where the
    // table is here.
    statistics(lines) {
        this.write(0, recordBytes(lines));
        return this.answer(this.exports.jatsi_statistics());
    }

    // What an uploaded file (its bytes) adds to the record's lines:
    // {lines, added, already, said} or {refused}.
    importCheck(lines, fileBytes) {
        this.write(0, recordBytes(lines));
        this.write(1, fileBytes);
        return this.answer(this.exports.jatsi_import_check());
    }

    // The record's lines as an export writes them: {file, games, said}.
    exportFile(lines) {
        this.write(0, recordBytes(lines));
        return this.answer(this.exports.jatsi_export());
    }
}

// The reviewer of the game's compiled module: a fresh instance, whose calls
// are synchronous (an import can run one inside a transaction of the
// record's store). The game's calls into the page never come from it.
export async function reviewer(module) {
    const constants = {};
    let exports = null;
    const memory = () => exports.memory;
    const jatsi = {};
    for (const {module: from, name, kind} of WebAssembly.Module.imports(module)) {
        if (from === "jatsi" && kind === "function") {
            jatsi[name] = () => {
                throw new Error(`the record's reviewer plays no game (${name})`);
            };
        }
    }
    const instance = await WebAssembly.instantiate(module, {
        jatsi,
        wasi_snapshot_preview1: wasiImports(module, memory, constants),
    });
    exports = instance.exports;
    exports._initialize();
    for (const line of cString(memory(), exports.jatsi_constants()).split("\n")) {
        const [name, value] = line.split("=");
        if (name) {
            constants[name] = Number(value);
        }
    }
    return new Reviewer(instance);
}
