// WK2801, WK2601, WK2401, J6Pro and WFLY in virtual time through the radio capture: packets byte for
// byte for a fixed ID and given channel values, channel use and timing. Expected values are worked
// out here from the packet descriptions, the emulated chip's manufacturer number and the channels it
// reports as quietest (every channel reads equally quiet: the lowest allowed, then by the spacing).
#include <string.h>
#include <numeric>
#include "protocol/support/radio.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "misc.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"

namespace {

const u8 mfg[6] = {0x4B, 0x58, 0x36, 0x39, 0x33, 0x36};

class CyrfProto : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        CONFIG_ClearModel();
        PROTOCOL_Reset();
        Model.tx_power = TXPOWER_10mW;
        for (auto &c : Channels)
            c = 0;
        CLOCK_Init();
        HEADLESS_Advance(100);
    }
    u32 start(unsigned proto, ProtoCmdFn cmds, enum ProtoCmds cmd = PROTO_CMD_INIT)
    {
        Model.protocol = proto;
        u32 t = HEADLESS_NowUs();
        cmds(cmd);
        EMURADIO_TakePackets();
        return t;
    }
    static std::vector<EmuRadioEvent> packets(u32 ms)
    {
        HEADLESS_Advance(ms);
        return EMURADIO_TakePackets();
    }
    static void set_channels(std::initializer_list<s32> values)
    {
        int i = 0;
        for (s32 v : values)
            Channels[i++] = v;
    }
};

// XOR and sum of bytes 0-13 from an initial value, as the WK packets end.
void wk_check(std::vector<u8> &p, u8 init)
{
    u8 x = init, s = init;
    for (int i = 0; i < 14; i++) {
        x ^= p[i];
        s = (u8)(s + p[i]);
    }
    p[14] = x;
    p[15] = s;
}

} // namespace

TEST_F(CyrfProto, Wk2801FixedIdDataPacketsBeaconAndHops)
{
    Model.fixed_id = 0x12345;                   // link ID 0x48C45: bits 8-17 move up two places
    Model.num_channels = 8;
    set_channels({-10000, 10000, 0, 2500, 0, -2500, 12000, -30000});
    Model.limits[2].flags |= CH_FAILSAFE_EN;    // fail_map starts with channel 3
    Model.limits[2].failsafe = -100;
    u32 t0 = start(PROTOCOL_WK2801, WK2x01_Cmds);
    EXPECT_EQ(0, PROTOCOL_Binding());           // a fixed ID: no bind phase
    std::vector<EmuRadioEvent> got = packets(2 + 2800 * 9 / 1000);
    ASSERT_GE(got.size(), 9u);

    // Channel values ×400/10000: -400 (0x190), 400, 0, 100, 0, -100, 480, -1023 (limited).
    std::vector<u8> want = {0x90, 0x90, 0x00, 0x64, 0, 0x00, 0x64, 0xE0, 0xFF, 0};
    // Top two bits, channel 1 first: 01 01 00 00 | 00 00 01 11.
    want[4] = 0x50;
    want[9] = 0x07;
    want.resize(16);
    want[10] = 0x45;
    want[11] = 0x8C;
    want[12] = (0x4 << 4) | 0;                  // ID bits 16-19, packet number 0
    want[13] = 0x01 | 0x20 | 0x80;              // channels 1, 6 and 8 are negative
    wk_check(want, 0x25);
    EXPECT_EQ(hex(want), hex(got[0].payload));

    // States 1-7 send data, the eighth packet is a beacon. Its flag flips to 1 first, so it carries
    // the second half of the failsafe map (channels 5-8), none of which has a value.
    std::vector<u8> beacon(16, 0);
    beacon[4] = 1 << 6;
    beacon[6] = 4, beacon[7] = 8, beacon[8] = 12;
    beacon[9] = 0x1B;                           // a fixed ID, not binding
    beacon[10] = 0x45, beacon[11] = 0x8C, beacon[12] = (0x4 << 4) | 7;
    wk_check(beacon, 0x1C);
    EXPECT_EQ(hex(beacon), hex(got[7].payload));

    for (int n = 0; n < 9; n++) {
        EXPECT_EQ(t0 + 2800u * (n + 1), got[n].t_us) << n;
        EXPECT_EQ(n < 4 ? 4 : n < 8 ? 8 : 12, got[n].channel) << n;
    }
}

