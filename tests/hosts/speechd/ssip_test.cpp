// The service's replies read from a buffer of fixed size, as they come off a
// socket: in pieces, several at once, or in lines too long to keep.
#include "hosts/speechd/ssip.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using hosts::speechd::ssip::MaxReplyLine;
using hosts::speechd::ssip::ReplyReader;
using Status = ReplyReader::Status;

// Feeds bytes in pieces of at most piece bytes, reading replies after each:
// the codes of the replies, then "malformed", "too long" or "more" for
// where the reading stopped.
std::vector<std::string> read(std::string_view bytes, std::size_t piece) {
    // One reader serves the whole run, so a reply cut off at the end of one piece is finished by
    // the next.
    ReplyReader reader;
    std::vector<std::string> read;
    for (;;) {
        int code = 0;
        const Status status = reader.next(code);
        if (status == Status::Complete) {
            read.push_back(std::to_string(code));
            // Replies already buffered are taken before more bytes go in, so a piece holding two
            // replies gives both codes.
            continue;
        }
        if (status != Status::NeedMore) {
            read.push_back(status == Status::Malformed ? "malformed" : "too long");
            return read;
        }
        if (bytes.empty()) {
            read.push_back("more");
            return read;
        }
        // Three limits hold at once: the piece, the bytes left and the reader's free space. A
        // count of zero would leave this loop turning for ever, so the reader must report a line
        // too long before it asks for more with no space left.
        const std::size_t count = std::min({piece, bytes.size(), reader.space().size()});
        bytes.copy(reader.space().data(), count);
        reader.received(count);
        bytes.remove_prefix(count);
    }
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> read;
};

class Replies : public testing::TestWithParam<Case> {};

TEST_P(Replies, AreReadAlikeWhateverPiecesTheyComeIn) {
    // Single bytes part a CR from its LF and a code from its separator; the largest piece lets
    // several replies arrive together.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, MaxReplyLine}) {
        EXPECT_EQ(read(GetParam().bytes, piece), GetParam().read) << "in pieces of " << piece;
    }
}

// Exactly MaxReplyLine bytes: 4 for the code and its blank, MaxReplyLine - 6 letters, and 2 for CR
// LF. ALineTooLong has one letter more.
const std::string LongestLine = "200 " + std::string(MaxReplyLine - 6, 'x') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Bytes, Replies,
    testing::Values(
        Case{"OneLine", "208 OK CLIENT NAME SET\r\n", {"208", "more"}},
        Case{"ContinuedLines", "225-17\r\n225 OK MESSAGE QUEUED\r\n", {"225", "more"}},
        Case{"TwoRepliesAtOnce",
             "230 OK RECEIVING DATA\r\n225-1\r\n225 OK\r\n210",
             {"230", "225", "more"}},
        Case{"BareLineFeedAndCodeAlone", "231\n", {"231", "more"}},
        Case{"HalfAReply", "225-17\r\n225 OK", {"more"}},
        Case{"NoCode", "Hey there\r\n", {"malformed"}},
        Case{"CodeWithoutSeparator", "200OK\r\n", {"malformed"}},
        Case{"ShortLine", "20\r\n", {"malformed"}}, Case{"EmptyLine", "\r\n", {"malformed"}},
        Case{"TheLongestLine", LongestLine + "201 OK\r\n", {"200", "201", "more"}},
        Case{"ALineTooLong", "200 " + std::string(MaxReplyLine - 5, 'x') + "\r\n", {"too long"}},
        Case{"ContinuationsTooLong", "225-" + std::string(MaxReplyLine, '1'), {"too long"}}),
    [](const testing::TestParamInfo<Case>& tested) { return std::string(tested.param.name); });

TEST(SpeakData, EndsEveryLineInCrLfAndDoublesALeadingDot) {
    using hosts::speechd::ssip::speakData;
    EXPECT_EQ(speakData("Heitto1: 1, 2, 2, 6, 6."), "Heitto1: 1, 2, 2, 6, 6.\r\n.\r\n");
    // CR LF, a lone LF and a lone CR end one line each, and the last of them opens no empty line
    // before the closing dot. "." becomes "..", and "..b" becomes "...b".
    EXPECT_EQ(speakData("a\n.\n..b\r\nc\rd\n"), "a\r\n..\r\n...b\r\nc\r\nd\r\n.\r\n");
    EXPECT_EQ(speakData("tab\there\x1b."), "tab here .\r\n.\r\n");
}

TEST(ClientName, KeepsOnlyWhatAClientNameMayHold) {
    using hosts::speechd::ssip::clientName;
    EXPECT_EQ(clientName("maija_m-2"), "maija_m-2");
    // ä is two bytes in UTF-8, so it leaves two underscores.
    EXPECT_EQ(clientName("a b:c\xc3\xa4"), "a_b_c__");
    EXPECT_EQ(clientName(""), "unknown");
}

} // namespace
