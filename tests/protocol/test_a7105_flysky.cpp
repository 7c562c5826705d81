// The Flysky (AFHDS) protocol in virtual time through the radio capture: chip set-up, the ID and
// hop table, bind and data packets, channel scaling, the WLToys extensions and the timing.
#include <string.h>
#include <algorithm>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"

namespace {

enum { EXT_OFF = 0, EXT_V9X9, EXT_V6X6, EXT_V912, EXT_CX20 };

class Flysky : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = PROTOCOL_FLYSKY;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_3mW;       // TX TEST 0x04
        Model.fixed_id = 0xA5;              // bits 4-7 are 0xA: the ID becomes 0x35
    }
};

// ID 0x35: hop row 5 (tx_channels[2] = 41 82 36 57, odd: stored backwards), offset 3. Position i
// before reversal holds nibble(i) * 10 (+ 80 for odd i) - 3:
//   i:  0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15
//      37 117   7  87  77 157  17  97  27 107  57 137  47 127  67 147
const u8 hops_0x35[16] = {147, 67, 127, 47, 137, 57, 107, 27, 97, 17, 157, 77, 87, 7, 117, 37};

TEST_F(Flysky, ChipSetUp)
{
    const std::vector<std::string> want = {
        "0000", "0B33", "0C33", "5000", "A0",   // reset: MODE, idle pins, PLL II read, standby
        "065475C52A",                           // ID
        "0142",                                 // MODE_CONTROL: auto RSSI, auto IF, FIFO mode
        "0200",                                 // CALC
        "0314", "0400",                         // FIFO I: 21-byte packets; FIFO II
        "0700", "0800", "0900", "0A00",         // RC oscillator I-III, CKO pin
        "0B01", "0C21",                         // GIO1, GIO2 pins
        "0D05", "0E00",                         // clock, data rate
        "0F50", "109E", "114B", "1200", "1302", // PLL I-V: channel, base frequency
        "1416", "152B",                         // TX I, II: modulation
        "1612", "1700",                         // delay I, II
        "1862",                                 // RX
        "1980", "1A80", "1B00", "1C0A",         // RX gain I-IV
        "1D32",                                 // RSSI threshold
        "1EC3",                                 // ADC
        "1F0F", "2013", "21C3",                 // code I-III: preamble, ID and CRC settings
        "2200",                                 // IF calibration I
        "2400", "2500", "263B",                 // VCO current and band calibration
        "2700",                                 // battery detect
        "2817",                                 // TX test
        "2947", "2A80",                         // RX demodulator tests
        "2B03", "2C01", "2D45", "2E18", "2F00", // CPC, crystal, PLL and VCO tests
        "3001", "310F",                         // IFAT, RSCALE
        "A0",                                   // standby
        "0201", "4200", "6200",                 // IF filter calibration, done, IF_CALIB_I bit 4 clear
        "2413", "263B",                         // VCO current, band calibration II
        "0F00", "0202", "4200", "6500",         // VCO calibration on channel 0, done, VCO_SBCAL_I bit 3 clear
        "0FA0", "0202", "4200", "6500",         // the same on channel 160
        "2508",                                 // VCO band calibration I
        "0B33", "0C31",                         // transmit pins
        "2804",                                 // 3 mW
        "A0",                                   // standby
        "2804",                                 // the model's power, followed from here on
        "114B", "1200", "1302",                 // Freq Tune 0: fraction 2
    };
    EXPECT_EQ(want, bus([] { FLYSKY_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(Flysky, Cx20ChangesThreeRegisters)
{
    Model.proto_opts[0] = EXT_CX20;
    std::vector<std::string> b = bus([] { FLYSKY_Cmds(PROTO_CMD_INIT); });
    auto has = [&](const char *t) { return std::find(b.begin(), b.end(), t) != b.end(); };
    EXPECT_TRUE(has("0E01") && has("1F1F") && has("201E"));
    EXPECT_FALSE(has("0E00") || has("1F0F") || has("2013"));
}

TEST_F(Flysky, DataPacketsHopEvery1510us)
{
    Model.num_channels = 4;                 // channels 1-5 are sent (index up to 4)
    const s32 in[8] = {-10000, 10000, 0, 5000, -5000, 7000, 7000, 7000};
    for (int i = 0; i < 8; i++)
        Channels[i] = in[i];
    u32 t0 = start();
    EXPECT_EQ(0, PROTOCOL_Binding());       // a fixed ID: no bind at start
    EXPECT_EQ(0x35, PROTOCOL_CurrentID());
    std::vector<EmuRadioEvent> p = run(40);
    ASSERT_GE(p.size(), 20u);
    EXPECT_EQ(hex(unhex("55"           // data packet
                        "35000000"     // ID, low byte first
                        "E803"         // ch1 -100 %: 1497 - 497 = 1000
                        "CA07"         // ch2 +100 %: 1497 + 497 = 1994
                        "D905"         // ch3 0 %: 1497
                        "D106"         // ch4 +50 %: 1497 + 248 = 1745
                        "E104"         // ch5 -50 %: 1497 - 248 = 1249
                        "0000" "0000" "0000")),    // ch6-8 beyond the model's channels
              hex(p[0].payload));
    for (size_t k = 0; k < 20; k++) {
        EXPECT_EQ(t0 + 2400 + 1510 * k, p[k].t_us) << k;
        EXPECT_EQ(hops_0x35[k % 16], p[k].channel) << k;
        EXPECT_EQ(0x04, p[k].power);
    }
}

TEST_F(Flysky, ChannelScaling)
{
    struct { s32 in; u16 out; } cases[] = {
        {-10000, 1000}, {10000, 1994}, {0, 1497},
        {1, 1497}, {-1, 1497},              // 0.0497 truncates toward zero either way
        {12500, 2118},                      // 621.25
        {-30120, 1},                        // -1496.964 truncates to -1496
        {-30200, 0},                        // -1500.94: below zero, sent as 0
    };
    start();
    run(3);                                 // past the first packet at 2.4 ms
    for (auto &c : cases) {
        Channels[0] = c.in;
        std::vector<EmuRadioEvent> p = run(2);
        ASSERT_FALSE(p.empty());
        const std::vector<u8> &b = p.back().payload;
        EXPECT_EQ(c.out, b[5] | b[6] << 8) << c.in;
    }
}

TEST_F(Flysky, BindsAtStartWithoutFixedId)
{
    Model.fixed_id = 0;
    u32 t0 = start();
    EXPECT_EQ(1, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(1510 * 2500 / 1000, PROTOCOL_Binding());
    u32 id = PROTOCOL_CurrentID();
    EXPECT_LT(id, 999999u);
    EXPECT_LT((id >> 4 & 0x0F), 0x0Au);
    std::vector<EmuRadioEvent> p = run(3800);
    ASSERT_GT(p.size(), 2501u);
    for (int k = 0; k < 2500; k++) {
        ASSERT_EQ(1, p[k].channel) << k;
        ASSERT_EQ(0xAA, p[k].payload[0]) << k;
    }
    EXPECT_EQ(id, (u32)(p[0].payload[1] | p[0].payload[2] << 8 | p[0].payload[3] << 16 | p[0].payload[4] << 24));
    EXPECT_EQ(0x55, p[2500].payload[0]);
    EXPECT_EQ(t0 + 2400 + 1510u * 2500, p[2500].t_us);
    EXPECT_EQ(0, PROTOCOL_Binding());

    // The same model and transmitter give the same ID; another transmitter another one.
    start();
    EXPECT_EQ(id, PROTOCOL_CurrentID());
    Transmitter.txid = 0x1234;
    start();
    EXPECT_NE(id, PROTOCOL_CurrentID());
}

TEST_F(Flysky, BindCommandWithFixedId)
{
    start();
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(0, PROTOCOL_Binding());
    PROTOCOL_Bind();
    EXPECT_GT(PROTOCOL_Binding(), 0);
    std::vector<EmuRadioEvent> p = run(10);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ("AA35000000", hex(std::vector<u8>(p[0].payload.begin(), p[0].payload.begin() + 5)));
}

// Bytes 10-20 (the high byte of ch3 on) with the extension bits; ch1-4 at 0 % (1497 = D9 05).
TEST_F(Flysky, WlToysExtensions)
{
    const s32 ON = 10000, OFF = -10000;     // 1994 = CA 07, 1000 = E8 03
    struct {
        const char *name;
        int ext, num_channels;
        s32 ch5_12[8];
        const char *bytes10_20;
    } cases[] = {
        {"V9x9 on", EXT_V9X9, 8, {ON, ON, ON, ON},
         "C5" "D9" "35" "CA07" "CA07" "CA07" "CA07"},   // ch6, ch7 in byte 10; ch5, ch8 in byte 12
        {"V9x9 off", EXT_V9X9, 8, {OFF, OFF, OFF, OFF}, "05" "D9" "05" "E803" "E803" "E803" "E803"},
        {"V6x6 all", EXT_V6X6, 12, {ON, ON, ON, ON, ON, ON, ON, ON},
         "05" "D9" "05" "83" "FF" "1010AAAA6002"},      // 03 | ch9; every bit of byte 14
        {"V6x6 9-12 beyond the model", EXT_V6X6, 8, {OFF, OFF, OFF, OFF, ON, ON, ON, ON},
         "05" "D9" "05" "03" "00" "1010AAAA6002"},
        {"V6x6 5, 8, 9", EXT_V6X6, 9, {ON, OFF, OFF, ON, ON, OFF, OFF, OFF},
         "05" "D9" "05" "83" "61" "1010AAAA6002"},      // 0x40 | 0x01 | 0x20
        {"Off", EXT_OFF, 8, {ON, ON, OFF, OFF}, "05" "D9" "05" "CA07" "CA07" "E803" "E803"},
    };
    for (auto &c : cases) {
        Model.proto_opts[0] = (s16)c.ext;
        Model.num_channels = (u8)c.num_channels;
        for (int i = 0; i < 8; i++)
            Channels[4 + i] = c.ch5_12[i];
        start();
        std::vector<EmuRadioEvent> p = run(5);
        ASSERT_FALSE(p.empty()) << c.name;
        EXPECT_EQ(hex(unhex(c.bytes10_20)), hex(std::vector<u8>(p[0].payload.begin() + 10, p[0].payload.end())))
            << c.name;
    }
}

TEST_F(Flysky, V912Sequence)
{
    Model.proto_opts[0] = EXT_V912;
    Channels[4] = 10000;                    // ch5 on
    Channels[5] = -10000;                   // ch6 off
    start();
    std::vector<EmuRadioEvent> p = run(20);
    ASSERT_GE(p.size(), 11u);
    const u8 seq[10] = {20, 49, 64, 73, 73, 73, 73, 73, 73, 73};
    for (int k = 0; k < 11; k++) {
        int counter = (k + 1) % 10;         // 1, 2, ... 9, 0, 1
        const std::vector<u8> &b = p[k].payload;
        // byte 12: ch4 high byte 05 | 0x20; 13-14: 0 and ch5's bit; 15-16 fixed; 17-18 the sequence
        std::vector<u8> want = {0x25, 0x00, 0x80, 0x27, 0x03, seq[counter], (u8)(counter == 0 ? 2 : 0), 0x00, 0x00};
        EXPECT_EQ(hex(want), hex(std::vector<u8>(b.begin() + 12, b.end()))) << k;
    }
}

TEST_F(Flysky, Cx20PacketsAndHops)
{
    Model.proto_opts[0] = EXT_CX20;
    Channels[1] = 10000;                    // 1994, sent as 3000 - 1994 = 1006 (0x03EE)
    u32 t0 = start();
    std::vector<EmuRadioEvent> p = run(80);
    ASSERT_GE(p.size(), 17u);
    // The hops of ID 0x35 with 10 -> 65 (position 2) and 160 -> 55 (position 5, offset 3 <= 3),
    // stored backwards: positions 13 and 10.
    u8 hops[16];
    memcpy(hops, hops_0x35, 16);
    hops[13] = 65 - 3;
    hops[10] = 55 - 3;
    for (size_t k = 0; k < 17; k++) {
        EXPECT_EQ(t0 + 2400 + 3984 * k, p[k].t_us) << k;
        EXPECT_EQ(hops[k % 16], p[k].channel) << k;
        EXPECT_EQ(0xEE, p[k].payload[7]);
        EXPECT_EQ(0x03, p[k].payload[8]);
        EXPECT_EQ(0x00, p[k].payload[19]);
        EXPECT_EQ((u8)(k << 4 | 0x0A), p[k].payload[20]) << k;
    }
}

TEST_F(Flysky, FollowsPowerAndFreqTune)
{
    start();
    run(5);
    Model.tx_power = TXPOWER_100mW;         // 0x1F
    Model.proto_opts[1] = -300;             // 0x10000 - 614 = 0xFD9A
    run(5);
    EXPECT_EQ(0x1F, EMURADIO_Register(EMURADIO_A7105, 0x28));
    EXPECT_EQ(0x4A, EMURADIO_Register(EMURADIO_A7105, 0x11));
    EXPECT_EQ(0xFD, EMURADIO_Register(EMURADIO_A7105, 0x12));
    EXPECT_EQ(0x9A, EMURADIO_Register(EMURADIO_A7105, 0x13));
    EXPECT_EQ(0x1F, run(5).back().power);
}

TEST_F(Flysky, StopAndProbe)
{
    start();
    EXPECT_EQ(1, FLYSKY_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(20).empty());
    EXPECT_EQ(1, FLYSKY_Cmds(PROTO_CMD_PROBE_MODULE));
    EXPECT_EQ(-1, FLYSKY_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    EXPECT_EQ(12, FLYSKY_Cmds(PROTO_CMD_NUM_CHANNELS));
}

} // namespace
