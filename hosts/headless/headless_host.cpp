#include "hosts/headless/headless_host.h"

#include "platform/scan_codes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace hosts::headless {

namespace {

struct NamedKey {
    std::string_view name;
    ScriptedPress press;
};

constexpr ScriptedPress character(std::uint8_t code) {
    return {ScriptedPress::Kind::Keystroke, {code, 0}};
}
constexpr ScriptedPress scan(std::uint8_t code) {
    return {ScriptedPress::Kind::Keystroke, {0, code}};
}

constexpr std::array NamedKeys{
    NamedKey{"Enter", character(platform::keys::Enter)},
    NamedKey{"Esc", character(platform::keys::Escape)},
    NamedKey{"Tab", character(platform::keys::Tab)},
    NamedKey{"Backspace", character(platform::keys::Backspace)},
    NamedKey{"Space", character(' ')},
    NamedKey{"Ctrl+C", character(platform::keys::ControlC)},
    NamedKey{"Shift", {ScriptedPress::Kind::ModifierOnly, {}}},
    NamedKey{"Close", {ScriptedPress::Kind::CloseWindow, {}}},
    NamedKey{"F1", scan(platform::keys::ScanF1)},
    NamedKey{"F2", scan(platform::keys::ScanF1 + 1)},
    NamedKey{"F3", scan(platform::keys::ScanF1 + 2)},
    NamedKey{"F4", scan(platform::keys::ScanF1 + 3)},
    NamedKey{"F5", scan(platform::keys::ScanF1 + 4)},
    NamedKey{"F6", scan(platform::keys::ScanF1 + 5)},
    NamedKey{"F7", scan(platform::keys::ScanF1 + 6)},
    NamedKey{"F8", scan(platform::keys::ScanF1 + 7)},
    NamedKey{"F9", scan(platform::keys::ScanF1 + 8)},
    NamedKey{"F10", scan(platform::keys::ScanF10)},
    NamedKey{"F11", scan(platform::keys::ScanF11)},
    NamedKey{"F12", scan(platform::keys::ScanF12)},
    NamedKey{"Home", scan(platform::keys::ScanHome)},
    NamedKey{"End", scan(platform::keys::ScanEnd)},
    NamedKey{"Up", scan(platform::keys::ScanUp)},
    NamedKey{"Down", scan(platform::keys::ScanDown)},
    NamedKey{"Left", scan(platform::keys::ScanLeft)},
    NamedKey{"Right", scan(platform::keys::ScanRight)},
    NamedKey{"PgUp", scan(platform::keys::ScanPageUp)},
    NamedKey{"PgDn", scan(platform::keys::ScanPageDown)},
    NamedKey{"Insert", scan(platform::keys::ScanInsert)},
    NamedKey{"Delete", scan(platform::keys::ScanDelete)},
};

// "Click X,Y", or nothing when name is no click.
std::optional<ScriptedPress> parseClick(std::string_view name) {
    constexpr std::string_view Prefix = "Click ";
    if (!name.starts_with(Prefix)) {
        return std::nullopt;
    }
    const std::string coordinates(name.substr(Prefix.size()));
    int x = 0;
    int y = 0;
    int consumed = 0;
    if (std::sscanf(coordinates.c_str(), "%d,%d%n", &x, &y, &consumed) != 2 ||
        static_cast<std::size_t>(consumed) != coordinates.size()) {
        throw std::invalid_argument("a click is <Click X,Y>, not <" + std::string(name) + ">");
    }
    return ScriptedPress{ScriptedPress::Kind::Pointer, {}, x, y};
}

ScriptedPress parseNamedKey(std::string_view name) {
    if (const std::optional<ScriptedPress> click = parseClick(name)) {
        return *click;
    }
    for (const NamedKey& key : NamedKeys) {
        if (key.name == name) {
            return key.press;
        }
    }
    if (name.size() == 4 && name.substr(0, 2) == "0x") {
        const std::string digits(name.substr(2));
        char* end = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
        if (end == digits.c_str() + digits.size()) {
            return character(static_cast<std::uint8_t>(code));
        }
    }
    throw std::invalid_argument("unknown key token <" + std::string(name) + ">");
}

} // namespace

