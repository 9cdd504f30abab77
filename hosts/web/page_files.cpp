/*
 * Passes each file call on to the page's import of the same name and turns its answer into the
 * platform's result types. The class keeps no state: the handle that openFile returns is simply
 * handed back to the page by the later calls. Offsets and sizes come in 64 bits and leave in 32,
 * so they are held against OffsetLimit before the cast.
 */
#include "hosts/web/page_files.h"

#include "hosts/web/imports.h"

#include <cerrno>

namespace hosts::web {

namespace {

// The page's list keeps its bytes in a string: no offset reaches this far.
constexpr std::uint64_t OffsetLimit = 0x7FFF'FFFF;

// A count, or the error the page gave as its negative.
platform::FileTransfer transferOf(std::int32_t result) {
    // 5 becomes 5 bytes without an error, -5 becomes 0 bytes with error 5.
    if (result < 0) {
        return {0, -result};
    }
    return {static_cast<std::size_t>(result), 0};
}

} // namespace

platform::FilePresence PageFiles::testFile(std::string_view name) {
    const std::int32_t result = imports::testFile(name.data(), name.size());
    if (result < 0) {
        return {false, -result};
    }
    return {result != 0, 0};
}

platform::OpenedFile PageFiles::openFile(std::string_view name) {
    const std::int32_t result = imports::openFile(name.data(), name.size());
    if (result < 0) {
        // A failed open carries -1 for a handle and the error made positive.
        return {-1, -result, false};
    }
    return {result, 0, true};
}

platform::FileError PageFiles::createFile(std::string_view name,
                                          std::span<const std::uint8_t> bytes) {
    // Handed on as it comes, with no change of sign, unlike the counts.
    return imports::createFile(name.data(), name.size(), bytes.data(), bytes.size());
}

platform::FileError PageFiles::lockFile(int handle) {
    return imports::lockFile(handle);
}

platform::FileTransfer PageFiles::readFile(int handle, std::uint64_t offset,
                                           std::span<std::uint8_t> into) {
    // Reading past the limit is no error: it moves 0 bytes, and the page is not asked.
    if (offset > OffsetLimit) {
        return {0, 0};
    }
    return transferOf(
        imports::readFile(handle, static_cast<std::uint32_t>(offset), into.data(), into.size()));
}

platform::FileTransfer PageFiles::writeFile(int handle, std::uint64_t offset,
                                            std::span<const std::uint8_t> bytes) {
    // The end of the write counts, not its start: one byte at 0x7FFFFFFF would end at 0x80000000,
    // so it gets EFBIG and nothing is written.
    if (offset + bytes.size() > OffsetLimit) {
        return {0, EFBIG};
    }
    return transferOf(
        imports::writeFile(handle, static_cast<std::uint32_t>(offset), bytes.data(), bytes.size()));
}

platform::FileError PageFiles::truncateFile(int handle, std::uint64_t size) {
    if (size > OffsetLimit) {
        return EFBIG;
    }
    return imports::truncateFile(handle, static_cast<std::uint32_t>(size));
}

platform::FileError PageFiles::flushFile(int handle) {
    return imports::flushFile(handle);
}

platform::FileError PageFiles::closeFile(int handle) {
    return imports::closeFile(handle);
}

} // namespace hosts::web
