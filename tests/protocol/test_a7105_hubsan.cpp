// The Hubsan4 protocol in virtual time through the radio capture: chip set-up, the session ID and
// channel, the bind handshake on both bind IDs driven by replies put on the air, the data packets
// of the three formats byte for byte with their start-up markers, video-transmitter frames and
// switch bits, the timing, and the battery telemetry. Expected bytes are worked out here from the
// packet layouts, the channel values and an independent zero-sum checksum.
#include <string.h>
#include <algorithm>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "services/telemetry.h"

namespace {

enum { OPT_FORMAT = 0, OPT_VTX, OPT_TELEMETRY, OPT_FREQ_TUNE };
enum { H107 = 0, H301, H501 };
enum { TELEM_ON = 0, TELEM_OFF };

const u8 allowed[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
const u32 FIXED_ID = 0x12345678;

// Sets byte 15 so that all 16 bytes sum to 0 modulo 256.
std::vector<u8> summed(std::vector<u8> p)
{
    int sum = 0;
    for (int i = 0; i < 15; i++)
        sum += p[i];
    p[15] = (u8)((256 - sum % 256) % 256);
    return p;
}

void put32(std::vector<u8> &p, int at, u32 v)
{
    for (int i = 0; i < 4; i++)
        p[at + i] = (u8)(v >> (24 - 8 * i));
}

// A bind packet of the first bind ID (formats H107 and H301).
std::vector<u8> bind_a(u8 type, u8 ch, u32 sid)
{
    std::vector<u8> p(16, 0);
    p[0] = type;
    p[1] = ch;
    put32(p, 2, sid);
    const u8 fixed[5] = {0x08, 0xE4, 0xEA, 0x9E, 0x50};
    std::copy(fixed, fixed + 5, p.begin() + 6);
    put32(p, 11, 0xDB042679);               // the transmitter identifier
    return summed(p);
}

// A bind packet of the second bind ID (and of H501): bytes 7-8 from step 2 on, a handshake counter
// in byte 2 of the confirmations.
std::vector<u8> bind_b(u8 type, u8 ch, u32 sid, bool marks, int counter = -1)
{
    std::vector<u8> p(16, 0);
    p[0] = type;
    p[1] = ch;
    put32(p, 2, sid);
    if (marks) {
        p[7] = 0x62;
        p[8] = 0x16;
    }
    if (counter >= 0)
        p[2] = (u8)counter;
    return summed(p);
}

u8 scaled(s32 v)                            // 128 + v × 128 / 10000, within 0..255
{
    s32 x = 128 + v * 128 / 10000;
    return (u8)std::min(255, std::max(0, x));
}

// Replies as a receiver sends them; only the bytes the transmitter reads matter.
std::vector<u8> reply(u8 b0, u8 b1, u32 id = 0)
{
    std::vector<u8> r(16, 0);
    r[0] = b0;
    r[1] = b1;
    put32(r, 2, id);
    return summed(r);
}

std::vector<u8> battery(u8 kind, u8 tenths)
{
    std::vector<u8> r(16, 0);
    r[0] = kind;
    r[13] = tenths;
    return summed(r);
}

// The last packet of p that carries channels (H501 sends bare 0xE8 and 0xE9 packets between).
const EmuRadioEvent &last_data(const std::vector<EmuRadioEvent> &p)
{
    for (size_t k = p.size(); k-- > 1;)
        if (p[k].payload[0] == 0x20)
            return p[k];
    return p[0];
}

class Hubsan : public ProtocolRunTest {
protected:
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = PROTOCOL_HUBSAN;
        Model.num_channels = 13;
        Model.tx_power = TXPOWER_10mW;      // TX TEST 0x0D
        Model.fixed_id = FIXED_ID;
        sid = seeded(FIXED_ID);             // the session ID
        ch = allowed[sid % 12];
    }
    u32 sid;
    u8 ch;

    static void receive(const std::vector<u8> &r)
    {
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_A7105, r.data(), (int)r.size()));
    }

    // Binds on the first bind ID with the four replies of a receiver whose ID is rxid; returns the
    // time of the last bind step, 28 ms before the first data packet.
    u32 bind_first_id(u32 rxid)
    {
        u32 t0 = start();
        receive(reply(0x02, ch));           // answers to the packets of steps 0, 2 and 4
        receive(reply(0x04, ch, rxid));     // bytes 2-5: the ID the link moves to
        receive(reply(0x02, ch, rxid));
        receive(reply(0x0A, 9, rxid));      // byte 1 = 9: bound
        return t0 + 10000 + 31500;
    }
};

