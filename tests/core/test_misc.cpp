// The shared utilities: the formatter, CRC-32, the shift-register generator, UTF-8 decoding,
// bounded copies, the strict integer parser and the file-exists test.
#include <limits.h>
#include <string.h>
#include <memory>
#include <string>
#include "support/fixture.h"
#include "misc.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

namespace {

enum ArgKind { NONE, INT, UINT, STR, INT2 };

struct FormatCase {
    const char *fmt;
    ArgKind kind;
    long long num;      // INT / UINT (INT2: the first of two ints, the second is 345)
    const char *str;    // STR
    const char *expect;
};

// Formats one case with tfp_sprintf (size < 0) or tfp_snprintf; returns the formatter's count.
int format_case(char *dst, int size, const FormatCase &c)
{
    switch (c.kind) {
    case NONE: return size < 0 ? tfp_sprintf(dst, c.fmt) : tfp_snprintf(dst, size, c.fmt);
    case INT: return size < 0 ? tfp_sprintf(dst, c.fmt, (int)c.num) : tfp_snprintf(dst, size, c.fmt, (int)c.num);
    case UINT:
        return size < 0 ? tfp_sprintf(dst, c.fmt, (unsigned)c.num) : tfp_snprintf(dst, size, c.fmt, (unsigned)c.num);
    case STR: return size < 0 ? tfp_sprintf(dst, c.fmt, c.str) : tfp_snprintf(dst, size, c.fmt, c.str);
    case INT2:
        return size < 0 ? tfp_sprintf(dst, c.fmt, (int)c.num, 345) : tfp_snprintf(dst, size, c.fmt, (int)c.num, 345);
    }
    return -1;
}

} // namespace

TEST(Formatter, Conversions)
{
    static const FormatCase cases[] = {
        {"%d", INT, 0, nullptr, "0"},
        {"%d", INT, -42, nullptr, "-42"},
        {"%5d", INT, -42, nullptr, "  -42"},
        {"%05d", INT, -42, nullptr, "00-42"},        // the fill goes before the sign
        {"%0d", INT, 5, nullptr, "5"},
        {"%d", INT, INT_MIN, nullptr, "-2147483648"},
        {"%ld", INT, 12, nullptr, "12"},             // 'l' changes nothing
        {"%3ld", INT, 12, nullptr, " 12"},
        {"%3u", UINT, 7, nullptr, "  7"},
        {"%02u", UINT, 7, nullptr, "07"},
        {"%u", UINT, 4294967295u, nullptr, "4294967295"},
        {"%1u", UINT, 12345, nullptr, "12345"},      // longer than the width: not cut
        {"%X", UINT, 255, nullptr, "FF"},
        {"%x", UINT, 255, nullptr, "ff"},
        {"%x", UINT, 0, nullptr, "0"},
        {"%08X", UINT, 0xDEADBEEF, nullptr, "DEADBEEF"},
        {"%04x", UINT, 0xA, nullptr, "000a"},
        {"%c", INT, 'A', nullptr, "A"},
        {"%5c", INT, 'A', nullptr, "A"},             // width ignored
        {"%s", STR, 0, "", ""},
        {"%5s", STR, 0, "ab", "   ab"},
        {"%05s", STR, 0, "ab", "   ab"},             // strings are always blank filled
        {"%2s", STR, 0, "abcdef", "abcdef"},
        {"[%s]", STR, 0, nullptr, "[]"},             // a missing string prints as empty
        {"100%%", NONE, 0, nullptr, "100%"},
        {"abc%", NONE, 0, nullptr, "abc"},           // the end of the format ends the output
        {"ab%05", NONE, 0, nullptr, "ab"},
        {"%.2f", NONE, 0, nullptr, "2f"},            // '.' is an unknown conversion: 2f stays literal
        {"%.2f|%d", INT, 7, nullptr, "2f|7"},        // ...and it consumes no argument
        {"%-5d|%d", INT, 9, nullptr, "5d|9"},
        {"%d%d", INT2, 12, nullptr, "12345"},
    };
    for (const FormatCase &c : cases) {
        char buf[64];
        memset(buf, 'Z', sizeof(buf));
        int n = format_case(buf, -1, c);
        EXPECT_STREQ(c.expect, buf) << c.fmt;
        EXPECT_EQ((int)strlen(c.expect), n) << c.fmt;
    }
}

