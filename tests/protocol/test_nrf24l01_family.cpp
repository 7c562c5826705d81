// Every member of the nRF24L01 family, with its default options and with the options that choose
// its air format, bit rate, payload or period: it starts, binds, then sends data packets whose
// length, air format, bit rate and period are those of the family table, and follows a change of
// the transmit power.
#include "protocol/test_nrf24l01_support.h"

namespace {

enum Air { N, X, XE, H };
struct Member {
    unsigned proto;
    Air air;
    u8 rate;            // 0 1 Mbit/s, 1 2 Mbit/s, 2 250 kbit/s
    u8 len;             // payload bytes handed to the chip or layer
    u32 period_us;      // between data packets
    u8 addr_len;
};
// The frame the chip is handed for a payload of len bytes.
size_t frame_len(const Member &m)
{
    switch (m.air) {
    case X: return m.addr_len + m.len + 2u;         // address, payload, CRC
    case XE: return m.addr_len + m.len + 4u;        // address, 2-byte control field spread, CRC
    case H: return m.addr_len + 2u + 2u + m.len + 2u; // address + 2 copies, control, 9-bit shift, CRC
    default: return m.len;
    }
}

const Member members[] = {
    {22, N, 0, 16, 4000, 5},   // V202
    {23, N, 2, 7, 9000, 4},    // SLT "V1"
    {24, N, 0, 10, 1000, 5},   // HiSky: ten 100 µs steps
    {25, N, 0, 8, 8000, 5},    // YD717
    {26, N, 2, 10, 4000, 5},   // SymaX regular
    {27, N, 1, 15, 10000, 5},  // CFlie RPYT: header and three floats... as 1 + 12 + 2
    {28, N, 0, 10, 1000, 5},   // H377: ten 100 µs steps
    {29, N, 0, 7, 10000, 5},   // HM830
    {30, N, 1, 16, 2000, 5},   // KN "WLToys", not "1Mbps"
    {31, N, 1, 15, 5000, 5},   // ESky150
    {32, N, 0, 13, 3000, 3},   // ESky
    {33, N, 2, 12, 1000, 5},   // BlueFly: ten 100 µs steps
    {34, X, 0, 15, 1316, 5},   // CX10 "Green"
    {35, X, 0, 15, 8200, 5},   // CG023
    {36, N, 0, 12, 5000, 5},   // HonTai "Hontai"
    {37, N, 2, 15, 1500, 5},   // FY326
    {38, X, 0, 15, 900, 5},    // Bayang, no telemetry
    {39, X, 0, 20, 1800, 5},   // H8-3D
    {40, N, 0, 16, 4000, 5},   // MJXq "WLH08"
    {41, X, 0, 9, 2625, 5},    // MT99XX "MT9916"
    {42, N, 0, 20, 5000, 4},   // ASSAN data at 1 Mbit/s
    {43, N, 2, 12, 2000, 5},   // FQ777: its own 12-byte frame
    {44, N, 2, 32, 4000, 5},   // iNAV
    {45, X, 2, 10, 1500, 5},   // Q303
    {46, XE, 0, 15, 2400, 5},  // GW008
    {47, X, 0, 12, 6100, 5},   // DM002
    {48, X, 0, 24, 6000, 5},   // Bugs3Mini
    {49, H, 0, 15, 4525, 5},   // E012
    {50, H, 0, 10, 4500, 5},   // E015
    {51, N, 2, 16, 6000, 5},   // NCC1701
    {52, X, 2, 16, 30000, 5},  // V911S
    {53, X, 2, 15, 10000, 5},  // GD00X
    {54, N, 2, 11, 20000, 5},  // LOLI
    {55, X, 0, 10, 4080, 5},   // E016H
    {56, X, 0, 8, 7060, 4},    // V761
};

class Family : public NrfProtocolTest {
protected:
    // Starts m with option opt at value (opt < 0: all options 0), binds it, and checks its data
    // packets: frame length, period, bit rate, own address (or the bind address kept, for receivers
    // that have none), and the power following the model.
    void check(const Member &m, int opt = -1, s16 value = 0, bool keeps_bind_addr = false)
    {
        const char *name = ProtocolNames[m.proto];
        SCOPED_TRACE(testing::Message() << name << " option " << opt << " = " << value);
        PROTOCOL_DeInit();
        for (int i = 0; i < NUM_PROTO_OPTS; i++)
            Model.proto_opts[i] = 0;
        if (opt >= 0)
            Model.proto_opts[opt] = value;
        Model.fixed_id = 0x2468ACE0;
        Model.tx_power = TXPOWER_1mW;
        Model.protocol = m.proto;
        ASSERT_NE(nullptr, PROTOCOL_TableHandler(m.proto));
        start(m.proto);
        if (!PROTOCOL_AutoBindEnabled())
            PROTOCOL_Bind();
        EXPECT_NE(0, PROTOCOL_Binding());
        // Bind packets, then binding ends by itself.
        u32 waited = 0;
        while (PROTOCOL_Binding() && waited < 5000) {
            HEADLESS_Advance(10);
            waited += 10;
        }
        EXPECT_EQ(0, PROTOCOL_Binding());
        std::vector<EmuRadioEvent> bind = EMURADIO_TakePackets();
        EXPECT_FALSE(bind.empty());
        // Data packets: length, bit rate, period.
        std::vector<EmuRadioEvent> p = run(8 * m.period_us / 1000 + 20);
        ASSERT_GE(p.size(), 4u);
        for (size_t i = 2; i < p.size(); i++) {
            EXPECT_EQ(frame_len(m), p[i].payload.size()) << "packet " << i;
            EXPECT_EQ(m.period_us, p[i].t_us - p[i - 1].t_us) << "packet " << i;
        }
        const u8 rate_bits[3] = {0x00, 0x08, 0x20};
        EXPECT_EQ(rate_bits[m.rate], EMURADIO_Register(EMURADIO_NRF24L01, 0x06) & 0x28);
        if (m.air == N && !bind.empty()) {
            if (keeps_bind_addr)
                EXPECT_EQ(hex(bind.front().addr), hex(p.back().addr)) << "bind address kept";
            else
                EXPECT_NE(hex(bind.front().addr), hex(p.back().addr)) << "own address";
        }
        // The power follows the model.
        EXPECT_EQ(0, p.back().power);
        Model.tx_power = TXPOWER_150mW;
        p = run(2 * m.period_us / 1000 + 2);
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(3, p.back().power);
    }
};

TEST_F(Family, EveryMemberBindsAndSendsItsDataPackets)
{
    ASSERT_EQ(35u, sizeof(members) / sizeof(members[0]));
    for (const Member &m : members)
        check(m);
}

// The members whose air format, bit rate, payload or period follow an option.
TEST_F(Family, OptionsChooseFormatRateLengthAndPeriod)
{
    struct Case {
        Member m;
        int opt;
        s16 value;
        bool keeps_bind_addr;
    } cases[] = {
        {{22, N, 2, 16, 4000, 5}, 2, 1, false}, // V202 "250kbps" "Yes"
        {{23, N, 2, 11, 9000, 4}, 0, 1, false}, // SLT "V2"
        {{24, N, 2, 10, 1000, 5}, 0, 1, false}, // HiSky "HK310 3Ch": 250 kbit/s
        {{25, N, 0, 9, 8000, 5}, 0, 4, false},  // YD717 "SymaX4"
        {{26, N, 0, 16, 4000, 5}, 0, 1, true},  // SymaX "SymaX5C" "On": 1 Mbit/s, 16 bytes, bind address kept
        {{27, N, 1, 25, 10000, 5}, 1, 1, false}, // CFlie "CPPM": header and twelve 16-bit values
        {{30, N, 0, 16, 2000, 5}, 1, 1, false}, // KN "1Mbps" "Yes"
        {{30, N, 1, 16, 1200, 5}, 2, 1, false}, // KN "Feilun"
        {{34, X, 0, 19, 6000, 5}, 0, 1, false}, // CX10 "Blue-A"
        {{35, X, 0, 15, 4100, 5}, 0, 1, false}, // CG023 "YD-829"
        {{36, X, 0, 12, 5000, 5}, 0, 1, false}, // HonTai "JJRCX1": XN297
        {{36, X, 0, 10, 5000, 5}, 0, 2, false}, // HonTai "FQ777-951"
        {{38, X, 0, 15, 2250, 5}, 0, 1, false}, // Bayang "Telemetry" "On": four reply checks between
        {{39, X, 0, 20, 9340, 5}, 0, 1, false}, // H8-3D "H20H"
        {{39, X, 0, 20, 3100, 5}, 0, 3, false}, // H8-3D "H30 Mini"
        {{40, X, 2, 16, 4000, 5}, 0, 5, false}, // MJXq "E010": XN297 at 250 kbit/s
        {{40, X, 2, 16, 4000, 5}, 0, 6, false}, // MJXq "Phoenix"
        {{40, N, 0, 16, 4000, 5}, 0, 4, false}, // MJXq "H26WH": native
        {{41, X, 0, 9, 2460, 5}, 0, 1, false},  // MT99XX "H7"
        {{41, X, 0, 9, 3125, 5}, 0, 2, false},  // MT99XX "YZ i6S"
        {{41, X, 2, 9, 2625, 5}, 0, 3, false},  // MT99XX "LS114"
        {{45, X, 0, 19, 3000, 5}, 0, 1, false}, // Q303 "CX35"
        {{45, X, 0, 19, 3000, 5}, 0, 3, false}, // Q303 "CX10WD"
    };
    for (const Case &c : cases)
        check(c.m, c.opt, c.value, c.keeps_bind_addr);
}

} // namespace
