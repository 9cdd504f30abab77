/*
 * Reads one JSON text into a tree of JsonValue, and writes strings as JSON. parseJson gives each
 * text a Reader of its own, whose methods share the position at_; it only moves forward and never
 * passes the end of the text. parse calls itself for members and items and leaves strings and
 * numbers to string and number. A failure anywhere is handed up until the whole text is refused,
 * so a half-filled value never reaches the caller.
 */
#include "record/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace record {

namespace {

// Bounds the recursion of parse, so that a long run of opening brackets is refused before it can
// use up the stack. The outermost value has depth 0, and depth 16 is still read.
constexpr int MaxDepth = 16;

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        JsonValue value;
        // Blanks after the value are skipped before the test for the end: a trailing line feed
        // passes, a second value does not.
        const bool read = parse(value, 0);
        skipBlanks();
        if (!read || at_ != text_.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // The blanks stay skipped on a mismatch too, so after take(',') fails take('}') can try the
    // same character.
    bool take(char expected) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == expected) {
            ++at_;
            return true;
        }
        return false;
    }

    // Skips no blanks, unlike take: string uses it to find the second half of a surrogate pair,
    // which must follow at once.
    bool word(std::string_view expected) {
        if (text_.substr(at_).starts_with(expected)) {
            at_ += expected.size();
            return true;
        }
        return false;
    }

    // The value at the reader read into value, a fresh one, in place: a
    // record holds hundreds of values a line, each moved no further.
    bool parse(JsonValue& value, int depth) {
        if (depth > MaxDepth) {
            return false;
        }
        skipBlanks();
        if (at_ >= text_.size()) {
            return false;
        }
        const char first = text_[at_];
        if (first == '{') {
            ++at_;
            value.kind = JsonValue::Kind::Object;
            // The empty object is settled here because the loop wants a name after each brace or
            // comma. That also refuses a trailing comma, as in {"a":1,}.
            if (take('}')) {
                return true;
            }
            // A turn's four members, a game's ten, in one or two growths.
            value.members.reserve(4);
            do {
                skipBlanks();
                std::optional<std::string> name = string();
                if (!name || !take(':')) {
                    return false;
                }
                // The member is added first and filled in place. The reference stays valid through
                // the nested call, which grows only the new value's own vectors. A name that comes
                // twice is kept twice.
                value.members.emplace_back(std::move(*name), JsonValue{});
                if (!parse(value.members.back().second, depth + 1)) {
                    return false;
                }
            } while (take(','));
            return take('}');
        }
        if (first == '[') {
            ++at_;
            value.kind = JsonValue::Kind::Array;
            if (take(']')) {
                return true;
            }
            // Room for a throw's five dice at once, not in four growths.
            value.items.reserve(5);
            do {
                if (!parse(value.items.emplace_back(), depth + 1)) {
                    return false;
                }
            } while (take(','));
            return take(']');
        }
        if (first == '"') {
            std::optional<std::string> text = string();
            if (!text) {
                return false;
            }
            value.kind = JsonValue::Kind::String;
            value.text = std::move(*text);
            return true;
        }
        // word does not look at what follows: truex passes here and is refused at the x, where a
        // comma, a closing bracket or the end is expected.
        if (word("true") || word("false")) {
            value.kind = JsonValue::Kind::Boolean;
            // Both words end in e, but only true has a u before it.
            value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return true;
        }
        if (word("null")) {
            // Nothing to set, since a fresh value is Null already.
            return true;
        }
        return number(value);
    }

    bool number(JsonValue& value) {
        // JSON's grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
        const std::size_t begin = at_;
        // Moves past a run of digits and gives its length, 0 when there is none.
        const auto digits = [&]() {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
                ++at_;
            }
            return at_ - from;
        };
        if (at_ < text_.size() && text_[at_] == '-') {
            ++at_;
        }
        const std::size_t whole = digits();
        // at_ still stands right after the digits, so at_ - whole is the first of them: 0 and 0.5
        // pass, 007 does not.
        if (whole == 0 || (whole > 1 && text_[at_ - whole] == '0')) {
            return false;
        }
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (digits() == 0) {
                return false;
            }
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
                ++at_;
            }
            if (digits() == 0) {
                return false;
            }
        }
        value.kind = JsonValue::Kind::Number;
        const std::string_view spelled = text_.substr(begin, at_ - begin);
        // A whole number of up to 15 digits, nearly every number of a
        // record, is exact as a double: read at once.
        if (whole <= 15 && spelled.size() == whole + (spelled.front() == '-' ? 1U : 0U)) {
            std::int64_t read = 0;
            // The size test has ruled out a fraction and an exponent, so the last characters are
            // the digits without their sign: for -42 whole is 2, and the loop reads 42.
            for (const char digit : spelled.substr(spelled.size() - whole)) {
                read = read * 10 + (digit - '0');
            }
            value.number = static_cast<double>(spelled.front() == '-' ? -read : read);
            return true;
        }
        // strtod needs a terminated string; a number is short.
        value.number = std::strtod(std::string(spelled).c_str(), nullptr);
        // A spelling such as 1e999 follows the grammar but becomes infinity, and the text is
        // refused for it.
        if (!std::isfinite(value.number)) {
            return false;
        }
        return true;
    }

    std::optional<unsigned> hex4() {
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        unsigned code = 0;
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        // from_chars stops at the first character that is no hex digit and still reports success:
        // 12G4 gives 0x12 after two characters. The test of end demands all four.
        if (error != std::errc{} || end != text_.data() + at_ + 4) {
            return std::nullopt;
        }
        at_ += 4;
        return code;
    }

    // U+00E4, for example, becomes 0xC0 | 0x03 and 0x80 | 0x24, the bytes C3 A4. The caller has
    // already refused lone surrogates, and a pair reaches 0x10FFFF at most, so four bytes suffice.
    static void appendUtf8(std::string& into, char32_t character) {
        if (character < 0x80) {
            into.push_back(static_cast<char>(character));
        } else if (character < 0x800) {
            into.push_back(static_cast<char>(0xC0 | (character >> 6)));
            into.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        } else if (character < 0x10000) {
            into.push_back(static_cast<char>(0xE0 | (character >> 12)));
            into.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
            into.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        } else {
            into.push_back(static_cast<char>(0xF0 | (character >> 18)));
            into.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
            into.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
            into.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        }
    }

    // The length of the UTF-8 sequence at the reader, or 0 for none.
    std::size_t utf8Length() const {
        const auto byte = [&](std::size_t i) {
            // Past the end a 0 is read, which is no continuation byte, so a sequence cut off by
            // the end of the text is refused without reading beyond it.
            return static_cast<std::uint8_t>(at_ + i < text_.size() ? text_[at_ + i] : 0);
        };
        const auto follows = [&](std::size_t i) { return (byte(i) & 0xC0U) == 0x80U; };
        const std::uint8_t lead = byte(0);
        // 0xC0 and 0xC1 are left out: they could only spell characters below 0x80, which take one
        // byte.
        if (lead >= 0xC2 && lead <= 0xDF && follows(1)) {
            return 2;
        }
        if (lead >= 0xE0 && lead <= 0xEF && follows(1) && follows(2)) {
            // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would spell the
            // surrogate U+D800.
            const bool overlong = lead == 0xE0 && byte(1) < 0xA0;
            const bool surrogate = lead == 0xED && byte(1) >= 0xA0;
            return overlong || surrogate ? 0 : 3;
        }
        if (lead >= 0xF0 && lead <= 0xF4 && follows(1) && follows(2) && follows(3)) {
            // F0 8F would start a character that fits in three bytes, and F4 90 one beyond
            // U+10FFFF.
            const bool overlong = lead == 0xF0 && byte(1) < 0x90;
            const bool beyond = lead == 0xF4 && byte(1) >= 0x90;
            return overlong || beyond ? 0 : 4;
        }
        return 0;
    }

    // The reader must stand on the opening quote, as no blanks are skipped here; on success it
    // stands just after the closing one.
    std::optional<std::string> string() {
        if (at_ >= text_.size() || text_[at_] != '"') {
            return std::nullopt;
        }
        ++at_;
        std::string text;
        while (at_ < text_.size()) {
            const auto byte = static_cast<std::uint8_t>(text_[at_]);
            if (byte == '"') {
                ++at_;
                return text;
            }
            // JSON allows a control character in a string only as an escape, so a raw tab is
            // refused.
            if (byte < 0x20) {
                return std::nullopt;
            }
            if (byte >= 0x80) {
                const std::size_t length = utf8Length();
                if (length == 0) {
                    return std::nullopt;
                }
                text.append(text_.substr(at_, length));
                at_ += length;
                continue;
            }
            ++at_;
            if (byte != '\\') {
                text.push_back(static_cast<char>(byte));
                continue;
            }
            if (at_ >= text_.size()) {
                return std::nullopt;
            }
            const char escape = text_[at_++];
            // The two texts are matched by index and must keep the same order: n is at 5 in Plain,
            // and the line feed at 5 in Meant.
            constexpr std::string_view Plain = "\"\\/bfnrt";
            constexpr std::string_view Meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t which = Plain.find(escape); which != std::string_view::npos) {
                text.push_back(Meant[which]);
                continue;
            }
            if (escape != 'u') {
                return std::nullopt;
            }
            const std::optional<unsigned> high = hex4();
            if (!high) {
                return std::nullopt;
            }
            char32_t character = *high;
            if (*high >= 0xD800 && *high <= 0xDBFF) {
                if (!word("\\u")) {
                    return std::nullopt;
                }
                const std::optional<unsigned> low = hex4();
                if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                    return std::nullopt;
                }
                character = 0x10000 + ((*high - 0xD800) << 10U) + (*low - 0xDC00);
            } else if (*high >= 0xDC00 && *high <= 0xDFFF) {
                return std::nullopt;
            }
            appendUtf8(text, character);
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

