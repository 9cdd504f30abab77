// Code page 437, the screen's character set. Sources are UTF-8: the game's
// texts are written readably and converted at compile time with "..."_cp437,
// typed characters are converted with unicodeToCp437, and text goes out to
// hosts as UTF-8 with cp437ToUtf8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

// Unicode of code page 437 characters 0x80..0xFF, in code order.
// clang-format off
inline constexpr std::array<char32_t, 128> Cp437UpperHalf{
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

// Unicode of the glyphs the font draws for codes 0x00..0x1F, which the screen
// shows as pictures rather than obeying them as controls; code 0 is blank.
// clang-format off
inline constexpr std::array<char32_t, 32> Cp437ControlGlyphs{
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
// clang-format on
inline constexpr char32_t Cp437House = U'⌂'; // code 0x7F

// The Unicode character a code page 437 byte shows on the screen.
constexpr char32_t cp437ToUnicode(std::uint8_t code) {
    if (code < 0x20) {
        return Cp437ControlGlyphs[code];
    }
    if (code == 0x7F) {
        return Cp437House;
    }
    if (code < 0x80) {
        return code;
    }
    return Cp437UpperHalf[static_cast<std::size_t>(code - 0x80)];
}

// Code page 437 text as UTF-8, character for character as the screen shows
// it: for hosts, which speak Unicode.
inline std::string cp437ToUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char byte : text) {
        const char32_t character = cp437ToUnicode(static_cast<std::uint8_t>(byte));
        if (character < 0x80) {
            utf8.push_back(static_cast<char>(character));
        } else if (character < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (character >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        } else {
            // Every character of the code page lies in the basic plane.
            utf8.push_back(static_cast<char>(0xE0 | (character >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (character & 0x3F)));
        }
    }
    return utf8;
}

// The code page 437 character a typed Unicode character stands for: printable
// ASCII as itself, the upper half from the table; nothing for the rest.
constexpr std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
    if (character >= 0x20 && character < 0x7F) {
        return static_cast<std::uint8_t>(character);
    }
    for (std::size_t i = 0; i < Cp437UpperHalf.size(); ++i) {
        if (Cp437UpperHalf[i] == character) {
            return static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[position], advancing position; nullopt for
// a malformed sequence (position then moves past its first byte).
constexpr std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (lead < 0x80) {
        return lead;
    }
    int continuation = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1;
        value = lead & 0x1FU;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2;
        value = lead & 0x0FU;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        value = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < continuation; ++i) {
        if (position >= text.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(text[position]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3FU);
        ++position;
    }
    return value;
}

// A letter and a combining mark typed after it (decomposed text, as some
// input methods and pastes give it) as the one character the code page has
// for the pair; nothing where it has none.
constexpr std::optional<std::uint8_t> composedCp437(std::uint8_t base, char32_t mark) {
    struct Composition {
        char base;
        char32_t mark;
        char32_t composed;
    };
    // clang-format off
    constexpr std::array<Composition, 31> Compositions{{
        {'a', 0x0308, U'ä'}, {'o', 0x0308, U'ö'}, {'u', 0x0308, U'ü'}, {'e', 0x0308, U'ë'},
        {'i', 0x0308, U'ï'}, {'y', 0x0308, U'ÿ'}, {'A', 0x0308, U'Ä'}, {'O', 0x0308, U'Ö'},
        {'U', 0x0308, U'Ü'}, {'a', 0x0301, U'á'}, {'e', 0x0301, U'é'}, {'i', 0x0301, U'í'},
        {'o', 0x0301, U'ó'}, {'u', 0x0301, U'ú'}, {'E', 0x0301, U'É'}, {'a', 0x0300, U'à'},
        {'e', 0x0300, U'è'}, {'i', 0x0300, U'ì'}, {'o', 0x0300, U'ò'}, {'u', 0x0300, U'ù'},
        {'a', 0x0302, U'â'}, {'e', 0x0302, U'ê'}, {'i', 0x0302, U'î'}, {'o', 0x0302, U'ô'},
        {'u', 0x0302, U'û'}, {'a', 0x030A, U'å'}, {'A', 0x030A, U'Å'}, {'c', 0x0327, U'ç'},
        {'C', 0x0327, U'Ç'}, {'n', 0x0303, U'ñ'}, {'N', 0x0303, U'Ñ'},
    }};
    // clang-format on
    for (const Composition& composition : Compositions) {
        if (static_cast<std::uint8_t>(composition.base) == base && composition.mark == mark) {
            return unicodeToCp437(composition.composed);
        }
    }
    return std::nullopt;
}

// Typed UTF-8 text as code page 437: the characters it has, in order, a
// letter followed by a combining mark as the one character it makes; and
// whether anything was dropped (a character the code page lacks, or a
// malformed byte), which a line entry answers with its bell.
struct TypedText {
    std::string cp437;
    bool dropped = false;
};

inline TypedText typeCp437(std::string_view utf8) {
    TypedText typed;
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> character = decodeUtf8(utf8, position);
        std::optional<std::uint8_t> code;
        if (character) {
            code = unicodeToCp437(*character);
        }
        if (!code && character && !typed.cp437.empty()) {
            const auto last = static_cast<std::uint8_t>(typed.cp437.back());
            if (const std::optional<std::uint8_t> composed = composedCp437(last, *character)) {
                typed.cp437.back() = static_cast<char>(*composed);
                continue;
            }
        }
        if (code) {
            typed.cp437.push_back(static_cast<char>(*code));
        } else {
            typed.dropped = true;
        }
    }
    return typed;
}

inline std::string typedCp437(std::string_view utf8) {
    return typeCp437(utf8).cp437;
}

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char chars[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            chars[i] = text[i];
        }
    }
};

// Never defined and never constexpr: a call to one of them stops the
// compile-time conversion, and the compiler's message names the fault. A
// throw would do the same, but not where exceptions are turned off.
void gameTextHasMalformedUtf8();
void gameTextMayUseOnlyAsciiAndTheFinnishLetters(); // ä, ö, Ä and Ö

template <std::size_t N>
struct Cp437Text {
    std::array<char, N> bytes{};
    std::size_t length = 0;
};

// Only ASCII and the Finnish letters the game's texts use are accepted: any
// other character stops the compilation here.
template <std::size_t N>
consteval Cp437Text<N> convert(const Utf8Literal<N>& literal) {
    Cp437Text<N> text;
    const std::string_view utf8(literal.chars, N - 1);
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> character = decodeUtf8(utf8, position);
        if (!character) {
            gameTextHasMalformedUtf8();
        }
        const bool finnish =
            *character == U'ä' || *character == U'ö' || *character == U'Ä' || *character == U'Ö';
        if (!(*character >= 0x20 && *character < 0x7F) && !finnish) {
            gameTextMayUseOnlyAsciiAndTheFinnishLetters();
        }
        text.bytes[text.length++] = static_cast<char>(*unicodeToCp437(*character));
    }
    return text;
}

template <Utf8Literal Literal>
inline constexpr Cp437Text Converted = convert(Literal);

} // namespace detail

inline namespace literals {

template <detail::Utf8Literal Literal>
consteval std::string_view operator""_cp437() {
    return {detail::Converted<Literal>.bytes.data(), detail::Converted<Literal>.length};
}

} // namespace literals

} // namespace screen
