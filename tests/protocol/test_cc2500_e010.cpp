// The E010 protocol in virtual time through the radio capture: chip set-up for XN297 frames, the
// frames as they leave the CC2500's FIFO (preamble, whitened address and payload, CRC), the 20 bind
// packets, the data packets byte for byte, the channel order and the 1.5 ms period.
#include <string.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "protocol/spi/xn297.h"
#include "emu/headless/headless.h"

namespace {

enum { E010 = 0, PHOENIX };
const u8 address[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
const u8 bind_chans[4] = {0x36, 0x3E, 0x46, 0x2E};
const u32 FIRST_US = 5000, PERIOD_US = 1500;

u8 reversed(u8 b)
{
    u8 r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1 << i))
            r |= (u8)(0x80 >> i);
    return r;
}

u16 crc_of(const u8 *p, int n)
{
    u16 crc = 0xB5D2;
    for (int i = 0; i < n; i++) {
        crc ^= (u16)(p[i] << 8);
        for (int b = 0; b < 8; b++)
            crc = (u16)((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Checks the XN297 frame of a packet as written to the FIFO and returns its 16 payload bytes.
std::vector<u8> payload_of(const EmuRadioEvent &e)
{
    const std::vector<u8> &f = e.payload;
    EXPECT_EQ(27u, f.size());
    if (f.size() != 27)
        return {};
    EXPECT_EQ(26, f[0]);                                // bytes that follow
    EXPECT_EQ("710F55", hex({f[1], f[2], f[3]}));       // the rest of the XN297 preamble
    for (int j = 0; j < 5; j++)
        EXPECT_EQ(address[4 - j], f[4 + j] ^ xn297_scramble[j]) << "address byte " << j;
    std::vector<u8> p(16);
    for (int k = 0; k < 16; k++)
        p[k] = reversed(f[9 + k] ^ xn297_scramble[5 + k]);
    u16 crc = crc_of(&f[4], 21) ^ xn297_crc_xorout_scrambled[5 - 3 + 16];
    EXPECT_EQ(crc >> 8, f[25]);
    EXPECT_EQ(crc & 0xFF, f[26]);
    return p;
}

// Sign and magnitude of a channel value, limited to 100 %.
u8 sm(s32 v)
{
    v = std::max<s32>(-10000, std::min<s32>(10000, v));
    return (u8)((v < 0 ? 0x80 : 0) | (std::abs(v) * 127 / 10000));
}

// The packet for the channel values, worked out from the field table.
std::vector<u8> expected(const s32 *ch, bool bind, int format, const u8 id[2])
{
    auto on = [&](int k) { return ch[k - 1] > 0; };
    std::vector<u8> p(16, 0);
    u8 t = sm(ch[2]);
    p[0] = (t & 0x80) ? (u8)(0x7F - (t & 0x7F)) : (u8)(0x80 + t);
    p[1] = sm(ch[3]);
    p[2] = sm(ch[1]) ^ 0x80;
    p[3] = sm(ch[0]);
    p[4] = 0x40;
    for (int i = 5; i <= 6; i++) {
        u8 v = p[i - 3];
        p[i] = on(9) ? 0x40 : (v & 0x80) ? (u8)(v >> 1) : (u8)((0x7F - v) >> 1);
    }
    p[7] = id[0], p[8] = id[1], p[9] = 0;
    p[10] = (u8)((on(10) ? 2 : 0) | (on(9) ? 1 : 0));
    if (!bind && format == PHOENIX)
        p[10] |= on(5) ? 0xA0 : 0x20;
    if (bind) {
        p[14] = 0xC0;
    } else {
        p[14] = (u8)(0x04 | (on(6) ? 0x01 : 0) | (on(7) ? 0x08 : 0) | (on(8) ? 0x10 : 0) | (ch[4] < 0 ? 0x20 : 0));
        if (format == PHOENIX)
            p[14] &= (u8)~0x24;
    }
    for (int i = 0; i < 15; i++)
        p[15] = (u8)(p[15] + p[i]);
    return p;
}

class E010Test : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = 21;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_3mW;       // PATABLE 0x57
        Model.fixed_id = 13;                // entry 5: ID 5D 37, data channels 33 3B 43 4B
    }
    const u8 id[2] = {0x5D, 0x37};
    const u8 data_chans[4] = {0x33, 0x3B, 0x43, 0x4B};
    void set(const s32 *ch)
    {
        for (int i = 0; i < 10; i++)
            Channels[i] = ch[i];
    }
};

} // namespace

TEST_F(E010Test, ChipSetUp)
{
    Model.proto_opts[1] = 3;        // Freq-Fine
    const std::vector<std::string> want = {
        "30", "022F", "002F", "8E00",   // reset: strobe, idle pins, FREQ1 read
        "36",                           // idle
        "0801",                         // PKTCTRL0: variable length, no CRC of the chip's own
        "0B0A", "0C00",                 // FSCTRL1, FSCTRL0
        "0D5C", "0E4E", "0FC3",         // FREQ2-0: 2400 MHz
        "108D", "113B",                 // MDMCFG4-3: 250 kbit/s
        "1210",                         // MDMCFG2: GFSK, no sync word
        "1323", "14A4",                 // MDMCFG1-0: channel spacing
        "1562",                         // DEVIATN
        "1818", "191D", "1A1C",         // MCSM0, FOCCFG, BSCFG
        "1BC7", "1C00", "1DB0",         // AGCCTRL2-0
        "21B6",                         // FREND1
        "23EA", "2500", "2611",         // FSCAL3, FSCAL1, FSCAL0
        "002F", "026F",                 // transmit pins
        "0C03",                         // Freq-Fine
        "3E57",                         // 3 mW
    };
    EXPECT_EQ(want, bus([] { E010_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(E010Test, TwentyBindPacketsOnTheBindChannelsThenData)
{
    const s32 ch[10] = {0};
    set(ch);
    u32 t0 = start();
    EXPECT_GT(PROTOCOL_Binding(), 0);
    std::vector<EmuRadioEvent> got = run(5 + 30 + 12);
    ASSERT_GE(got.size(), 28u);
    for (int n = 0; n < 20; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(hex(expected(ch, true, E010, id)), hex(payload_of(got[n])));
        EXPECT_EQ(bind_chans[(n / 2) % 4] * 3, got[n].channel);      // each channel twice
        EXPECT_EQ(t0 + FIRST_US + PERIOD_US * n, got[n].t_us);
        EXPECT_EQ(0x57, got[n].power);
    }
    EXPECT_EQ(0, PROTOCOL_Binding());
    // The call after the 20th bind packet switches to the data channels and sends nothing; the
    // channel counter stands at 20 mod 8 = 4, so data starts on the third data channel.
    const int order[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    for (int n = 20; n < 28; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(hex(expected(ch, false, E010, id)), hex(payload_of(got[n])));
        EXPECT_EQ(data_chans[order[n - 20]] * 3, got[n].channel);
        EXPECT_EQ(t0 + FIRST_US + PERIOD_US * (n + 1), got[n].t_us);
    }
    // An all-zero bind packet, worked out by hand: throttle 0x80, elevator 0x80 (bit 7 inverted),
    // trims 0x40 and (0x7F - 0) >> 1 = 0x3F, flags 0xC0.
    EXPECT_EQ("80008000" "40403F" "5D3700" "00000000" "C0", hex(payload_of(got[0])).substr(0, 30));
}

TEST_F(E010Test, DataPackets)
{
    struct Case {
        const char *name;
        s32 ch[10];
        int format;
        const char *bytes;      // bytes 0-3 and 10 and 14 as hand-worked, or NULL
    };
    const Case cases[] = {
        {"throttle -100 %", {0, 0, -10000}, E010, "00008000" "00" "04"},
        {"throttle +100 %", {0, 0, 10000}, E010, "FF008000" "00" "04"},
        {"throttle -50 %", {0, 0, -5000}, E010, "40008000" "00" "04"},
        {"sticks at +100 %, beyond", {15000, 10000, 0, -10000}, E010, "80FFFF7F" "00" "04"},
        {"elevator -100 %", {0, -10000}, E010, "8000 7F00" "00" "04"},
        {"switches 6 7 8 and 5 low", {0, 0, 0, 0, -10000, 1, 1, 1}, E010, "80008000" "00" "3D"},
        {"switches 9 and 10", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, E010, "80008000" "03" "04"},
        {"Phoenix channel 5 on", {0, 0, 0, 0, 10000, 1}, PHOENIX, "80008000" "A0" "01"},
        {"Phoenix channel 5 low", {0, 0, 0, 0, -10000}, PHOENIX, "80008000" "20" "00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set(c.ch);
        Model.proto_opts[0] = (s16)c.format;
        start();
        std::vector<EmuRadioEvent> got = run(5 + 33);
        ASSERT_GE(got.size(), 21u);
        std::vector<u8> p = payload_of(got[20]);
        EXPECT_EQ(hex(expected(c.ch, false, c.format, id)), hex(p));
        std::vector<u8> hand = unhex(c.bytes);
        EXPECT_EQ(hex({hand[0], hand[1], hand[2], hand[3], hand[4], hand[5]}),
                  hex({p[0], p[1], p[2], p[3], p[10], p[14]}));
    }
}

TEST_F(E010Test, FixedIdPicksTheChannelMapEntry)
{
    const struct { u32 fixed; u8 id0, id1, first_chan; } cases[] = {
        {0, 0x4F, 0x1C, 0x4A}, {7, 0x86, 0x3C, 0x44}, {8 + 3, 0x7A, 0x40, 0x3E},
    };
    for (const auto &c : cases) {
        Model.fixed_id = c.fixed;
        start();
        std::vector<EmuRadioEvent> got = run(5 + 33);
        ASSERT_GE(got.size(), 21u);
        std::vector<u8> p = payload_of(got[20]);
        EXPECT_EQ(c.id0, p[7]) << c.fixed;
        EXPECT_EQ(c.id1, p[8]) << c.fixed;
        EXPECT_EQ(c.first_chan * 3, got[20].channel) << c.fixed;   // the third data channel
    }
}

TEST_F(E010Test, PowerAndFreqFineFollowTheModel)
{
    start();
    run(5 + 33);
    Model.tx_power = TXPOWER_1mW;       // PATABLE 0x46
    Model.proto_opts[1] = -20;
    std::vector<EmuRadioEvent> got = run(4);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(0x57, got[0].power);      // the power changes after the packet that saw it
    EXPECT_EQ(0x46, got[1].power);
    EXPECT_EQ((u8)-20, EMURADIO_Register(EMURADIO_CC2500, 0x0C));
}

TEST_F(E010Test, Answers)
{
    start();
    EXPECT_EQ(1, E010_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(20).empty());
    EXPECT_EQ(1, E010_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(8, E010_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(8, E010_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS));
    EXPECT_EQ(13, E010_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_EQ(-1, E010_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    const char **opts = (const char **)E010_Cmds(PROTO_CMD_GET_OPTIONS);
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("Phoenix", opts[2]);
}
