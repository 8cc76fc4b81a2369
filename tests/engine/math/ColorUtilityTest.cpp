/*
 * Runs the HTML colour parser over a table of accepted and refused strings, and checks that a
 * refused string leaves the caller's colour as it was.
 */
#include <gtest/gtest.h>

#include "engine/math/ColorUtility.h"

using engine::Color, engine::Color32, engine::ColorUtility;

TEST(ColorUtility, ParsesTheThreeHtmlFormsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        // The three-digit form doubles each digit, so a becomes 0xaa. Alpha is 255 when the text
        // gives none. Not read when ok is false.
        Color32 want;
    } cases[] = {
        {"#fff", true, {255, 255, 255, 255}},
        {"#1aF", true, {0x11, 0xaa, 0xff, 255}},
        {"#FF8000", true, {255, 128, 0, 255}},
        {"#ff800080", true, {255, 128, 0, 128}},
        {"#00000000", true, {0, 0, 0, 0}},
        {"", false, {}},
        {"#", false, {}},
        {"ff8000", false, {}},
        {"#ff80", false, {}},
        {"#ff800", false, {}},
        {"#ff80008", false, {}},
        {"#ff8000800", false, {}},
        {"#gg8000", false, {}},
        {" #ff8000", false, {}},
        {"#ff 000", false, {}},
        {"red", false, {}},
    };
    for (const auto& c : cases) {
        // None of the accepted rows yields this grey, so a refused string that still changed the
        // output is noticed.
        Color got{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, got), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(Color32::From(got), c.want) << c.text;
        else EXPECT_EQ(got, (Color{0.5f, 0.5f, 0.5f, 0.5f})) << c.text;
    }
}
