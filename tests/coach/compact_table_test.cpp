// The compact table that the game ships: the same values as the full one to
// well within the tenths the coach shows, the same advice, and every file
// that is not such a table refused with a reason.
#include "strategy/account.h"
#include "strategy/advice.h"
#include "strategy/values.h"
#include "tools/optimal_player/policy_host.h"
#include "value_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using strategy::ValueTable;
using strategy_test::builtTable;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const ValueTable& compactTable() {
    static const ValueTable table = [] {
        std::string error;
        std::optional<ValueTable> loaded =
            ValueTable::fromBytes(readFile(STRATEGY_COMPACT), &error);
        if (!loaded) {
            throw std::runtime_error(error);
        }
        return std::move(*loaded);
    }();
    return table;
}

// Every value of the compact table next to the full table's, and a check
// that a row's values are what the compact form kept of them.
TEST(CompactTable, BuiltFileIsSmallAndWithinAStepOfTheFullTable) {
    const std::vector<std::uint8_t> file = readFile(STRATEGY_COMPACT);
    // What any web host sends, compressing or not.
    EXPECT_LE(file.size(), 1000000U);
    EXPECT_EQ(file, builtTable().compactBytes());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "JOPA");

    std::size_t reachable = 0;
    double largest = 0;
    // Block by block: the open number rows first, then the other open
    // categories, as the blocks hold them.
    for (std::size_t i = 0; i < ValueTable::StateCount; ++i) {
        const auto open =
            static_cast<strategy::CategoryMask>((i % (64 * 512)) / 64 * 64 + i / (64 * 512));
        const auto upper = static_cast<int>(i % 64);
        const double full = builtTable().values()[ValueTable::index(open, upper)];
        const double compact = compactTable().value(open, upper);
        const std::size_t state = ValueTable::index(open, upper);
        ASSERT_EQ(std::isnan(full), std::isnan(compact)) << "state " << state;
        if (!std::isnan(full)) {
            ++reachable;
            largest = std::max(largest, std::abs(full - compact));
            // Whole steps of 1/1024, the nearest one.
            ASSERT_EQ(compact, std::round(full * 1024) / 1024) << "state " << state;
        }
    }
    EXPECT_EQ(reachable, 1430528U);
    EXPECT_TRUE(compactTable().refusal().empty()) << compactTable().refusal();
    std::string error;
    EXPECT_TRUE(compactTable().checkEveryBlock(&error)) << error;
    EXPECT_LE(largest, 1.0 / 2048 + 1e-9);
    EXPECT_NEAR(compactTable().value(strategy::AllCategories, 0), 248.4399894, 1e-3);
    // Beyond 63 the upper total counts as 63, as in the full table.
    const auto noNumberRows = static_cast<strategy::CategoryMask>(strategy::AllCategories & ~0x3FU);
    EXPECT_EQ(compactTable().value(noNumberRows, 70), compactTable().value(noNumberRows, 63));
}

// Positions of seeded games of a random player: every kind of wait, early
// and late in the game.
std::vector<strategy::Position> samplePositions() {
    std::vector<strategy::Position> positions;
    player::RandomPolicy random(2024);
    for (std::uint64_t game = 0; game < 20; ++game) {
        const player::PlayedGame played = player::playGame(random, player::clockOfGame(game));
        strategy::CategoryMask open = strategy::AllCategories;
        int upper = 0;
        int score = 0;
        for (const strategy::TurnRecord& turn : played.turns) {
            for (int throwNumber = 1; throwNumber <= 3; ++throwNumber) {
                positions.push_back({open, upper,
                                     turn.throws[static_cast<std::size_t>(throwNumber - 1)],
                                     throwNumber, score});
            }
            const strategy::Entry entry =
                strategy::enter(turn.category, strategy::throwIndexOf(turn.throws[2]), upper);
            score += entry.points + entry.bonus;
            upper = entry.upperAfter;
            open =
                static_cast<strategy::CategoryMask>(open & ~strategy::categoryBit(turn.category));
        }
    }
    return positions;
}