TEST(Formatter, LimitCutsFillFirstAndNeverWritesPastSize)
{
    struct LimitCase {
        FormatCase c;
        int size;
    };
    static const LimitCase cases[] = {
        {{"%s", STR, 0, "abcdefgh", "abcde"}, 6},
        {{"%s", STR, 0, "abc", ""}, 1},
        {{"%s", STR, 0, "abc", "abc"}, 4},
        {{"%6d", INT, 12, nullptr, "   "}, 4},        // a filled field is cut at the limit, fill first
        {{"%05d", INT, -42, nullptr, "00"}, 3},
        {{"ab%cd", INT, 'X', nullptr, "abX"}, 4},
        {{"%d%d", INT2, 12, nullptr, "1234"}, 5},
        {{"%s", STR, 0, "", ""}, 8},
        {{"%99999999999d", INT, 1, nullptr, "       "}, 8},   // an absurd width neither overflows nor runs on
    };
    for (const LimitCase &lc : cases) {
        char buf[32];
        memset(buf, 'Z', sizeof(buf));
        int n = format_case(buf, lc.size, lc.c);
        EXPECT_STREQ(lc.c.expect, buf) << lc.c.fmt << " size " << lc.size;
        EXPECT_EQ((int)strlen(lc.c.expect), n) << lc.c.fmt;
        for (int i = lc.size; i < (int)sizeof(buf); i++)
            ASSERT_EQ('Z', buf[i]) << lc.c.fmt << " wrote byte " << i;
    }
    char buf[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(0, tfp_snprintf(buf, 0, "%s", "abc"));    // size 0 touches nothing
    EXPECT_EQ('Z', buf[0]);
}

TEST(Formatter, FileAndConsoleFrontEnds)
{
    FILE *fh = tmpfile();
    ASSERT_NE(nullptr, fh);
    EXPECT_EQ(10, tfp_fprintf(fh, "[%s]\n%s=%d\n", "x", "ab", -5));
    rewind(fh);
    char buf[32] = {};
    EXPECT_EQ(10u, fread(buf, 1, sizeof(buf), fh));
    EXPECT_STREQ("[x]\nab=-5\n", buf);
    fclose(fh);
    EXPECT_EQ(6, tfp_printf("%04d%s", 7, "ab"));         // the console discards, but counts
}

TEST(Crc, KnownValues)
{
    u8 all[256];
    for (int i = 0; i < 256; i++)
        all[i] = (u8)i;
    static const u8 zero = 0;
    struct { const void *data; u32 len; u32 crc; } cases[] = {
        {"123456789", 9, 0xCBF43926},
        {"abc", 3, 0x352441C2},
        {"", 0, 0x00000000},
        {&zero, 1, 0xD202EF8D},
        {all, 256, 0x29058C73},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.crc, Crc(c.data, c.len)) << "length " << c.len;
}

TEST(Lfsr, ReproducesTheGeneratorBitForBit)
{
    struct { u32 state; u8 byte; u32 next; } cases[] = {
        {0xB2C54A2F, 0x00, 0x9DBF054A},
        {0x00000000, 0x00, 0x24238003},     // zero input bits invert the state at every step
        {0x00000000, 0xFF, 0xDB238003},
        {0x12345678, 0xA5, 0x4903B457},
    };
    for (auto &c : cases) {
        EXPECT_EQ(c.next, update_lfsr(c.state, c.byte)) << std::hex << c.state;
        u32 s = c.state;
        EXPECT_EQ(c.next, rand32_r(&s, c.byte));
        EXPECT_EQ(c.next, s);                           // the given state is updated
    }
}

TEST(Lfsr, DefaultSeedSequence)
{
    u32 saved = rand_seed;
    rand_seed = 0xB2C54A2F;
    EXPECT_EQ(0x9DBF054Au, rand32());
    EXPECT_EQ(0x8A95BF05u, rand32());
    EXPECT_EQ(0x8A95BF05u, rand_seed);
    EXPECT_EQ(0x9384D5BFu, rand32_r(nullptr, 0));       // no state given: the default one
    EXPECT_EQ(0x9384D5BFu, rand_seed);
    rand_seed = saved;
}

namespace {

// The bytes in a heap block of exactly their size, so that a read past them is caught.
std::unique_ptr<char[]> exact_bytes(std::initializer_list<int> bytes)
{
    std::unique_ptr<char[]> p(new char[bytes.size()]);
    size_t i = 0;
    for (int b : bytes)
        p[i++] = (char)b;
    return p;
}

} // namespace

TEST(Utf8, DecodesEveryLength)
{
    struct Case { std::initializer_list<int> bytes; u32 cp; int len; };
    const Case cases[] = {
        {{'A', 0}, 0x41, 1},
        {{0x7F, 0}, 0x7F, 1},
        {{0xC3, 0xA9, 0}, 0xE9, 2},
        {{0xC3, 0x41, 0}, 0xC1, 2},                     // continuation bytes are not checked
        {{0xE2, 0x82, 0xAC, 0}, 0x20AC, 3},
        {{0xF0, 0x9F, 0x98, 0x80, 0}, 0x1F600, 4},
        {{0xF8, 0x88, 0x80, 0x80, 0x80, 0}, 0x200000, 5},
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80, 0}, 0x4000000, 6},
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0}, 0x7FFFFFFF, 6},
        {{0}, 0, 1},                                    // the terminator decodes as code point 0
    };
    for (const Case &c : cases) {
        auto s = exact_bytes(c.bytes);
        u32 cp = 0xDEADBEEF;
        const char *next = utf8_to_u32(s.get(), &cp);
        EXPECT_EQ(s.get() + c.len, next) << "lead " << std::hex << (int)(u8)s[0];
        EXPECT_EQ(c.cp, cp) << "lead " << std::hex << (int)(u8)s[0];
    }
}

