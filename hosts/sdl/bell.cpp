#include "hosts/sdl/bell.h"

#include "hosts/posix/terminal.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstring>

namespace hosts::sdl {

namespace {

// A square wave like the PC speaker's.
constexpr int BellFrequency = 800; // Hz
constexpr int BellMilliseconds = 150;
constexpr int BellSampleRate = 22050;
constexpr Uint16 BellBufferSamples = 512;
constexpr Sint16 BellAmplitude = 6000;
constexpr std::size_t BellSamples = BellSampleRate * BellMilliseconds / 1000;
constexpr auto BellWave = [] {
    std::array<Sint16, BellSamples> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t halfPeriods = i * 2 * BellFrequency / BellSampleRate;
        samples[i] = halfPeriods % 2 == 0 ? BellAmplitude : static_cast<Sint16>(-BellAmplitude);
    }
    return samples;
}();
// The device still has its last buffers to play when it has taken the beep's
// last sample.
constexpr Uint64 BellTailMilliseconds = 100;

} // namespace

void Bell::ring(std::uint32_t wakeEventType) {
    if (device == 0) {
        wakeEvent = wakeEventType;
        open();
        return;
    }
    if (sounding()) {
        return;
    }
    // The device is still open after a beep: this one plays on it.
    SDL_LockAudioDevice(device);
    position.store(0);
    SDL_UnlockAudioDevice(device);
    handedOver.reset();
}

bool Bell::sounding() const {
    return device != 0 && position.load() < BellSamples;
}

void Bell::play(void* bell, Uint8* stream, int length) {
    Bell& self = *static_cast<Bell*>(bell);
    const std::size_t from = self.position.load();
    const std::size_t room = static_cast<std::size_t>(length) / sizeof(Sint16);
    const std::size_t count = std::min(room, BellSamples - from);
    std::memcpy(stream, BellWave.data() + from, count * sizeof(Sint16));
    std::memset(stream + count * sizeof(Sint16), 0,
                static_cast<std::size_t>(length) - count * sizeof(Sint16));
    if (count == 0) {
        return;
    }
    self.position.store(from + count);
    if (from + count == BellSamples) {
        // The game thread closes the device once it has played this.
        SDL_Event event{};
        event.type = self.wakeEvent;
        SDL_PushEvent(&event);
    }
}

void Bell::open() {
    if (missing) {
        return;
    }
    const posix::QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        missing = true;
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = BellSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = BellBufferSamples;
    wanted.callback = play;
    wanted.userdata = this;
    position.store(0);
    handedOver.reset();
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        missing = true;
        return;
    }
    SDL_PauseAudioDevice(device, 0);
}

void Bell::close() {
    if (device == 0) {
        return;
    }
    // Ends the device's thread, and with the subsystem whatever the sound
    // library keeps running.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    position.store(BellSamples);
}

std::optional<int> Bell::settle() {
    // While the device takes the beep, the wait ends when it takes the last
    // sample: the callback sends an event then.
    if (device == 0 || sounding()) {
        return std::nullopt;
    }
    const Uint64 now = SDL_GetTicks64();
    if (!handedOver) {
        handedOver = now;
    }
    const Uint64 played = *handedOver + BellTailMilliseconds;
    if (now >= played) {
        close();
        return std::nullopt;
    }
    return static_cast<int>(played - now);
}

} // namespace hosts::sdl
