// Helpers of the screen tests: pixel reads of the screen memory, golden-image comparison, and
// builders of BMP and font files.
#pragma once
#include <stdlib.h>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"

// Compares the screen with tests/screen/golden/NAME.png (see expect_golden_screen).
inline void expect_screen(const std::string &name)
{
    expect_golden_screen("screen", name);
}

inline void put16(std::string &s, size_t at, unsigned v)
{
    s[at] = (char)(v & 0xFF);
    s[at + 1] = (char)((v >> 8) & 0xFF);
}
inline void put32(std::string &s, size_t at, unsigned v)
{
    put16(s, at, v & 0xFFFF);
    put16(s, at + 2, v >> 16);
}

enum BmpForm { BMP_PLAIN, BMP_RGB565, BMP_ARGB1555 };

// A 16-bit BMP of w x h whose pixel (x, y) (top row 0) is pixel(x, y); rows padded as the format wants.
inline std::string make_bmp(int w, int h, BmpForm form, const std::function<unsigned(int, int)> &pixel)
{
    int row = w * 2 + ((w & 1) ? 2 : 0);
    std::string s(70 + (size_t)row * h, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put32(s, 2, (unsigned)s.size());
    put32(s, 10, 70);
    put32(s, 14, 56);
    put32(s, 18, w);
    put32(s, 22, h);
    put16(s, 26, 1);
    put16(s, 28, 16);
    put32(s, 30, form == BMP_PLAIN ? 0 : 3);
    if (form == BMP_RGB565) {
        put32(s, 54, 0xF800);
        put32(s, 58, 0x07E0);
        put32(s, 62, 0x001F);
    } else if (form == BMP_ARGB1555) {
        put32(s, 54, 0x7C00);
        put32(s, 58, 0x03E0);
        put32(s, 62, 0x001F);
        put32(s, 66, 0x8000);
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            put16(s, 70 + (size_t)(h - 1 - y) * row + x * 2, pixel(x, y));
    return s;
}

// A ".fon" file: height, ranges (first, last) and one glyph (column bytes) per code point in range order.
inline std::string make_fon(int height, const std::vector<std::pair<int, int>> &ranges,
                            const std::vector<std::vector<unsigned char>> &glyphs)
{
    std::string s(1, (char)height);
    auto p16 = [&](unsigned v) { s += (char)(v & 0xFF); s += (char)(v >> 8); };
    auto p24 = [&](unsigned v) { s += (char)(v & 0xFF); s += (char)((v >> 8) & 0xFF); s += (char)(v >> 16); };
    for (auto &r : ranges) {
        p16(r.first);
        p16(r.second);
    }
    p16(0);
    p16(0);
    unsigned off = (unsigned)s.size() + 3 * ((unsigned)glyphs.size() + 1);
    for (auto &g : glyphs) {
        p24(off);
        off += (unsigned)g.size();
    }
    p24(off);
    for (auto &g : glyphs)
        s.append(g.begin(), g.end());
    return s;
}

// A fresh board with a cleared screen in a temporary root.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        LCD_Clear(0);
    }
    TempRoot root;
};
