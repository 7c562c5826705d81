// The S-FHSS protocol in virtual time through the radio capture: chip set-up, the calibration of
// the 30 hop channels, data and failsafe packets byte for byte, the hop sequence and the pair of
// packets per 6.8 ms.
#include <string.h>
#include <algorithm>
#include <string>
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

// The emulated board's serial number (no transmitter ID set).
const u8 serial[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
// The first data packet: after the 10 ms start delay, one step to tune channel 0 and 30 calibration
// steps of 2 ms.
const u32 FIRST_DATA_US = 10000 + 2000 + 30 * 2000;

// The 16 bits of the ID, stirred from the serial number and the fixed ID.
u16 id_bits(u32 fixed_id)
{
    u32 s = 0x7649ECA9;
    for (u8 b : serial)
        rand32_r(&s, b);
    for (int i = 0; i < 4; i++)
        rand32_r(&s, (u8)(fixed_id >> (8 * i)));
    return (u16)rand32_r(&s, 0);
}

// The 17-bit word as a string of bits, built the long way: the first bit is the inverse of d's bit
// 0, then d's bits from bit 0; after seven equal bits in a row the next one is inverted.
u16 spread(u16 d)
{
    std::string bits(1, (d & 1) ? '0' : '1');
    for (int i = 0; i < 16; i++) {
        char b = ((d >> i) & 1) ? '1' : '0';
        size_t n = bits.size();
        if (n >= 7 && bits.compare(n - 7, 7, std::string(7, b)) == 0)
            b = b == '1' ? '0' : '1';
        bits += b;
    }
    return (u16)std::stoul(bits.substr(1), nullptr, 2);   // bits 0-15 of the word
}

// A seed of the default generator whose next draw gives the hopping code wanted.
u32 seed_for_code(u8 code)
{
    for (u32 seed = 1;; seed++) {
        u32 s = seed;
        if (rand32_r(&s, 0) % 28 == code)
            return seed;
    }
}

u16 value_of(s32 ch)
{
    s32 v = 1520 - ch * 410 / 10000;
    return (u16)std::min<s32>(2135, std::max<s32>(905, v));
}

std::vector<u8> packet(u16 id, u8 chan, const u16 w[4], u8 code, u8 f)
{
    return {0x81, (u8)(id >> 8), (u8)id, 0, 0,
            (u8)(chan << 3 | (w[0] >> 9 & 7)), (u8)(w[0] >> 1), (u8)(w[0] << 7 | (w[1] >> 5 & 0x7F)),
            (u8)(w[1] << 3 | (w[2] >> 9 & 7)), (u8)(w[2] >> 1), (u8)(w[2] << 7 | (w[3] >> 5 & 0x7F)),
            (u8)(w[3] << 3 | (code >> 2 & 7)), (u8)(code << 6 | f)};
}

// The value of the packet's first channel.
u16 first_value(const std::vector<u8> &p)
{
    return (u16)((p[5] & 7) << 9 | p[6] << 1 | p[7] >> 7);
}

class Sfhss : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = 18;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_30mW;      // PATABLE 0xE7
        Model.fixed_id = 4242;
    }
    // Starts with the hopping code given and runs into the data phase.
    u32 start_with(u8 code)
    {
        rand_seed = seed_for_code(code);
        u32 t0 = start();
        run(FIRST_DATA_US / 1000 - 1);
        return t0;
    }
};

} // namespace

