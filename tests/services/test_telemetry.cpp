// Telemetry values: names, ranges, display texts, update windows and the alarms in virtual time.
#include <limits.h>
#include <string>
#include <vector>
#include "support/fixture.h"
#include "support/tones.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/headless/headless.h"
#include "services/telemetry.h"
#include "protocol/protocol.h"

namespace {

std::string name(unsigned id)
{
    char buf[32];
    return TELEMETRY_Name(buf, id);
}

std::string short_name(unsigned id)
{
    char buf[32];
    return TELEMETRY_ShortName(buf, id);
}

// Stores a reading the way a protocol does: into the value array, or the gps field of a GPS id.
void store(unsigned id, s32 v)
{
    switch (id) {
    case TELEMID_GPS_LAT: Telemetry.gps.latitude = v; break;
    case TELEMID_GPS_LONG: Telemetry.gps.longitude = v; break;
    case TELEMID_GPS_ALT: Telemetry.gps.altitude = v; break;
    case TELEMID_GPS_SPEED: Telemetry.gps.velocity = v; break;
    case TELEMID_GPS_TIME: Telemetry.gps.time = (u32)v; break;
    case TELEMID_GPS_HEADING: Telemetry.gps.heading = (u16)v; break;
    case TELEMID_GPS_SATCOUNT: Telemetry.gps.satcount = (u8)v; break;
    default: Telemetry.value[id] = v; break;
    }
}

class TelemetryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        CONFIG_ClearModel();
        TELEMETRY_Init();
        Transmitter.telem_units = 0;
        Transmitter.volume = 10;
    }
    TempRoot root;
};

TEST_F(TelemetryTest, KindsNameTheirValues)
{
    struct Case {
        int kind;
        unsigned count;
        std::vector<std::vector<std::string>> names;   // id, name, short name
    } cases[] = {
        {TELEMKIND_DEVO, 9, {{"1", "TelemV1", "Volt1"}, {"3", "TelemV3", "Volt3"}, {"4", "TelemT1", "Temp1"},
                             {"7", "TelemT4", "Temp4"}, {"8", "TelemRPM1", "RPM1"}, {"9", "TelemRPM2", "RPM2"},
                             {"10", "", ""}, {"28", "", ""}}},
        {TELEMKIND_DSM, 28, {{"1", "FadesA", "FadesA"}, {"4", "FadesR", "FadesR"}, {"7", "Volt1", "RxV"},
                             {"8", "Volt2", "Bat"}, {"11", "Amps", "Amps"}, {"15", "g -> X", "g -> X"},
                             {"21", "g min Z", "g min Z"}, {"23", "Var.CR1", "Var.CR1"}, {"28", "Var.CR6", "Var.CR6"}}},
        {TELEMKIND_FRSKY, 5, {{"1", "TelemRSSI", "RSSI"}, {"2", "TelemV1", "Volt1"}, {"5", "LRSSI", "LRSSI"},
                              {"6", "FrST6", "FrST6"}, {"28", "FrST28", "FrST28"}}},
    };
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.kind);
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        EXPECT_EQ(c.kind, TELEMETRY_Type());
        EXPECT_EQ(c.count, TELEMETRY_GetNumTelemSrc());
        for (auto &n : c.names) {
            unsigned id = (unsigned)std::stoi(n[0]);
            EXPECT_EQ(n[1], name(id)) << "id " << id;
            EXPECT_EQ(n[2], short_name(id)) << "id " << id;
        }
        // Every kind: id 0, the GPS ids, nothing beyond them.
        EXPECT_EQ("None", short_name(0));
        EXPECT_EQ("Latitude", short_name(TELEMID_GPS_LAT));
        EXPECT_EQ("Time", short_name(TELEMID_GPS_TIME));
        EXPECT_EQ("SatCount", name(TELEMID_GPS_SATCOUNT));
        EXPECT_EQ("", name(36));
        EXPECT_EQ("", short_name(200));
    }
}

