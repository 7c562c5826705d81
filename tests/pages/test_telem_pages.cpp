// The telemetry alarm page and the telemetry monitor: thresholds and their steps, the screens of each
// family with fresh, stale and alarmed values, and an alarm set and heard through keys.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "support/ui.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "screen/lcd_string.h"
#include "services/music.h"
#include "services/telemetry.h"
#include "gui/gui.h"
#include "pages/pages.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"

namespace {

// The telemetry pages over the bundled model (DEVO with telemetry on, its radio not started, so the
// record holds only what a test stores); buttons held 100 ms and let go for 100 ms.
class TelemPages : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        press_ms = settle_ms = 100;
        CONFIG_ReadModel(1);
        TELEMETRY_Init();
        Transmitter.splash_delay = 0;
        PAGE_Init();
        HEADLESS_ClearTones();
    }
    void TearDown() override
    {
        // The monitor remembers its screen for the rest of the run: leave it on the first.
        if (PAGE_GetID() == PAGEID_TELEMMON)
            press(BUT_LEFT);
        // The alarm page remembers its row: leave it on the first.
        Model.protocol = PROTOCOL_DEVO;
        Model.proto_opts[0] = 0;
        open(PAGEID_TELEMCFG);
        GUI_SetSelected(GUI_ScrollableGetNextSelectable(&gui_objs.u.telemconfig.scrollable, nullptr));
        open(PAGEID_MENU);
        UiTest::TearDown();
    }
    void open(int page)
    {
        PAGE_ChangeByID(page, -1);
        GUI_DrawScreen();
    }
    // The main loop's slow work that matters here: the alarms, the page's refresh and the screen.
    void each_ms() override
    {
        if (HEADLESS_Now() % 100 == 0) {
            PAGE_Event();
            TELEMETRY_Alarm();
            GUI_RefreshScreen();
        }
    }
};

const struct guiLabel *monitor_item(int i)
{
    return &gui_objs.u.telemtest.item[i];
}

bool inverted(const struct guiLabel *l)
{
    return l->desc.style == Display.font[NORMALBOXNEG_FONT].style;
}

// DEVO as with a receiver that sends nothing: the protocol's own answers (telemetry on, of the DEVO
// kind), but it never starts its radio, so its made-up telemetry never overwrites a reading.
intptr_t quiet_devo_cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_INIT || cmd == PROTO_CMD_BIND)
        return 0;
    return DEVO_Cmds(cmd);
}

int run_script(const TempRoot &root, const std::string &name, std::string *out)
{
    return kx_run_script_file(root, name, out);
}

} // namespace

// Fresh values in plain boxes, values not received lately inverted.
TEST_F(TelemPages, DevoMonitorShowsFreshAndStaleValues)
{
    TELEMETRY_SetValue(TELEMID_DEVO_VOLT1, 118);
    TELEMETRY_SetValue(TELEMID_DEVO_TEMP1, 45);
    TELEMETRY_SetValue(TELEMID_DEVO_RPM1, 1500);
    open(PAGEID_TELEMMON);
    run(200);
    expect_golden_screen("pages", "telem_monitor_devo");
    // Item 2 is TelemV1 (after the row number and Temp1), item 5 is TelemV2.
    EXPECT_FALSE(inverted(monitor_item(2)));
    EXPECT_TRUE(inverted(monitor_item(6)));
}

