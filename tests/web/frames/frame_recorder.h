// A whole game on the headless host, with the frame it shows at every wait
// kept: what the browser's canvas must show at the same wait.
#pragma once

#include "coach/mode.h"
#include "hosts/headless/headless_host.h"
#include "strategy/values.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace frames {

// The headless host that keeps, at each wait for input, the frame the player
// sees while the game waits there.
class RecordingHost : public hosts::headless::HeadlessHost {
public:
    void waitForEvent() override;
    void waitForKeyPress() override;

    std::vector<platform::Framebuffer> framesAtWaits;
    // For each wait, how many descriptions the game had given before it.
    std::vector<std::size_t> descriptionsBeforeWaits;
    // For each wait, how many advices the coach had given before it.
    std::vector<std::size_t> adviceBeforeWaits;

private:
    void recordFrame();
};

struct RecordedGame {
    // One frame per wait, in order: the first is the start-up screen.
    std::vector<platform::Framebuffer> framesAtWaits;
    // What the game said, in order (HeadlessHost::descriptions), and for
    // each wait how many of them came before it.
    std::vector<std::string> descriptions;
    std::vector<std::size_t> descriptionsBeforeWaits;
    // What the coach advised, in order, and for each wait how many advices
    // came before it; none unless the coach was on.
    std::vector<hosts::headless::ToldAdvice> advice;
    std::vector<std::size_t> adviceBeforeWaits;
    // The frame shown last, when the game ended or the keys ran out.
    platform::Framebuffer finalFrame{};
    // The exit status, or nothing when the keys ran out first.
    std::optional<int> exitStatus;
    // The list file at the end, or nothing when there is none.
    std::optional<std::vector<std::uint8_t>> listFile;
};

// Plays the key script's tokens (HeadlessHost::addScript) from start-up on
// the fixed clock, with the list file the directory holds at the start and
// the file operations that fail; with a value table, the coach is on, in
// coachMode.
RecordedGame recordGame(std::string_view keys, float secondsSinceMidnight,
                        const std::optional<std::vector<std::uint8_t>>& startingList,
                        std::span<const hosts::headless::MemoryFileSystem::Fault> faults = {},
                        const strategy::ValueTable* coachTable = nullptr,
                        coach::Mode coachMode = coach::Mode::Always);

} // namespace frames
