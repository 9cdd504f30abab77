#include "hosts/sdl/coach_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(CoachTablePlaces, TheOverrideAloneOrBesideTheBinaryThenItsShare) {
    struct Case {
        const char* name;
        const char* dataDirectory;
        std::string executableDirectory;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"an installed game",
         nullptr,
         "/usr/games/",
         {"/usr/games/strategy/values32.bin", "/usr/games/../share/jatsi/values32.bin"}},
        {"a build tree",
         "",
         "/home/me/jatsi/build/ci/",
         {"/home/me/jatsi/build/ci/strategy/values32.bin",
          "/home/me/jatsi/build/ci/../share/jatsi/values32.bin"}},
        {"the override decides alone", "/tmp/data", "/usr/games/", {"/tmp/data/values32.bin"}},
        {"the override with a slash", "/tmp/data/", "", {"/tmp/data/values32.bin"}},
        {"nowhere to look", nullptr, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosts::sdl::coachTablePlaces(c.dataDirectory, c.executableDirectory), c.expected);
    }
}

} // namespace
