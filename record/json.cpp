#include "record/json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace record {

namespace {

constexpr int MaxDepth = 16;

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        std::optional<JsonValue> value = parse(0);
        skipBlanks();
        if (!value || at_ != text_.size()) {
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

    bool take(char expected) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == expected) {
            ++at_;
            return true;
        }
        return false;
    }

    bool word(std::string_view expected) {
        if (text_.substr(at_).starts_with(expected)) {
            at_ += expected.size();
            return true;
        }
        return false;
    }

    std::optional<JsonValue> parse(int depth) {
        if (depth > MaxDepth) {
            return std::nullopt;
        }
        skipBlanks();
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        JsonValue value;
        const char first = text_[at_];
        if (first == '{') {
            ++at_;
            value.kind = JsonValue::Kind::Object;
            if (take('}')) {
                return value;
            }
            do {
                skipBlanks();
                std::optional<std::string> name = string();
                if (!name || !take(':')) {
                    return std::nullopt;
                }
                std::optional<JsonValue> member = parse(depth + 1);
                if (!member) {
                    return std::nullopt;
                }
                value.members.emplace_back(std::move(*name), std::move(*member));
            } while (take(','));
            return take('}') ? std::optional(std::move(value)) : std::nullopt;
        }
        if (first == '[') {
            ++at_;
            value.kind = JsonValue::Kind::Array;
            if (take(']')) {
                return value;
            }
            do {
                std::optional<JsonValue> item = parse(depth + 1);
                if (!item) {
                    return std::nullopt;
                }
                value.items.push_back(std::move(*item));
            } while (take(','));
            return take(']') ? std::optional(std::move(value)) : std::nullopt;
        }
        if (first == '"') {
            std::optional<std::string> text = string();
            if (!text) {
                return std::nullopt;
            }
            value.kind = JsonValue::Kind::String;
            value.text = std::move(*text);
            return value;
        }
        if (word("true") || word("false")) {
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return value;
        }
        if (word("null")) {
            return value;
        }
        return number();
    }

    std::optional<JsonValue> number() {
        // JSON's grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
        const std::size_t begin = at_;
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
        if (whole == 0 || (whole > 1 && text_[at_ - whole] == '0')) {
            return std::nullopt;
        }
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (digits() == 0) {
                return std::nullopt;
            }
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
                ++at_;
            }
            if (digits() == 0) {
                return std::nullopt;
            }
        }
        // strtod needs a terminated string; a number is short.
        const std::string spelled(text_.substr(begin, at_ - begin));
        JsonValue value;
        value.kind = JsonValue::Kind::Number;
        value.number = std::strtod(spelled.c_str(), nullptr);
        if (!std::isfinite(value.number)) {
            return std::nullopt;
        }
        return value;
    }

    std::optional<unsigned> hex4() {
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        unsigned code = 0;
        const auto [end, error] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        if (error != std::errc{} || end != text_.data() + at_ + 4) {
            return std::nullopt;
        }
        at_ += 4;
        return code;
    }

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
            return static_cast<std::uint8_t>(at_ + i < text_.size() ? text_[at_ + i] : 0);
        };
        const auto follows = [&](std::size_t i) { return (byte(i) & 0xC0U) == 0x80U; };
        const std::uint8_t lead = byte(0);
        if (lead >= 0xC2 && lead <= 0xDF && follows(1)) {
            return 2;
        }
        if (lead >= 0xE0 && lead <= 0xEF && follows(1) && follows(2)) {
            const bool overlong = lead == 0xE0 && byte(1) < 0xA0;
            const bool surrogate = lead == 0xED && byte(1) >= 0xA0;
            return overlong || surrogate ? 0 : 3;
        }
        if (lead >= 0xF0 && lead <= 0xF4 && follows(1) && follows(2) && follows(3)) {
            const bool overlong = lead == 0xF0 && byte(1) < 0x90;
            const bool beyond = lead == 0xF4 && byte(1) >= 0x90;
            return overlong || beyond ? 0 : 4;
        }
        return 0;
    }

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