TEST_F(Hubsan, ChipSetUp)
{
    Model.proto_opts[OPT_FORMAT] = H301;    // starts bound: the session ID follows the set-up
    const std::vector<std::string> want = {
        "0000", "0B33", "0C33", "5000", "A0",   // reset: MODE, idle pins, PLL II read, standby
        "0655201041",                           // ID: the first bind ID
        "0163",                                 // MODE CONTROL
        "030F",                                 // FIFO I: 16-byte packets
        "0D05", "0E04",                         // clock, data rate
        "152B", "1862", "1980", "1C0A",         // TX II, RX, RX gain I and IV
        "1F07", "2017",                         // code I, II
        "2947",                                 // RX demodulator test I
        "A0",                                   // standby
        "0201", "4200", "6200",                 // IF calibration, done, IF_CALIB_I bit 4 clear
        "0F00", "0202", "4200", "6500",         // VCO at channel 0, done, VCO_SBCAL_I bit 3 clear
        "0FA0", "0202", "4200", "6500",         // VCO at channel 160, read only
        "0B33", "0C31",                         // transmit pins
        "280D",                                 // 10 mW
        "114B", "1200", "1302",                 // Freq Tune 0: fraction 2
        "A0",                                   // standby
        "06" + hex({(u8)(sid >> 24), (u8)(sid >> 16), (u8)(sid >> 8), (u8)sid}),
        "1F0F",                                 // code I of the bound link
    };
    EXPECT_EQ(want, bus([] { HUBSAN_Cmds(PROTO_CMD_INIT); }));
}

TEST_F(Hubsan, BindHandshakeOnTheFirstBindId)
{
    u32 t_last = bind_first_id(0x11223344);
    u32 t = t_last - 31500;                 // the first bind step
    EXPECT_EQ(-1, PROTOCOL_Binding());
    EXPECT_EQ(1, PROTOCOL_AutoBindEnabled());
    std::vector<EmuRadioEvent> p = run(42);
    ASSERT_EQ(4u, p.size());
    // Step 0 at 10 ms; each step: 3 ms sending, 4.5 ms listening, 0.5 ms after the reply.
    const u8 types[4] = {1, 3, 1, 9};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(hex(bind_a(types[k], ch, sid)), hex(p[k].payload)) << k;
        EXPECT_EQ(t + 8000u * k, p[k].t_us) << k;
        EXPECT_EQ(ch, p[k].channel) << k;
    }
    std::vector<EmuRadioTransfer> tr = EMURADIO_Transfers();
    EXPECT_TRUE(wrote(tr, "0611223344"));   // the link moved to the receiver's ID after step 3
    EXPECT_TRUE(wrote(tr, "1F0F"));
    EXPECT_EQ(0, PROTOCOL_Binding());
    p = run(28);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(t_last + 28000, p[0].t_us);
    EXPECT_EQ(0x40, p[0].payload[0]);       // the first data packet sets the video frequency
}

