// Screen checks shared by the test suites: pixel reads of the screen memory and golden images.
#pragma once
#include <stdlib.h>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"

// Whether the pixel at (x, y) is ink.
inline bool ink(int x, int y)
{
    return gui.image[(y * LCD_WIDTH + x) * 3] == 0;
}

// Number of ink pixels in a rectangle.
inline int ink_count(int x, int y, int w, int h)
{
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            n += ink(i, j);
    return n;
}

// Compares the screen with tests/DIR/golden/NAME.png; on a mismatch writes NAME.actual.png beside it.
// With KESTRELIX_UPDATE_GOLDEN=1 in the environment the golden image is rewritten instead.
inline void expect_golden_screen(const std::string &dir, const std::string &name)
{
    std::string base = kx_source_dir() + "/tests/" + dir + "/golden/" + name;
    const char *update = getenv("KESTRELIX_UPDATE_GOLDEN");
    if (update && update[0] == '1') {
        EXPECT_EQ(1, HEADLESS_WriteScreenPng((base + ".png").c_str(), 1));
        return;
    }
    int r = HEADLESS_CompareScreenPng((base + ".png").c_str());
    if (r != 1) {
        HEADLESS_WriteScreenPng((base + ".actual.png").c_str(), 1);
        ADD_FAILURE() << "screen differs from " << base << ".png (" << (r < 0 ? "unreadable" : "different")
                      << "); actual written to " << base << ".actual.png";
    }
}
