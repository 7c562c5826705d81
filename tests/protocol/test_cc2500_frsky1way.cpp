// The one-way FrSky D8 protocol ("Frsky-V8") on the emulated CC2500, in virtual time: bind packets,
// data packets byte for byte with their checksums, the hop sequence, the cycle of channel groups,
// timing, power and trims. Its register set is checked beside the two-way one.
#include "protocol/support/frsky.h"
#include <algorithm>
#include "protocol/interface.h"

namespace {

// The reflected CRC-8 of the ID: seed reversed, bits shifted out to the right, 0x83 folded in.
u8 ref_crc8_le(u8 seed, const std::vector<u8> &bytes)
{
    unsigned crc = 0;
    for (int b = 0; b < 8; b++)
        if (seed >> b & 1)
            crc |= 0x80u >> b;
    for (u8 byte : bytes)
        for (int bit = 0; bit < 8; bit++) {
            unsigned in = (crc ^ (byte >> bit)) & 1;
            crc = (crc >> 1) ^ (in ? 0x83 : 0);
        }
    return (u8)crc;
}

class Frsky1Way : public FrskyTest {
protected:
    u16 id = 0;
    u8 id_crc = 0;
    void SetUp() override
    {
        FrskyTest::SetUp();
        u32 a = ref_id_source();
        id = (u16)(a & 0x7FFF);
        id_crc = ref_crc8_le(0x6B, {(u8)(a >> 8 & 0x7F), (u8)id});
    }
};

TEST_F(Frsky1Way, ChecksumsOfKnownInputs)
{
    // CRC-8 of "123456789" from 0: the polynomial's published check value.
    EXPECT_EQ(0xF4, ref_crc8(0, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    // The reflected form, worked by hand: seed bit 0 becomes bit 7; the byte 0x01 shifted out with
    // 0x83 folded in after each 1: 83 C2 61 B3 DA 6D B5 D9.
    EXPECT_EQ(0x80, ref_crc8_le(0x01, {}));
    EXPECT_EQ(0xD9, ref_crc8_le(0x00, {0x01}));
}

TEST_F(Frsky1Way, BindPacketsOnChannelZeroThenData)
{
    start(PROTOCOL_FRSKY1WAY, true);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> p = packets(201);
    ASSERT_EQ(201u, p.size());
    std::vector<u8> first = {
        0x0E, 0x03, 0x01,                   // length, bind packet
        (u8)id, (u8)(id >> 8),              // 15-bit ID
        0x00,                               // first hop slot announced
        6, 11, 16, 21, 26,                  // chip channels of slots 0-4 (slot * 5 + 6)
        0, 0, 0,
    };
    first.push_back(ref_crc8(0x93, first));
    EXPECT_EQ(hex(first), hex(p[0].payload));
    for (int i = 0; i < 200; i++) {
        SCOPED_TRACE(i);
        unsigned k = (unsigned)(i % 10) * 5;
        EXPECT_EQ(0, p[i].channel);
        EXPECT_EQ(t_start + 10000 + 53460 * (u32)i, p[i].t_us);
        EXPECT_EQ(k, p[i].payload[5]);
        EXPECT_EQ(k * 5 + 6, p[i].payload[6]);
        EXPECT_EQ((k + 4) * 5 + 6, p[i].payload[10]);
    }
    // The 201st slot ends binding with the first data packet.
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(t_start + 10000 + 53460 * 200, p[200].t_us);
    EXPECT_EQ(0x0F, p[200].payload[5]);
}

TEST_F(Frsky1Way, DataPacketsHopsAndChannelGroups)
{
    Model.num_channels = 6;
    const s32 in[6] = {10000, -10000, 0, 5000, -2500, 15000};
    for (int i = 0; i < 6; i++)
        Channels[i] = in[i];
    start(PROTOCOL_FRSKY1WAY);
    Model.tx_power = TXPOWER_150mW;     // taken up by the fifth packet of a cycle
    std::vector<EmuRadioEvent> p = packets(10);
    ASSERT_EQ(10u, p.size());
    // First packet: seed 1 * 170 = 170 (0x00AA), slot 170 % 50 = 20, chip channel 106.
    std::vector<u8> first = {
        0x0E, (u8)id, (u8)(id >> 8),
        0xAA, 0x00,                         // hop seed
        0x0F,                               // channels 1-4
        0x22, 0x0B, 0x72, 0x06,             // 2850, 1650 (low byte first)
        0xCA, 0x08, 0xF6, 0x09,             // 2250, 2550
    };
    first.push_back(ref_crc8(id_crc, first));
    EXPECT_EQ(hex(first), hex(p[0].payload));
    EXPECT_EQ(106, p[0].channel);

    const u8 flags[5] = {0x0F, 0xF0, 0x0F, 0xF0, 0x00};
    // Channels 5-8: 2250 - 150 = 2100, 2250 + 900 = 3150, then 2250 twice (not in the model).
    const u16 high[4] = {2100, 3150, 2250, 2250};
    const u16 low[4] = {2850, 1650, 2250, 2550};
    u32 seed = 1;
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        seed = seed * 170 % 30323;
        const std::vector<u8> &b = p[i].payload;
        EXPECT_EQ((seed & 0xFF) % 50 * 5 + 6, p[i].channel);
        EXPECT_EQ(seed, (u32)(b[3] | b[4] << 8));
        EXPECT_EQ(flags[i % 5], b[5]);
        const u16 *want = flags[i % 5] == 0xF0 ? high : low;
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(want[c], b[6 + 2 * c] | b[7 + 2 * c] << 8) << c;
        EXPECT_EQ(ref_crc8(id_crc, std::vector<u8>(b.begin(), b.begin() + 14)), b[14]);
        EXPECT_EQ(t_start + 10000 + 9006 * (u32)i, p[i].t_us);
        EXPECT_EQ(i < 4 ? 0x57 : 0xFF, p[i].power);
    }
}

TEST_F(Frsky1Way, TrimsFollowTheOptions)
{
    start(PROTOCOL_FRSKY1WAY);
    EXPECT_EQ(0x9D, EMURADIO_Register(EMURADIO_CC2500, CC2500_0F_FREQ0));   // coarse 0 - 99
    Model.proto_opts[0] = 3;            // Freq-Fine
    Model.proto_opts[1] = 5;            // Freq-Coarse
    std::vector<std::string> out = out_hex(transfers_for(30));
    EXPECT_EQ(1, std::count(out.begin(), out.end(), "0C03"));
    EXPECT_EQ(1, std::count(out.begin(), out.end(), "0FA2"));  // 5 - 99 = -94
}

TEST_F(Frsky1Way, Answers)
{
    Model.protocol = PROTOCOL_FRSKY1WAY;
    PROTOCOL_Load();
    EXPECT_EQ(8, PROTOCOL_NumChannels());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(-1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(0x00123456u, PROTOCOL_CurrentID());
    const char **opts = PROTOCOL_GetOptions();
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("Freq-Fine", opts[0]);
    EXPECT_STREQ("Freq-Coarse", PROTOCOL_NextOption(opts)[0]);
}

} // namespace