TEST_F(CyrfProto, Wk2801BeaconsAlternateTheFailsafeHalves)
{
    Model.fixed_id = 1;
    Model.limits[4].flags |= CH_FAILSAFE_EN;    // map entry 4, in the second half
    Model.limits[4].failsafe = 50;
    start(PROTOCOL_WK2801, WK2x01_Cmds);
    std::vector<EmuRadioEvent> got = packets(2 + 2800 * 16 / 1000);
    ASSERT_GE(got.size(), 16u);
    // last_beacon flips before each beacon: first 1 (second half), then 0.
    EXPECT_EQ(0x01, got[7].payload[0]);
    EXPECT_EQ(50 + 128, got[7].payload[1]);
    EXPECT_EQ(0x00, got[15].payload[0]);
}

TEST_F(CyrfProto, Wk2801WithoutIdBindsThreePacketsFromTheChipsNumber)
{
    u32 id = ((u32)(4 ^ mfg[0] ^ mfg[3]) << 16 | (u32)(8 ^ mfg[1] ^ mfg[4]) << 8 | (u32)(12 ^ mfg[2] ^ mfg[5]));
    start(PROTOCOL_WK2801, WK2x01_Cmds);
    EXPECT_GT(PROTOCOL_Binding(), 8000);
    std::vector<EmuRadioEvent> got = packets(2 + 2800 * 4 / 1000);
    ASSERT_GE(got.size(), 4u);
    for (int n = 0; n < 3; n++) {
        std::vector<u8> want = {0xC5, 0x34, 4, 8, 0x60, 12, 0xFF, 0, 0, 0x32};
        want.resize(16);
        want[10] = (u8)id;
        want[11] = (u8)(id >> 8);
        want[12] = (u8)(((id >> 16) & 0x0F) << 4 | n);
        want[13] = 0x00;
        wk_check(want, 0x25);
        EXPECT_EQ(hex(want), hex(got[n].payload)) << "bind packet " << n;
    }
    EXPECT_EQ(0, PROTOCOL_Binding());
    std::vector<u8> data(got[3].payload);       // data from here on: the data packet's check bytes
    wk_check(data, 0x25);
    EXPECT_EQ(hex(data), hex(got[3].payload));
    // Without a fixed ID the beacons (after seven data packets) carry 0x99.
    got = packets(2800 * 8 / 1000);
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(0x99, got[6].payload[9]);
    EXPECT_EQ(0x40, got[6].payload[4]);
}

TEST_F(CyrfProto, Wk2401SticksAtTheEnds)
{
    Model.fixed_id = 0x100;                     // link ID 0x400, then bit 0
    set_channels({10000, -10000, 0, 5000});
    start(PROTOCOL_WK2401, WK2x01_Cmds);
    std::vector<EmuRadioEvent> got = packets(2 + 2800 * 4 / 1000);
    ASSERT_GE(got.size(), 4u);
    // The bind packet: the 2401 constants, byte 10 from ID bits 1-3 with 0x10, checks from 0x00.
    std::vector<u8> bind = {0xA5, 0x23, 4, 8, 0xD0, 12, 0xFF, 0, 0, 0x32, 0x10, 0x04, 0x00, 0xF0, 0, 0};
    wk_check(bind, 0x00);
    EXPECT_EQ(hex(bind), hex(got[0].payload));
    const std::vector<u8> &p = got[3].payload;  // after the three bind packets
    // +100 %: v = 2048, h = 512 limited to 511 with l = 0, sent as 1023 and 512 (bits 11 10).
    EXPECT_EQ(0xFF, p[0]);
    EXPECT_EQ(0x00, p[1]);
    // -100 %: h = 511, l = 0: 512 - 511 = 1, 512 - 0 = 512 (bits 00 10).
    EXPECT_EQ(0x01, p[2]);
    EXPECT_EQ(0x00, p[3]);
    // 0 %: 512 and 512 (10 10); +50 %: v = 1024, h = 256, l = 0: 768 and 512 (11 10).
    EXPECT_EQ(0x00, p[5]);
    EXPECT_EQ(0x00, p[7]);
    EXPECT_EQ((0xE << 4) | 0x2, p[4]);          // channels 1, 2: 1110 0010
    EXPECT_EQ((0xA << 4) | 0xE, p[9]);          // channels 3, 4: 1010 1110
    EXPECT_EQ(((0x401 & 0x0E) | 0xE0), p[10]);
    EXPECT_EQ(0xF0, p[13]);
}