TEST_F(Hubsan, MissingRepliesRestartAndSwitchTheBindId)
{
    struct { int format; bool switches; } cases[] = {{H107, true}, {H301, true}, {H501, false}};
    for (auto &c : cases) {
        Model.proto_opts[OPT_FORMAT] = (s16)c.format;
        u32 t0 = start();
        if (c.format != H107)
            PROTOCOL_Bind();
        std::vector<EmuRadioEvent> p = run(10 + 12 * 40 - 6);
        ASSERT_EQ(40u, p.size()) << c.format;
        std::vector<EmuRadioTransfer> tr = EMURADIO_TakeTransfers();
        // No reply: each round is 3 + 4.5 + 4.5 ms, always the first bind packet. After 20 rounds
        // the bind ID changes (the 20th round already goes out under the other one), and back.
        for (int k = 0; k < 40; k++) {
            bool other = c.switches && k >= 19 && k < 39;
            bool a = c.format != H501 && !other;
            std::vector<u8> want = a ? bind_a(1, ch, sid) : bind_b(1, ch, sid, false);
            ASSERT_EQ(hex(want), hex(p[k].payload)) << c.format << " round " << k;
            ASSERT_EQ(t0 + 10000 + 12000u * k, p[k].t_us) << c.format << " round " << k;
        }
        EXPECT_EQ(c.switches, wrote(tr, "06AA201041")) << c.format;
        EXPECT_EQ(-1, PROTOCOL_Binding()) << c.format;
    }
}

TEST_F(Hubsan, SecondBindIdHandshakeEndsAfterTenConfirmations)
{
    u32 t0 = start();                       // H107 binds at start
    std::vector<EmuRadioEvent> p = run(239);
    // 19 silent rounds; the 20th, at 238 ms, goes out under the second bind ID. The replies are
    // put on the air once that packet has left, while the chip is not listening.
    ASSERT_EQ(20u, p.size());
    u32 t = t0 + 238000;
    EXPECT_EQ(hex(bind_b(1, ch, sid, false)), hex(p[19].payload));
    EXPECT_EQ(t, p[19].t_us);
    receive(reply(0x02, ch));
    receive(reply(0x04, ch, 0xCAFEF00D));
    receive(reply(0x02, ch, 0xCAFEF00D));
    p = run(240);
    // Steps 2 and 4 (8 ms apart), then confirmations every 3 + 4.5 + 15 ms with the counter in
    // byte 2; the tenth (counter 9) ends binding, and the first data packet follows 4.5 ms later.
    ASSERT_GE(p.size(), 13u);
    EXPECT_EQ(hex(bind_b(3, ch, sid, true)), hex(p[0].payload));
    EXPECT_EQ(hex(bind_b(1, ch, sid, true)), hex(p[1].payload));
    EXPECT_EQ(t + 8000, p[0].t_us);
    EXPECT_EQ(t + 16000, p[1].t_us);
    for (int n = 0; n < 10; n++) {
        EXPECT_EQ(hex(bind_b(9, ch, sid, true, n)), hex(p[2 + n].payload)) << n;
        EXPECT_EQ(t + 24000 + 22500u * n, p[2 + n].t_us) << n;
    }
    EXPECT_TRUE(wrote(EMURADIO_Transfers(), "06CAFEF00D"));
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(t + 24000 + 22500 * 9 + 3000 + 4500, p[12].t_us);

    // "H107" on the second ID: sticks centred during start-up, the packet of that receiver kind.
    std::vector<u8> want = {0x40, 0x16, 0x80, 0x64, 0x80, 0x64, 0x80, 0x64, 0x80, 0x06,
                            0x19, 0x00, 0x5C, 0x00, 0x49, 0x00};
    EXPECT_EQ(hex(summed(want)), hex(p[12].payload));   // 5885 = 0x16FD, byte 2 overwritten
    p = run(1000);
    ASSERT_GE(p.size(), 100u);
    for (const EmuRadioEvent &e : p)
        ASSERT_EQ(ch, e.channel);           // the fifth packet stays on the link's channel
    // After 100 packets the switch bits: channel 8 → 0x07, 9 → 0x08; 6 → byte 13 0x80, 7 → 0x01.
    Channels[7] = Channels[8] = Channels[5] = Channels[6] = 10000;
    p = run(20);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(0x0F, p.back().payload[9]);
    EXPECT_EQ(0x81, p.back().payload[13]);
    EXPECT_EQ(0x64, p.back().payload[3]);
}