bool HeadlessHost::openDisplay() {
    if (!displayAvailable) {
        return false;
    }
    displayOpen = true;
    ++displayOpenCount;
    return true;
}

void HeadlessHost::closeDisplay() {
    displayOpen = false;
}

std::optional<platform::Keystroke> HeadlessHost::nextKeystroke() {
    if (typedAhead.empty()) {
        return std::nullopt;
    }
    const platform::Keystroke keystroke = typedAhead.front();
    typedAhead.pop_front();
    return keystroke;
}

void HeadlessHost::waitForEvent() {
    if (!typedAhead.empty()) {
        return;
    }
    deliverNextPress();
}

void HeadlessHost::waitForKeyPress() {
    // A pointer press that is no key press here is an event, not a press.
    while (!deliverNextPress()) {
    }
}

bool HeadlessHost::deliverNextPress() {
    if (script.empty()) {
        throw ScriptExhausted();
    }
    const ScriptedPress press = script.front();
    script.pop_front();
    switch (press.kind) {
    case ScriptedPress::Kind::Keystroke:
        typedAhead.push_back(press.keystroke);
        return true;
    case ScriptedPress::Kind::ModifierOnly:
        return true;
    case ScriptedPress::Kind::Pointer: {
        const platform::PointerPress meaning =
            offers.empty() ? platform::PointerPress{} : platform::pointerPress(offers.back(), press.x, press.y);
        if (meaning.keystroke) {
            typedAhead.push_back(*meaning.keystroke);
        }
        return meaning.isKeyPress;
    }
    case ScriptedPress::Kind::CloseWindow:
        break;
    }
    closeDisplay();
    HeadlessHost::exitProcess(0);
}

void HeadlessHost::present(const platform::Framebuffer& pixels) {
    ++presentCount;
    lastPresented = pixels;
}

void HeadlessHost::reportWithoutDisplay(std::string_view report) {
    reportShown = report;
}

platform::FileError MemoryFileSystem::nextFault(FileOperation operation) {
    const int call = ++calls[operation];
    if (onCall) {
        onCall(operation, call);
    }
    for (const Fault& fault : faults) {
        if (fault.operation == operation &&
            (fault.call == call || fault.call == Fault::EveryCall)) {
            return fault.error;
        }
    }
    return 0;
}

platform::FilePresence HeadlessHost::testFile(std::string_view name) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Test)) {
        return {false, error};
    }
    if (fileSystem.foreignLinks.contains(name)) {
        return {false, EPERM};
    }
    if (fileSystem.directories.contains(name)) {
        return {false, 0, platform::FileKind::Directory};
    }
    if (fileSystem.files.contains(name)) {
        return {true, 0, platform::FileKind::Regular};
    }
    return {false, 0};
}

platform::OpenedFile HeadlessHost::openFile(std::string_view name) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Open)) {
        return {-1, error};
    }
    if (fileSystem.foreignLinks.contains(name)) {
        return {-1, EPERM};
    }
    if (fileSystem.directories.contains(name)) {
        return {-1, EISDIR};
    }
    const auto file = fileSystem.files.find(name);
    if (file == fileSystem.files.end()) {
        return {-1, ENOENT};
    }
    // Read-write, else write-only, else read-only, as the real open falls back.
    const MemoryFileSystem::File& opened = file->second;
    if (!opened.readable && !opened.writable) {
        return {-1, EACCES};
    }
    const int handle = nextHandle++;
    openFiles[handle] = OpenFile{std::string(name), opened.readable, opened.writable};
    return {handle, 0, opened.writable, opened.readable};
}

platform::FileError HeadlessHost::createFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Create)) {
        return error;
    }
    if (fileSystem.foreignLinks.contains(name) || fileSystem.directories.contains(name) ||
        fileSystem.files.contains(name)) {
        return EEXIST;
    }
    if (!fileSystem.directoryWritable) {
        return EACCES;
    }
    fileSystem.files.emplace(std::string(name),
                             MemoryFileSystem::File{{bytes.begin(), bytes.end()}});
    return 0;
}

