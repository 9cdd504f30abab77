/*
 * Frames outgoing text as dot-terminated data and cuts incoming bytes into replies. A caller fills
 * space(), reports the count to received(), then calls next() until it needs more. Bytes behind a
 * finished reply stay buffered for the following call.
 */
#include "hosts/speechd/ssip.h"

#include <algorithm>
#include <cstring>

namespace hosts::speechd::ssip {

std::string speakData(std::string_view utf8) {
    std::string data;
    data.reserve(utf8.size() + utf8.size() / 8 + 8);
    bool lineStart = true;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const char byte = utf8[at];
        if (byte == '\n' || byte == '\r') {
            if (byte == '\r' && at + 1 < utf8.size() && utf8[at + 1] == '\n') {
                ++at;
            }
            // A text that ends with a line end has no empty line after it.
            if (at + 1 < utf8.size()) {
                data += "\r\n";
                lineStart = true;
            }
            continue;
        }
        // Without the second dot, a text line holding just "." would end the data early: "a\n.\nb"
        // becomes the lines "a", "..", "b" and the closing ".".
        if (lineStart && byte == '.') {
            data += '.';
        }
        lineStart = false;
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
        // characters.
        const auto code = static_cast<unsigned char>(byte);
        data += code < 0x20 || code == 0x7f ? ' ' : byte;
    }
    data += "\r\n.\r\n";
    return data;
}

std::string clientName(std::string_view user) {
    if (user.empty()) {
        return "unknown";
    }
    std::string name(user);
    // This goes byte by byte, so a two-byte "ö" becomes "__"; a colon must go because it separates
    // the name's parts.
    for (char& character : name) {
        const bool kept =
            (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
            (character >= '0' && character <= '9') || character == '-' || character == '_';
        if (!kept) {
            character = '_';
        }
    }
    return name;
}

std::span<char> ReplyReader::space() {
    return std::span<char>(buffer).subspan(filled);
}

void ReplyReader::received(std::size_t count) {
    filled += std::min(count, buffer.size() - filled);
}

ReplyReader::Status ReplyReader::next(int& code) {
    for (;;) {
        const auto end =
            std::find(buffer.begin(), buffer.begin() + static_cast<long>(filled), '\n');
        if (end == buffer.begin() + static_cast<long>(filled)) {
            // A full buffer without a line end leaves space() empty, so asking for more could
            // never succeed.
            return filled == buffer.size() ? Status::TooLong : Status::NeedMore;
        }
        std::string_view line(buffer.data(), static_cast<std::size_t>(end - buffer.begin()));
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const bool shaped = line.size() >= 3 &&
                            std::all_of(line.begin(), line.begin() + 3,
                                        [](char digit) { return digit >= '0' && digit <= '9'; }) &&
                            (line.size() == 3 || line[3] == ' ' || line[3] == '-');
        // The code and the last-line flag are taken now, since line views the buffer that the
        // memmove overwrites.
        const int lineCode =
            shaped ? (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0') : 0;
        const bool last = line.size() == 3 || (shaped && line[3] == ' ');
        const std::size_t used = static_cast<std::size_t>(end - buffer.begin()) + 1;
        std::memmove(buffer.data(), buffer.data() + used, filled - used);
        filled -= used;
        if (!shaped) {
            return Status::Malformed;
        }
        // "250-a" is dropped and the loop goes on; "250 OK" then completes the reply with 250.
        if (last) {
            code = lineCode;
            return Status::Complete;
        }
    }
}

} // namespace hosts::speechd::ssip
