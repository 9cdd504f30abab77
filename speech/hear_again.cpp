/*
 * Turns a keystroke into a request to hear something again, and the request into a UTF-8 text.
 * hearAgainOf looks the key up in a fixed table; hearAgainText then picks the source: texts kept
 * in the game for the description and the advice, the screen mirror for the dice, the game state
 * for the rows and the totals. Sentences built from the sheet's labels stay in code page 437 until
 * hearAgainText converts them, while the dice text is UTF-8 from the start. The game is taken as
 * const and scores are tried on a copy, so asking does not move the game on.
 */
#include "speech/hear_again.h"

#include "platform/scan_codes.h"
#include "rules/categories.h"
#include "screen/cp437.h"
#include "screen/score_sheet.h"
#include "state/wait.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace speech {

using game::ScoreRow;
using namespace screen::literals;

namespace {

struct HearAgainKey {
    platform::keys::ScanKey key;
    HearAgain what;
};

// Searched by hearAgainOf. A new kind of request added here also needs its case in hearAgainText,
// or asking for it yields an empty text.
constexpr std::array HearAgainKeys{
    HearAgainKey{platform::keys::ScanKey::F2, HearAgain::Description},
    HearAgainKey{platform::keys::ScanKey::F3, HearAgain::Dice},
    HearAgainKey{platform::keys::ScanKey::F4, HearAgain::Rows},
    HearAgainKey{platform::keys::ScanKey::F8, HearAgain::Totals},
    HearAgainKey{platform::keys::ScanKey::F9, HearAgain::Advice},
};

// The words, code page 437 like the screen's texts.
constexpr std::string_view Dice = "Nopat";
constexpr std::string_view NoDice = "Ei noppia."_cp437;
constexpr std::string_view Held = " pidetty"_cp437;
constexpr std::string_view OpenRows = "Avoimet rivit: "_cp437;
constexpr std::string_view AllRowsFilled = "Kaikki rivit on täytetty."_cp437;
// As the wait's descriptions call the upper total.
constexpr std::string_view UpperTotal = "Välisumma"_cp437;
constexpr std::string_view BonusNeeds = "Bonukseen puuttuu "_cp437;
constexpr std::string_view BonusMissed = "Bonusta ei saatu."_cp437;
constexpr std::string_view NoAdvice = "Ei oppaan neuvoa.";
constexpr std::string_view Introduction =
    "Jatsi, noppapeli. Viisi noppaa, viisitoista vuoroa, kolme heittoa vuorossa. "
    "F2 toistaa viimeisen kuvauksen, F3 lukee nopat, F4 avoimet rivit ja F8 summat."_cp437;

// Sheet rows count from 1 and the label array from 0, so row 1 reads index 0. The caller must pass
// 1 to ScoreRow::Count; a 0 would wrap to a huge index in the cast.
std::string_view sheetLabel(int row) {
    return screen::ScoreSheetLabels[static_cast<std::size_t>(row - 1)];
}

// Rows outside these two ranges are ones a player cannot pick, so rowsText does not offer a sum or
// the bonus as an open row.
bool isCategory(int row) {
    return (row >= ScoreRow::Ones && row <= ScoreRow::Sixes) ||
           (row >= ScoreRow::Pair && row <= ScoreRow::Chance);
}

std::string diceText(const game::Game& game) {
    const platform::ScreenMirror& shown = game.mirror;
    if (shown.dice.empty()) {
        return screen::cp437ToUtf8(NoDice);
    }
    // UTF-8 from here: the caption is the screen's own, as the mirror keeps it.
    std::string text = shown.throwCaption.empty() ? std::string(Dice) : shown.throwCaption;
    text += ": ";
    for (std::size_t die = 0; die < shown.dice.size(); ++die) {
        if (die > 0) {
            text += ", ";
        }
        text += std::to_string(shown.dice[die].value);
        // The word for held is plain ASCII, the same bytes in code page 437 and UTF-8, so it joins
        // the UTF-8 text unconverted. A held 4 and a free 2 read "4 pidetty, 2".
        if (shown.dice[die].held) {
            text += Held;
        }
    }
    return text + '.';
}

std::string rowsText(const game::Game& game) {
    // What each open row would score with the dice shown, worked out on a
    // copy: the menu's rule wants the dice ascending and the open rows at 0.
    game::GameState scored;
    scored.rowUsed = game.state.rowUsed;
    scored.rowScore = game.state.rowScore;
    const bool diceShown = !game.mirror.dice.empty();
    if (diceShown) {
        // The mirror tells only whether dice are on show; the values scored come from the state.
        scored.dice = game.state.dice;
        std::sort(scored.dice.items.begin(), scored.dice.items.end());
        for (int row = 1; row <= ScoreRow::Count; ++row) {
            if (scored.rowUsed[row] == 0) {
                scored.rowScore[row] = 0;
            }
        }
        scoring::evaluateCategories(scored);
    }
    std::string rows;
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        if (!isCategory(row) || scored.rowUsed[row] != 0) {
            continue;
        }
        if (!rows.empty()) {
            rows += ", ";
        }
        rows += sheetLabel(row);
        // Without dice the open rows are named alone, since no scores were worked out for them.
        if (diceShown) {
            rows += ' ';
            rows += std::to_string(scored.rowScore[row]);
        }
    }
    // Each open category adds its label, so an empty text means that none is open.
    if (rows.empty()) {
        return std::string(AllRowsFilled);
    }
    return std::string(OpenRows) + rows + '.';
}

