// The scrambling of the records in the top-ten file: an additive cipher over
// the alphabet for the names, and a fixed arithmetic transform of each score
// by its place in the list. Pure functions; they report nothing.
#pragma once

#include "state/state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace highscores {

using game::CipherAlphabet;

// The build's 12-character key; no character of code 0.
extern const std::string_view nameKey;

// One character out per character in, each the sum of the text's and the
// key's alphabet indices wrapped by 255 (so never code 0). The key restarts
// at its first character on every call.
std::string encryptName(const CipherAlphabet& alphabet, std::string_view text,
                        std::string_view key);
// The inverse. A character the alphabet lacks (code 0) counts as the one
// before it, or as index 0 at the start; an index difference that wraps to
// entry 0 appends nothing.
std::string decryptName(const CipherAlphabet& alphabet, std::string_view text,
                        std::string_view key);

// Exact for every whole score 0..374 at every position 1..10.
double scrambleScore(double score, std::int16_t position);
double unscrambleScore(double value, std::int16_t position);

} // namespace highscores
