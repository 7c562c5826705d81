#include <string.h>
#include <string>
#include "support/fixture.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

namespace {

class Inputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        memset(&Model, 0, sizeof(Model));
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        CHAN_SetSwitchCfg("");
        INPUT_Init();
    }
    static std::string name(const char *(*fn)(char *, unsigned), unsigned src)
    {
        char buf[INPUT_NAME_SIZE];
        memset(buf, 'x', sizeof(buf));
        return fn(buf, src);
    }
};

TEST_F(Inputs, SwitchConfigurationSetsTheIgnoredMask)
{
    const struct { const char *text; u32 mask; } cases[] = {
        {"3x2", 0}, {"2x2", 0x4800}, {"3x1", 0x7000}, {"", 0x7E00}, {"3X2", 0x7E00}, {"4x4", 0x7E00},
        {nullptr, 0x7E00},
    };
    for (const auto &tc : cases) {
        Transmitter.ignore_src = 0x12345678;
        CHAN_SetSwitchCfg(tc.text);
        EXPECT_EQ(tc.mask, Transmitter.ignore_src) << (tc.text ? tc.text : "NULL");
    }
}

TEST_F(Inputs, SourceNames)
{
    strcpy(Model.virtname[0], "Gyro");
    memcpy(Model.virtname[9], "ABCDEFGHIJ", 10);    // a name filling the whole field, no terminator
    const struct { unsigned src; const char *full, *real, *abbrev, *abbrev_real; } cases[] = {
        {0, "None", "None", "None", "None"},
        {0x80, "!None", "!None", "!None", "!None"},
        {1, "AIL", "AIL", "AIL", "AIL"},
        {0x83, "!THR", "!THR", "!THR", "!THR"},
        {4, "RUD", "RUD", "RUD", "RUD"},
        {5, "HOLD0", "HOLD0", "HOLD", "HOLD"},
        {6, "HOLD1", "HOLD1", "HOLD", "HOLD"},
        {0x87, "!FMODE0", "!FMODE0", "!FMODE", "!FMODE"},
        {8, "FMODE1", "FMODE1", "FMODE", "FMODE"},
        {0x80 | 9, "!SW A0", "!SW A0", "!SW A", "!SW A"},
        {11, "SW A2", "SW A2", "SW A", "SW A"},
        {12, "SW B0", "SW B0", "SW B", "SW B"},
        {14, "SW B2", "SW B2", "SW B", "SW B"},
        {15, "Ch1", "Ch1", "Ch1", "Ch1"},
        {0x80 | 30, "!Ch16", "!Ch16", "!Ch16", "!Ch16"},
        {31, "Gyro", "Virt1", "Gyro", "Virt1"},
        {0x80 | 31, "!Gyro", "!Virt1", "!Gyro", "!Virt1"},
        {32, "Virt2", "Virt2", "Virt2", "Virt2"},
        {40, "ABCDEFGHIJ", "Virt10", "ABCDEFGHIJ", "Virt10"},
        {0x80 | 40, "!ABCDEFGHIJ", "!Virt10", "!ABCDEFGHIJ", "!Virt10"},
        {41, "PPM1", "PPM1", "PPM1", "PPM1"},
        {48, "PPM8", "PPM8", "PPM8", "PPM8"},
        {49, "PPM9", "PPM9", "PPM9", "PPM9"},
        {0xFF, "!PPM87", "!PPM87", "!PPM87", "!PPM87"},
    };
    for (const auto &tc : cases) {
        EXPECT_EQ(tc.full, name(INPUT_SourceName, tc.src)) << tc.src;
        EXPECT_EQ(tc.real, name(INPUT_SourceNameReal, tc.src)) << tc.src;
        EXPECT_EQ(tc.abbrev, name(INPUT_SourceNameAbbrevSwitch, tc.src)) << tc.src;
        EXPECT_EQ(tc.abbrev_real, name(INPUT_SourceNameAbbrevSwitchReal, tc.src)) << tc.src;
    }
}

// Per configuration and switch position: position, fitted positions from there up, first position,
// and the readings for switch counters 0..5 ('+' = +10000, '-' = -10000).
struct SwitchCase {
    unsigned src;
    int pos, num, first;
    const char *reads;
};

