// The Bugs3 protocol in virtual time through the radio capture: chip set-up, binding driven by the
// receiver's answer put on the air, the receiver-ID to radio-ID rule, the packets byte for byte with
// held sticks, arming and switch bits, the hop order and timing, and the telemetry replies.
// Expected bytes and radio IDs are worked out here from the packet layout and the ID tables.
#include <string.h>
#include <algorithm>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "services/telemetry.h"
#include "emu/headless/headless.h"

namespace {

const unsigned PROTOCOL_BUGS3 = 13;
const u8 bind_channels[16] = {0x1D, 0x3B, 0x4D, 0x29, 0x11, 0x2D, 0x0B, 0x3D,
                              0x59, 0x48, 0x17, 0x41, 0x23, 0x4E, 0x2A, 0x63};
const u8 fly_channels[16] = {0x4B, 0x19, 0x35, 0x1E, 0x63, 0x0F, 0x45, 0x21,
                             0x51, 0x3A, 0x5D, 0x25, 0x0A, 0x44, 0x61, 0x27};
const s32 ON = 10000, OFF = -10000;

// 400 + v × scale / 10000 within 0..800.
s32 stick(s32 v, s32 scale)
{
    return std::min<s32>(800, std::max<s32>(0, 400 + v * scale / 10000));
}

// A packet for the sticks in ch[0..3]: b4 and b5 are the flag bytes; held sends the rest values.
std::vector<u8> packet(const s32 *ch, u8 b4, u8 b5, bool held)
{
    s32 a = stick(ch[0], -400), e = stick(ch[1], -400), t = stick(ch[2], 400), r = stick(ch[3], -400);
    std::vector<u8> p(22, 0);
    p[1] = 0x76;
    p[2] = 0x71;
    p[3] = 0x94;
    p[4] = b4;
    p[5] = b5;
    p[6] = held ? 100 : (u8)(a / 4);
    p[7] = held ? 100 : (u8)(e / 4);
    p[8] = held ? 0 : (u8)(t / 4);
    p[9] = held ? 100 : (u8)(r / 4);
    p[10] = p[11] = p[12] = p[13] = 100;
    p[14] = (u8)((a % 4) * 64 + (e % 4) * 16 + (t % 4) * 4 + r % 4);
    p[16] = (u8)(a / 8 + 14);
    p[17] = (u8)(e / 8 + 14);
    p[18] = 0x40;
    p[19] = (u8)(r / 8 + 14);
    u8 x = 0x6D;
    for (int i = 1; i < 22; i++)
        x ^= p[i];
    p[0] = x;
    return p;
}

std::vector<u8> answer(u8 b1, u8 b2, u8 b3 = 0, u8 b10 = 0)
{
    std::vector<u8> r(16, 0);
    r[1] = b1;
    r[2] = b2;
    r[3] = b3;
    r[10] = b10;
    return r;
}

class Bugs3 : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = PROTOCOL_BUGS3;
        Model.num_channels = 10;
        Model.tx_power = TXPOWER_3mW;       // TX TEST 0x04
        Model.fixed_id = 0x56358D96;        // the radio ID of receiver 0x7671
    }
    static void receive(const std::vector<u8> &r)
    {
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_A7105, r.data(), (int)r.size()));
    }
    // Starts binding; returns the start time.
    static u32 bind()
    {
        u32 t0 = HEADLESS_NowUs();
        EMURADIO_TakePackets();
        BUGS3_Cmds(PROTO_CMD_BIND);
        return t0;
    }
};

