// The Skyartec protocol in virtual time through the radio capture: chip set-up, the link ID, bind
// and data packets byte for byte, the 3 ms step and the six packets of each 36 ms round.
#include <string.h>
#include <algorithm>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "emu/headless/headless.h"

namespace {

class Skyartec : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = 17;
        Model.num_channels = 7;
        Model.tx_power = TXPOWER_10mW;      // PATABLE 0x97
    }
};

std::vector<u8> data_packet(u32 id, const s32 *ch)
{
    std::vector<u8> p(20, 0);
    p[0] = 0x13;
    p[1] = (u8)(id >> 16);
    p[2] = 0x01;
    for (int i = 0; i < 7; i++) {
        s32 v = std::min<s32>(1280, std::max<s32>(0, ch[i] * 640 / 10000 + 640));
        p[3 + 2 * i] = (u8)(v >> 8);
        p[4 + 2 * i] = (u8)v;
    }
    for (int i = 3; i <= 16; i++)
        p[17] ^= p[i];
    for (int i = 3; i <= 14; i++)
        p[18] ^= p[i];
    for (int i = 3; i <= 13; i += 2)
        p[19] = (u8)(p[19] + p[i]);
    return p;
}

std::vector<u8> bind_packet(u32 id)
{
    std::vector<u8> p = {0x0B, 0x7D, 0x01, 0x01, (u8)(id >> 24), (u8)(id >> 16), (u8)(id >> 8), (u8)id, 0, 0,
                         (u8)(id >> 16), 0};
    for (int i = 3; i <= 10; i++)
        p[11] ^= p[i];
    return p;
}

} // namespace