std::string totalsText(const game::GameState& state) {
    std::string text = std::string(sheetLabel(ScoreRow::GrandTotal)) + ' ' +
                       std::to_string(state.rowScore[ScoreRow::GrandTotal]) + ". " +
                       std::string(UpperTotal) + ' ' +
                       std::to_string(state.rowScore[ScoreRow::UpperTotal]) + ". ";
    bool upperOpen = false;
    int upper = 0;
    for (int row = ScoreRow::Ones; row <= ScoreRow::Sixes; ++row) {
        if (state.rowUsed[row] == 0) {
            upperOpen = true;
        } else {
            // Summed from the filled rows, not read from the upper total, so it does not depend on
            // when that total was last updated.
            upper += state.rowScore[row];
        }
    }
    // Reaching the threshold is enough, even while the bonus row still holds 0.
    if (state.rowScore[ScoreRow::Bonus] > 0 || upper >= scoring::BonusThreshold) {
        text += std::string(sheetLabel(ScoreRow::Bonus)) + ' ' +
                std::to_string(scoring::BonusValue) + '.';
    } else if (upperOpen) {
        // More than 0 here, because the branch above took the sums at or over the threshold: a sum
        // 5 short tells 5.
        text += std::string(BonusNeeds) + std::to_string(scoring::BonusThreshold - upper) + '.';
    } else {
        text += BonusMissed;
    }
    return text;
}

} // namespace

std::optional<HearAgain> hearAgainOf(platform::Keystroke keystroke, bool coached) {
    for (const HearAgainKey& key : HearAgainKeys) {
        // Without a coach F9 ends in nullopt, just like a key that is not in the table.
        if (key.what == HearAgain::Advice && !coached) {
            continue;
        }
        if (keystroke == platform::scanKeystroke(platform::keys::scanCodeOf(key.key))) {
            return key.what;
        }
    }
    return std::nullopt;
}

std::string hearAgainText(const game::Game& game, HearAgain what) {
    switch (what) {
    case HearAgain::Description:
        // Written to be said already, as the wait told it.
        return game.lastDescription;
    case HearAgain::Dice:
        // diceText is UTF-8 already; a second conversion would garble a letter beyond ASCII in the
        // caption.
        return game::spokenSigns(diceText(game));
    case HearAgain::Rows:
        return game::spokenSigns(screen::cp437ToUtf8(rowsText(game)));
    case HearAgain::Totals:
        return game::spokenSigns(screen::cp437ToUtf8(totalsText(game.state)));
    case HearAgain::Advice:
        // The whole text, where the wait may have said only its short form.
        return game::spokenLine(game.lastAdvice.empty() ? NoAdvice : game.lastAdvice);
    }
    return {};
}

std::string introduction() {
    return screen::cp437ToUtf8(Introduction);
}

} // namespace speech
