// The coach's side of a game that runs elsewhere (the page's game, in a
// module of its own): a call as bytes (state/adviser_bytes.h) made of the
// coach, and its answer as bytes.
#pragma once

#include "coach/coach.h"
#include "state/state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace coach {

// The call in request, its part of the game's state read into state (the
// coach's own copy, which it reads at the call), made of coach; the answer's
// bytes, or none for bytes that are no call (a mode that is none of the
// coach's too).
std::vector<std::uint8_t> answerRequest(Coach& coach, game::GameState& state,
                                        std::span<const std::uint8_t> request);

} // namespace coach