TEST_F(CyrfProto, Wk2601BindsThenSendsItsExtraValues)
{
    Model.fixed_id = 7;
    set_channels({0, 0, 0, 0, 5000, 0, 10000});
    start(PROTOCOL_WK2601, WK2x01_Cmds);
    std::vector<EmuRadioEvent> got = packets(2 + 2800 * 6 / 1000);
    ASSERT_GE(got.size(), 6u);
    for (int n = 0; n < 3; n++)
        EXPECT_EQ(0xB9, got[n].payload[0]) << "bind packet " << n;
    // The fourth packet has packet number 3, s = 0: A = channel 7 at 512 ± 512 = 1024 limited to
    // 1023, B = 0; channel 5 above 0 sets bit 0 of byte 8.
    const std::vector<u8> &p = got[3].payload;
    EXPECT_EQ(0xFF, p[6]);
    EXPECT_EQ(0x00, p[5]);
    EXPECT_EQ(0x01, p[8]);
    EXPECT_EQ((0 << 6) | (3 << 4) | 0x04 | 0, p[9]);
    EXPECT_EQ(0xFF, p[13]);
    // Packet number 4, s = 1 in "5+1": A = 512, B = 0.
    EXPECT_EQ((0 << 6) | (2 << 4) | 0x04 | 1, got[4].payload[9]);
    EXPECT_EQ(7, WK2x01_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_NE(0, WK2x01_Cmds(PROTO_CMD_GET_OPTIONS));
    Model.protocol = PROTOCOL_WK2801;
    EXPECT_EQ(0, WK2x01_Cmds(PROTO_CMD_GET_OPTIONS));
    EXPECT_EQ(0, WK2x01_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
}

TEST_F(CyrfProto, J6ProDataFramesOfFourPackets)
{
    Model.num_channels = 12;
    set_channels({0, 10000, -10000, 5000});
    u32 t0 = start(PROTOCOL_J6PRO, J6PRO_Cmds);
    std::vector<EmuRadioEvent> got = packets(3 + (2400 + 24550 * 2) / 1000);
    ASSERT_GE(got.size(), 8u);
    std::vector<u8> want(16, 0xFF);
    want[0] = 0xAA;
    // 0 % is 512 (0x200), +100 % 1023 (limited), -100 % 0, +50 % 768 (0x300); channels 5-8 at 512.
    const u16 v[8] = {512, 1023, 0, 768, 512, 512, 512, 512};
    u32 upper = 0;
    for (int c = 0; c < 8; c++) {
        want[1 + c] = (u8)v[c];
        upper |= (u32)(v[c] >> 8) << (2 * c);
    }
    want[13] = (u8)upper, want[14] = (u8)(upper >> 8), want[15] = (u8)(upper >> 16);
    EXPECT_EQ(hex(want), hex(got[0].payload));
    // SOP code (m0 + m1 + m2 + m3 - m5) mod 19 = 220 mod 19 = 11: DEVO's code 0 with its halves exchanged.
    std::string sop;
    for (const EmuRadioTransfer &t : EMURADIO_Transfers())
        if (!t.out.empty() && t.out[0] == (0x22 | 0x80))
            sop = hex(t.out).substr(2);
    EXPECT_EQ("E2F8CC913C37CC91", sop);
    // The channel search gives 8, 13 and 18; the fourth packet goes out on the first again.
    const u8 ch[4] = {8, 13, 18, 8};
    const u32 at[8] = {2400, 5950, 9500, 13050, 26950, 30500, 34050, 37600};
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(ch[n % 4], got[n].channel) << n;
        EXPECT_EQ(t0 + at[n], got[n].t_us) << n;
    }
}

TEST_F(CyrfProto, J6ProBindHandshake)
{
    start(PROTOCOL_J6PRO, J6PRO_Cmds, PROTO_CMD_BIND);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> got = packets(3);
    ASSERT_EQ(1u, got.size());
    std::vector<u8> bind = {0x01, 0x01, 0x56};
    bind.insert(bind.end(), mfg, mfg + 6);
    EXPECT_EQ(hex(bind), hex(got[0].payload));
    EXPECT_EQ(0x52, got[0].channel);
    // The receiver answers on 0x53 with byte 0 = 3 and the transmitter's number in bytes 3-8.
    std::vector<u8> reply(15, 0x11);
    reply[0] = 0x03;
    memcpy(&reply[3], mfg, 6);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, reply.data(), 15));
    got = packets(35 + 2 + 6 * 5);
    ASSERT_GE(got.size(), 6u);
    reply[0] = 0x05;
    for (int n = 0; n < 6; n++) {
        EXPECT_EQ(hex(reply), hex(got[n].payload)) << "answer " << n;
        EXPECT_EQ(0x54, got[n].channel);
    }
    packets(30);
    EXPECT_EQ(0, PROTOCOL_Binding());
}

