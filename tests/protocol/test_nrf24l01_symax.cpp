// SymaX: start-up registers, the announcement, bind and data packets of both receiver generations,
// the channel plan from the address, stick bytes and timing, in virtual time through the capture.
#include "protocol/test_nrf24l01_support.h"

namespace {

// The regular receivers' address, derived from the seed step by step.
std::vector<u8> symax_addr(u32 fixed_id)
{
    u32 s = seeded(fixed_id);
    std::vector<u8> a(5);
    a[4] = 0xA2;
    for (u8 k = 0; k < 4; k++) {
        a[k] = (u8)s;
        rand32_r(&s, k);
    }
    return a;
}

// A fixed ID whose address starts with byte a0.
u32 id_with_first_byte(u8 a0)
{
    for (u32 id = 1; id < 100000; id++)
        if (symax_addr(id)[0] == a0)
            return id;
    return 0;
}

class Symax : public NrfProtocolTest {
protected:
    void SetUp() override
    {
        NrfProtocolTest::SetUp();
        Model.fixed_id = 0x00C0FFEE;
    }
    static void set_channels()
    {
        // ail -100 %, ele +50 %, thr 0 %, rud -25 %; ch6 flip, ch8 video, ch9 headless on, ch7 off.
        const s32 v[9] = {-10000, 5000, 0, -2500, 0, 10000, -10000, 1, 3000};
        for (int i = 0; i < 9; i++)
            Channels[i] = v[i];
    }
};

TEST_F(Symax, StartUpRegisters)
{
    start(PROTOCOL_SYMAX);
    std::vector<std::string> want = {
        "2770", "200E",     // transmit mode
        "07FF",             // read STATUS
        "200C",             // CONFIG: CRC on, 2 bytes, powered down
        "2100",             // EN_AA off
        "223F",             // EN_RXADDR: all pipes
        "2303",             // SETUP_AW: 5 bytes
        "24FF",             // SETUP_RETR
        "2508",             // RF_CH 8
        "2627",             // 250 kbit/s: 0x0F & 0xD7 | 0x20
        "2621",             // 1 mW: chip power 0
        "2770",             // STATUS flags cleared
        "2800", "2900",     // OBSERVE_TX, CD
        "2CC3", "2DC4", "2EC5", "2FC6",                 // RX_ADDR_P2-P5
        "310A", "320A", "330A", "340A", "350A", "360A", // RX_PW_P0-P5: 10
        "3700",             // FIFO_STATUS
        "30ABACADAEAF",     // TX_ADDR: the regular bind address
        "07FF", "E1", "07FF",
        "270E",
        "00FF", "200C", "200E",
    };
    std::vector<std::string> got;
    for (const EmuRadioTransfer &t : EMURADIO_TakeTransfers())
        got.push_back(hex(t.out));
    EXPECT_EQ(want, got);
    EXPECT_GT(PROTOCOL_Binding(), 0);
}

TEST_F(Symax, RegularBindAndDataPacketsByteForByte)
{
    set_channels();
    std::vector<u8> a = symax_addr(Model.fixed_id);
    u32 t0 = start(PROTOCOL_SYMAX);
    std::vector<EmuRadioEvent> p = run(60);
    ASSERT_GE(p.size(), 11u);
    // The announcement at 500 µs on channel 8.
    EXPECT_EQ("F996821B200808F27DEFFF00000000", hex(p[0].payload));
    EXPECT_EQ(t0 + 500, p[0].t_us);
    EXPECT_EQ(8, p[0].channel);
    // Five bind packets: the address backwards, 0xAA three times, 0, the XOR of 0-8 plus 0x55.
    std::vector<u8> bind = {a[4], a[3], a[2], a[1], a[0], 0xAA, 0xAA, 0xAA, 0x00};
    u8 x = 0;
    for (u8 b : bind)
        x ^= b;
    bind.push_back((u8)(x + 0x55));
    const u8 bind_ch[5] = {0x4B, 0x4B, 0x30, 0x30, 0x40};     // two packets per channel
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(hex(bind), hex(p[1 + i].payload)) << i;
        EXPECT_EQ("ABACADAEAF", hex(p[1 + i].addr)) << i;
        EXPECT_EQ(bind_ch[i], p[1 + i].channel) << i;
        EXPECT_EQ(t0 + 1500 + 4000 * (u32)i, p[1 + i].t_us) << i;   // 1000 µs after the announcement
    }
    // The data start at 21500 sends nothing; data from 25500 every 4000 on the own address.
    EXPECT_EQ(t0 + 25500, p[6].t_us);
    EXPECT_EQ(t0 + 29500, p[7].t_us);
    EXPECT_EQ(hex(a), hex(p[6].addr));
    EXPECT_EQ("803F9FFF80CF67BF009D", hex(p[6].payload));
    // 80 throttle 0 %; 3F elevator +50 % (63); 9F rudder -25 % (0x80 | 31); FF aileron -100 %;
    // 80 video; CF = 3F >> 2 | C0; 67 = 9F >> 2 | 40 flip; BF = FF >> 2 | 80 headless; 00;
    // 9D = XOR of the nine bytes (0x48) + 0x55.
    EXPECT_EQ(0, PROTOCOL_Binding());
}

