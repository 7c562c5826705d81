// The two-way FrSky D8 protocol ("Frsky") on the emulated CC2500, in virtual time: the register sets
// of both D8 protocols, bind and data packets, the hop order and the slot timing, telemetry frames
// fed through the receive injection, the sample frames, and the options.
#include "protocol/support/frsky.h"
#include <algorithm>
#include "protocol/interface.h"

namespace {

class Frsky2Way : public FrskyTest {
protected:
    u32 id = 0;
    void SetUp() override
    {
        FrskyTest::SetUp();
        id = ref_id_source();
        Model.proto_opts[3] = 10;       // AD2GAIN
    }
    u8 id_lo() const { return (u8)id; }
    u8 id_hi() const { return (u8)(id >> 8); }
    // A receiver's frame (length byte first) as it goes on air; the chip adds RSSI 0x00, LQI 0x80.
    std::vector<u8> frame(u8 a1, u8 a2, u8 rssi) const
    {
        std::vector<u8> f = {0x11, id_lo(), id_hi(), a1, a2, rssi};
        f.resize(18, 0);
        return f;
    }
};

// Hop channel of index i: i * 30 modulo 235, one up for 3, 23 and 47, none past the table.
u8 hop(unsigned i)
{
    if (i >= 48)
        return 0;
    return (u8)(i * 30 % 235 + (i == 3 || i == 23 || i == 47));
}

// The D8 register set, in the order written: register, one-way value, two-way value.
struct RegRow { u8 reg, v8, twoway; };
const RegRow d8_regs[] = {
    {0x17, 0x0C, 0x0C},     // MCSM1: stay receiving after a packet, idle after sending
    {0x18, 0x18, 0x18},     // MCSM0: calibrate when leaving idle
    {0x06, 0xFF, 0x19},     // PKTLEN: longest packet
    {0x07, 0x04, 0x04},     // PKTCTRL1: append RSSI and LQI
    {0x08, 0x05, 0x05},     // PKTCTRL0: variable length, CRC
    {0x3E, 0xFE, 0xFF},     // PATABLE
    {0x0B, 0x08, 0x08},     // FSCTRL1: IF frequency
    {0x0C, 0x00, 0x00},     // FSCTRL0: fine trim 0
    {0x0D, 0x5C, 0x5C},     // FREQ2
    {0x0E, 0x58, 0x76},     // FREQ1
    {0x0F, 0x9D, 0x27},     // FREQ0: coarse 0 - 99 (one-way), 0 + 39 (two-way)
    {0x10, 0xAA, 0xAA},     // MDMCFG4
    {0x11, 0x10, 0x39},     // MDMCFG3
    {0x12, 0x93, 0x11},     // MDMCFG2
    {0x13, 0x23, 0x23},     // MDMCFG1
    {0x14, 0x7A, 0x7A},     // MDMCFG0
    {0x15, 0x41, 0x42},     // DEVIATN
    {0x19, 0x16, 0x16},     // FOCCFG
    {0x1A, 0x6C, 0x6C},     // BSCFG
    {0x1B, 0x43, 0x03},     // AGCCTRL2 (two-way: 0x43 while binding)
    {0x1C, 0x40, 0x40},     // AGCCTRL1
    {0x1D, 0x91, 0x91},     // AGCCTRL0
    {0x21, 0x56, 0x56},     // FREND1
    {0x22, 0x10, 0x10},     // FREND0
    {0x23, 0xA9, 0xA9},     // FSCAL3
    {0x24, 0x0A, 0x0A},     // FSCAL2
    {0x25, 0x00, 0x00},     // FSCAL1
    {0x26, 0x11, 0x11},     // FSCAL0
    {0x29, 0x59, 0x59},     // FSTEST
    {0x2C, 0x88, 0x88},     // TEST2
    {0x2D, 0x31, 0x31},     // TEST1
    {0x2E, 0x0B, 0x0B},     // TEST0
    {0x03, 0x07, 0x07},     // FIFOTHR
    {0x09, 0x00, 0x00},     // ADDR
};

std::vector<std::string> d8_register_set(int two_way, int bind)
{
    // Chip reset: strobe SRES, amplifier pins idle, FREQ1 read back.
    std::vector<std::string> v = {"30", "022F", "002F", "8E00"};
    for (const RegRow &r : d8_regs) {
        u8 val = two_way ? r.twoway : r.v8;
        if (two_way && bind && r.reg == 0x1B)
            val = 0x43;
        v.push_back(hex({r.reg, val}));
    }
    v.insert(v.end(), {"002F", "026F", "3E57", "36"});     // transmit pins, power 3mW, idle
    return v;
}

TEST_F(Frsky2Way, RegisterSetsOfBothD8Protocols)
{
    EXPECT_EQ(d8_register_set(0, 0), bus([] { FRSKY1WAY_Cmds(PROTO_CMD_INIT); }));
    for (int bind : {0, 1}) {
        std::vector<std::string> want = d8_register_set(1, bind);
        want.insert(want.end(), {
            hex({0x09, bind ? (u8)0x03 : id_lo()}),     // ADDR: 0x03 while binding, else the ID
            "0704",                                     // PKTCTRL1
            "36",                                       // idle
            "0A00",                                     // CHANNR 0
            "2389",                                     // FSCAL3
            "3A",                                       // flush the receive FIFO
        });
        EXPECT_EQ(want, bus([&] { FRSKY2WAY_Cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT); })) << bind;
    }
}