TEST_F(Inputs, SwitchStructureAndReadingsPerConfiguration)
{
    const SwitchCase both[] = {   // HOLD and FMODE read the same in every configuration
        {5, 0, 2, 5, "+-+-+-"}, {6, 1, 1, 5, "-+-+-+"}, {7, 0, 2, 7, "+-+-+-"}, {0x88, 1, 1, 7, "-+-+-+"},
    };
    const struct { const char *cfg; SwitchCase a[3], b[3]; } configs[] = {
        {"3x2",
         {{9, 0, 3, 9, "+--+--"}, {10, 1, 2, 9, "-+--+-"}, {11, 2, 1, 9, "--+--+"}},
         {{12, 0, 3, 12, "+--+--"}, {13, 1, 2, 12, "-+--+-"}, {14, 2, 1, 12, "--+--+"}}},
        {"2x2",
         {{9, 0, 2, 9, "+-+-+-"}, {10, 1, 1, 9, "-+-+-+"}, {11, 2, 0, 9, "------"}},
         {{12, 0, 2, 12, "+-+-+-"}, {13, 1, 1, 12, "-+-+-+"}, {14, 2, 0, 12, "------"}}},
        {"3x1",
         {{9, 0, 3, 9, "+--+--"}, {10, 1, 2, 9, "-+--+-"}, {11, 2, 1, 9, "--+--+"}},
         {{12, 0, 0, 12, "------"}, {13, 1, 0, 12, "------"}, {14, 2, 0, 12, "------"}}},
        {"",
         {{9, 0, 0, 9, "------"}, {10, 1, 0, 9, "------"}, {11, 2, 0, 9, "------"}},
         {{12, 0, 0, 12, "------"}, {13, 1, 0, 12, "------"}, {14, 2, 0, 12, "------"}}},
    };
    for (const auto &cfg : configs) {
        CHAN_SetSwitchCfg(cfg.cfg);
        std::vector<SwitchCase> all(both, both + 4);
        all.insert(all.end(), cfg.a, cfg.a + 3);
        all.insert(all.end(), cfg.b, cfg.b + 3);
        for (const auto &tc : all) {
            std::string where = std::string("\"") + cfg.cfg + "\" source " + std::to_string(tc.src);
            EXPECT_EQ(tc.pos, INPUT_SwitchPos(tc.src)) << where;
            EXPECT_EQ(tc.num, INPUT_NumSwitchPos(tc.src)) << where;
            EXPECT_EQ(tc.first, INPUT_GetFirstSwitch(tc.src)) << where;
            int idx = SRC_NUM(tc.src);
            int counter = idx <= 6 ? EMU_SW_HOLD : idx <= 8 ? EMU_SW_FMODE : idx <= 11 ? EMU_SW_A : EMU_SW_B;
            for (int c = 0; c < 6; c++) {
                gui.switches[counter] = c;
                EXPECT_EQ(tc.reads[c] == '+' ? 10000 : -10000, CHAN_ReadInput(idx)) << where << " counter " << c;
            }
            gui.switches[counter] = 0;
        }
    }
    // Sources that are not switches.
    for (unsigned src : {0u, 1u, 4u, 15u, 48u}) {
        EXPECT_EQ(-1, INPUT_SwitchPos(src)) << src;
        EXPECT_EQ(0, INPUT_NumSwitchPos(src)) << src;
        EXPECT_EQ((int)src, INPUT_GetFirstSwitch(src)) << src;
    }
}

TEST_F(Inputs, SticksReadTheirPositions)
{
    for (int pos = 0; pos <= 10; pos++) {
        for (int axis = 0; axis < 4; axis++)
            gui.analog[axis] = (axis + pos) % 11;
        for (int axis = 0; axis < 4; axis++) {
            EXPECT_EQ(((axis + pos) % 11) * 2000 - 10000, CHAN_ReadInput(axis + 1));
            EXPECT_EQ(CHAN_ReadInput(axis + 1), CHAN_ReadRawInput(axis + 1));
        }
    }
    for (int other : {0, -1, 15, 100})
        EXPECT_EQ(0, CHAN_ReadInput(other)) << other;
}

TEST_F(Inputs, StickModeMapping)
{
    const struct { u32 mode; int map[6]; } cases[] = {   // inputs 1..5, then 0
        {1, {1, 2, 3, 4, 5, 0}}, {2, {1, 3, 2, 4, 5, 0}}, {3, {4, 2, 3, 1, 5, 0}}, {4, {4, 3, 2, 1, 5, 0}},
        {0, {1, 2, 3, 4, 5, 0}}, {5, {1, 2, 3, 4, 5, 0}},
    };
    for (const auto &tc : cases) {
        Transmitter.mode = tc.mode;
        for (int i = 0; i < 6; i++) {
            int in = i < 5 ? i + 1 : 0;
            EXPECT_EQ(tc.map[i], MIXER_MapChannel(in)) << "mode " << tc.mode << " input " << in;
            EXPECT_EQ(in, MIXER_MapChannel(MIXER_MapChannel(in))) << "mode " << tc.mode << " input " << in;
        }
    }
}