TEST_F(CyrfProto, WflyDataPacketsAndChannelList)
{
    Model.num_channels = 9;
    set_channels({0, 10000, -10000});
    u32 t0 = start(PROTOCOL_WFLY, WFLY_Cmds);
    (void)t0;
    std::vector<EmuRadioEvent> got = packets(50 + 11);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(t0 + 50000, got[0].t_us);
    EXPECT_EQ(t0 + 50000 + 1330, got[1].t_us);          // after packet 1 of the round
    EXPECT_EQ(t0 + 50000 + 1330 + 1555, got[2].t_us);
    // Nine channels: 2 + 2 header bytes and 90 bits from bit 6 of byte 3: 15 bytes and the sum.
    const std::vector<u8> &p = got[0].payload;
    ASSERT_EQ(16u, p.size());
    EXPECT_EQ(9 - 3, p[2]);
    EXPECT_EQ(std::accumulate(p.begin(), p.begin() + 15, 0) & 0xFF, p[15]);
    // Unpack the channels: 499 at 0 %, 499 + 348 and 499 - 348 at the ends.
    auto channel = [&](int k) {
        unsigned v = 0;
        for (int b = 0; b < 10; b++) {
            unsigned bit = 30 + 10 * k + b;
            v |= ((p[bit / 8] >> (bit % 8)) & 1u) << b;
        }
        return v;
    };
    EXPECT_EQ(499u, channel(0));
    EXPECT_EQ(847u, channel(1));
    EXPECT_EQ(151u, channel(2));
    EXPECT_EQ(499u, channel(8));
    // The fourth packet carries the channel list instead: 10 bytes and the sum.
    EXPECT_EQ(11u, got[2].payload.size());
    EXPECT_EQ(0x70, got[2].payload[2]);
    EXPECT_EQ(got[2].payload[6], got[2].payload[7]);    // the first hop channel twice
}

TEST_F(CyrfProto, Wk2801BindCommandMarksOneBeacon)
{
    Model.fixed_id = 0x12345;
    start(PROTOCOL_WK2801, WK2x01_Cmds);
    packets(2 + 2800 * 3 / 1000);               // into the first round of eight
    WK2x01_Cmds(PROTO_CMD_BIND);
    EXPECT_GT(PROTOCOL_Binding(), 8000);
    std::vector<EmuRadioEvent> got = packets(2800 * 13 / 1000);
    ASSERT_GE(got.size(), 13u);
    // The first beacon is the fifth packet from here: it carries the bind mark and ends binding.
    EXPECT_EQ(0xE4, got[4].payload[9]);
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(0x1B, got[12].payload[9]);

    // The bind command does nothing for the other two, nor for a WK2801 without an ID.
    for (unsigned proto : {PROTOCOL_WK2601, PROTOCOL_WK2401, PROTOCOL_WK2801}) {
        Model.fixed_id = proto == PROTOCOL_WK2801 ? 0 : 5;
        start(proto, WK2x01_Cmds);
        packets(2 + 2800 * 3 / 1000);           // the three bind packets
        ASSERT_EQ(0, PROTOCOL_Binding()) << proto;
        WK2x01_Cmds(PROTO_CMD_BIND);
        EXPECT_EQ(0, PROTOCOL_Binding()) << proto;
    }
}

