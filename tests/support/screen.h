// Screen checks shared by the test suites: pixel reads of the screen memory and golden images.
#pragma once
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/emu.h"
#include "emu/headless/golden.h"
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

// Checks the screen against tests/DIR/golden/NAME.png (see HEADLESS_CheckGolden): a difference fails
// with the count and box of the changed pixels and writes NAME.actual.png beside it; an update run
// (KESTRELIX_UPDATE_GOLDEN=1) rewrites a differing image and fails too, so it never passes as green.
inline void expect_golden_screen(const std::string &dir, const std::string &name)
{
    std::string path = kx_source_dir() + "/tests/" + dir + "/golden/" + name + ".png";
    char msg[512];
    if (HEADLESS_CheckGolden(path.c_str(), msg, sizeof(msg)) != GOLDEN_SAME)
        ADD_FAILURE() << msg;
}