TEST_F(Frsky2Way, HopChannelTable)
{
    const struct { unsigned i; u8 ch; } cases[] = {
        {0, 0}, {1, 30}, {2, 60}, {3, 91}, {4, 120}, {7, 210}, {8, 5}, {23, 221}, {46, 205}, {47, 1},
    };
    start(PROTOCOL_FRSKY2WAY, true);
    std::vector<EmuRadioEvent> p = packets(10);
    ASSERT_EQ(10u, p.size());
    // Bind packets announce the hop table five entries at a time; the last one reaches 48 and 49.
    std::vector<u8> table(50);
    for (const EmuRadioEvent &e : p)
        for (int j = 0; j < 5; j++)
            table[e.payload[5] + j] = e.payload[6 + j];
    for (auto &c : cases)
        EXPECT_EQ(c.ch, table[c.i]) << c.i;
    EXPECT_EQ(0, table[48]);
    EXPECT_EQ(0, table[49]);
}

TEST_F(Frsky2Way, BindPacketsThenData)
{
    start(PROTOCOL_FRSKY2WAY, true);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> p = packets(11);
    ASSERT_EQ(11u, p.size());
    const std::vector<u8> first = {
        0x11, 0x03, 0x01,               // length, bind packet
        id_lo(), id_hi(),               // transmitter ID
        0x00,                           // first hop index announced
        0, 30, 60, 91, 120,             // hop channels 0-4
        0, 0, 0, 0, 0, 0,
        0x01,
    };
    EXPECT_EQ(hex(first), hex(p[0].payload));
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, p[i].channel);
        EXPECT_EQ(t_start + 10000 + 9000 * (u32)i, p[i].t_us);
        EXPECT_EQ((i % 10) * 5, p[i].payload[5]);
        for (int j = 0; j < 5; j++)
            EXPECT_EQ(hop(p[i].payload[5] + j), p[i].payload[6 + j]);
    }
    // The eleventh slot ends binding and sends the first data packet, on hop 1.
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(t_start + 10000 + 90000, p[10].t_us);
    EXPECT_EQ(0x01, p[10].payload[5]);
    EXPECT_EQ(1, p[10].payload[3]);
    EXPECT_EQ(hop(1), p[10].channel);
    EXPECT_EQ(0x03, EMURADIO_Register(EMURADIO_CC2500, CC2500_1B_AGCCTRL2));   // data settings again
    EXPECT_EQ(id_lo(), EMURADIO_Register(EMURADIO_CC2500, CC2500_09_ADDR));
}

TEST_F(Frsky2Way, DataPacketByteForByte)
{
    Model.num_channels = 6;
    const s32 in[6] = {10000, -10000, 0, 5000, -15000, 2500};
    for (int i = 0; i < 6; i++)
        Channels[i] = in[i];
    start(PROTOCOL_FRSKY2WAY);
    std::vector<EmuRadioEvent> p = packets(1);
    ASSERT_EQ(1u, p.size());
    // Values v = 2250 + 600 * percent / 100: 2850 0x0B22, 1650 0x0672, 2250 0x08CA, 2550 0x09F6,
    // 1350 0x0546, 2400 0x0960; channels 7 and 8 (not in the model) 2250 0x08CA.
    const std::vector<u8> want = {
        0x11, id_lo(), id_hi(),
        0x01,                           // hop counter
        0x00, 0x01,
        0x22, 0x72, 0xCA, 0xF6,         // channels 1-4, low bytes
        0x6B, 0x98,                     // high nibbles: 1 (low) and 2, 3 and 4
        0x46, 0x60, 0xCA, 0xCA,         // channels 5-8, low bytes
        0x95, 0x88,                     // high nibbles: 5 and 6, 7 and 8
    };
    EXPECT_EQ(hex(want), hex(p[0].payload));
    EXPECT_EQ(hop(1), p[0].channel);
    EXPECT_EQ(0x57, p[0].power);
}

