// The AFHDS-2A protocol in virtual time through the radio capture: chip set-up, transmitter ID and
// hop channels, bind packets, the sticks, settings and failsafe packets, the frame timing and the
// telemetry replies put on the air with the capture's receive.
#include <string.h>
#include <algorithm>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "services/telemetry.h"
#include "emu/headless/headless.h"

namespace {

enum { OPT_OUTPUTS = 0, OPT_SERVO_HZ, OPT_LQI_OUTPUT, OPT_FREQ_TUNE, OPT_RXID, OPT_RXID2 };

// The transmitter ID and hop channels worked out from the board's serial number.
struct TxIds {
    std::vector<u8> txid, hops;
};
TxIds expected_ids(u32 fixed_id)
{
    u32 s = serial_seeded(0x7649ECA9, fixed_id);
    TxIds ids;
    for (int k = 0; k < 4; k++) {
        ids.txid.push_back((u8)(s & 0xFF));
        rand32_r(&s, (u8)k);
    }
    for (int i = 0; i < 4; i++)
        rand32_r(&s, 0);
    const int band_top[4] = {42, 85, 128, 168};
    int in_band[4] = {0, 0, 0, 0};
    u32 x = s;
    while (ids.hops.size() < 16) {
        x = x * 1664525u + 1013904223u;
        u32 v = (x >> ids.hops.size()) % 168;
        int c = (int)v + 1, b = 0;
        while (c > band_top[b])
            b++;
        if ((v & 1) != (s & 1) || std::count(ids.hops.begin(), ids.hops.end(), c) || in_band[b] >= 5)
            continue;
        in_band[b]++;
        ids.hops.push_back((u8)c);
    }
    return ids;
}

std::vector<u8> bytes(const std::vector<u8> &p, size_t from, size_t to)    // p[from..to)
{
    return std::vector<u8>(p.begin() + (long)from, p.begin() + (long)to);
}

class Afhds2a : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = PROTOCOL_AFHDS2A;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_3mW;
        Model.proto_opts[OPT_SERVO_HZ] = 50;
        Model.proto_opts[OPT_RXID] = 0x1234;
        Model.proto_opts[OPT_RXID2] = 0x5678;
        ids = expected_ids(0);
    }
    TxIds ids;
    // A 51-byte reply: its first byte, then the entries from byte 9 on, the rest 0xFF.
    static std::vector<u8> reply(u8 first, const char *entries)
    {
        std::vector<u8> r(51, 0xFF);
        r[0] = first;
        std::vector<u8> e = unhex(entries);
        std::copy(e.begin(), e.end(), r.begin() + 9);
        return r;
    }
    static void receive(const std::vector<u8> &r)
    {
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_A7105, r.data(), (int)r.size()));
    }
};

