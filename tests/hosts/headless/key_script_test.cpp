/*
 * Checks the headless script parser against the shared list of PC keyboard translations. Each
 * script token is parsed by itself and must give one press, whose keystroke is the one the shared
 * translation expects.
 */
#include "hosts/headless/key_script.h"
#include "tests/support/key_translations.h"

#include <gtest/gtest.h>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using hosts::headless::parseKeyScript;
using hosts::headless::ScriptedPress;

TEST(ParseKeyScript, GivesThePcKeyboardsKeystrokes) {
    // Pairs a key's name with the token that stands for it in a script. Escape is the one key
    // whose token is spelled differently, as <Esc>.
    const std::vector<std::pair<std::string_view, std::string_view>> scriptNames{
        {"Enter", "<Enter>"},   {"Escape", "<Esc>"},    {"Backspace", "<Backspace>"},
        {"Tab", "<Tab>"},       {"F1", "<F1>"},         {"F2", "<F2>"},
        {"F3", "<F3>"},         {"F4", "<F4>"},         {"F5", "<F5>"},
        {"F6", "<F6>"},         {"F7", "<F7>"},         {"F8", "<F8>"},
        {"F9", "<F9>"},         {"F10", "<F10>"},       {"F11", "<F11>"},
        {"F12", "<F12>"},       {"Home", "<Home>"},     {"Up", "<Up>"},
        {"PgUp", "<PgUp>"},     {"Left", "<Left>"},     {"Right", "<Right>"},
        {"End", "<End>"},       {"Down", "<Down>"},     {"PgDn", "<PgDn>"},
        {"Insert", "<Insert>"}, {"Delete", "<Delete>"},
    };
    testing_support::checkEveryPcKey(
        scriptNames, [](std::string_view token, const hosts::KeyTranslation& expected) {
            const std::vector<ScriptedPress> presses = parseKeyScript(token);
            // This has to stop the check when it fails, because presses[0] exists only if the
            // parser returned something.
            ASSERT_EQ(presses.size(), 1U);
            EXPECT_EQ(presses[0].kind, ScriptedPress::Kind::Keystroke);
            EXPECT_EQ(presses[0].keystroke, expected.keystroke);
        });
}

} // namespace