TEST_F(Frsky2Way, ChannelValueTable)
{
    const struct { s32 in; u16 out; } cases[] = {
        {0, 2250}, {10000, 2850}, {-10000, 1650}, {15000, 3150}, {-15000, 1350}, {1, 2250}, {-17, 2249},
    };
    for (auto &c : cases) {
        Channels[0] = c.in;
        start(PROTOCOL_FRSKY2WAY);
        std::vector<EmuRadioEvent> p = packets(1);
        ASSERT_EQ(1u, p.size());
        EXPECT_EQ(c.out, p[0].payload[6] | (p[0].payload[10] & 0x0F) << 8) << c.in;
    }
}

TEST_F(Frsky2Way, HopOrderAndSlotTiming)
{
    start(PROTOCOL_FRSKY2WAY);
    EMURADIO_TakeTransfers();
    // 60 cycles of 36 ms: past the counter's wrap at 188.
    std::vector<EmuRadioEvent> p;
    std::vector<u32> rx_at;
    std::vector<u8> rx_channel;
    u8 chan = 0;
    for (int ms = 0; ms < 60 * 36 + 30; ms++) {
        HEADLESS_Tick();
        for (EmuRadioEvent &e : EMURADIO_TakePackets())
            if (e.kind == EMURADIO_PACKET)
                p.push_back(e);
        for (EmuRadioTransfer &t : EMURADIO_TakeTransfers()) {
            if (t.out.size() == 2 && t.out[0] == CC2500_0A_CHANNR)
                chan = t.out[1];
            if (t.out.size() == 1 && t.out[0] == CC2500_SRX) {
                rx_at.push_back(t.t_us);
                rx_channel.push_back(chan);
            }
        }
    }
    ASSERT_GE(p.size(), 180u);
    ASSERT_GE(rx_at.size(), 60u);
    // Counter by slot: 1, 2 send, 3 listens, then 4-6 send and 7 listens, and so on, modulo 188.
    u32 t0 = t_start + 10000;
    for (size_t i = 0; i < p.size(); i++) {
        SCOPED_TRACE(i);
        unsigned slot = i < 2 ? (unsigned)i + 1 : (unsigned)(i - 2) / 3 * 4 + (unsigned)(i - 2) % 3 + 4;
        EXPECT_EQ(slot % 188, p[i].payload[3]);
        EXPECT_EQ(hop(slot % 188 % 47), p[i].channel);
        // Slots are 9 ms; the first data packet takes slot 1.
        EXPECT_EQ(t0 + 9000 * (slot - 1), p[i].t_us);
    }
    for (size_t k = 0; k < rx_at.size(); k++) {
        SCOPED_TRACE(k);
        unsigned slot = 3 + 4 * (unsigned)k;
        // The receiver answers in its slot: listening starts 8.8 ms after the packet before it.
        EXPECT_EQ(t0 + 9000 * (slot - 2) + 8800, rx_at[k]);
        EXPECT_EQ(hop(slot % 188 % 47), rx_channel[k]);
    }
}

TEST_F(Frsky2Way, SampleFramesFillTheTelemetryWithoutAReceiver)
{
    start(PROTOCOL_FRSKY2WAY);
    EXPECT_EQ(TELEMKIND_FRSKY, TELEMETRY_Type());
    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    std::vector<s32> v1;
    HEADLESS_Advance(1);               // the first frame is read 37 ms after the start, then every 36 ms
    for (int cycle = 0; cycle < 5; cycle++) {
        HEADLESS_Advance(36);
        v1.push_back(Telemetry.value[TELEMID_FRSKY_VOLT1]);
    }
    // A1 bytes 0xC8, 0xC6, 0xC4, 0xC6, then the first again, at 5.2 hundredths of a volt per step.
    EXPECT_EQ((std::vector<s32>{200 * 52 / 10, 198 * 52 / 10, 196 * 52 / 10, 198 * 52 / 10, 200 * 52 / 10}), v1);
    for (unsigned id = TELEMID_FRSKY_RSSI; id <= TELEMID_FRSKY_LRSSI; id++)
        EXPECT_TRUE(TELEMETRY_IsUpdated(id)) << id;
}