// A value in alarm shows inverted on one refresh in four; a stale value stays inverted.
TEST_F(TelemPages, AlarmedValueBlinksOneTickInFour)
{
    Model.telem_alarm[0] = TELEMID_DEVO_VOLT1;
    Model.telem_alarm_val[0] = 100;
    Model.telem_flags = 0;
    TELEMETRY_SetValue(TELEMID_DEVO_VOLT1, 118);
    open(PAGEID_TELEMMON);
    run(1000);
    ASSERT_EQ(1u, TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    int shown_inverted = 0;
    bool golden_taken = false;
    for (int tick = 0; tick < 8; tick++) {
        run(100);
        TELEMETRY_SetUpdated(TELEMID_DEVO_VOLT1);
        EXPECT_TRUE(inverted(monitor_item(6)));     // TelemV2: never received
        if (inverted(monitor_item(2))) {
            shown_inverted++;
            if (!golden_taken) {
                expect_golden_screen("pages", "telem_monitor_alarm");
                golden_taken = true;
            }
        }
    }
    EXPECT_EQ(2, shown_inverted);
}

TEST_F(TelemPages, EachFamilyHasItsScreens)
{
    struct { int kind; const char *golden; } cases[] = {
        {TELEMKIND_DSM, "telem_monitor_dsm"},
        {TELEMKIND_FRSKY, "telem_monitor_frsky"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.golden);
        TELEMETRY_Init();
        TELEMETRY_SetType(c.kind);
        TELEMETRY_SetValue(1, 12);
        TELEMETRY_SetValue(2, 512);
        open(PAGEID_TELEMMON);
        run(200);
        expect_golden_screen("pages", c.golden);
    }
    // Right shows the GPS screen, Right again does nothing there; Left goes back, Left again stays.
    TELEMETRY_SetValue(TELEMID_GPS_LAT, -123456789);
    TELEMETRY_SetValue(TELEMID_GPS_ALT, 1234567);
    press(BUT_RIGHT);
    expect_golden_screen("pages", "telem_monitor_gps");
    press(BUT_RIGHT);
    expect_golden_screen("pages", "telem_monitor_gps");
    press(BUT_LEFT);
    expect_golden_screen("pages", "telem_monitor_frsky");
    press(BUT_LEFT);
    expect_golden_screen("pages", "telem_monitor_frsky");
}

// Up or Down with no more rows that way leaves the screen as it is, its values still refreshed
// (regression: such a press dropped the items in view, and every value froze as last drawn).
TEST_F(TelemPages, ScrollingPastTheEndKeepsTheValuesRefreshed)
{
    open(PAGEID_TELEMMON);                      // DEVO screen 0: its four rows all in view
    run(200);
    ASSERT_TRUE(inverted(monitor_item(6)));     // TelemV2, never received
    press(BUT_DOWN);
    press(BUT_UP);
    TELEMETRY_SetValue(TELEMID_DEVO_VOLT2, 50);
    run(200);
    EXPECT_FALSE(inverted(monitor_item(6)));

    press(BUT_RIGHT);                           // GPS: three tall rows, one in view
    for (int i = 0; i < 3; i++)
        press(BUT_DOWN);                        // the last row, then one press too many
    const struct guiLabel *time = nullptr;
    for (int i = 0; i < TELEMTEST_MAX_ITEMS && !time; i++)
        if (pagemem.telemtest_page.item_id[i] == TELEMID_GPS_TIME)
            time = monitor_item(i);
    ASSERT_NE(nullptr, time);
    ASSERT_TRUE(inverted(time));
    TELEMETRY_SetValue(TELEMID_GPS_TIME, 1);
    run(200);
    EXPECT_FALSE(inverted(time));
}

TEST_F(TelemPages, WithoutTelemetryBothPagesShowWhy)
{
    Model.protocol = PROTOCOL_NONE;
    open(PAGEID_TELEMMON);
    run(100);
    expect_golden_screen("pages", "telem_not_supported");
    open(PAGEID_TELEMCFG);
    run(100);
    expect_golden_screen("pages", "telem_not_supported");
    Model.protocol = PROTOCOL_DEVO;
    Model.proto_opts[0] = 2;                    // "Off"
    open(PAGEID_TELEMCFG);
    run(100);
    expect_golden_screen("pages", "telem_turned_off");
    // Telemetry back: the monitor leaves its message screen.
    Model.proto_opts[0] = 0;
    open(PAGEID_TELEMMON);
    EXPECT_NE(0, gui_objs.u.telemtest.scrollable.item_count);
}

// Short and long steps of a threshold by the value's range, and the limits of the range.
TEST_F(TelemPages, ThresholdStepsFollowTheValuesRange)
{
    struct { int kind; u8 id; s32 from; int button; int ms; s32 to; } cases[] = {
        {TELEMKIND_DEVO, TELEMID_DEVO_RPM1, 1000, BUT_RIGHT, 100, 1050},     // minimum 120: 50 / 500
        {TELEMKIND_DEVO, TELEMID_DEVO_RPM1, 1000, BUT_RIGHT, 550, 1500},
        {TELEMKIND_DEVO, TELEMID_DEVO_RPM1, 150, BUT_LEFT, 100, 120},        // not below the minimum
        {TELEMKIND_DEVO, TELEMID_DEVO_VOLT1, 110, BUT_RIGHT, 100, 111},      // maximum 999: 1 / 10
        {TELEMKIND_DEVO, TELEMID_DEVO_VOLT1, 110, BUT_LEFT, 550, 100},
        {TELEMKIND_DEVO, TELEMID_DEVO_VOLT1, 999, BUT_RIGHT, 100, 999},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_VOLT2, 500, BUT_RIGHT, 100, 510},    // maximum 8538: 10 / 100
        {TELEMKIND_FRSKY, TELEMID_FRSKY_VOLT2, 500, BUT_RIGHT, 550, 600},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_RSSI, 999, BUT_RIGHT, 100, 1000},    // maximum 60000: by level
        {TELEMKIND_FRSKY, TELEMID_FRSKY_RSSI, 1000, BUT_RIGHT, 100, 1010},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_RSSI, 1000, BUT_LEFT, 100, 999},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_RSSI, 10000, BUT_RIGHT, 100, 10100},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_RSSI, 10000, BUT_LEFT, 100, 9990},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_RSSI, 10000, BUT_RIGHT, 550, 11000},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_LRSSI, -10, BUT_RIGHT, 100, -10},    // negative range, at its top
    };
    bool first = true;
    for (auto &c : cases) {
        TELEMETRY_SetType(c.kind);
        Model.telem_alarm[0] = c.id;
        Model.telem_alarm_val[0] = c.from;
        open(PAGEID_TELEMCFG);  // on the row it was left on
        if (first) {
            press(BUT_DOWN);
            press(BUT_DOWN);    // the threshold of alarm 1
            first = false;
        }
        press(c.button, c.ms);
        EXPECT_EQ(c.to, Model.telem_alarm_val[0]) << "id " << (int)c.id << " from " << c.from;
    }
}