// Seeded random positions over the whole game: any open categories, any
// upper total they can have, any throw and dice.
std::vector<strategy::Position> randomPositions(std::size_t count) {
    std::mt19937_64 random(28);
    std::vector<strategy::Position> positions;
    while (positions.size() < count) {
        strategy::Position position;
        position.open = static_cast<strategy::CategoryMask>(
            std::uniform_int_distribution<int>(1, strategy::AllCategories)(random));
        position.upperSum = std::uniform_int_distribution<int>(0, 63)(random);
        if (!strategy::isReachable(position.open, position.upperSum)) {
            continue;
        }
        for (auto& die : position.dice) {
            die = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 6)(random));
        }
        std::sort(position.dice.begin(), position.dice.end());
        position.throwNumber = std::uniform_int_distribution<int>(1, 3)(random);
        positions.push_back(position);
    }
    return positions;
}

TEST(CompactTable, AdvisesAsTheFullTable) {
    std::vector<strategy::Position> positions = samplePositions();
    ASSERT_EQ(positions.size(), 900U);
    std::vector<strategy::Position> random = randomPositions(100000);
    // In the order of their blocks (a game goes through them in that
    // order too), so that the few blocks kept decoded serve many positions:
    // the order changes no value.
    std::stable_sort(random.begin(), random.end(), [](const auto& a, const auto& b) {
        return (a.open & 0x3F) > (b.open & 0x3F);
    });
    positions.insert(positions.end(), random.begin(), random.end());
    std::size_t sameChoice = 0;
    double farthest = 0;
    for (const strategy::Position& position : positions) {
        SCOPED_TRACE(testing::Message() << "open " << position.open << ", upper "
                                        << position.upperSum << ", throw " << position.throwNumber);
        const strategy::TurnAnalysis full(builtTable(), position.open, position.upperSum);
        const strategy::TurnAnalysis compact(compactTable(), position.open, position.upperSum);
        // A different best choice only where the full table has the two all
        // but equal: within 0.001.
        if (position.throwNumber < 3) {
            const strategy::HoldAdvice a = strategy::adviseHolds(full, position);
            const strategy::HoldAdvice b = strategy::adviseHolds(compact, position);
            farthest = std::max(farthest, std::abs(a.best.value - b.best.value));
            if (a.best.holds == b.best.holds) {
                ++sameChoice;
            } else {
                ASSERT_LT(strategy::holdCost(full, position, b.best.holds), 0.001);
            }
        } else {
            const strategy::CategoryAdvice a = strategy::adviseCategory(full, position);
            const strategy::CategoryAdvice b = strategy::adviseCategory(compact, position);
            farthest = std::max(farthest, std::abs(a.best.value - b.best.value));
            if (a.best.category == b.best.category) {
                ++sameChoice;
            } else {
                ASSERT_LT(strategy::categoryCost(full, position, b.best.category), 0.001);
            }
        }
    }
    EXPECT_LT(farthest, 0.01);
    EXPECT_GT(sameChoice, positions.size() * 99 / 100);
}

TEST(CompactTable, AccountOfAGameStillAddsUpExactly) {
    player::GreedyPolicy greedy;
    for (std::uint64_t game : {3U, 500U}) {
        const player::PlayedGame played = player::playGame(greedy, player::clockOfGame(game));
        const strategy::GameAccount account = strategy::accountGame(compactTable(), played.turns);
        EXPECT_EQ(account.score, played.score);
        EXPECT_NEAR(account.startValue + account.luck - account.loss, played.score, 1e-9);
        EXPECT_NEAR(account.loss, strategy::accountGame(builtTable(), played.turns).loss, 0.01);
    }
}

using Bytes = std::vector<std::uint8_t>;

void setWord(Bytes& bytes, std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

std::uint32_t wordAt(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      bytes[at + 3] << 24);
}

std::uint32_t fnv1a(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::uint32_t hash = 2166136261U;
    for (std::size_t i = from; i < to; ++i) {
        hash = (hash ^ bytes[i]) * 16777619U;
    }
    return hash;
}