platform::FileError HeadlessHost::lockFile(int handle) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Lock)) {
        return error;
    }
    OpenFile* open = openFileOf(handle);
    if (open == nullptr) {
        return EBADF;
    }
    open->locked = true;
    return 0;
}

HeadlessHost::OpenFile* HeadlessHost::openFileOf(int handle) {
    const auto open = openFiles.find(handle);
    return open == openFiles.end() ? nullptr : &open->second;
}

platform::FileTransfer HeadlessHost::readFile(int handle, std::uint64_t offset,
                                    std::span<std::uint8_t> into) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Read)) {
        return {0, error};
    }
    const OpenFile* open = openFileOf(handle);
    if (open == nullptr || !open->readable) {
        return {0, EBADF};
    }
    const std::vector<std::uint8_t>& bytes = fileSystem.files.at(open->name).bytes;
    if (offset >= bytes.size()) {
        return {0, 0};
    }
    // At most into.size(), so it fits a size_t wherever that is narrower.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), bytes.size() - offset));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
    return {count, 0};
}

platform::FileTransfer HeadlessHost::writeFile(int handle, std::uint64_t offset,
                                     std::span<const std::uint8_t> bytes) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Write)) {
        return {0, error};
    }
    const OpenFile* open = openFileOf(handle);
    if (open == nullptr || !open->writable) {
        return {0, EBADF};
    }
    ++(open->locked ? lockedWrites : unlockedWrites);
    std::vector<std::uint8_t>& stored = fileSystem.files.at(open->name).bytes;
    const std::size_t count = std::min(bytes.size(), fileSystem.writeLimit.value_or(bytes.size()));
    const std::uint64_t end = offset + count;
    if (end > stored.max_size()) {
        return {0, EFBIG};
    }
    if (stored.size() < end) {
        stored.resize(static_cast<std::size_t>(end));
    }
    std::copy_n(bytes.begin(), count, stored.begin() + static_cast<std::ptrdiff_t>(offset));
    return {count, 0};
}

platform::FileError HeadlessHost::truncateFile(int handle, std::uint64_t size) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Truncate)) {
        return error;
    }
    const OpenFile* open = openFileOf(handle);
    if (open == nullptr || !open->writable) {
        return open == nullptr ? EBADF : EINVAL;
    }
    std::vector<std::uint8_t>& stored = fileSystem.files.at(open->name).bytes;
    if (size > stored.max_size()) {
        return EFBIG;
    }
    stored.resize(static_cast<std::size_t>(size));
    return 0;
}

platform::FileError HeadlessHost::flushFile(int handle) {
    if (const platform::FileError error = fileSystem.nextFault(FileOperation::Flush)) {
        return error;
    }
    return openFileOf(handle) == nullptr ? EBADF : 0;
}

platform::FileError HeadlessHost::closeFile(int handle) {
    // A failing close still releases the handle, as it does on a real system.
    const platform::FileError error = fileSystem.nextFault(FileOperation::Close);
    if (openFiles.erase(handle) == 0) {
        return EBADF;
    }
    return error;
}

void HeadlessHost::exitProcess(int status) {
    exitStatus = status;
    throw HostExit{status};
}

void HeadlessHost::addScript(std::string_view tokens) {
    std::size_t position = 0;
    while (position < tokens.size()) {
        const char c = tokens[position];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++position;
            continue;
        }
        if (c == '<') {
            const std::size_t close = tokens.find('>', position + 1);
            if (close == std::string_view::npos) {
                throw std::invalid_argument("unclosed key token");
            }
            script.push_back(parseNamedKey(tokens.substr(position + 1, close - position - 1)));
            position = close + 1;
            continue;
        }
        script.push_back(character(static_cast<std::uint8_t>(c)));
        ++position;
    }
}

std::optional<std::string> readKeyScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            script += line + '\n';
        }
    }
    return script;
}

} // namespace hosts::headless