TEST_F(Sfhss, ChipSetUp)
{
    const std::vector<std::string> want = {
        "30", "022F", "002F", "8E00",   // reset: strobe, idle pins, FREQ1 read
        "36",                           // idle
        // Registers 0x00-0x26 in one burst: IOCFG2-0, FIFOTHR, SYNC1-0, PKTLEN, PKTCTRL1-0, ADDR,
        // CHANNR, FSCTRL1-0, FREQ2-0; MDMCFG4-0, DEVIATN, MCSM2-0, FOCCFG, BSCFG, AGCCTRL2-0,
        // WOREVT1-0; WORCTRL, FREND1-0, FSCAL3-0.
        "402F2E2F07D3910D040C291006005C4EC4" "7C4383233B44070C081D1C434091576B" "F8B610EA0A1111",
        "002F", "026F",                 // transmit pins
        "3EE7",                         // the model's power, forced once
    };
    EXPECT_EQ(want, bus([] { SFHSS_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(Sfhss, CalibratesThirtyChannelsThenLoadsTheStoredCalibration)
{
    u32 t0 = start();
    HEADLESS_Advance(FIRST_DATA_US / 1000 - 1);
    std::vector<std::string> cal;
    std::vector<u32> times;
    for (const EmuRadioTransfer &t : EMURADIO_TakeTransfers()) {
        if (t.out.size() == 2 && t.out[0] == 0x0A) {
            cal.push_back(hex(t.out));
            times.push_back(t.t_us - t0);
        }
    }
    // Channel c (CHANNR c * 6 + 16) is tuned for its calibration 10 ms + 2 ms * c after the start.
    ASSERT_EQ(30u, cal.size());
    for (int c = 0; c < 30; c++) {
        EXPECT_EQ(hex({0x0A, (u8)(c * 6 + 16)}), cal[c]);
        EXPECT_EQ(10000u + 2000u * c, times[c]);
    }
    // The first data packet: idle, channel 0, the calibration read back, then the packet.
    std::vector<std::string> b = bus([] { run(1); });
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ("36", b[0]);
    EXPECT_EQ("0A10", b[1]);
    EXPECT_EQ("63EA0A11", b[2]);    // FSCAL3-FSCAL1 as the chip reported them
}

TEST_F(Sfhss, PairsOfPacketsCarryChannelsOneToFourAndFiveToEight)
{
    const s32 ch[8] = {10000, -10000, 0, 5000, 15000, -15000, 20000, -1234};
    for (int i = 0; i < 8; i++)
        Channels[i] = ch[i];
    u32 t0 = start_with(9);
    std::vector<EmuRadioEvent> got = run(3 * 7);
    ASSERT_GE(got.size(), 6u);
    const u16 id = spread(id_bits(4242));
    u16 lo[4], hi[4];
    for (int i = 0; i < 4; i++) {
        lo[i] = value_of(ch[i]);
        hi[i] = value_of(ch[4 + i]);
    }
    // counter 0, 1 / 1, 2 / 2, 3: an odd counter carries channels 5-8 (flag 8); flag 2 is set
    // outside the failsafe window; flag 1 marks the second packet of the pair.
    const struct { const u16 *w; u8 f; } want[6] = {
        {lo, 0x02}, {hi, 0x0B}, {hi, 0x0A}, {lo, 0x03}, {lo, 0x02}, {hi, 0x0B},
    };
    u8 chan = 0;
    for (int n = 0; n < 6; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(hex(packet(id, chan, want[n].w, 9, want[n].f)), hex(got[n].payload));
        EXPECT_EQ(chan * 6 + 16, got[n].channel);
        EXPECT_EQ(0xE7, got[n].power);
        EXPECT_EQ(t0 + FIRST_DATA_US + 6800u * (n / 2) + (n % 2 ? 1630u : 0u), got[n].t_us);
        if (n % 2)
            chan = (u8)((chan + 9 + 2) % 31);   // no wrap to exactly 30 in these steps
    }
}

TEST_F(Sfhss, HopSequenceWrapsPastThirty)
{
    // With code 0 every step is +2: 0, 2 ... 28, then 30 steps on once more to 32 - 31 = 1, then
    // 1, 3 ... 29, and 31 - 31 = 0.
    start_with(0);
    std::vector<EmuRadioEvent> got = run(31 * 7);
    ASSERT_GE(got.size(), 62u);
    for (int pair = 0; pair < 30; pair++) {
        int want = pair < 15 ? 2 * pair : 2 * (pair - 15) + 1;
        EXPECT_EQ(want * 6 + 16, got[2 * pair].channel) << "pair " << pair;
        EXPECT_EQ(want * 6 + 16, got[2 * pair + 1].channel) << "pair " << pair;
        EXPECT_EQ(want, got[2 * pair].payload[5] >> 3) << "pair " << pair;
    }
    EXPECT_EQ(16, got[60].channel);
}

TEST_F(Sfhss, ChannelEncoding)
{
    const struct { s32 in; u16 out; } cases[] = {
        {0, 1520}, {10000, 1110}, {-10000, 1930}, {15000, 905}, {-15000, 2135}, {20000, 905}, {-20000, 2135},
        {1, 1520}, {-244, 1530},
    };
    for (const auto &c : cases) {
        Channels[0] = c.in;
        start_with(3);
        std::vector<EmuRadioEvent> got = run(1);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(c.out, first_value(got[0].payload)) << c.in;
    }
}

TEST_F(Sfhss, FailsafePacketsAtTheEndOfTheCounterCycle)
{
    Model.num_channels = 6;
    struct { int ch; s8 fs; } fs[] = {{0, -100}, {3, -125}, {4, 50}, {6, 100}};
    for (auto &f : fs) {
        Model.limits[f.ch].flags |= CH_FAILSAFE_EN;
        Model.limits[f.ch].failsafe = f.fs;
    }
    start_with(5);
    std::vector<EmuRadioEvent> got = run(1021 * 7);
    ASSERT_GE(got.size(), 2044u);
    const u16 id = spread(id_bits(4242));
    auto chan_of = [](const EmuRadioEvent &e) { return (u8)(e.payload[5] >> 3); };
    // Pair 1020: counters 1020 (even, channels 1-4) and 1021 (odd, channels 5-8), both failsafe.
    // -100 % gives 3072 + 409, -125 % 3584 cut to 3583, +50 % 3072 - 204; a channel without
    // failsafe 1024, the third of the lower half with bit 11 (3072); channel 7 lies beyond the
    // model's six channels.
    const u16 lower[4] = {3481, 1024, 1024 | 0x800, 3583};
    const u16 upper[4] = {2868, 1024, 1024, 1024};
    EXPECT_EQ(hex(packet(id, chan_of(got[2040]), lower, 5, 0x04)), hex(got[2040].payload));
    EXPECT_EQ(hex(packet(id, chan_of(got[2041]), upper, 5, 0x0D)), hex(got[2041].payload));
    // Pair 1021: counter 1021 with f = 0 is odd, 1022 with f = 1 too: ordinary packets without
    // flag 2. Pair 1022 is failsafe again, and pair 1023 ends with the counter back at 0.
    EXPECT_EQ(0x08, got[2042].payload[12] & 0x0F);
    EXPECT_EQ(0x01, got[2043].payload[12] & 0x0F);
    EXPECT_EQ(value_of(0), first_value(got[2043].payload));
    EXPECT_EQ(0x04, got[2044].payload[12] & 0x0F);
    EXPECT_EQ(0x03, got[2047].payload[12] & 0x0F);
}

TEST_F(Sfhss, OptionsAndPowerApplyBetweenPairs)
{
    start_with(1);
    Model.proto_opts[0] = 5;        // Freq-Fine
    Model.proto_opts[1] = -3;       // Freq-Coarse
    Model.tx_power = TXPOWER_1mW;   // PATABLE 0x46
    std::vector<EmuRadioEvent> got = run(7 + 2);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(0xE7, got[1].power);
    EXPECT_EQ(0x46, got[2].power);
    EXPECT_EQ(5, EMURADIO_Register(EMURADIO_CC2500, 0x0C));        // FSCTRL0
    EXPECT_EQ(0xC1, EMURADIO_Register(EMURADIO_CC2500, 0x0F));     // FREQ0: 0xC4 - 3
}

TEST_F(Sfhss, TxIdHasNoLongRuns)
{
    // Fixed IDs whose 16 bits hold runs of eight or more equal bits, and ordinary ones.
    std::vector<u32> ids = {0, 1, 4242};
    for (u32 f = 1; ids.size() < 6; f++) {
        u16 d = id_bits(f);
        if ((d & 0xFF) == 0 || (d & 0xFF00) == 0xFF00)
            ids.push_back(f);
    }
    for (u32 f : ids) {
        Model.fixed_id = f;
        start_with(0);
        std::vector<EmuRadioEvent> got = run(1);
        ASSERT_EQ(1u, got.size());
        u16 id = spread(id_bits(f));
        EXPECT_EQ(id >> 8, got[0].payload[1]) << f;
        EXPECT_EQ(id & 0xFF, got[0].payload[2]) << f;
    }
}

TEST_F(Sfhss, Answers)
{
    start();
    EXPECT_EQ(1, SFHSS_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(100).empty());
    EXPECT_EQ(1, SFHSS_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(8, SFHSS_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(8, SFHSS_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS));
    EXPECT_EQ(4242, SFHSS_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_EQ(-1, SFHSS_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    const char **opts = (const char **)SFHSS_Cmds(PROTO_CMD_GET_OPTIONS);
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("Freq-Fine", opts[0]);
    EXPECT_TRUE(PROTOCOL_OptionIsNumeric(opts));
    EXPECT_STREQ("Freq-Coarse", PROTOCOL_NextOption(opts)[0]);
}
