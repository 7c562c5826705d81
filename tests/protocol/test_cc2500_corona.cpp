// The Corona protocol in virtual time through the radio capture: chip set-up per format, the ID and
// hop channels, bind, ID and data packets byte for byte, and the period after each packet.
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
#include "misc.h"

namespace {

enum { V1 = 0, V2, FDV3 };
const u8 serial[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};

struct Ids {
    u8 addr[4];
    u8 hop[4];
};

// The address from the serial number and the fixed ID, the hop channel of each 40-channel band,
// then the address bytes as each format sends them.
Ids ids(u32 fixed, int format)
{
    Ids r;
    u32 s = 0xB2C54A2F;
    for (u8 b : serial)
        rand32_r(&s, b);
    if (fixed)
        for (int i = 0; i < 4; i++)
            rand32_r(&s, (u8)(fixed >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&s, 0);
    for (int k = 0; k < 4; k++) {
        r.addr[k] = (u8)s;
        rand32_r(&s, (u8)k);
    }
    for (int i = 0; i < 4; i++)
        r.hop[(r.addr[3] & 3) ^ i] = (u8)(r.addr[3 - i] % 39 + 40 * i + 2);
    if (format == FDV3) {
        r.addr[1] = 0xFA;
        r.addr[3] = r.hop[3];
    } else {
        r.addr[1] = 0xFE;
        bool odd = r.addr[3] & 1;
        r.addr[0] = odd ? (u8)(r.addr[0] | 1) : (u8)(r.addr[0] & 0xFE);
        r.addr[2] = odd ? (u8)(r.addr[2] & 0xFE) : (u8)(r.addr[2] | 1);
    }
    return r;
}

std::vector<u8> data_packet(const Ids &id, const s32 *ch, u8 last)
{
    std::vector<u8> p(18, 0);
    p[0] = 0x10;
    for (int i = 0; i < 8; i++) {
        u16 v = (u16)(1500 + ch[i] * 500 / 10000);
        p[1 + i] = (u8)v;
        p[9 + i / 2] |= (u8)(((v >> 8) & 0x0F) << (i % 2 ? 4 : 0));
    }
    memcpy(&p[13], id.addr, 4);
    p[17] = last;
    return p;
}

class Corona : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = 19;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_3mW;       // PATABLE 0x57
        Model.fixed_id = 0x1234;
    }
    // Starts the format (binding or not); returns the start time in µs.
    u32 start_as(int format, bool bind)
    {
        Model.proto_opts[0] = (s16)format;
        u32 t0 = start();
        if (bind) {
            EMURADIO_TakeTransfers();
            t0 = HEADLESS_NowUs();
            PROTOCOL_Bind();
        }
        return t0;
    }
};

} // namespace

TEST_F(Corona, ChipSetUpPerFormat)
{
    const std::vector<std::string> table = {
        "36",                                           // idle
        "0029", "012E", "0206", "0307", "04D3", "0591", // IOCFG2-0, FIFOTHR, SYNC1-0
        "06FF", "0704", "0805", "0900", "0AD1",         // PKTLEN, PKTCTRL1-0, ADDR, CHANNR
        "0B06", "0C00", "0D5C", "0E4E", "0FC4",         // FSCTRL1-0, FREQ2-0
        "105B", "11F8", "1203", "1323", "14F8", "1547", // MDMCFG4-0, DEVIATN
        "1607", "1730", "1818", "1916", "1A6C",         // MCSM2-0, FOCCFG, BSCFG
        "1B43", "1C40", "1D91", "1E87", "1F6B", "20F8", // AGCCTRL2-0, WOREVT1-0, WORCTRL
        "2156", "2210", "23A9", "240A", "2500", "2611", // FREND1-0, FSCAL3-0
        "2741", "2800", "2959", "2A7F", "2B3F",         // RCCTRL1-0, FSTEST, PTEST, AGCTEST
        "2C81", "2D35", "2E0B",                         // TEST2-0
        "33",                                           // calibrate
    };
    const std::vector<std::string> tail = {"0CF6", "002F", "026F", "3E60"};   // Freq-Fine -10, transmit, 100 uW
    const struct { int format; std::vector<std::string> extra; } cases[] = {
        {V1, {}},
        {V2, {"0AB8", "0E80", "0F00", "1550", "1700", "1B67", "1CFB", "1DDC"}},
        {FDV3, {"1550"}},
    };
    Model.proto_opts[1] = -10;
    for (const auto &c : cases) {
        Model.proto_opts[0] = (s16)c.format;
        std::vector<std::string> want = table;
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(want, bus([] { Corona_Cmds(PROTO_CMD_INIT); })) << "format " << c.format;
    }
}

