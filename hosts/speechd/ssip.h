// The parts of speech-dispatcher's protocol (SSIP) that the speaker speaks:
// a text as the data of SPEAK, and the service's replies read from a buffer
// of fixed size. Commands and replies are lines ending in CRLF; a reply is
// one or more lines "NNN-..." and a last one "NNN ...", whose code's first
// digit says how it went (1 and 2: done; 3, 4, 5: refused).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace hosts::speechd::ssip {

// The longest line of a reply the speaker takes, its CRLF included; the
// service's replies are a few dozen bytes.
constexpr std::size_t MaxReplyLine = 4096;

// A text as the data that follows SPEAK, up to and including the line that
// ends it: each line of the text (a line ends at LF, CRLF or a lone CR) ends
// in CRLF, a line that begins with a dot gets another one in front, control
// characters other than line ends become spaces, and the line "." ends the
// data. An empty text is one empty line.
std::string speakData(std::string_view utf8);

// The first part of the name a client gives itself, "user:application:
// component": the user's name with anything but letters, digits, "-" and
// "_" made "_", or "unknown".
std::string clientName(std::string_view user);

// The service's replies, one at a time, from the bytes it sent.
class ReplyReader {
public:
    enum class Status {
        // A whole reply was read: code holds it.
        Complete,
        // Not yet a whole reply: more bytes are needed, into space().
        NeedMore,
        // A line that is not a reply line.
        Malformed,
        // A line that does not end within MaxReplyLine bytes.
        TooLong,
    };

    // Where the next bytes from the service go; never empty while more are
    // needed.
    std::span<char> space();
    // count bytes were put at the start of space().
    void received(std::size_t count);
    // The next reply, as far as the bytes so far tell.
    Status next(int& code);

private:
    std::array<char, MaxReplyLine> buffer{};
    std::size_t filled = 0;
};

} // namespace hosts::speechd::ssip
