// The screen as the page's JSON: every part where the page looks for it,
// an open row's score as null, and the texts escaped so that any name a
// damaged list holds still parses.
#include "hosts/web/mirror_json.h"

#include <gtest/gtest.h>

namespace {

TEST(MirrorJson, WritesEveryPartAndEscapesTheTexts) {
    platform::ScreenMirror mirror;
    mirror.kind = platform::WaitKind::Category;
    mirror.throwCaption = "Heitto3";
    mirror.dice = {{1, false}, {6, true}};
    mirror.sheet = {{"Ykköset", std::nullopt}, {"Yhteensä", 0}};
    mirror.menu = {{"Q", "Täyskäsi", 18}};
    mirror.listHeading = "Tämän hetkinen top-10 on:";
    mirror.list = {{1, "\"Lainaus\" \\ \x01\x7F", "-1E+300"}};
    mirror.prompt = "Anna nimesi (max 12 merkkiä):";
    mirror.typed = "Pö";
    mirror.names = {"Pöytäkirja",   "Rivi",    "Pisteet", "pidetty",
                    "Valitse rivi", "Näppäin", "Sija",    "Nimi"};
    EXPECT_EQ(hosts::web::mirrorJson(mirror),
              R"({"kind":"category","throwCaption":"Heitto3",)"
              R"("dice":[{"value":1,"held":false},{"value":6,"held":true}],)"
              R"("sheet":[{"label":"Ykköset","score":null},{"label":"Yhteensä","score":0}],)"
              R"("menu":[{"key":"Q","name":"Täyskäsi","value":18}],)"
              R"("listHeading":"Tämän hetkinen top-10 on:",)"
              R"("list":[{"place":1,"name":"\"Lainaus\" \\ \u0001\u007f","score":"-1E+300"}],)"
              R"("prompt":"Anna nimesi (max 12 merkkiä):","typed":"Pö",)"
              R"("names":{"sheet":"Pöytäkirja","row":"Rivi","score":"Pisteet","held":"pidetty",)"
              R"("menu":"Valitse rivi","key":"Näppäin","place":"Sija","name":"Nimi"}})");
}

} // namespace