TEST_F(TelemetryTest, KindLivesInTheCapabilityBits)
{
    Telemetry.capabilities = 0x0100;                // a bit the kind does not use stays
    TELEMETRY_SetType(TELEMKIND_DSM);
    EXPECT_EQ(0x0101, Telemetry.capabilities);
    TELEMETRY_SetType(TELEMKIND_FRSKY);
    EXPECT_EQ(0x0102, Telemetry.capabilities);
    TELEMETRY_SetType(TELEMKIND_DEVO);
    EXPECT_EQ(0x0100, Telemetry.capabilities);
    Telemetry.capabilities = CAP_DSM | CAP_FRSKY;   // DSM wins when both are set
    EXPECT_EQ(TELEMKIND_DSM, TELEMETRY_Type());
}

TEST_F(TelemetryTest, AlarmRanges)
{
    struct Case {
        int kind;
        unsigned id;
        s32 min, max;
    } cases[] = {
        {TELEMKIND_DEVO, TELEMID_DEVO_VOLT1, 2, 999},     {TELEMKIND_DEVO, TELEMID_DEVO_TEMP4, -20, 220},
        {TELEMKIND_DEVO, TELEMID_DEVO_RPM2, 120, 30600},  {TELEMKIND_DEVO, 10, 0, 0},
        {TELEMKIND_DSM, TELEMID_DSM_TEMP, -40, 538},      {TELEMKIND_DSM, TELEMID_DSM_AMPS, -762, 762},
        {TELEMKIND_DSM, TELEMID_DSM_GFORCE_ZMIN, -4000, 4000},
        {TELEMKIND_DSM, TELEMID_DSM_VARIO_CR1, 0, 25},    {TELEMKIND_DSM, TELEMID_DSM_VARIO_CR2, 0, 50},
        {TELEMKIND_DSM, TELEMID_DSM_VARIO_CR6, 0, 250},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_VOLT1, 0, 1326},  {TELEMKIND_FRSKY, TELEMID_FRSKY_VOLT2, 0, 8538},
        {TELEMKIND_FRSKY, TELEMID_FRSKY_LRSSI, -200, -10}, {TELEMKIND_FRSKY, 6, 0, 0},
        {TELEMKIND_FRSKY, TELEMID_GPS_LAT, 0, 0},
    };
    for (const Case &c : cases) {
        TELEMETRY_SetType(c.kind);
        EXPECT_EQ(c.min, TELEMETRY_GetMinValue(c.id)) << "kind " << c.kind << " id " << c.id;
        EXPECT_EQ(c.max, TELEMETRY_GetMaxValue(c.id)) << "kind " << c.kind << " id " << c.id;
    }
}

