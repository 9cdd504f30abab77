/*
 * Builds the JSON text front to back in one string, with no tree in between. mirrorJson opens the
 * outer object and writes the members in a fixed order, and its lambdas append each array item's
 * fields to that same string. Commas are not tracked anywhere: appendKey decides on one from the
 * last character written, so a member may start only right after an opening brace or a complete
 * value.
 */
#include "hosts/web/mirror_json.h"

#include "hosts/web/page_input.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace hosts::web {

namespace {

// A JSON string: the quote, the backslash and every control character
// escaped, the rest as it is (the game's texts are valid UTF-8).
void appendString(std::string& json, std::string_view text) {
    constexpr std::array<char, 16> Hex{'0', '1', '2', '3', '4', '5', '6', '7',
                                       '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    json += '"';
    for (const char character : text) {
        // Unsigned, since a signed char would make the bytes of a UTF-8 sequence negative, and
        // they would pass for control characters below 0x20.
        const auto code = static_cast<std::uint8_t>(character);
        if (character == '"' || character == '\\') {
            json += '\\';
            json += character;
        } else if (code < 0x20 || code == 0x7F) {
            json += "\\u00";
            json += Hex[code >> 4U];
            json += Hex[code & 0x0FU];
        } else {
            json += character;
        }
    }
    json += '"';
}

// Needs a json that is not empty, for back(). A text ending in a brace does not mislead the test,
// because its closing quote is what stands last.
void appendKey(std::string& json, std::string_view key) {
    if (json.back() != '{') {
        json += ',';
    }
    appendString(json, key);
    json += ':';
}

void appendField(std::string& json, std::string_view key, std::string_view text) {
    appendKey(json, key);
    appendString(json, text);
}

void appendField(std::string& json, std::string_view key, int value) {
    appendKey(json, key);
    json += std::to_string(value);
}

// A string literal passed as the value would choose this overload, as a pointer converts to bool
// before it converts to string_view; texts must come as string or string_view.
void appendField(std::string& json, std::string_view key, bool value) {
    appendKey(json, key);
    json += value ? "true" : "false";
}

// A JSON array of the items, each an object that write fills.
template <typename Item, typename Write>
void appendArray(std::string& json, std::string_view key, const std::vector<Item>& items,
                 Write write) {
    appendKey(json, key);
    json += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The brace goes in before write runs, so that appendKey leaves out the comma before the
        // item's first field.
        json += i == 0 ? "{" : ",{";
        write(items[i]);
        json += '}';
    }
    json += ']';
}

} // namespace

std::string mirrorJson(const platform::ScreenMirror& mirror) {
    std::string json = "{";
    appendField(json, "kind", waitKindName(mirror.kind));
    appendField(json, "throwCaption", mirror.throwCaption);
    appendArray(json, "dice", mirror.dice, [&json](const platform::MirrorDie& die) {
        appendField(json, "value", die.value);
        appendField(json, "held", die.held);
    });
    appendArray(json, "sheet", mirror.sheet, [&json](const platform::MirrorRow& row) {
        appendField(json, "label", row.label);
        appendKey(json, "score");
        // A row without a score gives null, which stays distinct from a score of 0.
        json += row.score ? std::to_string(*row.score) : "null";
    });
    appendArray(json, "menu", mirror.menu, [&json](const platform::MirrorChoice& choice) {
        appendField(json, "key", choice.key);
        appendField(json, "name", choice.name);
        appendField(json, "value", choice.value);
    });
    appendField(json, "listHeading", mirror.listHeading);
    appendArray(json, "list", mirror.list, [&json](const platform::MirrorEntry& entry) {
        appendField(json, "place", entry.place);
        appendField(json, "name", entry.name);
        appendField(json, "score", entry.score);
    });
    appendField(json, "prompt", mirror.prompt);
    appendField(json, "typed", mirror.typed);
    appendKey(json, "names");
    json += '{';
    const platform::MirrorNames& names = mirror.names;
    appendField(json, "sheet", names.sheet);
    appendField(json, "row", names.row);
    appendField(json, "score", names.score);
    appendField(json, "held", names.held);
    appendField(json, "menu", names.menu);
    appendField(json, "key", names.key);
    appendField(json, "place", names.place);
    appendField(json, "name", names.name);
    // Closes names and then the outer object.
    json += "}}";
    return json;
}

} // namespace hosts::web
