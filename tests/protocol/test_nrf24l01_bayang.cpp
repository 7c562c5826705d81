// Bayang: start-up registers, bind and data packets, hop order and timing, channel scaling and the
// telemetry replies, in virtual time through the radio capture.
#include "protocol/test_nrf24l01_support.h"

namespace {

// The identifiers, derived step by step from the seed as the receiver's transmitter does.
struct BayIds {
    u8 txid[3], addr[5], ch[4];
};
BayIds bay_ids(u32 fixed_id, bool dhd)
{
    BayIds id;
    u32 s = seeded(fixed_id);
    id.txid[0] = (u8)(s >> 8), id.txid[1] = (u8)(s >> 16), id.txid[2] = (u8)(s >> 24);
    id.addr[0] = (u8)s;
    for (int i = 0; i < 4; i++)
        rand32_r(&s, 0);
    for (int i = 0; i < 4; i++)
        id.addr[1 + i] = (u8)(s >> (8 * i));
    for (int i = 0; i < 4; i++)
        rand32_r(&s, 0);
    id.ch[0] = dhd ? (u8)((id.txid[2] & 6) | 1) : 0;
    id.ch[1] = (u8)((s & 0x1F) + 0x10);
    id.ch[2] = (u8)(id.ch[1] + 0x20);
    id.ch[3] = (u8)(id.ch[1] + 0x40);
    return id;
}

u8 sum(const std::vector<u8> &p, size_t n)
{
    u8 s = 0;
    for (size_t i = 0; i < n; i++)
        s = (u8)(s + p[i]);
    return s;
}

class Bayang : public NrfProtocolTest {
protected:
    void SetUp() override
    {
        NrfProtocolTest::SetUp();
        Model.fixed_id = 0x12345678;
    }
    // The sticks and switches of the worked packet below.
    static void set_channels()
    {
        const s32 v[12] = {5000, -2500, 0, -10000, 10000, 1, 0, 100, -100, 10000, 5000, -1};
        for (int i = 0; i < 12; i++)
            Channels[i] = v[i];
    }
};

TEST_F(Bayang, StartUpRegisters)
{
    start(PROTOCOL_BAYANG);
    std::vector<std::string> want = {
        "2770", "200E",             // transmit mode: flags cleared, CONFIG powered transmitter
        "2303", "30550F710C00",     // XN297 5-byte address: SETUP_AW 3, the XN297 preamble as chip address
        "E1", "E2",                 // both FIFOs flushed
        "2100",                     // EN_AA: no auto-acknowledge
        "2201",                     // EN_RXADDR: pipe 0
        "310F",                     // RX_PW_P0: 15 bytes
        "2400",                     // SETUP_RETR: no retransmit
        "2607",                     // RF_SETUP 0x0F with 1 Mbit/s (bits 3, 5 clear)
        "2601",                     // power 1 mW: chip level 0
        "5073", "3C00", "3D01", "5073", // feature registers: DYNPD 0, FEATURE 0x01
        "2770", "200E",             // transmit mode
        "2002",                     // XN297 CRC on: CONFIG without the chip's CRC bits
    };
    std::vector<std::string> got;
    for (const EmuRadioTransfer &t : EMURADIO_TakeTransfers())
        got.push_back(hex(t.out));
    EXPECT_EQ(want, got);
    EXPECT_GT(PROTOCOL_Binding(), 0);                   // binding for 4 ms
}

TEST_F(Bayang, BindThenDataPacketsByteForByte)
{
    set_channels();
    BayIds id = bay_ids(Model.fixed_id, false);
    u32 t0 = start(PROTOCOL_BAYANG);
    std::vector<EmuRadioEvent> p = run(20);
    ASSERT_GE(p.size(), 8u);
    // Three bind packets, then data packets 900 µs apart.
    Xn297Frame bind = xn297_decode(p[0].payload, 15);
    EXPECT_EQ(22u, p[0].payload.size());                // 5 address + 15 payload + 2 CRC
    EXPECT_EQ(std::vector<u8>(5, 0), bind.addr);        // the bind address: five zeros
    std::vector<u8> want_bind = {
        0xA4,                                           // no telemetry, no analogue aux
        id.addr[0], id.addr[1], id.addr[2], id.addr[3], id.addr[4],
        id.ch[0], id.ch[1], id.ch[2], id.ch[3],
        id.txid[0], id.txid[1],                         // "regular"
        id.txid[2], 0x0A,                               // as in the data packet
    };
    want_bind.push_back(sum(want_bind, 14));
    EXPECT_EQ(hex(want_bind), hex(bind.payload));
    for (int i = 1; i < 3; i++)
        EXPECT_EQ(hex(want_bind), hex(xn297_decode(p[i].payload, 15).payload)) << i;

    Xn297Frame data = xn297_decode(p[3].payload, 15);
    EXPECT_EQ(std::vector<u8>(id.addr, id.addr + 5), data.addr);
    std::vector<u8> want_data = {
        0xA5,               // "regular"
        0xFA,               // analogue aux off
        0x19,               // ch6 0x08 | ch8 0x10 | ch10 0x01 (ch7, ch9 off)
        0xA0,               // ch5 0x80 | ch11 0x20 (ch12 at -1 is off)
        0x41, 0x00,         // aileron +50 %: 15000 * -1023 / 20000 + 1023 = 256 -> 1 + 16 * 4, 0x00
        0x5D, 0x7F,         // elevator -25 %: 7500 * 1023 / 20000 = 383 -> 1 + 23 * 4, 0x7F
        0x7D, 0xFF,         // throttle 0 %: 511 -> 1 + 0x7C, 0xFF
        0xFF, 0xFF,         // rudder -100 %: 1023 (reversed) -> 3 + 63 * 4, 0xFF
        id.txid[2], 0x0A,   // "regular" without analogue aux
    };
    want_data.push_back(sum(want_data, 14));
    EXPECT_EQ(hex(want_data), hex(data.payload));

    // Callbacks at t0 + 500 + 450 k: bind packets at k = 1, 5, 9; the address switch at k = 11;
    // data from k = 14 every second callback.
    const u32 want_t[] = {950, 2750, 4550, 6800, 7700, 8600, 9500, 10400};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(t0 + want_t[i], p[i].t_us) << i;
    // Bind channel 0, then the four hop channels in order.
    const u8 want_ch[] = {0, 0, 0, id.ch[0], id.ch[1], id.ch[2], id.ch[3], id.ch[0]};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(want_ch[i], p[i].channel) << i;
    EXPECT_EQ(0, PROTOCOL_Binding());
}

TEST_F(Bayang, FormatsAndAnalogueAux)
{
    set_channels();
    Channels[12] = 10000;       // ch13: 255
    Channels[13] = -10000;      // ch14: 0
    BayIds plain = bay_ids(Model.fixed_id, false), dhd = bay_ids(Model.fixed_id, true);
    struct Case {
        const char *name;
        int format, aux;
        u8 bind0, bind10, bind11, data0, data1, data12, data13, bind_ch, hop0;
    } cases[] = {
        {"regular", 0, 0, 0xA4, plain.txid[0], plain.txid[1], 0xA5, 0xFA, plain.txid[2], 0x0A, 0, 0},
        {"regular aux", 0, 1, 0xA2, plain.txid[0], plain.txid[1], 0xA5, 0xFF, plain.txid[2], 0x00, 0, 0},
        {"X16-AH", 1, 0, 0xA4, 0x00, 0x00, 0xA6, 0xFA, 0x00, 0x00, 10, 0},
        {"IRDRONE", 2, 0, 0xA4, 0x30, 0x01, 0xA6, 0xFA, 0xE0, 0x2E, 10, 0},
        {"DHD D4", 3, 0, 0xA4, 0xC8, 0x99, 0xA5, 0xFA, 0x37, 0xED, 0, (u8)((dhd.txid[2] & 6) | 1)},
        {"H8S 3D", 4, 0, 0xA4, plain.txid[0], plain.txid[1], 0xA5, 0xFA, plain.txid[2], 0x34, 0, 0},
    };
    for (const Case &c : cases) {
        PROTOCOL_DeInit();
        Model.proto_opts[1] = (s16)c.format;
        Model.proto_opts[2] = (s16)c.aux;
        start(PROTOCOL_BAYANG);
        std::vector<EmuRadioEvent> p = run(10);
        ASSERT_GE(p.size(), 4u) << c.name;
        std::vector<u8> b = xn297_decode(p[0].payload, 15).payload, d = xn297_decode(p[3].payload, 15).payload;
        EXPECT_EQ(c.bind0, b[0]) << c.name;
        EXPECT_EQ(c.bind10, b[10]) << c.name;
        EXPECT_EQ(c.bind11, b[11]) << c.name;
        EXPECT_EQ(d[12], b[12]) << c.name;
        EXPECT_EQ(d[13], b[13]) << c.name;
        EXPECT_EQ(c.data0, d[0]) << c.name;
        EXPECT_EQ(c.data1, d[1]) << c.name;
        EXPECT_EQ(c.data12, d[12]) << c.name;
        EXPECT_EQ(c.data13, d[13]) << c.name;
        EXPECT_EQ(sum(d, 14), d[14]) << c.name;
        EXPECT_EQ(c.bind_ch, p[0].channel) << c.name;
        EXPECT_EQ(c.hop0, p[3].channel) << c.name;
        EXPECT_EQ(c.hop0, b[6]) << c.name;
    }
}

TEST_F(Bayang, StickScaling)
{
    // Aileron and rudder reversed onto 1023..0, elevator and throttle 0..1023; (v + 10000) * range
    // / 20000 truncated toward zero, then the low end added.
    struct { s32 in; u16 ail, ele; } cases[] = {
        {-10000, 1023, 0}, {-12000, 1023, 0},   // beyond the travel: limited
        {10000, 0, 1023}, {0, 512, 511},        // 10000 * -1023 / 20000 = -511 (toward zero)
        {1, 512, 511}, {-9980, 1022, 1},        // 20 * 1023 / 20000 = 1.02
    };
    for (auto &c : cases) {
        PROTOCOL_DeInit();
        Channels[0] = Channels[1] = Channels[2] = Channels[3] = c.in;
        start(PROTOCOL_BAYANG);
        std::vector<EmuRadioEvent> p = run(8);
        ASSERT_GE(p.size(), 4u);
        std::vector<u8> d = xn297_decode(p[3].payload, 15).payload;
        auto unpack = [](u8 hi, u8 lo) { return (u16)(((hi & 3) << 8) | lo); };
        EXPECT_EQ(c.ail, unpack(d[4], d[5])) << c.in;
        EXPECT_EQ(c.ele, unpack(d[6], d[7])) << c.in;
        EXPECT_EQ((c.ail >> 4) & 0x3F, d[4] >> 2) << c.in;     // bits 4-9 again above the top two
        EXPECT_EQ(c.ele, ((d[8] - 0x7C) << 8) | d[9]) << c.in;  // throttle like elevator, + 0x7C
        EXPECT_EQ(c.ail, unpack(d[10], d[11])) << c.in;
    }
}

TEST_F(Bayang, SameIdAtEveryStartWithoutFixedId)
{
    Model.fixed_id = 0;
    BayIds id = bay_ids(0, false);
    std::string first;
    for (int i = 0; i < 2; i++) {
        PROTOCOL_DeInit();
        start(PROTOCOL_BAYANG);
        std::vector<EmuRadioEvent> p = run(3);
        ASSERT_FALSE(p.empty());
        std::vector<u8> b = xn297_decode(p[0].payload, 15).payload;
        EXPECT_EQ(hex(std::vector<u8>(id.addr, id.addr + 5)), hex(std::vector<u8>(&b[1], &b[6])));
        if (i == 0)
            first = hex(b);
        else
            EXPECT_EQ(first, hex(b));
    }
}

TEST_F(Bayang, FollowsPowerChanges)
{
    start(PROTOCOL_BAYANG);
    run(10);
    Model.tx_power = TXPOWER_150mW;
    std::vector<EmuRadioEvent> p = run(3);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(3, p.back().power);
}

class BayangTelemetry : public Bayang {
protected:
    void SetUp() override
    {
        Bayang::SetUp();
        Model.proto_opts[0] = 1;        // "Telemetry" "On"
    }
    static std::vector<u8> reply(u8 bad)
    {
        std::vector<u8> r = {0x85, 0, 0, 0x0C, 0xB0, 0x01, 0x2C, 5, 0x41, 0x23, 0, 0, 0, 0};
        r.push_back((u8)(sum(r, 14) + bad));
        return r;
    }
};

TEST_F(BayangTelemetry, PacketsEvery2250AndReplyValues)
{
    BayIds id = bay_ids(Model.fixed_id, false);
    u32 t0 = start(PROTOCOL_BAYANG);
    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(888, Telemetry.value[TELEMID_DSM_VOLT1]);
    EXPECT_EQ(888, Telemetry.value[TELEMID_DSM_VOLT2]);
    std::vector<EmuRadioEvent> p = run(12);
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(0xA3, xn297_decode(p[0].payload, 15).payload[0]);     // telemetry, no analogue aux
    // Phase 2 from callback 12 with a count of 2: checks at 12-14, packets from 15 every five.
    EXPECT_EQ(t0 + 500 + 450 * 15, p[3].t_us);
    EXPECT_EQ(t0 + 500 + 450 * 20, p[4].t_us);
    EXPECT_EQ(id.ch[1], p[4].channel);

    std::vector<u8> air = xn297_on_air(reply(0));
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_NRF24L01, air.data(), (int)air.size()));
    run(5);
    EXPECT_EQ(0x4B0, Telemetry.value[TELEMID_DSM_VOLT1]);      // (0x0C & 7) << 8 | 0xB0
    EXPECT_EQ(0x12C, Telemetry.value[TELEMID_DSM_VOLT2]);      // (0x01 & 7) << 8 | 0x2C
    EXPECT_EQ(10, Telemetry.value[TELEMID_DSM_HOLDS]);         // 5 * 2
    EXPECT_EQ(100, Telemetry.value[TELEMID_DSM_FADESL]);       // bit 3 of byte 3
    EXPECT_EQ(0x123, Telemetry.value[TELEMID_DSM_FADESB]);     // top bits 01: id 2
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_DSM_VOLT1));
}