// The text of a stored reading, for each kind, unit setting, sign and size.
TEST_F(TelemetryTest, DisplayTexts)
{
    enum { C = 0, F = TEMP_FAHRENHEIT, M = 0, FT = LENGTH_FEET };
    struct Case {
        int kind;
        u8 units;
        unsigned id;
        s32 stored;
        const char *text;
    } cases[] = {
        // DEVO: tenths of a volt; at most three digits beside the point.
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT1, 123, "12.3V"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT1, 5, "0.5V"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT1, 0, "0V"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT2, 999, "99.9V"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT3, 1234, "123V"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT1, -5, "-0.5V"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT1, 0x7FFF, "0V"},          // no reading
        {TELEMKIND_DEVO, C, TELEMID_DEVO_VOLT1, INT_MIN, "-214748364V"}, // ten digits: the last one goes,
        // DEVO temperatures: raw - 20 degrees C; (C * 9 + 160) / 5 in Fahrenheit; 0 stays 0.
        {TELEMKIND_DEVO, C, TELEMID_DEVO_TEMP1, 45, "25C"},
        {TELEMKIND_DEVO, F, TELEMID_DEVO_TEMP1, 45, "77F"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_TEMP2, 10, "-10C"},
        {TELEMKIND_DEVO, F, TELEMID_DEVO_TEMP2, 10, "14F"},
        {TELEMKIND_DEVO, F, TELEMID_DEVO_TEMP3, 20, "0F"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_TEMP4, 255, "0C"},             // no reading
        {TELEMKIND_DEVO, C, TELEMID_DEVO_TEMP4, 0, "0C"},
        {TELEMKIND_DEVO, C, TELEMID_DEVO_RPM1, 30600, "30600"},
        // DSM: hundredths of a volt, signed 16-bit readings, amperes, altitude, g.
        {TELEMKIND_DSM, C, TELEMID_DSM_VOLT1, 1234, "12.3V"},
        {TELEMKIND_DSM, C, TELEMID_DSM_VOLT1, 512, "5.12V"},
        {TELEMKIND_DSM, C, TELEMID_DSM_VOLT2, 5, "0.05V"},
        {TELEMKIND_DSM, C, TELEMID_DSM_VOLT2, 12345, "123V"},
        {TELEMKIND_DSM, C, TELEMID_DSM_TEMP, 0xFFD8, "-40C"},           // -40 as 16 bits
        {TELEMKIND_DSM, F, TELEMID_DSM_TEMP, 0xFFD8, "-40F"},
        {TELEMKIND_DSM, F, TELEMID_DSM_TEMP, 538, "1000F"},
        {TELEMKIND_DSM, C, TELEMID_DSM_AMPS, 100, "19.6A"},             // 100 * 1.96791 = 196.8 tenths
        {TELEMKIND_DSM, C, TELEMID_DSM_AMPS, 0xFD06, "-149A"},          // -762: -1499 tenths, too many digits
        {TELEMKIND_DSM, C, TELEMID_DSM_AMPS, 0xFFFF, "0A"},             // no reading
        {TELEMKIND_DSM, M, TELEMID_DSM_ALTITUDE, 123, "12.3m"},
        {TELEMKIND_DSM, FT, TELEMID_DSM_ALTITUDE, 123, "40.3'"},        // 123 * 3.28 = 403.4 tenths
        {TELEMKIND_DSM, M, TELEMID_DSM_VARIO_ALT, 0xFF85, "-12.3m"},
        {TELEMKIND_DSM, C, TELEMID_DSM_GFORCE_X, 0xFF9C, "-1.00g"},
        {TELEMKIND_DSM, C, TELEMID_DSM_GFORCE_ZMAX, 4000, "40.0g"},
        {TELEMKIND_DSM, C, TELEMID_DSM_RPM, 65500, "65500"},
        {TELEMKIND_DSM, C, TELEMID_DSM_FADESA, 0x7FFF, "0"},
        // FrSky.
        {TELEMKIND_FRSKY, C, TELEMID_FRSKY_RSSI, 45, "45d"},
        {TELEMKIND_FRSKY, C, TELEMID_FRSKY_LRSSI, -100, "-100d"},
        {TELEMKIND_FRSKY, C, TELEMID_FRSKY_VOLT1, 1326, "13.2V"},
        {TELEMKIND_FRSKY, C, TELEMID_FRSKY_LQI, 127, "127"},
        // GPS, the same for every kind. 123456789 thousandths of an arc-second = 34 deg 17' 36.789".
        {TELEMKIND_DEVO, M, TELEMID_GPS_LAT, -123456789, "S  34\xc2\xb0 17' 36.789\""},
        {TELEMKIND_DEVO, M, TELEMID_GPS_LAT, 0, "N   0\xc2\xb0 00' 00.000\""},
        {TELEMKIND_DSM, M, TELEMID_GPS_LAT, INT_MIN, "S 596\xc2\xb0 31' 23.648\""},
        {TELEMKIND_DEVO, M, TELEMID_GPS_LONG, 45000000, "E  12\xc2\xb0 30' 00.000\""},
        {TELEMKIND_FRSKY, M, TELEMID_GPS_LONG, -1, "W   0\xc2\xb0 00' 00.001\""},
        {TELEMKIND_DEVO, M, TELEMID_GPS_ALT, 123456, " 123.456m"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_ALT, -5, "-0.005m"},
        {TELEMKIND_DEVO, FT, TELEMID_GPS_ALT, 123456, " 404.935ft"},    // 123456 * 3.28 = 404935.7
        {TELEMKIND_DEVO, FT, TELEMID_GPS_ALT, INT_MIN, "-7043746.365ft"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_SPEED, 10000, "36.000km/h"},    // 10 m/s
        {TELEMKIND_DEVO, FT, TELEMID_GPS_SPEED, 10000, "22.370mph"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_SPEED, INT_MAX, "7730941.129km/h"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_TIME, (s32)TELEM_GPS_TIME(2019, 8, 26, 13, 5, 9), "13:05:09 2019-08-26"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_TIME, (s32)TELEM_GPS_TIME(2063, 12, 31, 1, 59, 0), " 1:59:00 2063-12-31"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_HEADING, 123, "12.3"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_HEADING, 3599, "359"},
        {TELEMKIND_DEVO, M, TELEMID_GPS_SATCOUNT, 12, "12"},
    };
    for (const Case &c : cases) {
        TELEMETRY_Init();
        TELEMETRY_SetType(c.kind);
        Transmitter.telem_units = c.units;
        store(c.id, c.stored);
        char buf[32];
        EXPECT_STREQ(c.text, TELEMETRY_GetValueStr(buf, c.id))
            << "kind " << c.kind << " units " << (int)c.units << " id " << c.id << " stored " << c.stored;
    }
}

