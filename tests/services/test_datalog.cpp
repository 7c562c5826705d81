// The data logger in virtual time: the bytes of "datalog.bin", its fixed size, damaged files.
#include <string>
#include <vector>
#include "support/fixture.h"
#include "target.h"
#include "config/model.h"
#include "emu/headless/headless.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "services/datalog.h"
#include "services/telemetry.h"

namespace {

// Runs the data logger on a virtual clock and compares the log file with bytes built by header,
// put16 and put32. A test selects values, writes a file of fixed size and calls DATALOG_Init,
// which finds where the data in it ends; run then advances the clock, feeds the inputs and updates
// the logger. The file has to exist before DATALOG_Init, since the logger creates none. Model,
// Telemetry and the mixer inputs are shared globals, so loops over several cases reset the clock
// and reload the file for each case.
typedef std::vector<u8> Bytes;

void put16(Bytes &b, int v)
{
    // The low byte goes first: 0x0123 becomes 23 01.
    b.push_back((u8)v);
    b.push_back((u8)(v >> 8));
}

void put32(Bytes &b, s32 v)
{
    // Low byte first, like put16. The cast to u32 makes the shift well defined for negative
    // values, so -100 gives 9C FF FF FF.
    for (int i = 0; i < 4; i++)
        b.push_back((u8)((u32)v >> (8 * i)));
}

// A header: 03 7E, the rate, then the 11 selection bytes.
Bytes header(u8 rate, const u8 (&mask)[11])
{
    Bytes b = {0x03, 0x7E, rate};
    b.insert(b.end(), mask, mask + 11);
    return b;
}

const unsigned VOLT1 = DLOG_TELEMETRY + TELEMID_DEVO_VOLT1 - 1;         // 4
// Input sources count from 1 but selection values from 0, hence the - 1: input 1 is value 32 and
// input 48 is value 79.
const unsigned CH1 = DLOG_INPUTS + NUM_SOURCE_OUT_START - 1;            // 46
const unsigned AILERON = DLOG_INPUTS + INP_AILERON - 1;                 // 32

class Datalog : public ::testing::Test {
protected:
    // DATALOG_Init is left to the tests, because each must first put its own file in place.
    void SetUp() override
    {
        HEADLESS_Reset();
        CONFIG_ClearModel();
        TELEMETRY_Init();
        MIXER_Init();
        Model.datalog_enable = INP_HOLD1;
        switch_on(true);
    }
    void TearDown() override
    {
        // Closes the file of this test's root before the root goes.
        remove(DATALOG_FILE);
        DATALOG_Init();
    }
    void switch_on(bool on) { MIXER_GetInputs()[INP_HOLD1] = on ? CHAN_MAX_VALUE : CHAN_MIN_VALUE; }
    void file(const Bytes &b) { root.write(DATALOG_FILE, std::string(b.begin(), b.end())); }
    Bytes contents() const
    {
        std::string s = root.read(DATALOG_FILE);
        return Bytes(s.begin(), s.end());
    }
    void select(std::initializer_list<unsigned> values)
    {
        for (unsigned v : values)
            DATALOG_ApplyMask(v, 1);
    }
    // The main loop's slow tick: every 100 ms, first the inputs of that moment, then the logger.
    template <class Feed> void run(u32 until, Feed feed)
    {
        // The limit is a time on the clock, not a duration: run(6000) after run(1000) passes 5000
        // ms more, and a time already reached does nothing.
        while (HEADLESS_Now() < until) {
            HEADLESS_Advance(100);
            feed(HEADLESS_Now());
            DATALOG_Update();
        }
    }
    void run(u32 until)
    {
        run(until, [](u32) {});
    }
    TempRoot root;
};

TEST_F(Datalog, OneMinuteAtOneSecondByteForByte)
{
    select({VOLT1, CH1, DLOG_GPSLOC, DLOG_GPSALT});
    file(Bytes(1024, 0));
    DATALOG_Init();
    auto feed = [](u32 t) {
        Telemetry.value[TELEMID_DEVO_VOLT1] = (s32)(t / 100);
        // 100 units are 1 %, so the range runs from -15000 to 14500, past both ends of the signed
        // byte that a record stores.
        MIXER_GetInputs()[NUM_SOURCE_OUT_START] = ((s32)(t / 1000) - 30) * 500;     // -150 % .. +145 %
        Telemetry.gps.latitude = 1000000 + (s32)t;
        Telemetry.gps.longitude = -(s32)t;
        Telemetry.gps.altitude = -(s32)t;
    };
    run(60000, feed);

    // Value 4 is bit 4 of byte 0, value 46 bit 6 of byte 5, values 80 and 81 bits 0 and 1 of byte 10.
    const u8 mask[11] = {0x10, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0x03};
    Bytes expect = header(0, mask);
    for (int n = 0; n < 60; n++) {              // records at 100 ms, 1100 ms, ... 59100 ms
        // At this t the feed's t / 1000 is n, so both sides use the same percentage. For n = 0 it
        // is -150, stored as -128 (0x80); for n = 56 it is 130, stored as 127.
        s32 t = 100 + 1000 * n;
        int percent = (n - 30) * 5;
        expect.push_back(0xFF);
        put16(expect, t / 100);
        expect.push_back((u8)(s8)(percent > 127 ? 127 : percent < -128 ? -128 : percent));
        put32(expect, 1000000 + t);
        put32(expect, -t);
        put32(expect, -t);
    }
    // A record is the FF marker, 2 bytes of voltage, 1 of channel, 8 of coordinates and 4 of
    // altitude, 16 in all. DATALOG_GetSize leaves out the marker, hence the 15 below.
    ASSERT_EQ(14u + 60 * 16, expect.size());
    EXPECT_EQ(16u - 1, DATALOG_GetSize(Model.datalog_source));
    expect.resize(1024, 0);
    EXPECT_EQ(expect, contents());
    EXPECT_EQ(1024u - 974, DATALOG_Remaining());
}

TEST_F(Datalog, FullFileStopsWithoutGrowing)
{
    // A header is written when at least one record fits behind it: 16 bytes leave 2 after the
    // header's 14, so nothing is written, while 17 hold exactly one record. In 28 bytes four
    // records end at 26, and the last 2 bytes stay free.
    select({VOLT1});                            // records of 3 bytes
    const u8 mask[11] = {0x10};
    struct Case {
        size_t size;
        int records;
    } cases[] = {{16, 0}, {17, 1}, {28, 4}, {30, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        HEADLESS_Reset();
        Telemetry.value[TELEMID_DEVO_VOLT1] = 0x0123;
        file(Bytes(c.size, 0));
        DATALOG_Init();
        // Ten seconds at one record a second offer more records than the largest case can hold, so
        // the end of the file is what stops the logging.
        run(10000);
        Bytes expect = c.records ? header(0, mask) : Bytes();
        for (int i = 0; i < c.records; i++)
            expect.insert(expect.end(), {0xFF, 0x23, 0x01});
        expect.resize(c.size, 0);
        EXPECT_EQ(expect, contents());
        EXPECT_EQ(c.size - (c.records ? 14 + 3 * c.records : 0), DATALOG_Remaining());
    }
}

TEST_F(Datalog, MissingFileLeavesLoggingOff)
{
    select({VOLT1});
    DATALOG_Init();
    run(3000);
    EXPECT_FALSE(root.exists(DATALOG_FILE));
    EXPECT_EQ(0u, DATALOG_Remaining());
    // A reset must not create the file either.
    DATALOG_Reset();
    EXPECT_FALSE(root.exists(DATALOG_FILE));
}

// What start-up finds in a file: logging goes on at the first byte that is no header or record
// fitting the file, and the file keeps its size whatever it held.
TEST_F(Datalog, ExistingDataIsKeptUpToItsFirstBadEntry)
{
    const u8 volt1[11] = {0x10};
    const u8 all[11] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    // The stored rate 2 differs from the model's rate 0, so the old header can be told from the
    // fresh one. Header and two records take 14 + 6 = 20 bytes, the end given in the first two
    // cases.
    Bytes kept = header(2, volt1);
    kept.insert(kept.end(), {0xFF, 0x05, 0x00, 0xFF, 0x06, 0x00});
    Bytes garbage = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
    struct Case {
        const char *what;
        Bytes data;
        u8 fill;                // the rest of the file, up to its size
        size_t size;
        size_t end;             // where the data ends
    } cases[] = {
        {"records then zeros", kept, 0x00, 64, 20},
        {"records then garbage", kept, 0x41, 64, 20},
        {"garbage from the start", garbage, 0x41, 64, 0},
        {"a header cut by the end of the file", Bytes(kept.begin(), kept.begin() + 10), 0, 10, 0},
        {"a record longer than the rest", header(0, all), 0x41, 64, 14},
        {"a second header with another selection", kept, 0x00, 64, 35},
    };
    // The marker at byte 14 opens a record with all 84 values, 133 bytes with its marker, but 50
    // bytes are left. The data therefore ends right after the header.
    cases[4].data.push_back(0xFF);
    // This header selects nothing, so its record is the marker alone: 20 + 14 + 1 = 35. Reading on
    // with the first header's 3-byte records would give another end.
    cases[5].data.insert(cases[5].data.end(), {0x03, 0x7E, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HEADLESS_Reset();
        CONFIG_ClearModel();
        Model.datalog_enable = INP_HOLD1;
        select({VOLT1});
        Bytes before = c.data;
        before.resize(c.size, c.fill);
        file(before);
        DATALOG_Init();
        // Checked before any update, so this is the end that DATALOG_Init found by itself.
        EXPECT_EQ(c.size - c.end, DATALOG_Remaining());
        Telemetry.value[TELEMID_DEVO_VOLT1] = 7;
        run(60000);
        Bytes after = contents();
        ASSERT_EQ(c.size, after.size());
        EXPECT_EQ(Bytes(before.begin(), before.begin() + c.end), Bytes(after.begin(), after.begin() + c.end));
        // A fresh header, then 3-byte records while they fit; nothing when not even one fits.
        Bytes expect;
        // With the end at 20 of 64, the header reaches 34 and ten records fill the file exactly.
        // With the end at 0, sixteen records reach 62 and the last 2 bytes must keep their old
        // 0x41.
        if (c.end + 14 + 3 <= c.size) {
            expect = header(0, volt1);
            while (c.end + expect.size() + 3 <= c.size)
                expect.insert(expect.end(), {0xFF, 0x07, 0x00});
        }
        EXPECT_EQ(expect, Bytes(after.begin() + c.end, after.begin() + c.end + expect.size()));
        EXPECT_EQ(Bytes(before.begin() + c.end + expect.size(), before.end()),
                  Bytes(after.begin() + c.end + expect.size(), after.end()));
        EXPECT_EQ(c.size - c.end - expect.size(), DATALOG_Remaining());
    }
}

TEST_F(Datalog, SwitchPausesWithoutNewHeader)
{
    select({AILERON});
    Model.datalog_rate = 1;                     // 5 s
    file(Bytes(64, 0));
    DATALOG_Init();
    MIXER_GetInputs()[INP_AILERON] = 2500;      // 25 %
    // The feed sets the switch before the logger's update, so the overdue record is written in the
    // 12000 ms step itself. The next one follows 5 s after that record, at 17000, and not on the
    // old grid at 15100.
    run(20000, [this](u32 t) { switch_on(t < 3000 || t >= 12000); });
    const u8 mask[11] = {0, 0, 0, 0, 0x01};       // value 32: bit 0 of byte 4
    Bytes expect = header(1, mask);
    // At 100 ms, then off from 3 s to 12 s; back on, the record due since 5.1 s comes at once.
    for (int i = 0; i < 3; i++)                 // 100, 12000, 17000
        expect.insert(expect.end(), {0xFF, 25});
    expect.resize(64, 0);
    EXPECT_EQ(expect, contents());
}

TEST_F(Datalog, SettingsChangesWriteAHeaderFirst)
{
    select({AILERON});
    file(Bytes(128, 0));
    DATALOG_Init();
    MIXER_GetInputs()[INP_AILERON] = -10000;
    run(1000);                                  // header and a record at 100 ms
    DATALOG_ApplyMask(AILERON, 0);
    select({VOLT1});
    DATALOG_UpdateState();                      // at 1000 ms: the next record at 5000 ms
    Telemetry.value[TELEMID_DEVO_VOLT1] = 0x0201;
    run(6000);
    // Another model's selection without DATALOG_UpdateState still gets its header.
    DATALOG_ApplyMask(AILERON, 1);
    // Without DATALOG_UpdateState there is no 4 s wait: the record due at 7000 under the old 1 s
    // rate still comes then, behind a header with the new rate and selection.
    Model.datalog_rate = 4;
    run(7000);
    Bytes expect = header(0, {0, 0, 0, 0, 0x01});
    // -10000 is -100 %, and -100 as a signed byte is 0x9C.
    expect.insert(expect.end(), {0xFF, 0x9C});                  // -100 %
    Bytes second = header(0, {0x10});
    expect.insert(expect.end(), second.begin(), second.end());
    expect.insert(expect.end(), {0xFF, 0x01, 0x02, 0xFF, 0x01, 0x02});   // 5000 and 6000 ms
    Bytes third = header(4, {0x10, 0, 0, 0, 0x01});
    expect.insert(expect.end(), third.begin(), third.end());
    expect.insert(expect.end(), {0xFF, 0x01, 0x02, 0x9C});      // at 7000: value 4, then 32
    size_t used = expect.size();
    expect.resize(128, 0);
    EXPECT_EQ(expect, contents());
    EXPECT_EQ(128 - used, DATALOG_Remaining());
}

TEST_F(Datalog, ResetEmptiesTheFileAndKeepsItsSize)
{
    select({VOLT1});
    Bytes old = header(0, {0x10});
    old.insert(old.end(), {0xFF, 0x01, 0x00});
    old.resize(100, 0);
    file(old);
    DATALOG_Init();
    EXPECT_EQ(100u - 17, DATALOG_Remaining());
    // Moves the reset off time 0, so the 4 s wait must count from the reset: the first record is
    // due at 4500, not 4000.
    HEADLESS_Advance(500);
    DATALOG_Reset();
    EXPECT_EQ(100u, DATALOG_Remaining());
    EXPECT_EQ(Bytes(100, 0), contents());
    run(4400);                                  // nothing before 4 s after the reset
    EXPECT_EQ(Bytes(100, 0), contents());
    run(4500);
    Bytes expect = header(0, {0x10});
    expect.insert(expect.end(), {0xFF, 0x00, 0x00});
    expect.resize(100, 0);
    EXPECT_EQ(expect, contents());
}

TEST_F(Datalog, SizesNamesAndRates)
{
    // NULL counts every value: 4 timers and 28 telemetry values of 2 bytes, 48 inputs of 1, the
    // coordinates with 8 and three more GPS values of 4, together 132.
    EXPECT_EQ(4 * 2 + 28 * 2 + 48 * 1 + 8 + 3 * 4u, DATALOG_GetSize(NULL));
    const u8 timers_and_gps[11] = {0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F};
    EXPECT_EQ(4 * 2 + 8 + 3 * 4u, DATALOG_GetSize(timers_and_gps));
    const u8 high_bits[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0};    // bits 84..87 select nothing
    EXPECT_EQ(0u, DATALOG_GetSize(high_bits));

    DATALOG_ApplyMask(83, 1);
    DATALOG_ApplyMask(84, 1);
    // Value 83 is bit 3 of byte 10, as 83 = 8 * 10 + 3. Value 84 lies past the last one and must
    // leave the mask alone.
    EXPECT_EQ(0x08, Model.datalog_source[10]);
    DATALOG_ApplyMask(83, 0);
    EXPECT_EQ(0x00, Model.datalog_source[10]);

    char buf[32], input[INPUT_NAME_SIZE];
    // The telemetry type decides which of the values 4 to 31 have a name: value 13 is empty for
    // DEVO, and DSM names value 31.
    TELEMETRY_SetType(TELEMKIND_DEVO);
    EXPECT_STREQ("Timer1", DATALOG_Source(buf, 0));
    EXPECT_STREQ("Timer4", DATALOG_Source(buf, 3));
    EXPECT_STREQ("TelemV1", DATALOG_Source(buf, 4));
    EXPECT_STREQ("TelemRPM2", DATALOG_Source(buf, 12));
    EXPECT_STREQ("", DATALOG_Source(buf, 13));
    EXPECT_STREQ(INPUT_SourceName(input, 1), DATALOG_Source(buf, 32));
    EXPECT_STREQ(INPUT_SourceName(input, 48), DATALOG_Source(buf, 79));
    EXPECT_STREQ("GPS Coords", DATALOG_Source(buf, 80));
    EXPECT_STREQ("GPS Time", DATALOG_Source(buf, 83));
    EXPECT_STREQ("", DATALOG_Source(buf, 84));
    TELEMETRY_SetType(TELEMKIND_DSM);
    EXPECT_STREQ("Var.CR6", DATALOG_Source(buf, 31));

    const char *rates[] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec", ""};
    // Index 5 is one past the last rate and must give an empty string.
    for (unsigned r = 0; r < 6; r++)
        EXPECT_STREQ(rates[r], DATALOG_RateString(r));
}

} // namespace