TEST_F(Inputs, SelectSourceSkipsAbsentInputs)
{
    const struct { const char *cfg; unsigned src; int dir; unsigned out; u8 changed; } cases[] = {
        {"2x2", 10, 1, 12, 1},          // SW A2 is absent
        {"2x2", 12, -1, 10, 1},
        {"2x2", 13, 1, 15, 1},          // SW B2 is absent
        {"", 8, 1, 15, 1},              // no extra switches: FMODE1 -> Ch1
        {"", 15, -1, 8, 1},
        {"3x1", 11, 1, 15, 1},
        {"3x2", 11, 1, 12, 1},
        {"3x2", 0x80 | 3, 1, 0x80 | 4, 1},  // the inversion bit stays
        {"3x2", 0x80 | 1, -1, 0, 1},    // ... but none is never inverted (a timer reset by "!None"
        {"3x2", 0x80, 0, 0, 0},         //     was reset at every update, a mixer never acted)
        {"", 0, -1, 0, 0},              // no wrapping at either end
        {"", 48, 1, 48, 0},
        {"", 48, 2, 48, 0},
        {"", 40, 5, 41, 1},             // any positive direction is one step
        {"", 5, 0, 5, 0},
        {"", 60, 0, 48, 1},             // an index past the end is brought back
    };
    for (const auto &tc : cases) {
        CHAN_SetSwitchCfg(tc.cfg);
        u8 changed = 99;
        EXPECT_EQ(tc.out, INPUT_SelectSource(tc.src, tc.dir, &changed))
            << "\"" << tc.cfg << "\" " << tc.src << " by " << tc.dir;
        EXPECT_EQ(tc.changed, changed) << "\"" << tc.cfg << "\" " << tc.src << " by " << tc.dir;
    }
    EXPECT_EQ(2u, INPUT_SelectSource(1, 1, nullptr));
}

TEST_F(Inputs, AbbreviatedSelectionStepsBySwitch)
{
    const struct { const char *cfg; unsigned src; int dir; unsigned out; } cases[] = {
        {"3x2", 5, 1, 7}, {"3x2", 7, 1, 9}, {"3x2", 9, 1, 12}, {"3x2", 12, 1, 15},
        {"3x2", 15, -1, 12}, {"3x2", 12, -1, 9}, {"3x2", 9, -1, 7}, {"3x2", 7, -1, 5}, {"3x2", 5, -1, 4},
        {"3x2", 4, 1, 5}, {"3x2", 0x80 | 9, 1, 0x80 | 12}, {"3x2", 0x80 | 1, -1, 0},
        {"2x2", 9, 1, 12}, {"2x2", 12, -1, 9}, {"2x2", 15, -1, 12},
        {"3x1", 9, 1, 15}, {"3x1", 15, -1, 9},
        {"", 7, 1, 15}, {"", 15, -1, 7}, {"", 0, -1, 0}, {"", 48, 1, 48},
    };
    for (const auto &tc : cases) {
        CHAN_SetSwitchCfg(tc.cfg);
        EXPECT_EQ(tc.out, INPUT_SelectAbbrevSource(tc.src, tc.dir))
            << "\"" << tc.cfg << "\" " << tc.src << " by " << tc.dir;
    }
    // GetAbbrevSource leaves an unchanged value and none alone.
    CHAN_SetSwitchCfg("3x2");
    EXPECT_EQ(10u, INPUT_GetAbbrevSource(10, 10, 1));
    EXPECT_EQ(0u, INPUT_GetAbbrevSource(5, 0, -1));
    // A mask with every input set cannot trap the stepping.
    Transmitter.ignore_src = 0xFFFFFFFF;
    EXPECT_EQ(15u, INPUT_SelectAbbrevSource(0, 1));
    EXPECT_EQ(0u, INPUT_SelectAbbrevSource(15, -1));
}