TEST_F(TelemetryTest, ValuesAsAlarmsAndPagesReadThem)
{
    TELEMETRY_SetType(TELEMKIND_DEVO);
    store(TELEMID_DEVO_VOLT1, 0x7FFF);
    store(TELEMID_DEVO_VOLT2, 0xFFFF);
    store(TELEMID_DEVO_VOLT3, 0x17FFF);         // low 15 bits all ones: no reading either
    store(TELEMID_DEVO_TEMP1, 45);
    store(TELEMID_DEVO_RPM1, 0xFFFE);
    EXPECT_EQ(0, TELEMETRY_GetValue(TELEMID_DEVO_VOLT1));
    EXPECT_EQ(0, TELEMETRY_GetValue(TELEMID_DEVO_VOLT2));
    EXPECT_EQ(0, TELEMETRY_GetValue(TELEMID_DEVO_VOLT3));
    EXPECT_EQ(25, TELEMETRY_GetValue(TELEMID_DEVO_TEMP1));
    EXPECT_EQ(0xFFFE, TELEMETRY_GetValue(TELEMID_DEVO_RPM1)) << "DEVO values are read as stored";
    EXPECT_EQ(0, TELEMETRY_GetValue(0));
    EXPECT_EQ(0, TELEMETRY_GetValue(36));
    TELEMETRY_SetType(TELEMKIND_DSM);
    store(TELEMID_DSM_RPM, 0xFFFE);
    store(TELEMID_DSM_ALTITUDE, 0xFFFE);
    EXPECT_EQ(0xFFFE, TELEMETRY_GetValue(TELEMID_DSM_RPM));
    EXPECT_EQ(-2, TELEMETRY_GetValue(TELEMID_DSM_ALTITUDE));
    Telemetry.gps.heading = 36000;
    Telemetry.gps.satcount = 200;
    EXPECT_EQ(36000, TELEMETRY_GetValue(TELEMID_GPS_HEADING));
    EXPECT_EQ(200, TELEMETRY_GetValue(TELEMID_GPS_SATCOUNT));
    // The threshold editor formats values that are not stored.
    char buf[32];
    EXPECT_STREQ("1.10V", TELEMETRY_GetValueStrByValue(buf, TELEMID_DSM_VOLT1, 110));
}

TEST_F(TelemetryTest, UpdateBits)
{
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMID_ANY));
    TELEMETRY_SetUpdated(TELEMID_GPS_TIME);     // 33: bit 1 of the second word
    TELEMETRY_SetUpdated(64);                   // beyond the masks: ignored
    TELEMETRY_SetUpdated(255);
    EXPECT_EQ(2u, Telemetry.updated[1]);
    EXPECT_EQ(0u, Telemetry.updated[0]);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_GPS_TIME));
    EXPECT_FALSE(TELEMETRY_IsUpdated(1));
    EXPECT_FALSE(TELEMETRY_IsUpdated(65));
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_ANY));
}

