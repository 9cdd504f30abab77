/*
 * Turns the text of a key script into a list of presses. The parser walks the text once, takes
 * plain characters as they come and hands what stands between angle brackets to a chain of
 * lookups: click, named key, scan key, hexadecimal byte. A name that none of them accepts throws,
 * so a misspelt token never becomes a run of plain characters.
 */
#include "hosts/headless/key_script.h"

#include "platform/scan_codes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace hosts::headless {

namespace {

struct NamedKey {
    std::string_view name;
    ScriptedPress press;
};

// A character fills the first half of the keystroke and leaves the second 0; scan does the
// reverse.
constexpr ScriptedPress character(std::uint8_t code) {
    return {ScriptedPress::Kind::Keystroke, {code, 0}};
}
constexpr ScriptedPress scan(std::uint8_t code) {
    return {ScriptedPress::Kind::Keystroke, {0, code}};
}

// The named keys that give a character or no keystroke; the keys without a
// character go by the names of platform::keys::ScanKeys.
constexpr std::array NamedKeys{
    NamedKey{"Enter", character(platform::keys::Enter)},
    NamedKey{"Esc", character(platform::keys::Escape)},
    NamedKey{"Tab", character(platform::keys::Tab)},
    NamedKey{"Backspace", character(platform::keys::Backspace)},
    NamedKey{"Space", character(' ')},
    NamedKey{"Ctrl+C", character(platform::keys::ControlC)},
    NamedKey{"Shift", {ScriptedPress::Kind::ModifierOnly, {}}},
    NamedKey{"Close", {ScriptedPress::Kind::CloseWindow, {}}},
};

// "Click X,Y", or nothing when name is no click.
std::optional<ScriptedPress> parseClick(std::string_view name) {
    // The blank belongs to the prefix, so a name such as Click10,20 is no click and ends as an
    // unknown token.
    constexpr std::string_view Prefix = "Click ";
    if (!name.starts_with(Prefix)) {
        return std::nullopt;
    }
    // sscanf needs a terminated string, which a view into the script does not give.
    const std::string coordinates(name.substr(Prefix.size()));
    int x = 0;
    int y = 0;
    int consumed = 0;
    // The %n is not counted in the result, so 2 means both numbers were read. It stores how far
    // the reading got: 5 of 5 characters for 10,20 but 5 of 6 for 10,20x, which is refused.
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
    for (const platform::keys::ScanKeyName& key : platform::keys::ScanKeys) {
        if (key.name == name) {
            return scan(key.scanCode);
        }
    }
    // Four characters leave two digits, at most 255, so the cast to a byte loses nothing: 0x41
    // gives 65, the letter A.
    if (name.size() == 4 && name.substr(0, 2) == "0x") {
        const std::string digits(name.substr(2));
        char* end = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
        // Reading must have reached the end: 0x4G stops at the G and falls through to the throw.
        if (end == digits.c_str() + digits.size()) {
            return character(static_cast<std::uint8_t>(code));
        }
    }
    throw std::invalid_argument("unknown key token <" + std::string(name) + ">");
}

} // namespace

std::vector<ScriptedPress> parseKeyScript(std::string_view tokens) {
    std::vector<ScriptedPress> presses;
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
            // For <Esc> at position 0, close is 4, the name has 4 - 0 - 1 = 3 characters, and
            // reading goes on at 5.
            presses.push_back(parseNamedKey(tokens.substr(position + 1, close - position - 1)));
            position = close + 1;
            continue;
        }
        presses.push_back(character(static_cast<std::uint8_t>(c)));
        ++position;
    }
    return presses;
}

std::optional<std::string> readKeyScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        // Only a # in the first column makes a comment; one further along is kept and becomes a
        // key press.
        if (!line.empty() && line[0] != '#') {
            script += line + '\n';
        }
    }
    return script;
}

} // namespace hosts::headless
