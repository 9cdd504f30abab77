// The narrow interface between the game and the machine it runs on. The game
// reaches the window, the keyboard, the clock and the process only through it.
#pragma once

#include "platform/advice.h"
#include "platform/input_offer.h"
#include "platform/keystroke.h"
#include "platform/screen_mirror.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

constexpr int FramebufferWidth = 640;
constexpr int FramebufferHeight = 480;

// Keys typed ahead wait in a queue of this many, like the PC keyboard's
// buffer; a key that finds it full is dropped with a beep, so a paste or a
// held key never buries the game under minutes of work.
constexpr std::size_t KeyQueueCapacity = 15;

// One 4-bit colour index per pixel, row by row from the top-left corner.
using Framebuffer = std::array<std::uint8_t, FramebufferWidth * FramebufferHeight>;

// The outcome of a file operation: 0, or the system's error number (ENOENT,
// EACCES, ENOSPC, EIO, ...), so that a caller can tell "missing" from "failed".
using FileError = int;

// What a name stands for, as far as the game needs to tell: an ordinary
// file, nothing, or something else that a list can never be saved in.
enum class FileKind : std::uint8_t {
    Missing,
    Regular,
    Directory,
    Fifo,
    Socket,
    Device,
    Other,
};

// The result of the test for an ordinary file. kind and throughLink say,
// for a name that is no ordinary file, what stands there instead: a host
// that leaves them as they are reports a plain missing file.
struct FilePresence {
    bool ordinaryFile = false;
    FileError error = 0;
    FileKind kind = FileKind::Missing;
    // Reached through the player's own symbolic link: with kind Missing, a
    // link that leads nowhere.
    bool throughLink = false;
};

// An open file's handle, or why there is none, and whether the open
// granted writing (it falls back to read-only access).
struct OpenedFile {
    int handle = -1;
    FileError error = 0;
    bool writable = false;
    // False only for the write-only fall-back: the file cannot be read.
    bool readable = true;
};

// How long Host::lockFile waits for another game to let go of the lock
// before it gives up with EWOULDBLOCK (EAGAIN).
inline constexpr int LockWaitMilliseconds = 10000;

// Bytes moved by a read or a write, and why it stopped short, if it failed.
struct FileTransfer {
    std::size_t bytes = 0;
    FileError error = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // Opens the 640 x 480, 16-colour display; false when there is none.
    virtual bool openDisplay() = 0;
    // Gives the screen back as it was before openDisplay. Safe to call twice.
    virtual void closeDisplay() = 0;

    // The oldest keystroke typed and not yet read; never blocks.
    virtual std::optional<Keystroke> nextKeystroke() = 0;
    // Blocks until the next event of any kind arrives (returns at once when a
    // keystroke is already waiting), so that a waiting game uses no CPU.
    virtual void waitForEvent() = 0;
    // Blocks until a key is pressed after the call began, a modifier alone
    // included. The keystroke of that press, if any, stays in the queue.
    virtual void waitForKeyPress() = 0;

    // Told as each wait for input begins (the choice of holds, the category
    // menu, the name, the final key), before the wait polls: what input does
    // something there, for the host to offer by pointer and on screen. It
    // holds until the next call; the host keeps a copy.
    virtual void offerInput(const InputOffer& offer) = 0;

    // What the game says about itself, for a player who listens rather than
    // looks: short Finnish sentences in UTF-8. Told just before each wait's
    // offerInput (what the screen shows there and what changed since the
    // last wait), and within a wait when a hold or the typed line changes.
    // A host that does not speak keeps this empty default.
    virtual void describe(std::string_view /*utf8*/) {}

    // The coach's advice, told only when the player turned the coach on:
    // just after each wait's description and before its offerInput, and the
    // review once the game is over. A host without a place for it keeps this
    // empty default.
    virtual void advise(const Advice& /*advice*/) {}

    // The screen as data, for a host that lets the player walk through it
    // (a screen reader's tables and lists): told at each wait just after
    // its description and before its offerInput, and again within the wait
    // when a hold is toggled or the typed line changes. It holds until the
    // next call. A host without such a place keeps this empty default.
    virtual void mirror(const ScreenMirror& /*screen*/) {}

    // Shows the framebuffer; called only when it changed.
    virtual void present(const Framebuffer& pixels) = 0;
    virtual void soundBell() = 0;

    // Time of day in seconds since midnight, with hundredths.
    virtual float secondsSinceMidnight() = 0;

    // The fatal report for a start-up without any display: shown where the
    // player can still read it, then a key is awaited where one can be typed.
    // keyPrompt, the line that asks for that key, follows the report only
    // where the key is really awaited.
    virtual void reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) = 0;

    // One line for whoever started the game (standard error, a console):
    // a failure that the screen, by the game's rules, does not show.
    virtual void reportProblem(std::string_view line) = 0;

    // The one file the game keeps, named without a directory so it lives in
    // the current directory. Every operation can fail, and tests make each
    // one fail in turn.
    //
    // A symbolic link of that name is followed only when it is the player's
    // own, and so is every further link it leads through: one that another
    // user planted (in a shared directory, say) is never read or written
    // through, and every operation on the name fails with EPERM.
    //
    // Whether name is an ordinary file (a regular file); a missing file or
    // anything else of that name, a directory say, is no error, and kind
    // says what is there.
    virtual FilePresence testFile(std::string_view name) = 0;
    // Opens an existing regular file for reading and writing, never
    // truncating it; when reading and writing together is refused, the open
    // falls back to write-only and then to read-only access. A missing file
    // is ENOENT: files are made only by createFile.
    virtual OpenedFile openFile(std::string_view name) = 0;
    // Makes a new file of that name holding exactly bytes, or no file at
    // all: a crash or a failure part-way leaves nothing behind. EEXIST, with
    // nothing changed, when a file of that name exists or appeared meanwhile.
    virtual FileError createFile(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
    // Takes the advisory lock that two games ending together share, waiting
    // at most LockWaitMilliseconds for the other one to let go; closeFile
    // releases it. EWOULDBLOCK (EAGAIN) says another game holds it still;
    // any other error, ENOLCK say, that there are no locks to be had here.
    virtual FileError lockFile(int handle) = 0;
    // One read or write at a byte offset; it may move fewer bytes than asked.
    // A read of 0 bytes without an error is the end of the file.
    virtual FileTransfer readFile(int handle, std::uint64_t offset,
                                  std::span<std::uint8_t> into) = 0;
    virtual FileTransfer writeFile(int handle, std::uint64_t offset,
                                   std::span<const std::uint8_t> bytes) = 0;
    // Cuts the file back to size bytes; used only to undo a failed save.
    virtual FileError truncateFile(int handle, std::uint64_t size) = 0;
    // Makes what was written durable on the disk.
    virtual FileError flushFile(int handle) = 0;
    virtual FileError closeFile(int handle) = 0;

    // Ends the process with the given status; the display is already closed.
    [[noreturn]] virtual void exitProcess(int status) = 0;
};

} // namespace platform