TEST_F(Frsky2Way, ReceivedFrameIsDecodedAndOutlivesTheSampleFrames)
{
    start(PROTOCOL_FRSKY2WAY);
    std::vector<u8> f = frame(0xA0, 0x50, 0x64);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CC2500, f.data(), (int)f.size()));
    HEADLESS_Advance(37);               // received at 27.8 ms, read at 37 ms
    EXPECT_EQ(160 * 52 / 10, Telemetry.value[TELEMID_FRSKY_VOLT1]);       // 8.32 V
    EXPECT_EQ(80 * 132 * 10 / 1000, Telemetry.value[TELEMID_FRSKY_VOLT2]); // AD2GAIN 10
    EXPECT_EQ(0x64, Telemetry.value[TELEMID_FRSKY_RSSI]);
    EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_LQI]);        // the chip's LQI byte 0x80: CRC good, 0
    EXPECT_EQ(-70, Telemetry.value[TELEMID_FRSKY_LRSSI]);    // RSSI byte 0
    HEADLESS_Advance(36 * 4);                                // no further frames: values stay
    EXPECT_EQ(160 * 52 / 10, Telemetry.value[TELEMID_FRSKY_VOLT1]);
}

TEST_F(Frsky2Way, BadFramesAreIgnored)
{
    struct Case { const char *name; std::vector<u8> f; };
    std::vector<Case> cases = {
        {"length byte not the count", frame(0xA0, 0x50, 0x64)},
        {"other transmitter", frame(0xA0, 0x50, 0x64)},
        {"too short", {0x04, id_lo(), id_hi(), 0xA0, 0x50}},
    };
    cases[0].f[0] = 0x12;
    cases[1].f[2] ^= 0xFF;
    for (Case &c : cases) {
        start(PROTOCOL_FRSKY2WAY);
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CC2500, c.f.data(), (int)c.f.size())) << c.name;
        HEADLESS_Advance(37);
        EXPECT_EQ(200 * 52 / 10, Telemetry.value[TELEMID_FRSKY_VOLT1]) << c.name;   // the first sample frame
    }
    // A good frame after a bad one is still taken.
    std::vector<u8> good = frame(0x90, 0, 0);
    EMURADIO_Receive(EMURADIO_CC2500, good.data(), (int)good.size());
    HEADLESS_Advance(36);
    EXPECT_EQ(144 * 52 / 10, Telemetry.value[TELEMID_FRSKY_VOLT1]);
}

TEST_F(Frsky2Way, LastChannelCarriesTheRssi)
{
    Model.num_channels = 6;
    Model.proto_opts[4] = 1;            // RSSIChan: LastChan
    Channels[5] = 10000;
    start(PROTOCOL_FRSKY2WAY);
    std::vector<u8> f = frame(0xA0, 0x50, 100);
    EMURADIO_Receive(EMURADIO_CC2500, f.data(), (int)f.size());
    std::vector<EmuRadioEvent> p = packets(4);
    ASSERT_EQ(4u, p.size());
    auto ch6 = [](const EmuRadioEvent &e) { return e.payload[13] | (e.payload[16] & 0xF0) << 4; };
    EXPECT_EQ(0 * 11 + 1650, ch6(p[0]));        // nothing received yet
    EXPECT_EQ(100 * 11 + 1650, ch6(p[2]));      // after the frame of the first receive slot
    EXPECT_EQ(2250, p[3].payload[14] | (p[3].payload[17] & 0x0F) << 8);     // channel 7: not in the model
}

TEST_F(Frsky2Way, TrimsAreRewrittenOnlyWhenChanged)
{
    start(PROTOCOL_FRSKY2WAY);
    HEADLESS_Advance(40);
    Model.proto_opts[1] = -5;           // Freq-Fine
    Model.proto_opts[2] = 10;           // Freq-Coarse
    std::vector<std::string> out = out_hex(transfers_for(72));
    EXPECT_EQ(1, std::count(out.begin(), out.end(), "0CFB"));          // FSCTRL0 = -5
    EXPECT_EQ(1, std::count(out.begin(), out.end(), "0F31"));          // FREQ0 = 10 + 39
    EXPECT_EQ(0xFB, EMURADIO_Register(EMURADIO_CC2500, CC2500_0C_FSCTRL0));
}

TEST_F(Frsky2Way, Answers)
{
    Model.protocol = PROTOCOL_FRSKY2WAY;
    PROTOCOL_Load();
    EXPECT_EQ(8, PROTOCOL_NumChannels());
    EXPECT_EQ(8, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(0x00123456u, PROTOCOL_CurrentID());
    const char **opts = PROTOCOL_GetOptions();
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("Telemetry", opts[0]);
    EXPECT_TRUE(PROTOCOL_OptionIsNumeric((const char *const *)PROTOCOL_NextOption(opts)));   // Freq-Fine
    Model.proto_opts[0] = 1;            // Telemetry: Off
    EXPECT_EQ(0, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(TELEMKIND_FRSKY, PROTOCOL_GetTelemetryType());
    EXPECT_EQ(1, FRSKY2WAY_Cmds(PROTO_CMD_PROBE_MODULE));
}

} // namespace