TEST_F(Afhds2a, ChipSetUp)
{
    const std::vector<std::string> want = {
        "0000", "0B33", "0C33", "5000", "A0",   // reset: MODE, idle pins, PLL II read, standby
        "065475C52A",                           // ID
        "0162",                                 // MODE_CONTROL
        "0200",                                 // CALC
        "0325", "0400",                         // FIFO I: 38-byte packets; FIFO II
        "0700", "0800", "0900", "0A00",         // RC oscillator I-III, CKO pin
        "0B01", "0C3C",                         // GIO1, GIO2 pins
        "0D05", "0E00",                         // clock, data rate
        "0F50", "109E", "114B", "1200", "1302", // PLL I-V
        "1416", "152B",                         // TX I, II
        "1612", "174F",                         // delay I, II
        "1862",                                 // RX
        "1980",                                 // RX gain I (II and III are not written)
        "1C2A",                                 // RX gain IV
        "1D32",                                 // RSSI threshold
        "1EC3",                                 // ADC
        "1F1F", "201E",                         // code I, II (III is not written)
        "2200",                                 // IF calibration I
        "2400", "2500", "263B",                 // VCO current and band calibration
        "2700",                                 // battery detect
        "2817",                                 // TX test
        "2947", "2A80",                         // RX demodulator tests
        "2B03", "2C01", "2D45", "2E18", "2F00", // CPC, crystal, PLL and VCO tests
        "3001", "310F",                         // IFAT, RSCALE
        "A0", "0B33", "0C31",                   // standby, transmit pins
        "0201", "4200", "6200",                 // IF filter calibration, done, IF_CALIB_I bit 4 clear
        "2413", "263B",                         // VCO current, band calibration II
        "0F00", "0202", "4200", "6500",         // VCO calibration on channel 0, done, bit 3 clear
        "0FA0", "0202", "4200", "6500",         // the same on channel 160
        "250A",                                 // VCO band calibration I
        "0B33", "0C31",                         // transmit pins
        "2804",                                 // 3 mW
        "A0",                                   // standby
        "114B", "1200", "1302",                 // Freq Tune 0: fraction 2
        "A0", "0B33", "0C31",                   // standby, transmit pins
    };
    EXPECT_EQ(want, bus([] { AFHDS2A_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(Afhds2a, HopChannelsKeepTheirRules)
{
    EXPECT_EQ(16u, ids.hops.size());
    int in_band[4] = {0, 0, 0, 0};
    for (u8 c : ids.hops) {
        EXPECT_TRUE(c >= 1 && c <= 168);
        in_band[c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3]++;
        EXPECT_EQ(ids.hops[0] & 1, c & 1);
    }
    for (int b : in_band)
        EXPECT_LE(b, 5);
    // A fixed ID stirs the seed: other IDs and channels.
    TxIds other = expected_ids(0x01020304);
    EXPECT_NE(ids.txid, other.txid);
    Model.fixed_id = 0x01020304;
    start();
    std::vector<EmuRadioEvent> p = run(60);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(other.txid, bytes(p[0].payload, 1, 5));
    EXPECT_EQ(other.hops[0], p[0].channel);
    EXPECT_EQ(0x01020304u, PROTOCOL_CurrentID());
}

TEST_F(Afhds2a, BindPacketsAndWindows)
{
    start();
    EMURADIO_TakePackets();
    u32 t0 = HEADLESS_NowUs();
    PROTOCOL_Bind();
    EXPECT_EQ(-1, PROTOCOL_Binding());      // no time limit
    std::vector<EmuRadioEvent> p = run(80);
    ASSERT_GE(p.size(), 4u);
    std::vector<u8> hop_bytes = ids.hops;
    const std::vector<u8> ff4(4, 0xFF);
    for (size_t k = 0; k < 4; k++) {
        const std::vector<u8> &b = p[k].payload;
        int step = (int)(k % 3);
        ASSERT_EQ(38u, b.size());
        EXPECT_EQ(t0 + 50000 + 3850 * k, p[k].t_us) << k;
        EXPECT_EQ(k & 1 ? 0x0D : 0x8C, p[k].channel) << k;     // by packet_count's parity
        EXPECT_EQ(step == 0 ? 0xBB : 0xBC, b[0]) << k;
        EXPECT_EQ(ids.txid, bytes(b, 1, 5));
        EXPECT_EQ(ff4, bytes(b, 5, 9));                         // no receiver ID yet
        EXPECT_EQ(step == 0 ? 1 : step - 1, b[9]) << k;
        EXPECT_EQ(0x00, b[10]);
        EXPECT_EQ(hop_bytes, bytes(b, 11, 27));
        std::vector<u8> tail(10, 0xFF);
        if (step) {
            tail[0] = 0x01;
            tail[1] = 0x80;
        }
        EXPECT_EQ(hex(tail), hex(bytes(b, 27, 37))) << k;
        EXPECT_EQ(0x00, b[37]);
    }
    // Each packet is followed 1700 µs later by a receive window.
    std::vector<u32> rx;
    for (const EmuRadioEvent &e : EMURADIO_Events())
        if (e.kind == EMURADIO_MODE && e.mode == RF_MODE_RX && e.t_us >= t0)
            rx.push_back(e.t_us);
    ASSERT_GE(rx.size(), 3u);
    for (size_t k = 0; k < 3; k++)
        EXPECT_EQ(p[k].t_us + 1700, rx[k]);
    EXPECT_EQ(-1, PROTOCOL_Binding());      // no reply: still binding
}

TEST_F(Afhds2a, DataPacketsTimingAndHops)
{
    const s32 in[14] = {10000, -10000, 0, 15000, -15000, 5000, 1, -12519, 10000, 10000};
    for (int i = 0; i < 14; i++)
        Channels[i] = in[i];
    u32 t0 = start();
    EXPECT_EQ(0, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> p = run(50 + 3850 * 18 / 1000);
    ASSERT_GE(p.size(), 18u);
    std::vector<u8> want = {0x58};                          // sticks
    want.insert(want.end(), ids.txid.begin(), ids.txid.end());
    for (u8 b : unhex("12345678"          // RX ID, RX ID2: high byte first
                      "D007"              // ch1 +100 %: 1500 + 500
                      "E803"              // ch2 -100 %: 1000
                      "DC05"              // ch3 0 %: 1500
                      "4D08"              // ch4 +150 %: v = 750, limited to 2125
                      "6B03"              // ch5 -150 %: 875
                      "D606"              // ch6 +50 %: 1750
                      "DC05"              // ch7 0.01 %: v = 0
                      "6B03"              // ch8 v = -625: 875
                      "DC05DC05DC05DC05DC05DC05"    // ch9-14 beyond the model: 1500
                      "00"))
        want.push_back(b);
    EXPECT_EQ(hex(want), hex(p[0].payload));
    for (size_t k = 0; k < 18; k++) {
        EXPECT_EQ(t0 + 50000 + 3850 * k, p[k].t_us) << k;
        EXPECT_EQ(ids.hops[k % 16], p[k].channel) << k;
        EXPECT_EQ(k == 1 ? 0xAA : 0x58, p[k].payload[0]) << k;     // settings after packet_count 0
    }
}

TEST_F(Afhds2a, SettingsPacket)
{
    struct { s16 outputs, hz; const char *bytes9_37; } cases[] = {
        {0, 50, "FDFF" "3200" "00" "00" "FFFFFF" "05DC05" "DE" "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" "00"},
        {1, 400, "FDFF" "9001" "01" "00" "FFFFFF" "05DC05" "DE" "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" "00"},
        {2, 333, "FDFF" "4D01" "00" "00" "FFFFFF" "05DC05" "DD" "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" "00"},
        {3, 55, "FDFF" "3700" "01" "00" "FFFFFF" "05DC05" "DD" "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF" "00"},
    };
    for (auto &c : cases) {
        Model.proto_opts[OPT_OUTPUTS] = c.outputs;     // PWM/IBUS, PPM/IBUS, PWM/SBUS, PPM/SBUS
        Model.proto_opts[OPT_SERVO_HZ] = c.hz;
        start();
        std::vector<EmuRadioEvent> p = run(60);
        ASSERT_GE(p.size(), 2u);
        const std::vector<u8> &b = p[1].payload;
        EXPECT_EQ("AA" + hex(ids.txid) + "12345678" + hex(unhex(c.bytes9_37)), hex(b)) << c.outputs;
    }
}

TEST_F(Afhds2a, SettingsAndFailsafeRhythm)
{
    Model.limits[0].flags = CH_FAILSAFE_EN;
    Model.limits[0].failsafe = -100;        // 1000
    Model.limits[1].flags = CH_FAILSAFE_EN;
    Model.limits[1].failsafe = 125;         // 2125
    Model.limits[9].flags = CH_FAILSAFE_EN; // beyond the model's 8 channels
    Model.limits[9].failsafe = 10;
    start();
    std::vector<EmuRadioEvent> p = run(50 + 3850 * 2700 / 1000);
    ASSERT_GE(p.size(), 2700u);
    // The packet after the one sent with packet_count n: settings for n % 1313 == 0, else failsafe
    // for n % 1569 == 0, else sticks.
    for (size_t k = 1; k < 2700; k++) {
        size_t n = k - 1;
        u8 want = n % 1313 == 0 ? 0xAA : n % 1569 == 0 ? 0x56 : 0x58;
        ASSERT_EQ(want, p[k].payload[0]) << k;
    }
    EXPECT_EQ("56" + hex(ids.txid) + "12345678" +
                  hex(unhex("E803" "4D08" "FFFFFFFFFFFFFFFFFFFFFFFF" "FFFFFFFFFFFFFFFFFFFFFFFF" "00")),
              hex(p[1570].payload));
}

TEST_F(Afhds2a, ChannelLimits)
{
    struct { s32 in; u16 out; } cases[] = {
        {0, 1500}, {10000, 2000}, {-10000, 1000}, {12500, 2125}, {12519, 2125}, {12520, 2125},
        {30000, 2125}, {-12519, 875}, {-12520, 875}, {-30000, 875}, {-19, 1500}, {-20, 1499},
    };
    start();
    run(50);
    for (auto &c : cases) {
        Channels[0] = c.in;
        std::vector<EmuRadioEvent> p = run(8);
        ASSERT_FALSE(p.empty());
        const std::vector<u8> &b = p.back().payload;
        ASSERT_EQ(0x58, b[0]);
        EXPECT_EQ(c.out, b[9] | b[10] << 8) << c.in;
    }
}

TEST_F(Afhds2a, TelemetryReplies)
{
    start();
    run(60);
    receive(reply(0xAA, "0000F401"      // voltage, sensor 0: Volt1 5.00 V
                        "FC004B00"      // RSSI 75
                        "FE002000"      // LQI 100 - 32
                        "840111223344"  // a 6-byte entry (type 0x8_), not shown
                        "0001E803"));   // the second voltage entry, sensor 1: Volt2 10.00 V
    run(8);
    EXPECT_EQ(500, Telemetry.value[TELEMID_FRSKY_VOLT1]);
    EXPECT_EQ(1000, Telemetry.value[TELEMID_FRSKY_VOLT2]);
    EXPECT_EQ(75, Telemetry.value[TELEMID_FRSKY_RSSI]);
    EXPECT_EQ(68, Telemetry.value[TELEMID_FRSKY_LQI]);
    for (int id : {TELEMID_FRSKY_VOLT1, TELEMID_FRSKY_VOLT2, TELEMID_FRSKY_RSSI, TELEMID_FRSKY_LQI})
        EXPECT_EQ(1, TELEMETRY_IsUpdated((unsigned)id)) << id;
    EXPECT_EQ(0, TELEMETRY_IsUpdated(TELEMID_FRSKY_LRSSI));

    // 0xAC replies: type, sensor, length, value; the next entry after length + 3 bytes.
    receive(reply(0xAC, "0000022003" "FE000114" "0005026400" "FC000133"));
    run(8);
    EXPECT_EQ(800, Telemetry.value[TELEMID_FRSKY_VOLT1]);
    EXPECT_EQ(80, Telemetry.value[TELEMID_FRSKY_LQI]);      // 100 - 0x14
    EXPECT_EQ(100, Telemetry.value[TELEMID_FRSKY_VOLT2]);   // second voltage entry, sensor 5
    EXPECT_EQ(0x33, Telemetry.value[TELEMID_FRSKY_RSSI]);
}

TEST_F(Afhds2a, BadRepliesAreIgnored)
{
    start();
    run(60);
    struct { const char *name; std::vector<u8> r; } cases[] = {
        {"not a telemetry reply", reply(0x58, "0000F401")},
        {"a bind reply", reply(0xBC, "0000F401")},
        {"no entries", reply(0xAA, "")},
        {"types 0xFA and 0xFB", reply(0xAA, "FA00F401FB00F401")},
    };
    for (auto &c : cases) {
        receive(c.r);
        run(8);
        EXPECT_EQ(0, TELEMETRY_IsUpdated(TELEMID_ANY)) << c.name;
    }
    // An entry whose length runs past the reply ends the walk.
    receive(reply(0xAC, "FE000114" "FA00F0" "0000022003"));
    run(8);
    EXPECT_EQ(80, Telemetry.value[TELEMID_FRSKY_LQI]);
    EXPECT_EQ(0, TELEMETRY_IsUpdated(TELEMID_FRSKY_VOLT1));
}

TEST_F(Afhds2a, ReceiverAsksForSettings)
{
    start();
    run(58);                                // packets at 50, 53.85 (settings), 57.7 ms
    receive(reply(0xAA, "FC"));             // byte 9 = 0xFC: a request, no RSSI; heard at 59.4 ms
    std::vector<EmuRadioEvent> p = run(8);  // packets at 61.55 and 65.4 ms
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(0x58, p[0].payload[0]);       // the request is read after this packet...
    EXPECT_EQ(0xAA, p[1].payload[0]);       // ...so the next one carries the settings
    EXPECT_EQ(0, TELEMETRY_IsUpdated(TELEMID_FRSKY_RSSI));
    // One request gives one settings packet: the windows after it hear nothing, and sticks follow.
    p = run(20);
    ASSERT_GE(p.size(), 5u);
    for (const EmuRadioEvent &e : p)
        EXPECT_EQ(0x58, e.payload[0]) << e.t_us;
}

TEST_F(Afhds2a, LqiOutputChannel)
{
    Model.proto_opts[OPT_LQI_OUTPUT] = 1;   // "Ch5"
    Model.num_channels = 14;
    Channels[4] = 10000;
    Channels[13] = 10000;
    start();
    run(60);
    receive(reply(0xAA, "FE001E00"));       // LQI 100 - 30 = 70
    run(12);
    std::vector<EmuRadioEvent> p = run(8);
    ASSERT_FALSE(p.empty());
    const std::vector<u8> &b = p.back().payload;
    ASSERT_EQ(0x58, b[0]);
    EXPECT_EQ(1700, b[17] | b[18] << 8);    // ch5: 70 * 10 + 1000
    EXPECT_EQ(2000, b[35] | b[36] << 8);    // ch14 keeps its stick value

    Model.proto_opts[OPT_LQI_OUTPUT] = 10;  // "Ch14"
    p = run(8);
    EXPECT_EQ(1700, p.back().payload[35] | p.back().payload[36] << 8);
    EXPECT_EQ(2000, p.back().payload[17] | p.back().payload[18] << 8);
}

TEST_F(Afhds2a, OptionsAndFollowing)
{
    Model.proto_opts[OPT_SERVO_HZ] = 0;
    PROTOCOL_Load();
    const char **opts = PROTOCOL_GetOptions();
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("Outputs", opts[0]);
    EXPECT_EQ(50, Model.proto_opts[OPT_SERVO_HZ]);          // repaired when the table is fetched
    for (s16 hz : {49, 401, -5}) {
        Model.proto_opts[OPT_SERVO_HZ] = hz;
        PROTOCOL_GetOptions();
        EXPECT_EQ(50, Model.proto_opts[OPT_SERVO_HZ]) << hz;
    }
    Model.proto_opts[OPT_SERVO_HZ] = 400;
    PROTOCOL_GetOptions();
    EXPECT_EQ(400, Model.proto_opts[OPT_SERVO_HZ]);

    start();
    run(60);
    Model.tx_power = TXPOWER_150mW;
    Model.proto_opts[OPT_FREQ_TUNE] = 300;  // f = 614: 0x0266
    run(8);
    EXPECT_EQ(0x4B, EMURADIO_Register(EMURADIO_A7105, 0x11));
    EXPECT_EQ(0x02, EMURADIO_Register(EMURADIO_A7105, 0x12));
    EXPECT_EQ(0x66, EMURADIO_Register(EMURADIO_A7105, 0x13));
    EXPECT_EQ(0x1F, run(8).back().power);

    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(TELEMKIND_FRSKY, PROTOCOL_GetTelemetryType());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(14, PROTOCOL_NumChannels());
    EXPECT_EQ(1, AFHDS2A_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(10).empty());
}

} // namespace