TEST_F(CyrfProto, Wk2601BindEndsWhenTheSticksMove)
{
    Transmitter.mode = 1;
    for (int i = 0; i < EMU_NUM_ANALOG; i++)
        gui.analog[i] = 5;                      // sticks centred
    MIXER_Init();
    start(PROTOCOL_WK2601, WK2x01_Cmds);
    packets(2 + 2800 / 1000);
    ASSERT_NE(0, PROTOCOL_Binding());
    gui.analog[MIXER_MapChannel(INP_ELEVATOR) - 1] = 9;     // +80 %: well past the threshold
    std::vector<EmuRadioEvent> got = packets(2800 * 2 / 1000);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(0xB9, got[0].payload[0]);         // the second bind packet notices the movement
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(0xFF, got[1].payload[13]);        // data from the third packet on
}

// WK2601 in its three channel modes: the extra values A (byte 6, bits 8-9 in byte 9 bits 4-5) and
// B (byte 5, byte 9 bits 6-7) over packet numbers 3, 4 and 5 (s = 0, 1, 2), after the bind packets.
TEST_F(CyrfProto, Wk2601ChannelModes)
{
    struct Case {
        const char *name;
        s16 mode, inv, limit;
        s32 ch3, ch6;
        u8 b2, b4, b7, b8;          // of the s = 0 packet
        u8 b5[3], b6[3], b9[3];
    };
    const Case cases[] = {
        // 5+1: A = channel 7 (0 %: 512) at s = 0 with B = 0; s = 1: B = 0, A = 512; s = 2: both 512.
        {"5+1", 0, 0, 0, 0, -3000, 0x00, 0x00, 0x00, 0x00,
         {0x00, 0x00, 0x00}, {0x00, 0x00, 0x00}, {0x24, 0x25, 0xA6}},
        // Heli, -30 % on channel 6: w = -307; s = 1: A = 307, B = -50 * 1024 / 100 + 1024 = 512.
        {"Heli", 1, 1, -50, 0, -3000, 0x00, 0x00, 0x04, 0x00,
         {0x00, 0x00, 0x00}, {0x00, 0x33, 0x00}, {0x24, 0x95, 0xA6}},
        // Heli, B beyond 1023 is limited; w >= 0 sets byte 8 bit 1.
        {"Heli limit", 1, 0, 100, 0, 3000, 0x00, 0x00, 0x00, 0x02,
         {0x00, 0xFF, 0x00}, {0x00, 0x33, 0x00}, {0x24, 0xD5, 0xA6}},
        // 6+1, channel 3 at -90 %: t = 900 with f3, k = 1023, p = 35160 / 220 + 218 = 377 (0x179);
        // channel 6 +50 %: w = 512; s = 1: B = 512 - 16 * 512 * 159 / 29300 = 468 (0x1D4), A = 0;
        // s = 2: A = 1023, B = 512. Channel 3 in byte 4: p's bit 8 in bit 2, sign bit cleared.
        {"6+1 low", 2, 0, 0, -9000, 5000, 0x79, 0x04, 0x20, 0x00,
         {0x00, 0xD4, 0x00}, {0x00, 0x00, 0xFF}, {0x24, 0x45, 0xB6}},
        // 6+1, channel 3 at +20 %: t = 200, k = 1023 - 204600 / 780 = 761 (0x2F9), p = 218 (0xDA);
        // channel 6 at -10 %: w = 102 with f6; s = 1: B = w.
        {"6+1 high", 2, 0, 0, 2000, -1000, 0xDA, 0x00, 0x04, 0x00,
         {0x00, 0x66, 0x00}, {0x00, 0x00, 0xF9}, {0x24, 0x05, 0xA6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CONFIG_ClearModel();
        Model.fixed_id = 7;
        Model.proto_opts[0] = c.mode, Model.proto_opts[1] = c.inv, Model.proto_opts[2] = c.limit;
        for (auto &ch : Channels)
            ch = 0;
        Channels[2] = c.ch3, Channels[5] = c.ch6;
        start(PROTOCOL_WK2601, WK2x01_Cmds);
        std::vector<EmuRadioEvent> got = packets(2 + 2800 * 6 / 1000);
        ASSERT_GE(got.size(), 6u);
        const std::vector<u8> &p = got[3].payload;
        EXPECT_EQ(c.b2, p[2]);
        EXPECT_EQ(c.b4, p[4]);
        EXPECT_EQ(c.b7, p[7]);
        EXPECT_EQ(c.b8, p[8]);
        for (int s = 0; s < 3; s++) {
            EXPECT_EQ(c.b5[s], got[3 + s].payload[5]) << "s " << s;
            EXPECT_EQ(c.b6[s], got[3 + s].payload[6]) << "s " << s;
            EXPECT_EQ(c.b9[s], got[3 + s].payload[9]) << "s " << s;
            std::vector<u8> check(got[3 + s].payload);
            wk_check(check, 0x3A);
            EXPECT_EQ(hex(check), hex(got[3 + s].payload)) << "s " << s;
        }
    }
}

TEST_F(CyrfProto, J6ProWrongReplySendsTheBindPacketAgain)
{
    Model.fixed_id = 0x01020304;                // XORed into the first four bytes of the number
    u32 t0 = start(PROTOCOL_J6PRO, J6PRO_Cmds, PROTO_CMD_BIND);
    std::vector<u8> bind = {0x01, 0x01, 0x56, (u8)(mfg[0] ^ 4), (u8)(mfg[1] ^ 3), (u8)(mfg[2] ^ 2),
                            (u8)(mfg[3] ^ 1), mfg[4], mfg[5]};
    std::vector<EmuRadioEvent> got = packets(3);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(hex(bind), hex(got[0].payload));
    // A reply with the chip's own number, not the one the bind packet carried, is refused; the
    // listening window ends 30 ms after the packet left and the bind packet goes out 0.5 ms later.
    std::vector<u8> reply(15, 0);
    reply[0] = 0x03;
    memcpy(&reply[3], mfg, 6);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, reply.data(), 15));
    got = packets(34);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(t0 + 2400 + 3000 + 30000 + 500, got[0].t_us);
    EXPECT_EQ(hex(bind), hex(got[0].payload));
    EXPECT_EQ(0x52, got[0].channel);
    EXPECT_EQ(-1, PROTOCOL_Binding());
}