TEST_F(Hubsan, H107DataPacketsVideoFramesAndTiming)
{
    const s32 in[4] = {10000, -10000, 5000, -2500};     // aileron, elevator, throttle, rudder
    for (int i = 0; i < 4; i++)
        Channels[i] = in[i];
    Channels[4] = 10000;                    // channel 5: byte 9 0x04 after the start-up packets
    u32 t_data = bind_first_id(0x11223344) + 28000;
    std::vector<EmuRadioEvent> p = run(32 + 28 + 1010);
    ASSERT_GE(p.size(), 4u + 101u);
    p.erase(p.begin(), p.begin() + 4);      // the bind packets

    auto data = [&](u8 b0, u8 b1, u8 b2, u8 b3, u8 b9) {
        std::vector<u8> w(16, 0);
        w[0] = b0;
        w[1] = b1;
        w[2] = b2;
        w[3] = b3;
        w[4] = (u8)~scaled(in[3]);          // rudder, inverted: 96 → 0x9F
        w[6] = (u8)~scaled(in[1]);          // elevator, inverted: 0 → 0xFF
        w[8] = scaled(in[0]);               // aileron: 256 → 255
        w[9] = b9;
        w[10] = 0x64;
        put32(w, 11, 0xDB042679);
        return hex(summed(w));
    };
    // Packet 0 sets the video frequency (5885 MHz, the default of a stored 0); it and the next 98
    // carry the start-up marker 0x0E; packet 99 sets it again and already carries the switches.
    EXPECT_EQ(5885, Model.proto_opts[OPT_VTX]);
    EXPECT_EQ(data(0x40, 0x16, 0xFD, 0x82, 0x0E), hex(p[0].payload));
    EXPECT_EQ(data(0x20, 0x00, scaled(in[2]), 0x00, 0x0E), hex(p[1].payload));   // throttle 192
    EXPECT_EQ(data(0x20, 0x00, 0xC0, 0x00, 0x0E), hex(p[98].payload));
    EXPECT_EQ(data(0x40, 0x16, 0xFD, 0x82, 0x06), hex(p[99].payload));
    EXPECT_EQ(data(0x20, 0x00, 0xC0, 0x00, 0x06), hex(p[100].payload));
    for (size_t k = 0; k < p.size(); k++) {
        ASSERT_EQ(t_data + 10000 * k, p[k].t_us) << k;
        ASSERT_EQ(k % 5 == 4 ? ch + 0x23 : ch, p[k].channel) << k;   // every fifth one 35 above
        ASSERT_EQ(0x0D, p[k].power) << k;
    }
    for (size_t k = 100; k < p.size(); k++)
        ASSERT_EQ(0x20, p[k].payload[0]) << k;

    // A new video frequency goes out once, in the next packet.
    Model.proto_opts[OPT_VTX] = 5800;
    p = run(30);
    ASSERT_EQ(3u, p.size());
    EXPECT_EQ(data(0x40, 0x16, 0xA8, 0x82, 0x06), hex(p[0].payload));
    EXPECT_EQ(0x20, p[1].payload[0]);
}

