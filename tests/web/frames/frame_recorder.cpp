/*
 * Plays a whole scripted game and keeps the picture on show at each wait for input. The game runs
 * against a host whose two wait calls first take a snapshot, then let the headless host carry out
 * the wait. When the game stops, by exit or for want of keys, the host's logs, last picture and
 * list file move into the result.
 */
#include "tests/web/frames/frame_recorder.h"

#include "coach/coach.h"
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "state/game.h"

#include <memory>
#include <string>

namespace frames {

void RecordingHost::waitForEvent() {
    // Recorded before the base wait, which throws when the script has run out: keys "1 3" thus
    // give three frames, the last for the wait no key answered.
    recordFrame();
    HeadlessHost::waitForEvent();
}

void RecordingHost::waitForKeyPress() {
    recordFrame();
    HeadlessHost::waitForKeyPress();
}

void RecordingHost::recordFrame() {
    // The game presents before it waits whenever the picture changed, so
    // the last present is what the player looks at; black before the first.
    framesAtWaits.push_back(lastPresented.value_or(platform::Framebuffer{}));
    // Sizes serve as positions: counts 1, 2 mean description 0 came before the first wait and
    // description 1 between the two.
    descriptionsBeforeWaits.push_back(descriptions.size());
    adviceBeforeWaits.push_back(advice.size());
}

RecordedGame recordGame(std::string_view keys, float secondsSinceMidnight,
                        const std::optional<std::vector<std::uint8_t>>& startingList,
                        std::span<const hosts::headless::MemoryFileSystem::Fault> faults,
                        const strategy::ValueTable* coachTable, coach::Mode coachMode) {
    RecordingHost host;
    host.clockSeconds = secondsSinceMidnight;
    host.addScript(keys);
    host.fileSystem.faults.assign(faults.begin(), faults.end());
    const std::string listName(highscores::HighScoreFileName);
    if (startingList) {
        host.fileSystem.files[listName].bytes = *startingList;
    }
    RecordedGame recorded;
    const auto game = std::make_unique<game::Game>(host);
    // Declared outside the if because the game keeps only a pointer to it, which must stay valid
    // throughout runGame.
    std::optional<coach::Coach> coach;
    if (coachTable != nullptr) {
        game->adviser = &coach.emplace(*coachTable, coachMode);
    }
    try {
        game::runGame(*game);
    } catch (const hosts::headless::HostExit& exit) {
        recorded.exitStatus = exit.status;
    } catch (const hosts::headless::ScriptExhausted&) {
    }
    recorded.framesAtWaits = std::move(host.framesAtWaits);
    recorded.descriptions = std::move(host.descriptions);
    recorded.descriptionsBeforeWaits = std::move(host.descriptionsBeforeWaits);
    recorded.advice = std::move(host.advice);
    recorded.adviceBeforeWaits = std::move(host.adviceBeforeWaits);
    recorded.finalFrame = host.lastPresented.value_or(platform::Framebuffer{});
    if (const auto file = host.fileSystem.files.find(listName);
        file != host.fileSystem.files.end()) {
        recorded.listFile = file->second.bytes;
    }
    return recorded;
}

} // namespace frames