TEST_F(Bugs3, ChipSetUp)
{
    const std::vector<std::string> want = {
        "0000", "0B33", "0C33", "5000", "A0",   // reset: MODE, idle pins, PLL II read, standby
        "0142", "0200", "0315", "0400",         // MODE CONTROL, CALC, FIFO I: 22 bytes, FIFO II
        "0700", "0800", "0900", "0A00",         // RC oscillator I-III, CKO pin
        "0D05", "0E01",                         // clock, data rate
        "0F50", "109E", "114B", "1200", "1302", // PLL I-V
        "1416", "152B", "1612", "1740",         // TX I, II, delay I, II
        "1862", "1980", "1A80", "1B00", "1C0A", // RX, RX gain I-IV
        "1D32", "1EC3",                         // RSSI threshold, ADC
        "1F0F", "2016", "2100",                 // code I-III
        "2200",                                 // IF calibration I
        "2400", "2500", "263B",                 // VCO current and band calibration
        "2700", "280B",                         // battery detect, TX test
        "2947", "2A80",                         // RX demodulator tests
        "2B03", "2C01", "2D45", "2E18", "2F00", // CPC, crystal, PLL and VCO tests
        "3001", "310F",                         // IFAT, RSCALE
        "A0",                                   // standby
        "0201", "4200", "6200",                 // IF calibration, done, IF_CALIB_I bit 4 clear
        "2413", "263B",                         // VCO current, band calibration II
        "0F00", "0202", "4200", "6500",         // VCO at channel 0: band 0, bit 3 clear
        "0FA0", "0202", "4200", "6500",         // VCO at channel 160: band 0
        "2508",                                 // equally far from band 4: the first band
        "0B33", "0C31",                         // transmit pins
        "114B", "1200", "1302",                 // Freq Tune 0: fraction 2
        "06AC59A453",                           // the bind chip ID (bytes 53 A4 59 AC, lowest first)
        "A0",                                   // standby
    };
    EXPECT_EQ(want, bus([] { BUGS3_Cmds(PROTO_CMD_BIND); }));
    std::vector<std::string> b = bus([] { BUGS3_Cmds(PROTO_CMD_INIT); });
    EXPECT_NE(b.end(), std::find(b.begin(), b.end(), "0656358D96"));   // flying: the model's ID
}

TEST_F(Bugs3, BindsWhenTheReceiverAnswers)
{
    const s32 ch[4] = {-1234, 5000, -2500, 3333};
    for (int i = 0; i < 4; i++)
        Channels[i] = ch[i];
    Model.fixed_id = 0;
    u32 t0 = bind();
    EXPECT_EQ(-1, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> p = run(20 + 50);
    // No answer: a bind packet every 1.4 + 1.7 + 2 ms, two on each channel of the bind row, the
    // second with 0x40 in byte 4; the sticks are held.
    ASSERT_EQ(10u, p.size());
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(hex(packet(ch, (u8)(0x80 | (k & 1 ? 0x40 : 0)), 0x22, true)), hex(p[k].payload)) << k;
        EXPECT_EQ(bind_channels[k / 2], p[k].channel) << k;
        EXPECT_EQ(t0 + 20000 + 5100u * k, p[k].t_us) << k;
    }
    EXPECT_EQ(-1, PROTOCOL_Binding());
    EXPECT_EQ(0u, Model.fixed_id);

    // The receiver answers the eleventh, heard 2 channels below; its ID 0x7671 gives the link's.
    EMURADIO_TakeTransfers();
    receive(answer(0x76, 0x71));
    p = run(6);
    ASSERT_EQ(1u, p.size());
    std::vector<EmuRadioTransfer> tr = EMURADIO_TakeTransfers();
    EXPECT_TRUE(wrote(tr, "0F" + hex({(u8)(bind_channels[5] - 2)})));
    EXPECT_TRUE(wrote(tr, "030F"));         // 16-byte answers
    EXPECT_TRUE(wrote(tr, "0656358D96"));
    EXPECT_EQ(0x56358D96u, Model.fixed_id);
    EXPECT_EQ(0, PROTOCOL_Binding());
    p = run(5);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(t0 + 20000 + 5100u * 10 + 1400 + 1700 + 2000, p[0].t_us);
    EXPECT_EQ(fly_channels[0], p[0].channel);
    EXPECT_EQ(hex(packet(ch, 0x04, 0x22, true)), hex(p[0].payload));  // not armed: still held
}