TEST_F(Skyartec, ChipSetUp)
{
    Model.fixed_id = 0;
    const std::vector<std::string> want = {
        "30", "022F", "002F", "8E00",   // reset: strobe, idle pins, FREQ1 read
        "1607",                         // MCSM2
        "1730",                         // MCSM1: idle after transmit and receive
        "1E87", "1F6B", "20F8",         // WOREVT1, WOREVT0, WORCTRL
        "2A7F", "2B3F",                 // PTEST, AGCTEST
        "0B09", "0C00",                 // FSCTRL1, FSCTRL0
        "0D5D", "0E93", "0FB1",         // FREQ2-0
        "102D", "1120", "1273", "1322", "14F8", // MDMCFG4-0
        "0ACD",                         // CHANNR
        "1550",                         // DEVIATN
        "21B6", "2210",                 // FREND1, FREND0
        "1818", "191D", "1A1C",         // MCSM0, FOCCFG, BSCFG
        "1BC7", "1C00", "1DB2",         // AGCCTRL2-0
        "23EA", "240A", "2500", "2611", // FSCAL3-0
        "2959",                         // FSTEST
        "2C88", "2D31", "2E0B",         // TEST2-0
        "0705", "0805",                 // PKTCTRL1, PKTCTRL0
        "0943",                         // ADDR
        "06FF",                         // PKTLEN
        "0413", "0518",                 // SYNC1, SYNC0
        "002F", "026F",                 // transmit pins
        "3E97",                         // PATABLE: 10 mW
        "3B", "3A", "32", "36",         // flush TX, flush RX, crystal off, idle
        "F000", "F100",                 // PARTNUM and VERSION for the ID (no fixed ID)
    };
    EXPECT_EQ(want, bus([] { SKYARTEC_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(Skyartec, LinkIdFromTheFixedIdOrTheChip)
{
    const struct { u32 fixed; u32 id; const char *why; } cases[] = {
        {1, 0xB2C44A2E, "0x10001 ^ 0xB2C54A2F"},
        {0x2F, 0xB2EA4A2F, "0x2F002F ^ base = 0xB2EA4A00: the zero low byte takes 0x2F"},
        {0xB2000000, 0xB2C54A2F, "0xB2000000 ^ base = 0x00C54A2F: the zero top byte takes 0xB2"},
        // PARTNUM p = 0x80, VERSION v = 0x03: base ^ p << 24 ^ v << 16 ^ ((v << 4 | p >> 4) << 8)
        // ^ ((p << 4 | v >> 4) << 8) = 0xB2C54A2F ^ 0x80000000 ^ 0x30000 ^ 0x3800 ^ 0x80000.
        {0, 0x32CE722F, "from the chip"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Model.fixed_id = c.fixed;
        start();
        std::vector<EmuRadioEvent> got = run(11);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(hex(bind_packet(c.id)), hex(got[0].payload));
        EXPECT_EQ((intptr_t)c.fixed, SKYARTEC_Cmds(PROTO_CMD_CURRENT_ID));
    }
}

TEST_F(Skyartec, RoundOfOneBindAndFiveDataPacketsEvery36ms)
{
    Model.fixed_id = 1;
    const u32 id = 0xB2C44A2E;
    const s32 ch[7] = {10000, 0, -10000, 15000, -15000, 5000, 1};
    for (int i = 0; i < 7; i++)
        Channels[i] = ch[i];
    u32 t0 = start();
    std::vector<EmuRadioEvent> got = run(10 + 2 * 36 - 1);
    ASSERT_EQ(12u, got.size());
    for (int n = 0; n < 12; n++) {
        SCOPED_TRACE(n);
        // A packet at every even step: 10 ms after the start, then every 6 ms.
        EXPECT_EQ(t0 + 10000u + 6000u * n, got[n].t_us);
        EXPECT_EQ(0x97, got[n].power);
        if (n % 6 == 0) {
            EXPECT_EQ(hex(bind_packet(id)), hex(got[n].payload));
            EXPECT_EQ(0x7D, got[n].channel);
        } else {
            EXPECT_EQ(hex(data_packet(id, ch)), hex(got[n].payload));
            EXPECT_EQ(0xB2, got[n].channel);    // bits 24-31 of the ID
        }
    }
    // The data packet's sync word and address come from the ID.
    EXPECT_EQ(0x2E, EMURADIO_Register(EMURADIO_CC2500, 0x04));
    EXPECT_EQ(0x4A, EMURADIO_Register(EMURADIO_CC2500, 0x05));
    EXPECT_EQ(0xC4, EMURADIO_Register(EMURADIO_CC2500, 0x09));
}

TEST_F(Skyartec, ChannelEncoding)
{
    // Channel value -> the 11-bit value sent (0 .. 1280, 640 at centre).
    const struct { s32 in; u16 out; } cases[] = {
        {10000, 1280}, {0, 640}, {-10000, 0}, {5000, 960}, {-2500, 480}, {15000, 1280}, {-15000, 0}, {15, 640},
    };
    Model.fixed_id = 1;
    for (const auto &c : cases) {
        Channels[6] = c.in;
        start();
        std::vector<EmuRadioEvent> got = run(10 + 7);
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ(c.out >> 8, got[1].payload[15]) << c.in;
        EXPECT_EQ(c.out & 0xFF, got[1].payload[16]) << c.in;
    }
}

TEST_F(Skyartec, PowerFollowsTheModelAtTheEndOfARound)
{
    Model.fixed_id = 1;
    start();
    run(11);
    Model.tx_power = TXPOWER_1mW;       // PATABLE 0x46
    std::vector<EmuRadioEvent> got = run(36);
    ASSERT_EQ(6u, got.size());
    EXPECT_EQ(0x97, got[4].power);      // still this round
    EXPECT_EQ(0x46, got[5].power);      // the next round's first packet
}

TEST_F(Skyartec, Answers)
{
    Model.fixed_id = 77;
    start();
    EXPECT_EQ(1, SKYARTEC_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(50).empty());
    EXPECT_EQ(1, SKYARTEC_Cmds(PROTO_CMD_PROBE_MODULE));
    EXPECT_EQ(7, SKYARTEC_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(7, SKYARTEC_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS));
    EXPECT_EQ(0, SKYARTEC_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(77, SKYARTEC_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_EQ(0, SKYARTEC_Cmds(PROTO_CMD_GET_OPTIONS));
    EXPECT_EQ(-1, SKYARTEC_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    EXPECT_EQ(0, PROTOCOL_Binding());   // binding is never reported
}
