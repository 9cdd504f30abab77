// The speaker of a build made without libspeechd: --speak says so once and
// the game plays on in silence.
#include "hosts/speechd/speaker.h"

#include <utility>

namespace hosts::speechd {

struct Speaker::Shared {
    std::optional<std::string> report{
        "--speak: this build of the game has no speech (it was built without libspeechd)"};
};

Speaker::Speaker() : shared(std::make_shared<Shared>()) {}

Speaker::~Speaker() = default;

void Speaker::say(std::string_view /*utf8*/, bool /*interrupt*/) {}

std::optional<std::string> Speaker::takeReport() {
    return std::exchange(shared->report, std::nullopt);
}

bool Speaker::available() {
    return false;
}

} // namespace hosts::speechd