TEST_F(Symax, ChannelPlanFromTheAddress)
{
    struct { u8 a0; u8 ch[4]; } cases[] = {
        {0x06, {17, 33, 49, 65}},           // l = 6 counts as 7: start_chans_1 + 7
        {0x03, {13, 29, 45, 61}},           // start_chans_1 + 3
        {0x36, {49, 17, 72, 40}},           // l = 22: start_chans_2 + 6, the first two one higher
        {0x11, {43, 11, 67, 35}},           // l = 17: start_chans_2 + 1
        {0x1A, {28, 60, 20, 52}},           // l = 26: start_chans_3 + 2
        {0x1E, {0x21, 0x41, 0x18, 0x38}},   // l = 30
        {0xFF, {0x21, 0x41, 0x19, 0x39}},   // l = 31
    };
    for (auto &c : cases) {
        PROTOCOL_DeInit();
        Model.fixed_id = id_with_first_byte(c.a0);
        ASSERT_NE(0u, Model.fixed_id) << (int)c.a0;
        start(PROTOCOL_SYMAX);
        std::vector<EmuRadioEvent> p = run(60);
        ASSERT_GE(p.size(), 14u);
        // Each channel carries two consecutive packets; eight packets (32000 µs) make the pattern.
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(c.ch[i / 2], p[6 + i].channel) << (int)c.a0 << " packet " << i;
            EXPECT_EQ(p[6].t_us + 4000 * (u32)i, p[6 + i].t_us);
        }
        EXPECT_EQ(p[6].channel, p[14].channel);
    }
}

TEST_F(Symax, StickBytes)
{
    struct { s32 in; u8 stick, thr; } cases[] = {
        {-10000, 0xFF, 0x00}, {-20000, 0xFF, 0x00}, {10000, 0x7F, 0xFF}, {0, 0x00, 0x80},
        {-79, 0x81, 0x7E},      // 79 * 127 / 10000 = 1.003: magnitude 1
        {78, 0x00, 0x80},       // 0.99 truncated to 0
        {5000, 0x3F, 0xBF},
    };
    for (auto &c : cases) {
        PROTOCOL_DeInit();
        Channels[0] = Channels[1] = Channels[2] = Channels[3] = c.in;
        start(PROTOCOL_SYMAX);
        std::vector<EmuRadioEvent> p = run(30);
        ASSERT_GE(p.size(), 7u);
        const std::vector<u8> &d = p[6].payload;
        EXPECT_EQ(c.thr, d[0]) << c.in;
        EXPECT_EQ(c.stick, d[1]) << c.in;
        EXPECT_EQ(c.stick, d[2]) << c.in;
        EXPECT_EQ(c.stick, d[3]) << c.in;
    }
}

TEST_F(Symax, X5cPackets)
{
    set_channels();
    Model.proto_opts[0] = 1;
    start(PROTOCOL_SYMAX);
    std::vector<EmuRadioEvent> p = run(60);
    ASSERT_GE(p.size(), 8u);
    EXPECT_EQ("6D6A737373", hex(p[1].addr));
    EXPECT_EQ("00000000000000AEA90000000000C017", hex(p[1].payload));   // 17 is fixed, not a sum
    const u8 bind_ch[5] = {0x27, 0x27, 0x1B, 0x1B, 0x39};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(bind_ch[i], p[1 + i].channel);
    // 80 throttle; 9F rudder; BF = 3F ^ 80 elevator; FF aileron; trims: 47 from 1F, 4F from 3F,
    // 5F from 7F; AE A9; five zeros; 15 = 04 | 10 video | 01 flip; 3E = sum of bytes 0-14.
    EXPECT_EQ("809FBFFF474F5FAEA90000000000153E", hex(p[6].payload));
    EXPECT_EQ(0x1D, p[6].channel);
    EXPECT_EQ(0x1D, p[7].channel);
    EXPECT_EQ(0x2F, p[8].channel);
    EXPECT_EQ(0x00, EMURADIO_Register(EMURADIO_NRF24L01, 0x06) & 0x28);   // 1 Mbit/s: rate bits clear
}

TEST_F(Symax, SameAddressAtEveryStartWithoutFixedId)
{
    Model.fixed_id = 0;
    std::vector<u8> a = symax_addr(0);
    for (int i = 0; i < 2; i++) {
        PROTOCOL_DeInit();
        start(PROTOCOL_SYMAX);
        std::vector<EmuRadioEvent> p = run(30);
        ASSERT_GE(p.size(), 7u);
        EXPECT_EQ(hex(a), hex(p[6].addr)) << i;
    }
}

} // namespace