// Runs the alarm check every 100 ms as the main loop does. feed(t) gives the reading a protocol
// delivers at time t (and marks updated), or -1 for none.
class TelemetryAlarm : public TelemetryTest {
protected:
    void SetUp() override
    {
        TelemetryTest::SetUp();
        // One note per alarm, told apart by their pitch.
        const char *notes[] = {"c1", "d1", "e1", "f1", "g1", "a1"};
        std::string ini;
        for (int i = 0; i < 6; i++)
            ini += "[telem_alarm" + std::to_string(i + 1) + "]\n" + notes[i] + "=100\n";
        root.write("media/sound.ini", ini);
    }
    template <class Feed> void run(u32 until, unsigned id, Feed feed)
    {
        while (HEADLESS_Now() < until) {
            HEADLESS_Advance(100);
            s32 v = feed(HEADLESS_Now());
            if (v >= 0) {
                store(id, v);
                TELEMETRY_SetUpdated(id);
            }
            TELEMETRY_Alarm();
        }
    }
    // Start times of the recorded tones of one pitch.
    static std::vector<u32> sounded(int freq)
    {
        std::vector<u32> v;
        for (const Tone &t : tones())
            if (t.freq == freq)
                v.push_back(t.start);
        return v;
    }
    void watch(unsigned alarm, unsigned id, s32 threshold, bool at_or_below)
    {
        Model.telem_alarm[alarm] = (u8)id;
        Model.telem_alarm_val[alarm] = threshold;
        if (at_or_below)
            Model.telem_flags |= (u8)(1 << alarm);
    }
};

// Alarm 1 is looked at every 600 ms (t = 600, 1200, ...); a sound at most every 2 s after the last.
TEST_F(TelemetryAlarm, AboveAndAtOrBelow)
{
    struct Case {
        bool at_or_below;
        s32 first, later;       // the reading up to 6 s, and after
        std::vector<u32> sounds;
    } cases[] = {
        {false, 120, 100, {600, 3000, 5400}},   // above 11.0 V until the drop; quiet at 6600
        {true, 120, 100, {6600, 9000}},         // sounds once it drops to 10.0 V
        {false, 110, 110, {}},                  // the threshold itself is not above it
        {true, 110, 110, {600, 3000, 5400, 7800}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.at_or_below ? "<=" : ">") + " " + std::to_string(c.first));
        HEADLESS_Reset();
        CONFIG_ClearModel();
        TELEMETRY_Init();
        watch(0, TELEMID_DEVO_VOLT1, 110, c.at_or_below);
        run(9000, TELEMID_DEVO_VOLT1, [&](u32 t) { return t <= 6000 ? c.first : c.later; });
        EXPECT_EQ(c.sounds, sounded(523));
        EXPECT_EQ(c.sounds.size(), tones().size()) << "only alarm 1's sound plays";
    }
}

TEST_F(TelemetryAlarm, StaleValueStopsAndResets)
{
    watch(0, TELEMID_DEVO_VOLT1, 110, false);
    // Received up to 1 s: updated in the window that ends at 5100 and the one after, up to 10100.
    run(15000, TELEMID_DEVO_VOLT1, [](u32 t) { return t <= 1000 ? 120 : -1; });
    EXPECT_EQ((std::vector<u32>{600, 3000, 5400, 7800}), sounded(523));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMID_DEVO_VOLT1));
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    EXPECT_EQ(120, TELEMETRY_GetValue(TELEMID_DEVO_VOLT1)) << "the reading itself stays";
}