TEST_F(Inputs, SelectInputKeepsTheInversion)
{
    u8 changed = 0;
    EXPECT_EQ(0x80u | 7, INPUT_SelectInput(0x80 | 3, 7, &changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(3u, INPUT_SelectInput(3, 3, &changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(0u, INPUT_SelectInput(0x80 | 3, 0, &changed));    // none is never inverted
    EXPECT_EQ(1, changed);
}

TEST_F(Inputs, NamesFromModelFiles)
{
    strcpy(Model.virtname[2], "Flaps");
    const struct { const char *name; u8 src; } cases[] = {
        {"None", 0}, {"AIL", 1}, {"thr", 3}, {"!THR", 0x83}, {"SW A0", 9}, {"sw_a0", 9}, {"SW_B2", 14},
        {"FMODE1", 8}, {"Ch16", 30}, {"Virt3", 33}, {"Flaps", 0}, {"PPM8", 48}, {"PPM9", 0},
        {"RIGHT_H", 1}, {"left v", 2}, {"RIGHT_V", 3}, {"!LEFT_H", 0x84},
        {"DR", 6}, {"RUD DR", 6}, {"ELE_DR", 6}, {"AIL_DR", 6}, {"GEAR", 6}, {"RUD DR0", 5}, {"RUD DR1", 6},
        {"ELE DR0", 5}, {"ELE DR1", 6}, {"AIL DR0", 5}, {"AIL DR1", 6}, {"FMODE2", 8}, {"MIX0", 7},
        {"MIX1", 8}, {"GEAR0", 5}, {"GEAR1", 6}, {"MIX2", 8}, {"!gear", 0x86},
        {"", 0}, {"!", 0}, {"bogus", 0}, {"AILX", 0}, {"AI", 0},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(tc.src, INPUT_SourceFromName(tc.name)) << tc.name;
    EXPECT_EQ(0, INPUT_SourceFromName(nullptr));
    unsigned val = 0, count = 0;
    for (const char *n; (n = INPUT_MapSourceName(count, &val)); count++)
        EXPECT_EQ(val, INPUT_SourceFromName(n)) << n;
    EXPECT_EQ(17u, count);
}

TEST_F(Inputs, ChangeDetection)
{
    Transmitter.mode = 2;
    CHAN_SetSwitchCfg("3x2");
    EMU_SetStickPositions();                    // throttle (left vertical in mode 2) at the bottom
    // First pass: the stick resting at -10000 is reported (as THR), once; the switch positions
    // already on are taken as seen in the same pass.
    EXPECT_EQ(INP_THROTTLE, INPUT_CheckChanges());
    EXPECT_EQ(0, INPUT_CheckChanges());
    // Small stick moves stay below the threshold (two key steps = 4000 = 31 coarse units).
    gui.analog[0] = 7;
    EXPECT_EQ(0, INPUT_CheckChanges());
    gui.analog[0] = 8;                          // 6000: 46 coarse units from 0
    EXPECT_EQ(INP_AILERON, INPUT_CheckChanges());
    EXPECT_EQ(0, INPUT_CheckChanges());
    // Mode 2 reports the physical right vertical stick as elevator.
    gui.analog[2] = 9;
    EXPECT_EQ(INP_ELEVATOR, INPUT_CheckChanges());
    // A switch turning off is not reported; the next position turning on is.
    gui.switches[EMU_SW_HOLD] = 1;
    EXPECT_EQ(INP_HOLD1, INPUT_CheckChanges());
    gui.switches[EMU_SW_HOLD] = 0;
    EXPECT_EQ(INP_HOLD0, INPUT_CheckChanges());
    // Two sticks in one pass: the first is reported, the second is compared in the next pass.
    gui.analog[0] = 2;
    gui.analog[3] = 0;
    EXPECT_EQ(INP_AILERON, INPUT_CheckChanges());
    EXPECT_EQ(INP_RUDDER, INPUT_CheckChanges());
    // A switch flipped in the pass that reports a stick is remembered as on, so never reported.
    gui.analog[0] = 8;
    gui.switches[EMU_SW_A] = 1;
    EXPECT_EQ(INP_AILERON, INPUT_CheckChanges());
    EXPECT_EQ(0, INPUT_CheckChanges());
    // Absent positions read off and are never reported.
    CHAN_SetSwitchCfg("2x2");
    gui.switches[EMU_SW_B] = 2;                 // a two-position SW B reads position 0 on an even counter
    EXPECT_EQ(0, INPUT_CheckChanges());
    // INPUT_Init starts over: with the sticks centred, the first position on is reported, once.
    for (int i = 0; i < 4; i++)
        gui.analog[i] = 5;
    gui.switches[EMU_SW_HOLD] = 1;
    INPUT_Init();
    EXPECT_EQ(INP_HOLD1, INPUT_CheckChanges());
    EXPECT_EQ(0, INPUT_CheckChanges());
}

}  // namespace
