// The little of JSON the game's record needs: a value read from text, and
// the writing of strings. Nothing here trusts its input: a text that is no
// JSON, or nests deeper than a record ever does, is no value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace record {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member of that name of an object, or null (the first, if twice).
    const JsonValue* find(std::string_view name) const;
    // The number when it is a whole number within [low, high].
    std::optional<int> wholeNumber(int low, int high) const;
};

// The one value the text holds, blanks around it allowed; none for anything
// else (a bad escape, a string that is no UTF-8, a number out of range,
// nesting deeper than 16).
std::optional<JsonValue> parseJson(std::string_view text);

// text as a JSON string, quotes included: the quote, the backslash and the
// control characters escaped, the rest as it is.
std::string jsonString(std::string_view text);

} // namespace record
