// Whole-screen comparison with golden pictures in tests/data/golden (PBM, one
// bit a pixel: the game draws only colours 0 and 15).
#pragma once

#include "platform/host.h"

#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

// A missing golden is written and the test fails; a mismatch writes
// <name>.actual.pbm beside it and reports the first differing pixel and its
// text cell. UPDATE_GOLDEN=1 rewrites the golden on purpose.
void expectScreenMatches(const platform::Framebuffer& pixels, std::string_view name);

std::string toPbm(const platform::Framebuffer& pixels);
// Any non-zero PBM bit reads as colour 15.
std::optional<platform::Framebuffer> fromPbm(std::string_view text);
std::optional<platform::Framebuffer> readGolden(std::string_view name);

} // namespace testing_support
