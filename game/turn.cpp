#include "game/turn.h"

#include "display/display.h"
#include "platform/keystroke.h"
#include "platform/scan_codes.h"
#include "scoring/choice.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "screen/services.h"
#include "speech/descriptions.h"
#include "speech/mirror.h"
#include "state/random.h"
#include "state/wait.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <utility>

namespace game {

using namespace screen::literals;

namespace {

constexpr int CaptionRow = 2;
constexpr int CaptionColumn = 28;
constexpr std::array<std::string_view, 3> ThrowCaptions{"Heitto1", "Heitto2", "Heitto3"};
// What a host may write on its own key for Enter, which throws again.
constexpr std::string_view ThrowKeyCaption = "Heitä"_cp437;
// Covers every hold mark, down to just above the dice.
constexpr screen::Point MarkAreaTopLeft{200, 30};
constexpr screen::Point MarkAreaBottomRight{300, 49};

void showCaption(Game& game, int throwNumber) {
    screen::locate(game, CaptionRow, CaptionColumn);
    screen::printString(game, ThrowCaptions[static_cast<std::size_t>(throwNumber - 1)],
                        screen::Ending::Newline);
}

// Throws the dice not held, in index order, one random number each.
void throwDice(GameState& state) {
    for (int position = 1; position <= DiceCount; ++position) {
        if (state.held[position] == 0) {
            state.dice[position] = throwDie(state);
        }
    }
}

void clearHolds(Game& game) {
    for (int position = 1; position <= DiceCount; ++position) {
        game.state.held[position] = 0;
    }
    screen::drawBox(game, MarkAreaTopLeft, MarkAreaBottomRight, screen::Black,
                    screen::BoxStyle::Filled);
}

// The dice of a throw are news for the wait that follows it.
void sortAndDraw(Game& game, int throwNumber) {
    sortDice(game.state);
    screen::drawDice(game);
    const std::string_view caption = ThrowCaptions[static_cast<std::size_t>(throwNumber - 1)];
    speech::addNews(game, speech::throwText(caption, game.state));
    speech::keepThrow(game, caption);
}

// The hold keys and Enter. A die stands for its key from the top of its
// mark down to its own bottom row, and the gaps between the dice for
// nothing. The throw caption stands for Enter, which throws again: a mouse
// has no other way to it. The dice come first, so where the mark area
// reaches into the caption's lowest rows a mark wins.
platform::InputOffer holdChoiceOffer() {
    platform::InputOffer offer{platform::WaitKind::Holds, {}, {}};
    for (int position = 1; position <= DiceCount; ++position) {
        const platform::Keystroke key =
            platform::characterKeystroke(static_cast<std::uint8_t>('0' + position));
        const screen::Point mark = screen::holdMarkTopLeft(position);
        const screen::Point die = screen::dieTopLeft(position);
        offer.keys.push_back({key, std::string(1, static_cast<char>('0' + position)), {}});
        offer.places.push_back(
            {mark.x, mark.y, die.x + screen::ImageSize - 1, die.y + screen::ImageSize - 1, key});
    }
    const platform::Keystroke enter = platform::characterKeystroke(platform::keys::Enter);
    offer.keys.push_back({enter, std::string(ThrowKeyCaption), {}});
    const int captionLeft = (CaptionColumn - 1) * screen::CellWidth;
    const int captionTop = (CaptionRow - 1) * screen::CellHeight;
    offer.places.push_back(
        {captionLeft, captionTop,
         captionLeft + static_cast<int>(ThrowCaptions.front().size()) * screen::CellWidth - 1,
         captionTop + screen::CellHeight - 1, enter});
    return offer;
}

// The positions held, bit p - 1 for position p.
std::uint8_t heldPositions(const GameState& state) {
    std::uint8_t holds = 0;
    for (int position = 1; position <= DiceCount; ++position) {
        if (state.held[position] != 0) {
            holds = static_cast<std::uint8_t>(holds | 1U << (position - 1));
        }
    }
    return holds;
}

} // namespace

void playTurn(Game& game) {
    // Nothing is held when a turn begins, so the first throw throws all five.
    assert(std::all_of(game.state.held.items.begin(), game.state.held.items.end(),
                       [](std::int16_t flag) { return flag == 0; }));
    showCaption(game, 1);
    throwDice(game.state);
    sortAndDraw(game, 1);
    // A listening player hears once a game which keys hold and throw.
    if (game.state.turnNumber <= 1) {
        speech::addNews(game, speech::holdKeysText(ThrowKeyCaption));
    }
    selectHolds(game, 1);

    showCaption(game, 2);
    throwDice(game.state);
    clearHolds(game);
    sortAndDraw(game, 2);
    selectHolds(game, 2);

    showCaption(game, 3);
    throwDice(game.state);
    clearHolds(game);
    sortAndDraw(game, 3);

    scoring::scoreTurn(game);
}

void sortDice(GameState& state) {
    // Four full passes of adjacent exchanges, as many as five dice can need.
    for (int pass = 1; pass <= DiceCount - 1; ++pass) {
        for (int position = 1; position <= DiceCount - 1; ++position) {
            if (state.dice[position] > state.dice[position + 1]) {
                std::swap(state.dice[position], state.dice[position + 1]);
            }
        }
    }
}

void selectHolds(Game& game, int throwNumber) {
    // Holds name places on the screen, which match places in dice only sorted.
    assert(std::is_sorted(game.state.dice.items.begin(), game.state.dice.items.end()));
    const ChoiceAt at{game.state.turnNumber, throwNumber};
    beginWait(game,
              {holdChoiceOffer(), speech::waitDescription(game), &speech::mirrorHolds(game), at});
    for (;;) {
        const std::string key = screen::pollKey(game);
        if (key.empty()) {
            screen::waitForInput(game);
            continue;
        }
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '5') {
            toggleHold(game, key[0] - '0');
        } else if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) == platform::keys::Enter) {
            choiceMade(game, {at, heldPositions(game.state), 0});
            return;
        }
    }
}

void toggleHold(Game& game, int position) {
    std::int16_t& held = game.state.held[position];
    held = held == 1 ? 0 : 1;
    // XOR on a clear mark area: a second press removes the mark the first drew.
    screen::putImage(game, screen::holdMarkTopLeft(position), game.state.holdMarkImage,
                     screen::PutMode::Xor);
    updateWait(game, {speech::changeDescription(speech::holdToggleText(position, game.state)),
                      &speech::mirrorHeld(game)});
}

} // namespace game