// Where the form's parts lie: the header, the frequencies of 18 contexts of
// 49 symbols, the index of 256 blocks of four words (offset, coded length,
// raw length, hash), then the blocks.
constexpr std::size_t FrequenciesAt = 20;
constexpr std::size_t IndexAt = FrequenciesAt + 18 * 49 * 2;
constexpr std::size_t BlockCount = 256;
constexpr std::size_t BlocksAt = IndexAt + BlockCount * 16;

std::size_t entryAt(std::size_t block) {
    return IndexAt + block * 16;
}

// The header's hash of the directory made to match again, as a forger
// would.
void rehash(Bytes& bytes) {
    setWord(bytes, 12, fnv1a(bytes, FrequenciesAt, BlocksAt));
}

// The file with block b's coded symbols and raw bits changed, and the
// index and every hash made to fit them: only the block's coding shows it.
Bytes withBlock(const Bytes& good, std::size_t b,
                const std::function<void(Bytes&, Bytes&)>& change) {
    Bytes out(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(BlocksAt));
    for (std::size_t block = 0; block < BlockCount; ++block) {
        const std::size_t offset = wordAt(good, entryAt(block));
        const std::size_t codedSize = wordAt(good, entryAt(block) + 4);
        const std::size_t rawSize = wordAt(good, entryAt(block) + 8);
        const auto from = good.begin() + static_cast<std::ptrdiff_t>(offset);
        Bytes coded(from, from + static_cast<std::ptrdiff_t>(codedSize));
        Bytes raw(from + static_cast<std::ptrdiff_t>(codedSize),
                  from + static_cast<std::ptrdiff_t>(codedSize + rawSize));
        if (block == b) {
            change(coded, raw);
        }
        const std::size_t at = out.size();
        out.insert(out.end(), coded.begin(), coded.end());
        out.insert(out.end(), raw.begin(), raw.end());
        setWord(out, entryAt(block), static_cast<std::uint32_t>(at));
        setWord(out, entryAt(block) + 4, static_cast<std::uint32_t>(coded.size()));
        setWord(out, entryAt(block) + 8, static_cast<std::uint32_t>(raw.size()));
        setWord(out, entryAt(block) + 12, fnv1a(out, at, out.size()));
    }
    rehash(out);
    return out;
}

// The built table's values with some changed, coded as the tool codes them.
using Values = std::vector<double>;
Bytes codedWith(const std::function<void(Values&)>& change) {
    Values values(builtTable().values().begin(), builtTable().values().end());
    change(values);
    return strategy::compactBytesOf(values);
}

double& at(Values& values, strategy::CategoryMask open, int upper) {
    return values[ValueTable::index(open, upper)];
}

// States whose largest possible rest is plain: chance alone scores at most
// 30; the sixes alone 30, and the bonus too from 33 up, never from 32.
const strategy::CategoryMask ChanceAlone = strategy::categoryBit(strategy::ChanceCategory);
const strategy::CategoryMask SixesAlone = strategy::categoryBit(5);
// Ones and chance open: a row whose value rises with the upper total.
const strategy::CategoryMask OnesAndChance = strategy::categoryBit(0) | ChanceAlone;
const auto NoNumberRows = static_cast<strategy::CategoryMask>(strategy::AllCategories & ~0x3FU);

struct BadFile {
    const char* name;
    std::function<Bytes(Bytes)> spoil;
    // A word of the reason given.
    const char* reason;
};