TEST_F(Hubsan, SwitchBits)
{
    const s32 ON = 10000, OFF = -10000;
    struct {
        const char *name;
        int format;
        int on[4];                          // channels switched on (0: none)
        int byte;
        u8 value;
    } cases[] = {
        {"H107 none", H107, {0}, 9, 0x02},
        {"H107 5", H107, {5}, 9, 0x06},
        {"H107 6 8", H107, {6, 8}, 9, 0x0B},
        {"H107 7 9 10", H107, {7, 9, 10}, 9, 0x02},     // not carried
        {"H301 none", H301, {0}, 9, 0x00},
        {"H301 5 6 8 10", H301, {5, 6, 8, 10}, 9, 0x53},
        {"H301 6", H301, {6}, 9, 0x02},
        {"H501 none", H501, {0}, 9, 0x02},
        {"H501 5 8", H501, {5, 8}, 9, 0x07},
        {"H501 9 10 11 13", H501, {9, 10, 11, 13}, 9, 0xEA},
        {"H501 byte 13", H501, {6, 7, 9}, 13, 0x0B},
        {"H501 ch12 on", H501, {12}, 11, 0x43},
    };
    for (auto &c : cases) {
        Model.proto_opts[OPT_FORMAT] = (s16)c.format;
        for (int i = 4; i < 13; i++)
            Channels[i] = OFF;
        if (c.format == H107)
            bind_first_id(0x11223344);
        else
            start();                        // H301 and H501 start bound
        run(32 + 28 + 1000);                // past the 100 start-up packets
        for (int n : c.on)
            if (n)
                Channels[n - 1] = ON;
        std::vector<EmuRadioEvent> p = run(30);
        ASSERT_FALSE(p.empty()) << c.name;
        EXPECT_EQ(c.value, last_data(p).payload[c.byte]) << c.name;
    }
    // Channel 12 of H501 has three positions in byte 11.
    Channels[11] = 0;
    std::vector<EmuRadioEvent> p = run(30);
    EXPECT_EQ(0x42, last_data(p).payload[11]);
    Channels[11] = -1;
    p = run(30);
    EXPECT_EQ(0x41, last_data(p).payload[11]);
}

TEST_F(Hubsan, H301AndH501StartBoundWithTheirPackets)
{
    const s32 in[4] = {-5000, 2500, -10000, 10000};
    for (int i = 0; i < 4; i++)
        Channels[i] = in[i];

    Model.proto_opts[OPT_FORMAT] = H301;
    u32 t0 = start();
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    std::vector<EmuRadioEvent> p = run(31);
    ASSERT_EQ(3u, p.size());
    std::vector<u8> w(16, 0);
    w[0] = 0x20;
    w[2] = scaled(in[2]);                   // throttle 0
    w[4] = (u8)~scaled(in[3]);              // rudder 255 → 0x00
    w[6] = (u8)~scaled(in[1]);              // elevator 160 → 0x5F
    w[8] = scaled(in[0]);                   // aileron 64
    w[9] = 0x02;                            // start-up marker
    w[10] = 0x18;
    w[12] = 0x5C;
    w[14] = 0xF6;
    EXPECT_EQ(hex(summed(w)), hex(p[1].payload));
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(t0 + 10000 + 10000u * k, p[k].t_us);
        EXPECT_EQ(ch, p[k].channel);
    }

    // H501: zero bytes 3, 5, 7; sticks centred while starting; every 10th packet a bare 0xE8,
    // every 20th a bare 0xE9.
    Model.proto_opts[OPT_FORMAT] = H501;
    start();
    p = run(10 * 40 + 5);
    ASSERT_EQ(40u, p.size());
    std::vector<u8> v(16, 0);
    v[0] = 0x20;
    v[2] = v[4] = v[6] = v[8] = 0x80;
    v[9] = 0x06;
    v[11] = 0x40 | 0x02;                    // channel 12 at 0
    EXPECT_EQ(hex(summed(v)), hex(p[1].payload));
    std::vector<u8> e8(16, 0), e9(16, 0);
    e8[0] = 0xE8;
    e8[15] = 0x18;
    e9[0] = 0xE9;
    e9[15] = 0x17;
    for (int k : {9, 29})
        EXPECT_EQ(hex(e8), hex(p[k].payload)) << k;
    for (int k : {19, 39})
        EXPECT_EQ(hex(e9), hex(p[k].payload)) << k;
}

TEST_F(Hubsan, StickScaling)
{
    struct { s32 in; u8 out; } cases[] = {
        {10000, 255}, {-10000, 0}, {0, 128},
        {9999, 255},                        // 127.99 truncates to 127
        {-1, 128}, {1, 128},                // truncated toward zero either way
        {5000, 192}, {-5000, 64},
        {-9922, 1},                         // -127.0016 → -127
        {12500, 255}, {-12500, 0},          // beyond ±100 %: limited
    };
    Model.proto_opts[OPT_FORMAT] = H301;
    start();
    run(12);
    for (auto &c : cases) {
        Channels[0] = c.in;
        std::vector<EmuRadioEvent> p = run(10);
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(c.out, p.back().payload[8]) << c.in;
    }
}

