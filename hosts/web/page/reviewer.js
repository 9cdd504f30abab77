// The record's review, statistics, import and export: the game's own rules
// (record/page_json.h), run by the record's module, which holds the
// coach's table the review needs. The page hands it the record's lines and shows what
// it answers; it computes nothing of its own.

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
    // recordModule: the record's module (an instance of coach.js's
    // CoachModule) with the table taken; the record's functions are its
    // exports.
    constructor(recordModule) {
        this.exports = recordModule.exports;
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

// The reviewer over the record's module, whose calls are synchronous (an
// import can run one inside a transaction of the record's store).
export function reviewer(recordModule) {
    return new Reviewer(recordModule);
}