// A value that is no object gives null just as a missing name does. The pointer leads into members
// and is good only while this value lives unchanged.
const JsonValue* JsonValue::find(std::string_view name) const {
    if (kind != Kind::Object) {
        return nullptr;
    }
    for (const auto& [key, value] : members) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

std::optional<int> JsonValue::wholeNumber(int low, int high) const {
    // The range comes before the cast, which is undefined for a double that int cannot hold. 5.0
    // and 5e0 count as 5, 5.5 does not.
    if (kind != Kind::Number || number < low || number > high || std::floor(number) != number) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<JsonValue> parseJson(std::string_view text) {
    return Reader(text).document();
}

std::string jsonString(std::string_view text) {
    constexpr std::array<char, 16> Digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string written = "\"";
    // Bytes from 0x80 up are copied unchecked, so the text must be UTF-8 already if parseJson is
    // to read it back.
    for (const char character : text) {
        const auto byte = static_cast<std::uint8_t>(character);
        if (character == '"' || character == '\\') {
            written += '\\';
            written += character;
        } else if (byte < 0x20 || byte == 0x7F) {
            written += "\\u00";
            written += Digits[byte >> 4U];
            written += Digits[byte & 0xFU];
        } else {
            written += character;
        }
    }
    return written += '"';
}

} // namespace record
