// What the page gives the game: the functions of the import module "jatsi"
// (hosts/web/page/host.js). Errors come back as this build's own errno values,
// which the page reads by name from jatsi_constants (exports.cpp); a count
// below 0 is an error's negative.
#pragma once

#include <cstddef>
#include <cstdint>

#define JATSI_PAGE_IMPORT(name) __attribute__((import_module("jatsi"), import_name(name)))

namespace hosts::web::imports {

extern "C" {

// Suspends the game (asyncify) until a key event ends the wait.
JATSI_PAGE_IMPORT("wait_for_input") void waitForInput();

// The game offers other input from now on: the page reads it with
// jatsi_offer and shows the keys it names.
JATSI_PAGE_IMPORT("offer_input") void offerInput();

// Draws width x height RGBA pixels into the canvas.
JATSI_PAGE_IMPORT("present")
void present(const std::uint32_t* rgba, int width, int height);
JATSI_PAGE_IMPORT("sound_bell") void soundBell();
// Local time of day in hundredths of a second, truncated.
JATSI_PAGE_IMPORT("hundredths_since_midnight") std::int32_t hundredthsSinceMidnight();
JATSI_PAGE_IMPORT("report_without_display")
void reportWithoutDisplay(const char* text, std::size_t length);
JATSI_PAGE_IMPORT("report_problem") void reportProblem(const char* text, std::size_t length);
// What the game says at a wait, UTF-8, for the page's live region.
JATSI_PAGE_IMPORT("describe") void describe(const char* text, std::size_t length);
// The screen as data at a wait, a JSON object (hosts/web/mirror_json.h), for
// the page's tables and lists that a screen reader walks.
JATSI_PAGE_IMPORT("mirror") void mirror(const char* json, std::size_t length);
// The coach's advice at a wait, or its review of the game, UTF-8 lines;
// empty clears it. Then the same as one line, for the live region.
JATSI_PAGE_IMPORT("advise")
void advise(const char* text, std::size_t length, const char* spoken, std::size_t spokenLength);
// A call of the coach, which runs in the page's coach module: the call's
// bytes (state/adviser_bytes.h) go to it at once, and its answer's length in
// bytes comes back, 0 when the coach could not be reached; coach_answer
// then writes the answer at the room given, length bytes. Neither waits.
JATSI_PAGE_IMPORT("coach_call") std::size_t coachCall(const std::uint8_t* bytes, std::size_t count);
JATSI_PAGE_IMPORT("coach_answer") void coachAnswer(std::uint8_t* into);
// What a key to hear again asks for, UTF-8, for the live region.
JATSI_PAGE_IMPORT("say") void say(const char* text, std::size_t length);

// The local date and time, ISO 8601 with its offset
// ("2025-06-14T18:03:22+03:00"), written into room bytes: its length.
JATSI_PAGE_IMPORT("local_time") std::size_t localTime(char* into, std::size_t room);
// The record's line of a game that has ended, JSON without its line feed,
// for the page to keep (docs/record.md).
JATSI_PAGE_IMPORT("record_game") void recordGame(const char* line, std::size_t length);

// The list: 1 when the name holds a file, 0 when it does not.
JATSI_PAGE_IMPORT("test_file") std::int32_t testFile(const char* name, std::size_t length);
// A handle (from 1) on the file's bytes.
JATSI_PAGE_IMPORT("open_file") std::int32_t openFile(const char* name, std::size_t length);
// Suspends the game (asyncify) while the page takes the list's lock to look
// for the file and make it; EEXIST when the name holds one already.
JATSI_PAGE_IMPORT("create_file")
int createFile(const char* name, std::size_t length, const std::uint8_t* bytes, std::size_t count);
// Suspends the game (asyncify) until the lock is granted or refused.
JATSI_PAGE_IMPORT("lock_file") int lockFile(int handle);
// Bytes moved.
JATSI_PAGE_IMPORT("read_file")
std::int32_t readFile(int handle, std::uint32_t offset, std::uint8_t* into, std::size_t count);
JATSI_PAGE_IMPORT("write_file")
std::int32_t writeFile(int handle, std::uint32_t offset, const std::uint8_t* bytes,
                       std::size_t count);
JATSI_PAGE_IMPORT("truncate_file") int truncateFile(int handle, std::uint32_t size);
JATSI_PAGE_IMPORT("flush_file") int flushFile(int handle);
JATSI_PAGE_IMPORT("close_file") int closeFile(int handle);

// Ends this game's instance: the page unwinds it and never returns here.
[[noreturn]] JATSI_PAGE_IMPORT("exit_game") void exitGame(int status);

} // extern "C"

} // namespace hosts::web::imports

#undef JATSI_PAGE_IMPORT
