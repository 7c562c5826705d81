// The Joysway protocol in virtual time through the radio capture: chip set-up, the ID, the packets
// byte for byte, channel scaling, the hop order with its common-ID packets and the timing.
// Expected bytes are worked out here from the packet layout and the channel values.
#include <string.h>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"

namespace {

const unsigned PROTOCOL_JOYSWAY = 12;
const u32 COMMON_ID = 0x5475C52A;

// The ID: the top 24 bits of the seeded generator under 0xF8.
u32 joysway_id(u32 fixed)
{
    return (seeded(fixed) >> 8) | 0xF8000000;
}

std::string id_hex(u32 id)
{
    return hex({(u8)(id >> 24), (u8)(id >> 16), (u8)(id >> 8), (u8)id});
}

// A packet: the first of a round (counter 0) or any other, with channels 1-4 as sent.
std::vector<u8> packet(bool first, u32 id, const u8 ch[4])
{
    std::vector<u8> p = {first ? (u8)0xDD : (u8)0xFF, (u8)(id >> 24), (u8)(id >> 16), (u8)(id >> 8), (u8)id,
                         0x00, ch[0], ch[1], 100, 100, ch[2], ch[3], 100, 100,
                         first ? (u8)0x30 : (u8)0xAA, 0};
    u8 sum = 0;
    for (int i = 0; i < 15; i++)
        sum = (u8)(sum + p[i]);
    p[15] = sum;
    return p;
}

class Joysway : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = PROTOCOL_JOYSWAY;
        Model.num_channels = 4;
        Model.tx_power = TXPOWER_30mW;      // TX TEST 0x17
        Model.fixed_id = 0x0BADF00D;
        id = joysway_id(Model.fixed_id);
    }
    u32 id;
};

