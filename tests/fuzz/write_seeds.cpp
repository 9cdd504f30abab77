// Writes the seed corpus of the top-ten file fuzzer into a directory:
//
//   build/<preset>/tests/fuzz/jatsi_high_score_seeds tests/data/fuzz/high_score
//
// The files are what the game writes (a new list, a played game, a full
// list) and damaged forms of them: cut short, with a tail, with scores that
// are no game's and names of control and zero bytes. They depend on the
// build's name key and score coefficients; after a change of those, write
// them again.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "highscores/line_entry.h"
#include "highscores/top_ten.h"
#include "screen/cp437.h"
#include "tests/fuzz/end_of_game.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace screen::literals;
using Bytes = std::vector<std::uint8_t>;
using Limits = std::numeric_limits<double>;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "write_seeds: %s\n", what.c_str());
    std::exit(1);
}

Bytes savedList(const hosts::headless::HeadlessHost& host) {
    const auto file = host.fileSystem.files.find(highscores::HighScoreFileName);
    if (file == host.fileSystem.files.end()) {
        fail("the game saved no list");
    }
    return file->second.bytes;
}

// The list a game without a file saves: the ten defaults.
Bytes newList() {
    auto end = fuzzing::makeEndOfGame(0);
    end->host.addScript("<Shift>");
    highscores::runHighScores(end->game);
    return savedList(end->host);
}

// The list after the pinned whole game of the replay tests.
Bytes playedGame() {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/replay/whole_game.keys");
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            script += line + '\n';
        }
    }
    if (script.empty()) {
        fail("no key script for the whole game");
    }
    fuzzing::EndOfGame run;
    run.host.addScript(script);
    try {
        game::runGame(run.game);
    } catch (const hosts::headless::HostExit&) {
    }
    return savedList(run.host);
}

Bytes imageOf(const game::HighScoreTable& table) {
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    const highscores::HighScoreImage image = highscores::imageOfTable(alphabet, table);
    return {image.begin(), image.end()};
}

game::HighScoreTable tableOf(const std::vector<std::string>& names,
                             const std::vector<double>& scores) {
    game::HighScoreTable table;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        const auto at = static_cast<std::size_t>(position - 1);
        highscores::storeInField(names[at % names.size()], table[position].name);
        table[position].score = scores[at % scores.size()];
    }
    return table;
}

// The file with the raw score field of each record replaced, in turn.
Bytes withRawScores(Bytes file, const std::vector<double>& scores) {
    for (std::size_t record = 0; record < game::HighScoreCount; ++record) {
        auto bits = std::bit_cast<std::uint64_t>(scores[record % scores.size()]);
        for (std::size_t byte = 0; byte < sizeof(double); ++byte) {
            file[record * highscores::RecordSize + game::HighScoreNameLength + byte] =
                static_cast<std::uint8_t>(bits & 0xFFU);
            bits >>= 8U;
        }
    }
    return file;
}

Bytes cut(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

Bytes withTail(Bytes file, std::size_t tail) {
    for (std::size_t byte = 0; byte < tail; ++byte) {
        file.push_back(static_cast<std::uint8_t>(byte));
    }
    return file;
}

void write(const std::filesystem::path& directory, const std::string& name, const Bytes& bytes) {
    std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        fail("cannot write " + (directory / name).string());
    }
    std::printf("%-32s %3zu bytes\n", name.c_str(), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::fputs("usage: jatsi_high_score_seeds DIRECTORY\n", stderr);
        return 2;
    }
    const std::filesystem::path directory(argv[1]);
    const Bytes played = playedGame();
    const double nan = Limits::quiet_NaN();
    const double inf = Limits::infinity();

    write(directory, "empty", {});
    write(directory, "cut_after_15_bytes", cut(played, 15));
    write(directory, "cut_after_199_bytes", cut(played, 199));
    write(directory, "new_list", newList());
    write(directory, "played_game", played);
    write(directory, "played_game_one_tail_byte", withTail(played, 1));
    write(directory, "played_game_tail_to_300_bytes", withTail(played, 100));
    write(directory, "full_list",
          imageOf(tableOf({std::string("Pöllö Ärrä"_cp437), "Anna", "Ei tulosta", "\"Komma, ja\"",
                           "12345678901"},
                          {374, 300, 255, 215, 215, 150, 100, 64, 33, 1})));
    write(directory, "unsorted_list",
          imageOf(
              tableOf({"alas", std::string("ylös"_cp437)}, {5, 0, 374, 5, 5, 200, 0, 1, 373, 3})));
    // Scores that went through the forward transform: they come back near
    // these values, except where the transform loses them.
    write(directory, "odd_scores",
          imageOf(tableOf({"outo"}, {nan, inf, -inf, Limits::max(), -1.23456789012345e300, 1e-300,
                                     Limits::denorm_min(), -0.0, 123.456, 1e15})));
    // Bits straight into the score fields, before the inverse transform.
    write(directory, "raw_odd_scores",
          withRawScores(played, {nan, inf, -inf, Limits::max(), -Limits::max(),
                                 Limits::denorm_min(), Limits::min(), -0.0, 0.0, 1e-300}));
    // A damaged list whose lower half holds NaN: every total enters it.
    write(directory, "nan_lower_half",
          imageOf(tableOf({"ehja", "ehja", "ehja", "ehja", "ehja", "rikki"},
                          {300, 200, 100, 50, 10, nan, nan, nan, nan, nan})));
    write(directory, "control_byte_names",
          imageOf(tableOf({std::string("\r\n\t\b\a\x1b[2J"), std::string("\x01\x02\x03\x7f\xff"),
                           std::string(12, '\n'), std::string("\x1a\x0c\x0d\x0a")},
                          {10, 9, 8, 7, 6, 5, 4, 3, 2, 1})));
    Bytes zeroNames = played;
    for (std::size_t record = 0; record < game::HighScoreCount; ++record) {
        // None, the first, every other and all twelve bytes of the name zero.
        for (std::size_t byte = 0; byte < game::HighScoreNameLength; ++byte) {
            const bool zero = record % 4 == 1   ? byte == 0
                              : record % 4 == 2 ? byte % 2 == 1
                                                : record % 4 == 3;
            if (zero) {
                zeroNames[record * highscores::RecordSize + byte] = 0;
            }
        }
    }
    write(directory, "zero_byte_names", zeroNames);
    return 0;
}