namespace {

// The WFLY link address: 0xB2C54A2F stirred by the serial number, the fixed ID's bytes when it is
// set, then four zeros; bytes 1-3 of the result.
std::vector<u8> wfly_addr(u32 fixed_id)
{
    u32 s = serial_seeded(0xB2C54A2F, fixed_id);
    return {0, (u8)(s >> 8), (u8)(s >> 16), (u8)(s >> 24)};
}

std::vector<u8> wfly_bind_packet(const std::vector<u8> &addr)
{
    std::vector<u8> p = unhex("1CA7600404BF1315C5408A37E0E803A3");
    p[5] = addr[2], p[6] = addr[3], p[7] = (u8)((addr[1] & 3) * 3 + 12);
    p[15] = (u8)std::accumulate(p.begin(), p.begin() + 15, 0);
    return p;
}

} // namespace

TEST_F(CyrfProto, WflyBindHandshake)
{
    Model.fixed_id = 0x2468;
    std::vector<u8> addr = wfly_addr(0x2468);
    std::vector<u8> bind = wfly_bind_packet(addr);
    u32 t0 = start(PROTOCOL_WFLY, WFLY_Cmds, PROTO_CMD_BIND);
    EXPECT_GT(PROTOCOL_Binding(), 1000000);
    std::vector<EmuRadioEvent> got = packets(51);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(t0 + 50000, got[0].t_us);
    EXPECT_EQ(9, got[0].channel);
    EXPECT_EQ(hex(bind), hex(got[0].payload));
    // No reply: listening starts 2.5 ms later and lasts ten polls of 0.7 ms, then the abort and
    // 0.2 ms to the next bind packet.
    u32 t1 = t0 + 50000 + 2500 + 7000 + 200;
    got = packets((t1 - HEADLESS_NowUs()) / 1000 + 1);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(t1, got[0].t_us);

    // A reply with a wrong sum is ignored; one that passes, not yet final, becomes the bind packet.
    std::vector<u8> bad(bind), next(bind);
    bad[15] ^= 1;
    next[2] = 0x61, next[3] = 0x05, next[9] = 0x41;     // 12 of 15 bytes still match
    next[15] = (u8)std::accumulate(next.begin(), next.begin() + 15, 0);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, bad.data(), 16));
    got = packets(4);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(t1 + 2500 + 700 + 200, got[0].t_us);
    EXPECT_EQ(hex(bind), hex(got[0].payload));
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, next.data(), 16));
    got = packets(4);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(hex(next), hex(got[0].payload));
    EXPECT_NE(0, PROTOCOL_Binding());

    // The final reply (byte 2 = 100) ends binding; the data phase starts 10 ms later with the
    // address as CRC seed and in bytes 0-1.
    std::vector<u8> done(next);
    done[2] = 100;
    done[15] = (u8)std::accumulate(done.begin(), done.begin() + 15, 0);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, done.data(), 16));
    u32 t2 = got[0].t_us + 2500 + 700;
    got = packets(14);
    EXPECT_EQ(0, PROTOCOL_Binding());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(t2 + 10000, got[0].t_us);
    EXPECT_EQ(addr[2], got[0].payload[0]);
    EXPECT_EQ(addr[3], got[0].payload[1]);
    EXPECT_EQ(addr[2], EMURADIO_Register(EMURADIO_CYRF6936, 0x15));
    EXPECT_EQ(addr[3], EMURADIO_Register(EMURADIO_CYRF6936, 0x16));
}