TEST_F(TelemPages, ChoosingAValueAndADirection)
{
    open(PAGEID_TELEMCFG);
    // No value: the threshold shows "----" and cannot be stepped.
    press(BUT_DOWN);
    press(BUT_DOWN);
    press(BUT_RIGHT);
    EXPECT_EQ(0, Model.telem_alarm_val[0]);
    press(BUT_UP);
    press(BUT_UP);
    // A value: its threshold is brought into its range.
    press(BUT_RIGHT);
    EXPECT_EQ(TELEMID_DEVO_VOLT1, Model.telem_alarm[0]);
    EXPECT_EQ(2, Model.telem_alarm_val[0]);
    press(BUT_LEFT);
    EXPECT_EQ(0, Model.telem_alarm[0]);
    press(BUT_LEFT);
    EXPECT_EQ(0, Model.telem_alarm[0]);
    // The direction: Left chooses "<=" (bit set), Right ">"; pressing it plays the alarm's sound.
    press(BUT_DOWN);
    press(BUT_LEFT);
    EXPECT_EQ(1, Model.telem_flags & 1);
    press(BUT_RIGHT);
    EXPECT_EQ(0, Model.telem_flags & 1);
    HEADLESS_ClearTones();
    press(BUT_ENTER);
    ASSERT_GE(HEADLESS_ToneCount(), 1);
    EXPECT_EQ(MUSIC_NoteFrequency("c2"), HEADLESS_Tone(0)->freq);      // telem_alarm1's first note
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
}