TEST_F(Joysway, ChipSetUp)
{
    std::vector<std::string> want = {
        "0000", "0B33", "0C33", "5000", "A0",   // reset: MODE, idle pins, PLL II read, standby
        "0000",                                 // MODE: the table starts with a reset
        "0162",                                 // MODE CONTROL
        "030F", "0400",                         // FIFO I: 16-byte packets; FIFO II
        "0700", "0800", "0905", "0A00",         // RC oscillator I-III, CKO pin
        "0B01", "0C00",                         // GIO1, GIO2 pins
        "0DF5", "0E00",                         // clock, data rate
        "0F15", "109E", "114B", "1200", "1303", // PLL I-V
        "1456", "152B",                         // TX I, II
        "1612", "174A",                         // delay I, II
        "1802",                                 // RX
        "1980", "1A80", "1B00", "1C0E",         // RX gain I-IV
        "1D91",                                 // RSSI threshold
        "1E03",                                 // ADC
        "1F0F", "2016", "212A",                 // code I-III
        "2200",                                 // IF calibration I
        "263A", "2706",                         // VCO band calibration II, battery detect
        "281F",                                 // TX test
        "2947", "2A80",                         // RX demodulator tests
        "2B01", "2C05", "2D45", "2E18", "2F00", // CPC, crystal, PLL and VCO tests
        "3001", "310F", "3200",                 // IFAT, RSCALE, filter test
    };
    // The PLL and IF calibration under the common ID, then under the link's own ID.
    for (const std::string &chip_id : {id_hex(COMMON_ID), id_hex(id)}) {
        const std::vector<std::string> cal = {
            "06" + chip_id, "B0",               // ID; PLL
            "0201", "4200",                     // IF calibration, done
            "A0", "6200",                       // standby; IF_CALIB_I bit 4 clear
            "2413", "2509",                     // VCO current and band
        };
        want.insert(want.end(), cal.begin(), cal.end());
    }
    const std::vector<std::string> tail = {
        "0B33", "0C31",                         // transmit pins
        "2817",                                 // 30 mW
        "114B", "1200", "1302",                 // Freq Tune 0: fraction 2
        "A0",                                   // standby
    };
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(want, bus([] { JOYSWAY_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(Joysway, PacketsHopsAndCommonIdRounds)
{
    const s32 in[4] = {10000, -10000, 0, 5000};
    const u8 sent[4] = {204, 0, 102, 153};  // 102 + v × 102 / 10000
    for (int i = 0; i < 4; i++)
        Channels[i] = in[i];
    u32 t0 = start();
    EXPECT_EQ(0, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> p = run(2 + 6 * 254);        // packets 0-253 of the first round
    ASSERT_EQ(254u, p.size());
    EXPECT_EQ(hex(packet(true, id, sent)), hex(p[0].payload));
    for (int k = 1; k < 254; k++)
        ASSERT_EQ(hex(packet(false, id, sent)), hex(p[k].payload)) << k;
    // Odd packets on 48; even packet k on the hop channel 48 + (k / 2 mod 21) of 48-68, except
    // packet 2, which goes out on 48 when the link's ID is set again.
    for (int k = 0; k < 254; k++) {
        u8 want = (k & 1) || k == 2 ? 48 : (u8)(48 + (k / 2) % 21);
        ASSERT_EQ(want, p[k].channel) << k;
        ASSERT_EQ(t0 + 2400 + 6000u * k, p[k].t_us) << k;
        ASSERT_EQ(0x17, p[k].power) << k;
    }

    // Packet 254: the counter starts again under the common ID on channel 10 with the round's
    // markers; packet 255 on 48, still under the common ID; packet 256 on 48 under the own ID.
    EMURADIO_TakeTransfers();
    p = run(6);
    ASSERT_EQ(1u, p.size());
    EXPECT_TRUE(wrote(EMURADIO_TakeTransfers(), "06" + id_hex(COMMON_ID)));
    EXPECT_EQ(10, p[0].channel);
    EXPECT_EQ(hex(packet(true, id, sent)), hex(p[0].payload));
    p = run(6);
    ASSERT_EQ(1u, p.size());
    EXPECT_FALSE(wrote(EMURADIO_TakeTransfers(), "06" + id_hex(id)));
    EXPECT_EQ(48, p[0].channel);
    EXPECT_EQ(hex(packet(false, id, sent)), hex(p[0].payload));
    p = run(6);
    ASSERT_EQ(1u, p.size());
    EXPECT_TRUE(wrote(EMURADIO_TakeTransfers(), "06" + id_hex(id)));
    EXPECT_EQ(48, p[0].channel);
    p = run(6 * 4);
    ASSERT_EQ(4u, p.size());
    EXPECT_EQ(48 + (258 / 2) % 21, p[1].channel);    // packet 258: the hop goes on
}

TEST_F(Joysway, ChannelScaling)
{
    struct { s32 in; u8 out; } cases[] = {
        {10000, 204}, {-10000, 0}, {0, 102}, {5000, 153}, {-5000, 51},
        {1, 102}, {-1, 102},                // truncated toward zero
        {-9903, 1},                         // -101.01 → -101
        {15000, 255}, {20000, 255},         // 255 and 306: limited to 255
        {-15000, 0},                        // -51: limited to 0
    };
    start();
    run(3);
    for (auto &c : cases) {
        Channels[3] = c.in;
        std::vector<EmuRadioEvent> p = run(6);
        ASSERT_EQ(1u, p.size());
        EXPECT_EQ(c.out, p[0].payload[11]) << c.in;
    }
    // A channel the model does not have sends 100, not the centre 102.
    Model.num_channels = 2;
    Channels[2] = Channels[3] = 0;
    std::vector<EmuRadioEvent> p = run(6);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(100, p[0].payload[10]);
    EXPECT_EQ(100, p[0].payload[11]);
}

TEST_F(Joysway, IdWithoutFixedIdIsTheSameForEveryModel)
{
    Model.fixed_id = 0;
    start();
    std::vector<EmuRadioEvent> p = run(3);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(id_hex(joysway_id(0)), hex(std::vector<u8>(p[0].payload.begin() + 1, p[0].payload.begin() + 5)));
    EXPECT_NE(joysway_id(0), id);
}

TEST_F(Joysway, CommandsPowerAndFreqTune)
{
    PROTOCOL_Load();
    EXPECT_EQ(1, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(4, PROTOCOL_NumChannels());
    EXPECT_EQ(4, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(0x0BADF00Du, PROTOCOL_CurrentID());
    EXPECT_EQ(-1, PROTOCOL_GetTelemetryState());
    const char **opts = PROTOCOL_GetOptions();
    ASSERT_TRUE(opts != NULL);
    EXPECT_STREQ("Freq Tune", opts[0]);
    EXPECT_TRUE(PROTOCOL_OptionIsNumeric((const char *const *)opts));

    start();
    run(3);
    Model.tx_power = TXPOWER_100uW;
    Model.proto_opts[0] = 300;              // f = 614: fraction 0x0266
    EMURADIO_TakeTransfers();
    std::vector<EmuRadioEvent> p = run(12);
    ASSERT_EQ(2u, p.size());
    EXPECT_EQ(0x17, p[0].power);            // changes follow after the packet
    EXPECT_EQ(0x00, p[1].power);
    std::vector<EmuRadioTransfer> tr = EMURADIO_TakeTransfers();
    EXPECT_TRUE(wrote(tr, "114B") && wrote(tr, "1202") && wrote(tr, "1366"));
    EXPECT_EQ(1, JOYSWAY_Cmds(PROTO_CMD_DEINIT));
}

}  // namespace
