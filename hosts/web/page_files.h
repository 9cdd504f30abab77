// The game's one file in the page's store: each call goes to the page
// (hosts/web/page/list.js), which keeps the list's bytes and its lock. The
// lock and the making of a new file wait there, through asyncify.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace hosts::web {

class PageFiles : public platform::Files {
public:
    platform::FilePresence testFile(std::string_view name) override;
    platform::OpenedFile openFile(std::string_view name) override;
    platform::FileError createFile(std::string_view name,
                                   std::span<const std::uint8_t> bytes) override;
    platform::FileError lockFile(int handle) override;
    platform::FileTransfer readFile(int handle, std::uint64_t offset,
                                    std::span<std::uint8_t> into) override;
    platform::FileTransfer writeFile(int handle, std::uint64_t offset,
                                     std::span<const std::uint8_t> bytes) override;
    platform::FileError truncateFile(int handle, std::uint64_t size) override;
    platform::FileError flushFile(int handle) override;
    platform::FileError closeFile(int handle) override;
};

} // namespace hosts::web