// What is refused as the table is read: its header, its directory, the
// place of its blocks, and the start's block.
TEST(CompactTable, RefusesWhatIsNoSuchTable) {
    const std::vector<BadFile> cases{
        {"empty", [](Bytes) { return Bytes{}; }, "too short"},
        {"header cut short", [](Bytes b) { return b.resize(19), b; }, "too short"},
        {"the full table's first bytes",
         [](Bytes b) { return std::fill(b.begin(), b.begin() + 8, 0), b; }, "magic"},
        {"the version before", [](Bytes b) { return setWord(b, 4, 2), b; }, "version 2, not 3"},
        {"another count", [](Bytes b) { return setWord(b, 8, 1430527), b; }, "1430527 values"},
        {"the word after the hash", [](Bytes b) { return setWord(b, 16, 1), b; },
         "reserved header word is 1, not 0"},
        {"more than a table may take", [](Bytes b) { return b.resize(1000001), rehash(b), b; },
         "too long (1000001 bytes"},
        {"the directory cut short", [](Bytes b) { return b.resize(BlocksAt - 1), b; },
         "fewer than its directory takes"},
        {"a changed byte of the frequencies", [](Bytes b) { return b[100] ^= 0x10, b; },
         "its hash does not match"},
        {"a changed byte of the index", [](Bytes b) { return b[entryAt(9) + 1] ^= 1, b; },
         "its hash does not match"},
        {"frequencies that do not add up, rehashed",
         [](Bytes b) { return b[FrequenciesAt] ^= 1, rehash(b), b; }, "frequencies"},
        {"a byte short", [](Bytes b) { return b.pop_back(), b; }, "block 255 reaches past"},
        {"a byte too many", [](Bytes b) { return b.push_back(0), b; }, "more than its blocks take"},
        {"an index pointing outside, rehashed",
         [](Bytes b) { return setWord(b, entryAt(10), 0x7FFFFFFFU), rehash(b), b; },
         "block 10 reaches past"},
        {"overlapping blocks, rehashed",
         [](Bytes b) { return setWord(b, entryAt(10), wordAt(b, entryAt(10)) - 4), rehash(b), b; },
         "block 10 overlaps"},
        {"bytes between blocks, rehashed",
         [](Bytes b) {
             return setWord(b, entryAt(10) + 8, wordAt(b, entryAt(10) + 8) - 1), rehash(b), b;
         },
         "bytes before block 11 belong to no block"},
        // The start's block is read at once.
        {"the start's block damaged", [](Bytes b) { return b.back() ^= 1, b; },
         "hash of block 255 does not match"},
        {"more than a game can score at the start",
         [](Bytes) {
             return codedWith([](Values& v) { at(v, strategy::AllCategories, 0) = 400; });
         },
         "impossible value"},
        {"another start",
         [](Bytes) {
             return codedWith([](Values& v) { at(v, strategy::AllCategories, 0) = 250; });
         },
         "is of another game (its start is worth 250.0000, not 248.4400)"},
    };
    // Read through a reader, as the desktop reads its file, the same bytes
    // are refused for the same reasons.
    const auto reading = [](const Bytes& bytes) {
        return [&bytes](std::size_t offset, std::span<std::uint8_t> into) {
            if (offset > bytes.size() || into.size() > bytes.size() - offset) {
                return false;
            }
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(),
                        into.begin());
            return true;
        };
    };
    const Bytes good = builtTable().compactBytes();
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const Bytes bytes = bad.spoil(good);
        std::string error;
        EXPECT_FALSE(ValueTable::fromBytes(bytes, &error).has_value());
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
        EXPECT_FALSE(ValueTable::fromBytes(bytes).has_value());
        std::string readError;
        EXPECT_FALSE(ValueTable::readThrough(bytes.size(), reading(bytes), &readError));
        EXPECT_EQ(readError, error);
    }
    EXPECT_TRUE(ValueTable::fromBytes(good).has_value());
    EXPECT_TRUE(ValueTable::readThrough(good.size(), reading(good)).has_value());
    // A reader that fails gives no table, and says so.
    std::string error;
    EXPECT_FALSE(ValueTable::readThrough(
        good.size(), [](std::size_t, std::span<std::uint8_t>) { return false; }, &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// A block is checked when a value in it is first asked for: a table whose
// blocks are bad elsewhere loads, and the lookup of a value in a bad block
// gives no value, the refusal, and no turn from there; the check of every
// block finds it too.
struct BadBlock {
    const char* name;
    std::function<Bytes(Bytes)> spoil;
    // A state in the bad block.
    strategy::CategoryMask open;
    int upper;
    const char* reason;
};

TEST(CompactTable, RefusesABadBlockWhenItIsRead) {
    const auto state = [](strategy::CategoryMask open, int upper) {
        return "impossible value at state " + std::to_string(ValueTable::index(open, upper));
    };
    // Block 20, the first of the four of the states whose open number rows
    // are the ones and threes, holds those without the Jatsi and chance.
    const auto inBlock20 = static_cast<strategy::CategoryMask>(0x5 | 0x40);
    const std::vector<BadBlock> cases{
        {"a changed byte", [](Bytes b) { return b[wordAt(b, entryAt(20)) + 9] ^= 4, b; }, inBlock20,
         0, "the hash of block 20 does not match"},
        {"its raw bits cut short",
         [](Bytes b) { return withBlock(b, 20, [](Bytes&, Bytes& raw) { raw.pop_back(); }); },
         inBlock20, 0, "block 20 ends before its values do"},
        {"its symbols cut short",
         [](Bytes b) {
             return withBlock(b, 20, [](Bytes& coded, Bytes&) { coded.resize(coded.size() / 2); });
         },
         inBlock20, 0, "block 20 ends before its values do"},
        {"a byte more in its raw bits",
         [](Bytes b) { return withBlock(b, 20, [](Bytes&, Bytes& raw) { raw.push_back(0); }); },
         inBlock20, 0, "block 20 holds more than its values take"},
        {"a symbol's word more",
         [](Bytes b) {
             return withBlock(b, 20, [](Bytes& coded, Bytes&) {
                 coded.insert(coded.end(), {0, 0});
             });
         },
         inBlock20, 0, "block 20 holds more than its values take"},
        {"a negative value",
         [](Bytes) { return codedWith([](Values& v) { at(v, ChanceAlone, 5) = -1; }); },
         ChanceAlone, 5, "impossible value"},
        // The end of the game is worth nothing.
        {"points after the end",
         [](Bytes) { return codedWith([](Values& v) { at(v, 0, 0) = 1; }); }, 0, 0,
         "impossible value at state 0"},
        {"more than chance can score",
         [](Bytes) { return codedWith([](Values& v) { at(v, ChanceAlone, 63) = 30.5; }); },
         ChanceAlone, 63, "impossible value"},
        {"the bonus where it can no longer come",
         [](Bytes) { return codedWith([](Values& v) { at(v, SixesAlone, 32) = 31; }); }, SixesAlone,
         32, "impossible value"},
        {"more than the sixes and the bonus",
         [](Bytes) { return codedWith([](Values& v) { at(v, SixesAlone, 33) = 80.5; }); },
         SixesAlone, 33, "impossible value"},
        {"less at a higher upper total",
         [](Bytes) {
             return codedWith(
                 [](Values& v) { at(v, OnesAndChance, 60) = at(v, OnesAndChance, 0) - 1; });
         },
         OnesAndChance, 60, "impossible value"},
        {"far above the first value of its row",
         [](Bytes) {
             return codedWith([](Values& v) {
                 for (int upper = 0; upper < 63; ++upper) {
                     at(v, NoNumberRows, upper) = 10;
                 }
                 at(v, NoNumberRows, 63) = 61;
             });
         },
         NoNumberRows, 63, "impossible value"},
    };
    const Bytes good = builtTable().compactBytes();
    for (const BadBlock& bad : cases) {
        SCOPED_TRACE(bad.name);
        const Bytes bytes = bad.spoil(good);
        std::string error;
        const std::optional<ValueTable> table = ValueTable::fromBytes(bytes, &error);
        ASSERT_TRUE(table.has_value()) << error;
        // A block elsewhere reads as ever.
        EXPECT_EQ(table->value(strategy::AllCategories, 0),
                  compactTable().value(strategy::AllCategories, 0));
        EXPECT_TRUE(table->holdsTurn(strategy::AllCategories));
        EXPECT_TRUE(table->refusal().empty());
        EXPECT_TRUE(std::isnan(table->value(bad.open, bad.upper)));
        EXPECT_NE(table->refusal().find(bad.reason), std::string::npos) << table->refusal();
        if (std::string(bad.reason) == "impossible value") {
            EXPECT_NE(table->refusal().find(state(bad.open, bad.upper)), std::string::npos)
                << table->refusal();
        }
        EXPECT_EQ(table->refusal().find('\n'), std::string::npos);
        // Once a block is refused, no turn is.
        EXPECT_FALSE(table->holdsTurn(strategy::AllCategories));
        EXPECT_FALSE(table->holdsTurn(bad.open | strategy::categoryBit(14)));

        const std::optional<ValueTable> fresh = ValueTable::fromBytes(bytes);
        ASSERT_TRUE(fresh.has_value());
        EXPECT_FALSE(fresh->checkEveryBlock(&error));
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
        EXPECT_TRUE(error.starts_with("the value table ")) << error;
    }
    // Values that can be ones load and read: up to the most each state's
    // rest can score.
    const Bytes possible = codedWith([](Values& v) {
        at(v, ChanceAlone, 63) = 30;
        // A row rises by the bonus at most; from 63 the bonus is had.
        for (int upper = 0; upper < 64; ++upper) {
            at(v, SixesAlone, upper) = upper >= 33 && upper < 63 ? 80 : 30;
        }
    });
    std::string error;
    const std::optional<ValueTable> changed = ValueTable::fromBytes(possible, &error);
    ASSERT_TRUE(changed.has_value()) << error;
    EXPECT_EQ(changed->value(SixesAlone, 33), 80);
    EXPECT_TRUE(changed->checkEveryBlock(&error)) << error;
}

// Bytes changed inside the coding, with every hash made to match, as a
// forger would: each is refused with a reason, or gives a table the checks
// let through, and none reads outside the bytes or the tables (the
// sanitizers' builds see that). In each part: the frequencies, the index,
// a block's symbols, its raw bits.
TEST(CompactTable, ForgedCodingIsRefusedOrStaysWithinBounds) {
    const Bytes good = builtTable().compactBytes();
    const std::size_t block = 40;
    const std::size_t blockAt = wordAt(good, entryAt(block));
    const std::size_t rawAt = blockAt + wordAt(good, entryAt(block) + 4);
    const std::size_t blockEnd = rawAt + wordAt(good, entryAt(block) + 8);
    std::mt19937 random(7);
    std::size_t refused = 0;
    for (const auto& [from, to] : {std::pair{FrequenciesAt, IndexAt}, std::pair{IndexAt, BlocksAt},
                                   std::pair{blockAt, rawAt}, std::pair{rawAt, blockEnd}}) {
        for (int trial = 0; trial < 12; ++trial) {
            Bytes bytes = good;
            const std::size_t changed =
                std::uniform_int_distribution<std::size_t>(from, to - 1)(random);
            bytes[changed] = static_cast<std::uint8_t>(
                bytes[changed] ^ std::uniform_int_distribution<int>(1, 255)(random));
            if (changed >= BlocksAt) {
                setWord(bytes, entryAt(block) + 12, fnv1a(bytes, blockAt, blockEnd));
            }
            rehash(bytes);
            SCOPED_TRACE(testing::Message() << "byte " << changed);
            std::string error;
            const std::optional<ValueTable> table = ValueTable::fromBytes(bytes, &error);
            if (!table || !table->checkEveryBlock(&error)) {
                ++refused;
                EXPECT_TRUE(error.starts_with("the value table ")) << error;
            } else {
                EXPECT_NEAR(table->value(strategy::AllCategories, 0), 248.4399894, 1e-3);
            }
        }
    }
    // Nearly every change shows: a raw bit may move a value and no more.
    EXPECT_GT(refused, 30U);
}

// Any order of lookups gives the same values: a state read from a table
// that has decoded nothing yet, from one whose few blocks kept decoded were
// given up and decoded again many times over, and from one that keeps
// every block.
TEST(CompactTable, ColdAndWarmLookupsAgree) {
    const Bytes bytes = readFile(STRATEGY_COMPACT);
    std::mt19937_64 random(11);
    std::vector<std::pair<strategy::CategoryMask, int>> states;
    while (states.size() < 300) {
        const auto open = static_cast<strategy::CategoryMask>(
            std::uniform_int_distribution<int>(0, strategy::AllCategories)(random));
        const int upper = std::uniform_int_distribution<int>(0, 63)(random);
        if (strategy::isReachable(open, upper)) {
            states.emplace_back(open, upper);
        }
    }
    const std::optional<ValueTable> warm = ValueTable::fromBytes(bytes);
    const std::optional<ValueTable> whole =
        ValueTable::fromBytes(bytes, nullptr, ValueTable::CompactBlockCount);
    ASSERT_TRUE(warm && whole);
    std::vector<double> first;
    for (const auto& [open, upper] : states) {
        first.push_back(warm->value(open, upper));
    }
    for (std::size_t i = states.size(); i-- > 0;) {
        const auto [open, upper] = states[i];
        SCOPED_TRACE(testing::Message() << "open " << open << ", upper " << upper);
        const std::optional<ValueTable> cold = ValueTable::fromBytes(bytes);
        ASSERT_TRUE(cold);
        const double value = cold->value(open, upper);
        EXPECT_EQ(value, first[i]);
        EXPECT_EQ(warm->value(open, upper), value);
        EXPECT_EQ(whole->value(open, upper), value);
        EXPECT_EQ(value,
                  std::round(builtTable().values()[ValueTable::index(open, upper)] * 1024) / 1024);
    }
    EXPECT_TRUE(warm->refusal().empty());
}

// A cache as large as the table keeps every block once decoded: a whole
// record's review reads none twice.
TEST(CompactTable, ACacheOfEveryBlockReadsEachBlockOnce) {
    const Bytes bytes = readFile(STRATEGY_COMPACT);
    std::size_t reads = 0;
    const std::optional<ValueTable> whole = ValueTable::readThrough(
        bytes.size(),
        [&](std::size_t offset, std::span<std::uint8_t> into) {
            ++reads;
            if (offset > bytes.size() || into.size() > bytes.size() - offset) {
                return false;
            }
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), into.size(),
                        into.begin());
            return true;
        },
        nullptr, ValueTable::CompactBlockCount);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(whole->checkEveryBlock());
    const std::size_t afterCheck = reads;
    for (int pass = 0; pass < 2; ++pass) {
        for (int open = 0; open <= strategy::AllCategories; open += 7) {
            static_cast<void>(whole->value(static_cast<strategy::CategoryMask>(open), 0));
        }
    }
    EXPECT_EQ(reads, afterCheck);
}