TEST_F(BayangTelemetry, BadSumIgnoredAndNotCountedTowardLoss)
{
    start(PROTOCOL_BAYANG);
    run(10);
    std::vector<u8> bad = xn297_on_air(reply(1));
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_NRF24L01, bad.data(), (int)bad.size()));
    run(5);
    EXPECT_EQ(888, Telemetry.value[TELEMID_DSM_VOLT1]);        // ignored
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMID_DSM_VOLT1));
    std::vector<u8> good = xn297_on_air(reply(0));
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_NRF24L01, good.data(), (int)good.size()));
    run(5);
    EXPECT_EQ(0x4B0, Telemetry.value[TELEMID_DSM_VOLT1]);
    // The first count ends at the 1001st data-phase callback (callback 1012, 455.9 ms after the
    // start): one good reply.
    Telemetry.value[TELEMID_DSM_LOSS] = -1;
    HEADLESS_Advance(456 - 20);
    EXPECT_EQ(1, Telemetry.value[TELEMID_DSM_LOSS]);
    EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMID_DSM_LOSS));        // not fewer than the count before
    // The next count, 1001 callbacks (450.45 ms) later, has no reply: fewer, so marked updated.
    HEADLESS_Advance(451);
    EXPECT_EQ(0, Telemetry.value[TELEMID_DSM_LOSS]);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_DSM_LOSS));
}

} // namespace