TEST_F(Bugs3, ReceiverIdToRadioId)
{
    struct { u16 rxid; u32 radio; } cases[] = {
        {0x046B, 0x52D6926D},               // irregular list
        {0xFFFF, 0xAD96B2A3},               // irregular list
        {0x7671, 0x56358D96},               // i = 231: j = 232; 56, 35 (n 6), 8D, 96
        {0x3FD0, 0x52D52CD3},               // i = 16: the even-k entry 7 + 0 of the 67 cycle
        {0x1000, 0xACDA34C5},               // below the line: i = 16 → most popular of 17
        {0x007E, 0xAD5BD692},               // below the line at i = 126: most popular of 127
        {0x007F, 0x52D6926D},               // below the line at i = 127
        {0x4040, 0xAC9C4D65},               // i = 128: j = 129
        {0x8100, 0x594D65C3},               // bit 15 set, above: i = 129, j = 130
        {0x81FF, 0xAC9C4D65},               // bit 15 set, below: i = 129 → most popular of 128
    };
    for (auto &c : cases) {
        Model.fixed_id = 0;
        bind();
        receive(answer((u8)(c.rxid >> 8), (u8)c.rxid));
        run(24);
        EXPECT_EQ(c.radio, Model.fixed_id) << std::hex << c.rxid;
        EXPECT_EQ(0, PROTOCOL_Binding()) << std::hex << c.rxid;
    }
}

TEST_F(Bugs3, DataPacketsHopAndTiming)
{
    const s32 ch[4] = {10000, -10000, 10000, -10000};
    for (int i = 0; i < 4; i++)
        Channels[i] = ch[i];
    u32 t0 = start();
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    std::vector<EmuRadioEvent> p = run(20 + 5 * 36);
    ASSERT_EQ(36u, p.size());
    for (int k = 0; k < 36; k++) {
        u8 b4 = (u8)(0x04 | (k & 1 ? 0x40 : 0));
        ASSERT_EQ(hex(packet(ch, b4, 0x22, true)), hex(p[k].payload)) << k;
        ASSERT_EQ(fly_channels[(k / 2) % 16], p[k].channel) << k;
        ASSERT_EQ(t0 + 20000 + 5100u * k, p[k].t_us) << k;
        ASSERT_EQ(0x04, p[k].power) << k;
    }
    // Held sticks send 100, 100, 0, 100; bytes 14 and 16-19 follow the sticks (A 0, E 800, T 800,
    // R 800: low bits 0, A / 8 + 14 = 14, 800 / 8 + 14 = 114).
    EXPECT_EQ(100, p[0].payload[6]);
    EXPECT_EQ(0, p[0].payload[8]);
    EXPECT_EQ(14, p[0].payload[16]);
    EXPECT_EQ(114, p[0].payload[19]);

    Model.tx_power = TXPOWER_100mW;         // set before every data packet
    p = run(6);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(0x1F, p[0].power);
}

TEST_F(Bugs3, ArmingWithChannel5)
{
    const s32 ch[4] = {-1234, 5000, -2500, 3333};
    for (int i = 0; i < 4; i++)
        Channels[i] = ch[i];
    Channels[4] = ON;                       // on at start: must go off and on again
    start();
    std::vector<EmuRadioEvent> p = run(26);
    ASSERT_EQ(2u, p.size());
    EXPECT_EQ(hex(packet(ch, 0x44, 0x22, true)), hex(p[1].payload));
    struct { s32 ch5; u8 b5_first, b5_next; bool held_first, held_next; } steps[] = {
        {OFF, 0x02, 0x02, true, true},      // off: 0x20 toggles away
        {ON, 0x42, 0x42, true, false},      // on: armed, 0x40 toggles; live from the next packet
        {OFF, 0x62, 0x62, false, true},     // off: disarmed (this packet still live), 0x20 again
        {ON, 0x22, 0x22, true, false},
    };
    int k = 2;
    for (auto &s : steps) {
        Channels[4] = s.ch5;
        p = run(10);
        ASSERT_EQ(2u, p.size());
        EXPECT_EQ(hex(packet(ch, (u8)(0x04 | (k & 1 ? 0x40 : 0)), s.b5_first, s.held_first)),
                  hex(p[0].payload)) << s.ch5;
        EXPECT_EQ(hex(packet(ch, (u8)(0x04 | (k & 1 ? 0 : 0x40)), s.b5_next, s.held_next)),
                  hex(p[1].payload)) << s.ch5;
        k += 2;
    }
}