TEST_F(Corona, V1BindsWithAddressAndHopPacketsThenSendsData)
{
    const Ids id = ids(0x1234, V1);
    u32 t0 = start_as(V1, true);
    EXPECT_GT(PROTOCOL_Binding(), 4900);            // 5 s asked for
    std::vector<EmuRadioEvent> got = run(8);
    ASSERT_GE(got.size(), 3u);
    // bind_counter 1399 (odd) first: the address; then 1398: the hop channels.
    const std::vector<u8> addr = {0x04, id.addr[0], id.addr[1], id.addr[2], id.addr[3], 0xCD};
    const std::vector<u8> hops = {0x03, id.hop[0], id.hop[1], id.hop[2], id.hop[3]};
    EXPECT_EQ(hex(addr), hex(got[0].payload));
    EXPECT_EQ(hex(hops), hex(got[1].payload));
    EXPECT_EQ(hex(addr), hex(got[2].payload));
    EXPECT_EQ(t0 + 10u, got[0].t_us);
    EXPECT_EQ(t0 + 10u + 3689u, got[1].t_us);
    EXPECT_EQ(t0 + 10u + 3689u + 3438u, got[2].t_us);
    for (int n = 0; n < 3; n++) {
        EXPECT_EQ(0xD1, got[n].channel);            // the set-up channel
        EXPECT_EQ(0x60, got[n].power);              // binding at the lowest power
    }
    // 1400 bind packets, 700 of each kind, the last (counter 0) 4985.5 ms after the start; it ends
    // binding, and a data packet follows 3438 µs later.
    got = run(4990);
    const size_t last_bind = 1400 - 3 - 1;
    ASSERT_GT(got.size(), last_bind + 1);
    EXPECT_EQ(hex(hops), hex(got[last_bind].payload));
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(0x10, got[last_bind + 1].payload[0]);
    EXPECT_EQ(id.hop[0], got[last_bind + 1].channel);
    EXPECT_EQ(0x57, got[last_bind + 1].power);
    EXPECT_EQ(got[last_bind].t_us + 3438u, got[last_bind + 1].t_us);
}