TEST_F(CyrfProto, WflyBindEndsAfter1500Packets)
{
    start(PROTOCOL_WFLY, WFLY_Cmds, PROTO_CMD_BIND);
    // An answer-less round is 2.5 + 7 + 0.2 ms; the receive-error flag ends listening at once.
    EMURADIO_SetFault(EMURADIO_CYRF6936, EMURADIO_FAULT_RX_ERROR, 1);
    std::vector<u8> junk(16, 0x55);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, junk.data(), 16));
    std::vector<EmuRadioEvent> got = packets(50 + 4);
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(got[0].t_us + 2500 + 700 + 200, got[1].t_us);
    EMURADIO_SetFault(EMURADIO_CYRF6936, EMURADIO_FAULT_RX_ERROR, 0);
    got = packets(9700 * 1498 / 1000 + 6);
    std::vector<EmuRadioEvent> bind, data;
    for (const EmuRadioEvent &e : got)
        (e.channel == 9 ? bind : data).push_back(e);
    EXPECT_EQ(1498u, bind.size());
    EXPECT_EQ(0, PROTOCOL_Binding());
    ASSERT_FALSE(data.empty());                 // the data phase starts 2.5 ms after the last one
    EXPECT_EQ(bind.back().t_us + 2500, data[0].t_us);
}