TEST_F(Hubsan, BatteryTelemetry)
{
    Model.proto_opts[OPT_FORMAT] = H301;
    u32 t0 = start();
    run(25);
    // The chip listens from 3 ms after each packet.
    std::vector<EmuRadioEvent> ev = EMURADIO_Events();
    bool listens = std::any_of(ev.begin(), ev.end(), [&](const EmuRadioEvent &e) {
        return e.kind == EMURADIO_MODE && e.mode == RF_MODE_RX && e.t_us == t0 + 10000 + 3000;
    });
    EXPECT_TRUE(listens);

    receive(battery(0xE1, 123));
    run(10);
    EXPECT_EQ(123, Telemetry.value[TELEMID_DEVO_VOLT1]);
    EXPECT_EQ(1u, TELEMETRY_IsUpdated(TELEMID_DEVO_VOLT1));
    receive(battery(0xE7, 99));
    run(10);
    EXPECT_EQ(99, Telemetry.value[TELEMID_DEVO_VOLT1]);

    std::vector<u8> bad_sum = battery(0xE1, 50);
    bad_sum[15]++;
    struct { const char *name; std::vector<u8> r; } bad[] = {
        {"wrong checksum", bad_sum},
        {"another kind", battery(0xE2, 50)},
        {"a bind reply", reply(0x0A, 9)},
    };
    for (auto &c : bad) {
        receive(c.r);
        run(10);
        EXPECT_EQ(99, Telemetry.value[TELEMID_DEVO_VOLT1]) << c.name;
    }

    // With telemetry off the chip never listens, so a reply is not read.
    Model.proto_opts[OPT_TELEMETRY] = TELEM_OFF;
    EXPECT_EQ(0, PROTOCOL_GetTelemetryState());
    start();
    run(25);
    receive(battery(0xE1, 77));
    run(30);
    EXPECT_EQ(0, Telemetry.value[TELEMID_DEVO_VOLT1]);  // cleared by the start
}

TEST_F(Hubsan, CommandsOptionsPowerAndFreqTune)
{
    PROTOCOL_Load();
    EXPECT_EQ(13, PROTOCOL_NumChannels());
    EXPECT_EQ(13, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(TELEMKIND_DEVO, PROTOCOL_GetTelemetryType());
    EXPECT_EQ(0u, PROTOCOL_CurrentID());
    const char **opts = PROTOCOL_GetOptions();
    ASSERT_TRUE(opts != NULL);
    EXPECT_STREQ("Format", opts[0]);
    EXPECT_EQ(5885, Model.proto_opts[OPT_VTX]);     // a stored 0 is repaired when fetched
    const char **vtx = PROTOCOL_NextOption(opts);
    EXPECT_STREQ("vTX MHz", vtx[0]);
    EXPECT_TRUE(PROTOCOL_OptionIsNumeric(vtx));
    for (int f : {H107, H301, H501}) {
        Model.proto_opts[OPT_FORMAT] = (s16)f;
        EXPECT_EQ(f == H107, PROTOCOL_AutoBindEnabled()) << f;
    }

    Model.proto_opts[OPT_FORMAT] = H301;
    start();
    run(15);
    Model.tx_power = TXPOWER_1mW;           // followed in the first packet of each round of five
    Model.proto_opts[OPT_FREQ_TUNE] = -1;
    EMURADIO_TakeTransfers();
    std::vector<EmuRadioEvent> p = run(50);
    ASSERT_EQ(5u, p.size());
    EXPECT_EQ(0x0D, p[3].power);
    EXPECT_EQ(0x02, p[4].power);
    std::vector<EmuRadioTransfer> tr = EMURADIO_TakeTransfers();
    EXPECT_TRUE(wrote(tr, "114A") && wrote(tr, "12FF") && wrote(tr, "13FE"));   // fraction 0xFFFE
    EXPECT_EQ(1, HUBSAN_Cmds(PROTO_CMD_DEINIT));
}

}  // namespace