TEST_F(Corona, V1DataPacketsHopOverThreeChannels)
{
    const s32 ch[8] = {10000, 0, -10000, 15000, -5000, 2500, 1, -1};
    for (int i = 0; i < 8; i++)
        Channels[i] = ch[i];
    const Ids id = ids(0x1234, V1);
    u32 t0 = start_as(V1, false);
    EXPECT_EQ(0, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> got = run(46);
    ASSERT_EQ(7u, got.size());
    // Periods 4991, 4991, 12520: 22502 µs per round of the three hop channels.
    const u32 at[7] = {10, 5001, 9992, 22512, 27503, 32494, 45014};
    for (int n = 0; n < 7; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(hex(data_packet(id, ch, 0)), hex(got[n].payload));
        EXPECT_EQ(id.hop[n % 3], got[n].channel);
        EXPECT_EQ(t0 + at[n], got[n].t_us);
        EXPECT_EQ(0x57, got[n].power);
    }
    // +100 % is 2000 = 0x7D0: low byte 0xD0, 7 in the low nibble of byte 9.
    EXPECT_EQ(0xD0, got[0].payload[1]);
    EXPECT_EQ(0x07, got[0].payload[9] & 0x0F);
    // 0 % is 1500 = 0x5DC: 0xDC, 5 in the high nibble; -100 % 1000 = 0x3E8; +150 % 2250 = 0x8CA.
    EXPECT_EQ(0xDC, got[0].payload[2]);
    EXPECT_EQ(0x57, got[0].payload[9]);
    EXPECT_EQ(0xE8, got[0].payload[3]);
    EXPECT_EQ(0x83, got[0].payload[10]);
    EXPECT_EQ(0xCA, got[0].payload[4]);
}

TEST_F(Corona, V2SendsIdPacketsBeforeData)
{
    const Ids id = ids(0x1234, V2);
    u32 t0 = start_as(V2, false);
    std::vector<EmuRadioEvent> got = run(400 * 6647 / 1000 + 25);
    ASSERT_GE(got.size(), 404u);
    const std::vector<u8> idp = {0x07, id.hop[0], id.hop[1], id.hop[2], id.addr[0], id.addr[1], id.addr[2],
                                 id.addr[3], 0x00};
    EXPECT_EQ(hex(idp), hex(got[0].payload));
    EXPECT_EQ(0, got[0].channel);
    EXPECT_EQ(hex(idp), hex(got[399].payload));
    EXPECT_EQ(t0 + 10u + 399u * 6647u, got[399].t_us);
    s32 zero[8] = {0};
    const u16 period[3] = {4248, 4345, 13468};
    u32 t = got[399].t_us + 6647;
    for (int n = 0; n < 4; n++) {
        SCOPED_TRACE(n);
        const EmuRadioEvent &e = got[400 + n];
        EXPECT_EQ(hex(data_packet(id, zero, n % 3 == 2 ? 3 : 0)), hex(e.payload));
        EXPECT_EQ(id.hop[n % 3], e.channel);
        EXPECT_EQ(t, e.t_us);
        t += period[n % 3];
    }
}

TEST_F(Corona, V2BindPacketsOnTheSetUpChannel)
{
    const Ids id = ids(0x1234, V2);
    u32 t0 = start_as(V2, true);
    std::vector<EmuRadioEvent> got = run(30);
    ASSERT_EQ(2u, got.size());
    const std::vector<u8> want = {0x04, id.addr[0], id.addr[1], id.addr[2], id.addr[3], 0x00};
    EXPECT_EQ(hex(want), hex(got[1].payload));
    EXPECT_EQ(0xB8, got[1].channel);
    EXPECT_EQ(t0 + 10u + 26791u, got[1].t_us);
}

TEST_F(Corona, Fdv3SendsAnIdPacketAfterEachRound)
{
    const Ids id = ids(0x1234, FDV3);
    u32 t0 = start_as(FDV3, false);
    std::vector<EmuRadioEvent> got = run(40);
    ASSERT_GE(got.size(), 6u);
    s32 zero[8] = {0};
    const std::vector<u8> idp = {0x07, id.addr[0], id.addr[1], id.addr[2], id.addr[3], id.hop[0], id.hop[1],
                                 id.hop[2], 0x00};
    // Data on hops 0-2 (4000, 4000, 6000 µs after), the ID packet on the fourth hop channel (8000).
    const u32 at[6] = {10, 4010, 8010, 14010, 22010, 26010};
    for (int n = 0; n < 6; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(t0 + at[n], got[n].t_us);
        if (n == 3) {
            EXPECT_EQ(hex(idp), hex(got[n].payload));
            EXPECT_EQ(id.hop[3], got[n].channel);
        } else {
            EXPECT_EQ(hex(data_packet(id, zero, 0)), hex(got[n].payload));
            EXPECT_EQ(id.hop[n < 3 ? n : n - 4], got[n].channel);
        }
    }
    EXPECT_EQ(0xFA, id.addr[1]);
}

TEST_F(Corona, WithoutFixedIdTheSerialAloneGivesTheId)
{
    Model.fixed_id = 0;
    const Ids id = ids(0, V1);
    start_as(V1, false);
    std::vector<EmuRadioEvent> got = run(1);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(hex(std::vector<u8>(id.addr, id.addr + 4)), hex(std::vector<u8>(&got[0].payload[13], &got[0].payload[17])));
}

TEST_F(Corona, FreqFineFollowsTheOption)
{
    start_as(V1, false);
    Model.proto_opts[1] = 25;
    run(6);
    EXPECT_EQ(25, EMURADIO_Register(EMURADIO_CC2500, 0x0C));
}

TEST_F(Corona, Answers)
{
    Model.proto_opts[0] = 9;        // out of range in a model file: runs as V1
    start();
    EXPECT_EQ(1u, run(1).size());
    EXPECT_EQ(1, Corona_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(30).empty());
    EXPECT_EQ(0, Corona_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(8, Corona_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(0x1234, Corona_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_EQ(-1, Corona_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    const char **opts = (const char **)Corona_Cmds(PROTO_CMD_GET_OPTIONS);
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("Format", opts[0]);
    EXPECT_EQ(3u, PROTOCOL_OptionValueCount(opts));
}