TEST_F(TelemetryAlarm, MutedAlarmWaitsForTheValueToMoveOnByTheThreshold)
{
    watch(0, TELEMID_DEVO_VOLT1, 110, false);
    auto reading = [](u32 t) { return t <= 3000 ? 120 : t <= 6000 ? 230 : 231; };
    run(1000, TELEMID_DEVO_VOLT1, reading);
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    TELEMETRY_MuteAlarm();
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    // Muted at 120: quiet up to a reading of 120 + 110 = 230, sounding above it.
    run(6500, TELEMID_DEVO_VOLT1, reading);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    run(7000, TELEMID_DEVO_VOLT1, reading);
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    EXPECT_EQ((std::vector<u32>{600, 6600}), sounded(523));
    // Resetting the alarm forgets the muted level.
    TELEMETRY_ResetAlarm(0);
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEMID_DEVO_VOLT1));
    TELEMETRY_ResetAlarm(6);                    // no such alarm: nothing happens
}

TEST_F(TelemetryAlarm, MutedAtOrBelowAlarm)
{
    // "<=" 110 muted at 100: the level moves 256 down, so quiet until 100 - 256 + 110 = -46.
    watch(2, TELEMID_DEVO_TEMP1, 110, true);
    run(1000, TELEMID_DEVO_TEMP1, [](u32) { return 120; });    // 100 degrees C
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEMID_DEVO_TEMP1));
    TELEMETRY_MuteAlarm();
    run(4000, TELEMID_DEVO_TEMP1, [](u32 t) { return t <= 2000 ? 120 : 1; });   // -19: above -46
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEMID_DEVO_TEMP1));
    // Alarm 3 is looked at on t = 200 + 600 n and plays the third sound.
    EXPECT_EQ((std::vector<u32>{200}), sounded(659));
}

TEST_F(TelemetryAlarm, EachAlarmPlaysItsOwnSound)
{
    TELEMETRY_SetType(TELEMKIND_DSM);
    watch(5, TELEMID_DSM_ALTITUDE, 0, true);            // signed reading at or below 0
    Model.telem_alarm[1] = TELEMID_DSM_RPM;             // watches a value that never comes
    run(700, TELEMID_DSM_ALTITUDE, [](u32) { return 0xFFF6; });    // -1.0 m
    EXPECT_EQ((std::vector<u32>{500}), sounded(880));
    EXPECT_EQ(1u, tones().size());
    EXPECT_TRUE(TELEMETRY_HasAlarm(TELEMID_DSM_ALTITUDE));
    EXPECT_FALSE(TELEMETRY_HasAlarm(TELEMID_DSM_RPM));
    EXPECT_FALSE(TELEMETRY_HasAlarm(0));
}

int reset_requests;
intptr_t counting_cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_RESET_TELEMETRY)
        reset_requests++;
    return 0;
}

TEST_F(TelemetryTest, ResetValuesForgetsReadingsAndBeeps)
{
    // The running protocol is asked to forget its own telemetry state too.
    reset_requests = 0;
    Transmitter.module_enable[0] = {0xBBBBBBBB, 1};
    PROTOCOL_Reset();
    PROTOCOL_SetHandler(PROTOCOL_DEVO, counting_cmds);
    Model.protocol = PROTOCOL_DEVO;
    PROTOCOL_Load();
    TELEMETRY_SetType(TELEMKIND_FRSKY);
    store(TELEMID_FRSKY_VOLT1, 500);
    store(TELEMID_GPS_LAT, 1000);
    TELEMETRY_SetUpdated(TELEMID_FRSKY_VOLT1);
    HEADLESS_Advance(50);
    TELEMETRY_ResetValues();
    EXPECT_EQ(0, TELEMETRY_GetValue(TELEMID_FRSKY_VOLT1));
    EXPECT_EQ(0, TELEMETRY_GetValue(TELEMID_GPS_LAT));
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMID_ANY));
    EXPECT_EQ(TELEMKIND_FRSKY, TELEMETRY_Type());
    HEADLESS_Advance(200);
    EXPECT_EQ((std::vector<Tone>{{50, 3951, 100, 100, 100}}), tones());
    EXPECT_EQ(1, reset_requests);
    PROTOCOL_Reset();
}

} // namespace