TEST_F(TelemPages, AnAlarmBringsUpTheMonitorExceptOnTheTelemetryPages)
{
    struct { int from; int expected; } cases[] = {
        {PAGEID_TXCFG, PAGEID_TELEMMON},
        {PAGEID_TELEMCFG, PAGEID_TELEMCFG},
        {PAGEID_TELEMMON, PAGEID_TELEMMON},
    };
    for (auto &c : cases) {
        open(c.from);
        PAGE_ShowTelemetryAlarm();
        EXPECT_EQ(c.expected, PAGE_GetID()) << c.from;
    }
    open(PAGEID_TXCFG);
    PAGE_SetModal(1);
    PAGE_ShowTelemetryAlarm();
    EXPECT_EQ(PAGEID_TXCFG, PAGE_GetID());
    PAGE_SetModal(0);
}

// A sounding alarm 4, 5 or 6 brings up the monitor from another page when its value's number is at
// most the kind's plus 9 (DEVO: 10); alarms 1 to 3 only sound.
TEST_F(TelemPages, LaterAlarmsBringUpTheMonitor)
{
    struct { unsigned alarm; unsigned id; s32 value; int expected; } cases[] = {
        {0, TELEMID_DEVO_VOLT1, 118, PAGEID_TXCFG},
        {2, TELEMID_DEVO_VOLT1, 118, PAGEID_TXCFG},
        {3, TELEMID_DEVO_VOLT1, 118, PAGEID_TELEMMON},
        {5, TELEMID_DEVO_RPM2, 3000, PAGEID_TELEMMON},
        {4, TELEMID_GPS_ALT, 5000, PAGEID_TXCFG},
    };
    ASSERT_EQ(TELEMKIND_DEVO, TELEMETRY_Type());
    for (auto &c : cases) {
        SCOPED_TRACE("alarm " + std::to_string(c.alarm + 1) + " on " + std::to_string(c.id));
        TELEMETRY_Init();
        memset(Model.telem_alarm, 0, sizeof(Model.telem_alarm));
        Model.telem_flags = 0;
        Model.telem_alarm[c.alarm] = (u8)c.id;
        Model.telem_alarm_val[c.alarm] = 0;
        TELEMETRY_SetValue(c.id, c.value);
        open(PAGEID_TXCFG);
        run(1500);
        ASSERT_EQ(1u, TELEMETRY_HasAlarm(c.id));
        EXPECT_EQ(c.expected, PAGE_GetID());
    }
}

// Through keys: alarm 1 on TelemV1 above 0.5 V, heard while 11.8 V is received, quiet at 0.3 V.
TEST(TelemAlarmScript, SetThroughKeysAndHeard)
{
    TempRoot root;
    root.copy_image();
    std::string out;
    PROTOCOL_SetHandler(PROTOCOL_DEVO, quiet_devo_cmds);
    int status = run_script(root, "telem_alarm.kxr", &out);
    PROTOCOL_SetHandler(PROTOCOL_DEVO, nullptr);
    ASSERT_EQ(0, status);
    EXPECT_EQ(TELEMID_DEVO_VOLT1, Model.telem_alarm[0]);
    EXPECT_EQ(5, Model.telem_alarm_val[0]);
    // The script's waits and presses put the 11.8 V reading at 7000 ms and the 0.3 V one at 11500 ms.
    const unsigned high_at = 7000, low_at = 11500;
    int c2 = MUSIC_NoteFrequency("c2");
    std::vector<unsigned> motifs;       // start of each first note of the alarm's motif
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned start, freq, vol, ms;
        if (sscanf(line.c_str(), "tone %u ms %u Hz volume %u for %u ms", &start, &freq, &vol, &ms) != 4)
            continue;
        // The motif is two notes 200 ms apart; a start 1 s after the last one begins a new motif.
        if ((int)freq == c2 && ms == 150 && start >= high_at && (motifs.empty() || start >= motifs.back() + 1000))
            motifs.push_back(start);
    }
    ASSERT_GE(motifs.size(), 2u) << out;
    EXPECT_LT(motifs[0], high_at + 700);        // checked every 600 ms
    EXPECT_GE(motifs[1] - motifs[0], 2000u);    // repeated no sooner than every 2 s
    for (unsigned m : motifs)
        EXPECT_LT(m, low_at + 600) << "sounding after the reading dropped";
}
