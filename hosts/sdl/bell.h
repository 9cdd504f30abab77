// The PC speaker's beep on SDL's audio: a short square wave. The device is
// open only while it sounds, so that a game that is not beeping has no audio
// thread; a machine without a device that opens keeps a silent bell.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace hosts::sdl {

class Bell {
public:
    Bell() = default;
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;

    // Starts the beep and returns at once; a beep that comes while one sounds
    // merges into it. SDL must be started. When the device has taken the
    // beep's last sample it sends an event of type wakeEvent, to end the game
    // thread's wait so that it can settle the bell.
    void ring(std::uint32_t wakeEvent);
    // Closes the device once it has played the beep. Otherwise the
    // milliseconds until then, or none while the device takes the beep (it
    // sends its event when it has taken the last sample) or there is none.
    std::optional<int> settle();
    // Closes the device at once, the beep played or not: before SDL quits.
    void close();

private:
    void open();
    // The device has not yet taken all of the beep.
    bool sounding() const;
    // The device's callback: the rest of the beep, then silence.
    static void play(void* bell, std::uint8_t* stream, int length);

    // The audio device while it is open, 0 otherwise.
    std::uint32_t device = 0;
    // The event the device sends when it has taken the beep.
    std::uint32_t wakeEvent = 0;
    // The samples of the beep that the device has taken; all of them once
    // the beep is over. The device's thread moves it on, under its lock.
    std::atomic<std::size_t> position{0};
    // SDL's clock (milliseconds) when the game thread found the beep taken.
    std::optional<std::uint64_t> handedOver;
    // The machine has no audio device that opens: the bell stays silent, and
    // no beep tries again.
    bool missing = false;
};

} // namespace hosts::sdl