TEST(Utf8, InvalidOrCutSequencesGiveNone)
{
    const std::initializer_list<int> cases[] = {
        {0x80, 0}, {0xBF, 0}, {0xFE, 0}, {0xFF, 0},     // stray continuation byte, 0xFE, 0xFF
        {0xC3, 0},                                      // sequences cut by the terminator
        {0xE2, 0x82, 0},
        {0xF0, 0x9F, 0x98, 0},
        {0xFC, 0x84, 0x80, 0x80, 0x80, 0},
    };
    for (auto &bytes : cases) {
        auto s = exact_bytes(bytes);
        u32 cp = 0xDEADBEEF;
        EXPECT_EQ(nullptr, utf8_to_u32(s.get(), &cp)) << "lead " << std::hex << (int)(u8)s[0];
        EXPECT_EQ(0xDEADBEEFu, cp);                     // nothing stored
    }
}

TEST(Strings, StrlcpyTruncatesAndReportsTheSourceLength)
{
    struct { const char *src; size_t size; const char *expect; } cases[] = {
        {"hello", 10, "hello"}, {"hello", 6, "hello"}, {"hello", 5, "hell"},
        {"hello", 1, ""}, {"", 4, ""},
    };
    for (auto &c : cases) {
        char buf[16];
        memset(buf, 'Z', sizeof(buf));
        EXPECT_EQ(strlen(c.src), strlcpy(buf, c.src, c.size)) << c.src << " " << c.size;
        EXPECT_STREQ(c.expect, buf);
        EXPECT_EQ('Z', buf[c.size]);                    // nothing beyond the size
    }
    char buf[2] = {'Z', 'Z'};
    EXPECT_EQ(5u, strlcpy(buf, "hello", 0));
    EXPECT_EQ('Z', buf[0]);

    std::string longtext(500, 'q');
    tempstring_cpy(longtext.c_str());
    EXPECT_EQ(std::string(TEMPSTRING_SIZE - 1, 'q'), tempstring);
}

TEST(Strings, ExactAtoi)
{
    struct { const char *text; int value; } cases[] = {
        {"12", 12}, {"12a", 0}, {"-3", -3}, {"+5", 5}, {"  7", 7}, {"007", 7},
        {"", 0}, {"-", 0}, {"a", 0}, {"12 ", 0}, {"1.5", 0}, {"0x10", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},   // out of range saturates
    };
    for (auto &c : cases)
        EXPECT_EQ(c.value, exact_atoi(c.text)) << "'" << c.text << "'";
}

TEST(Files, Fexists)
{
    TempRoot root;
    root.write("models/model1.ini", "name=x\n");
    EXPECT_EQ(1, fexists("models/model1.ini"));
    EXPECT_EQ(0, fexists("models/model2.ini"));
    EXPECT_EQ(0, fexists("nodir/model1.ini"));
}

TEST(EnterWaits, ReturnAtOnceWhenTheButtonIsAlreadyThere)
{
    HEADLESS_Reset();
    gui.buttons = 0x1000;
    wait_press();
    gui.buttons = 0x0800;                       // another button held: Enter counts as released
    wait_release();
    EXPECT_EQ(0u, HEADLESS_Now());              // no time needed to pass
}

TEST(EnterWaits, PowerOffWhileWaitingEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HEADLESS_Reset();
            gui.powerdown = 1;
            wait_press();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            HEADLESS_Reset();
            gui.powerdown = 1;
            USB_Connect();
        },
        ::testing::ExitedWithCode(0), "");
}