TEST(CompactTable, LoadsFromAFileAndRefusesWhatIsNone) {
    std::string error;
    const std::optional<ValueTable> loaded = ValueTable::loadCompact(STRATEGY_COMPACT, &error);
    ASSERT_TRUE(loaded.has_value()) << error;
    EXPECT_EQ(loaded->value(strategy::AllCategories, 0),
              compactTable().value(strategy::AllCategories, 0));

    const struct {
        const char* path;
        const char* reason;
    } cases[]{
        {"/nonexistent/values32.bin", "cannot open"},
        // A file that never ends is read no further than a table's size.
        {"/dev/zero", "magic"},
        {STRATEGY_VALUES, "magic"},
        {"/", "cannot read"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.path);
        error.clear();
        EXPECT_FALSE(ValueTable::loadCompact(bad.path, &error).has_value());
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }

    // A file longer than any table: it is read one byte past the limit.
    std::vector<std::uint8_t> longer = readFile(STRATEGY_COMPACT);
    longer.resize(ValueTable::CompactFileLimit + 1);
    const std::string path = testing::TempDir() + "jatsi-longer-table.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(longer.data()),
               static_cast<std::streamsize>(longer.size()));
    error.clear();
    EXPECT_FALSE(ValueTable::loadCompact(path, &error).has_value());
    EXPECT_NE(error.find("is too long (1000001 bytes"), std::string::npos) << error;
    std::remove(path.c_str());
}

} // namespace