// Each channel as the receiver reads it: 499 + 348 per 100 %, kept within the 10 bits.
TEST_F(CyrfProto, WflyChannelValuesAndHops)
{
    Model.num_channels = 9;
    Model.proto_opts[0] = -20;
    const s32 in[9] = {0, 10000, -10000, 15000, -15000, 25000, -25000, 5000, -1};
    const unsigned want[9] = {499, 847, 151, 1021, 0, 1023, 0, 673, 499};
    for (int i = 0; i < 9; i++)
        Channels[i] = in[i];
    start(PROTOCOL_WFLY, WFLY_Cmds);
    std::vector<EmuRadioEvent> got = packets(50 + 12);
    ASSERT_GE(got.size(), 5u);
    const std::vector<u8> &p = got[0].payload;
    ASSERT_EQ(16u, p.size());
    for (int k = 0; k < 9; k++) {
        unsigned v = 0;
        for (int b = 0; b < 10; b++) {
            unsigned bit = 30 + 10 * k + b;
            v |= ((p[bit / 8] >> (bit % 8)) & 1u) << b;
        }
        EXPECT_EQ(want[k], v) << "channel " << k + 1;
    }
    EXPECT_EQ(0, p[3] & 0x3F);                          // packet 1 >> 2
    // The hop list: c, c + 30, c + 45 and the fourth channel; packets 1-4 use entries 1, 2, 3, 0.
    const std::vector<u8> &list = got[2].payload;
    u8 c = list[6];
    EXPECT_TRUE(c >= 10 && c <= 24 && c % 3 != 0) << (int)c;
    EXPECT_EQ(hex({0x70, 0x04, 0x00, 0x04, c, c, (u8)(c + 30), (u8)(c + 45)}),
              hex(std::vector<u8>(list.begin() + 2, list.begin() + 10)));
    std::vector<u8> addr = wfly_addr(0);
    const u8 hops[4] = {(u8)(c + 30), (u8)(c + 45), (u8)((addr[1] & 3) * 3 + 12), c};
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(hops[n], got[n].channel) << n;
    // "Freq-Fine" -20: TX offset 1345 = 0x541.
    EXPECT_EQ(0x41, EMURADIO_Register(EMURADIO_CYRF6936, 0x1B));
    EXPECT_EQ(0x05, EMURADIO_Register(EMURADIO_CYRF6936, 0x1C));
    // Changed power and trim are followed from the next packet on.
    Model.tx_power = TXPOWER_100mW;
    Model.proto_opts[0] = 300;
    got = packets(3);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(TXPOWER_100mW, got[0].power);
    EXPECT_EQ(0x81, EMURADIO_Register(EMURADIO_CYRF6936, 0x1B));    // 1665 = 0x681
    EXPECT_EQ(0x06, EMURADIO_Register(EMURADIO_CYRF6936, 0x1C));
}

// The data packet's size follows the model's channel count: at least 4, up to the 12-channel form.
// The bytes are read from the transmit buffer burst, as the emulated chip keeps 16 bytes of a packet.
TEST_F(CyrfProto, WflyPacketSizeByChannelCount)
{
    const struct { u8 num; u8 field; size_t size; } cases[] = {
        {1, 1, 10}, {4, 1, 10}, {5, 2, 11}, {9, 6, 16}, {12, 9, 20},    // 4 + ceil((10n - 2) / 8) + 1
    };
    for (const auto &c : cases) {
        Model.num_channels = c.num;
        for (int i = 0; i < 12; i++)
            Channels[i] = 10000;                // every value 847: bits set up to the last channel
        start(PROTOCOL_WFLY, WFLY_Cmds);
        EMURADIO_TakeTransfers();
        ASSERT_EQ(1u, packets(51).size()) << (int)c.num;
        std::vector<u8> p;
        for (const EmuRadioTransfer &t : EMURADIO_TakeTransfers())
            if (!t.out.empty() && t.out[0] == (0x20 | 0x80))
                p.assign(t.out.begin() + 1, t.out.end());
        ASSERT_EQ(c.size, p.size()) << (int)c.num;
        EXPECT_EQ(c.size, (size_t)EMURADIO_Register(EMURADIO_CYRF6936, 0x01)) << (int)c.num;
        EXPECT_EQ(c.field, p[2]) << (int)c.num;
        EXPECT_EQ(std::accumulate(p.begin(), p.end() - 1, 0) & 0xFF, p.back()) << (int)c.num;
        unsigned last = 30 + 10 * (c.num < 4 ? 4 : c.num) - 1;  // channel value 847 ends in a 1 bit
        EXPECT_TRUE(p[last / 8] >> (last % 8) & 1) << (int)c.num;
    }
}