TEST_F(Bugs3, SwitchBits)
{
    struct { int on[3]; u8 b4, b5; } cases[] = {
        {{0}, 0x04, 0x22},
        {{7}, 0x0C, 0x22},
        {{8, 9}, 0x07, 0x22},
        {{6}, 0x04, 0xA2},
        {{10}, 0x04, 0x26},
        {{6, 7, 10}, 0x0C, 0xA6},
    };
    u32 t0 = start();
    run(21);
    for (auto &c : cases) {
        for (int i = 5; i < 10; i++)
            Channels[i] = OFF;
        for (int n : c.on)
            if (n)
                Channels[n - 1] = ON;
        std::vector<EmuRadioEvent> p = run(11);
        ASSERT_GE(p.size(), 2u);
        // An even packet of the run: no packet-count bit in byte 4.
        const EmuRadioEvent &e = ((p[0].t_us - t0 - 20000) / 5100) % 2 ? p[1] : p[0];
        EXPECT_EQ(c.b4, e.payload[4]) << c.on[0];
        EXPECT_EQ(c.b5, e.payload[5]) << c.on[0];
    }
}

TEST_F(Bugs3, TelemetryReplies)
{
    start();
    run(21);
    EXPECT_EQ(0u, TELEMETRY_IsUpdated(TELEMID_ANY));    // no answer yet
    receive(answer(0, 0, 77, 0xFF));
    run(6);
    EXPECT_EQ(77, Telemetry.value[TELEMID_FRSKY_RSSI]);
    EXPECT_EQ(840, Telemetry.value[TELEMID_FRSKY_VOLT1]);      // 8.40 V
    EXPECT_EQ(1u, TELEMETRY_IsUpdated(TELEMID_FRSKY_RSSI));
    EXPECT_EQ(1u, TELEMETRY_IsUpdated(TELEMID_FRSKY_VOLT1));
    receive(answer(0, 0, 12, 0x80));
    run(6);
    EXPECT_EQ(12, Telemetry.value[TELEMID_FRSKY_RSSI]);
    EXPECT_EQ(600, Telemetry.value[TELEMID_FRSKY_VOLT1]);      // 6.00 V
    // Windows without an answer change nothing.
    Telemetry.value[TELEMID_FRSKY_RSSI] = 5;
    run(50);
    EXPECT_EQ(5, Telemetry.value[TELEMID_FRSKY_RSSI]);
}

TEST_F(Bugs3, CommandsAndFreqTune)
{
    PROTOCOL_Load();
    EXPECT_EQ(10, PROTOCOL_NumChannels());
    EXPECT_EQ(10, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(0u, PROTOCOL_CurrentID());
    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(TELEMKIND_FRSKY, PROTOCOL_GetTelemetryType());
    const char **opts = PROTOCOL_GetOptions();
    ASSERT_TRUE(opts != NULL);
    EXPECT_STREQ("Freq Tune", opts[0]);

    start();
    run(21);
    Model.proto_opts[0] = -300;             // f = -614: fraction 0x10000 - 614 = 0xFD9A
    EMURADIO_TakeTransfers();
    run(2);
    std::vector<EmuRadioTransfer> tr = EMURADIO_TakeTransfers();
    EXPECT_TRUE(wrote(tr, "114A") && wrote(tr, "12FD") && wrote(tr, "139A"));
    EXPECT_EQ(1, BUGS3_Cmds(PROTO_CMD_DEINIT));
}

}  // namespace
