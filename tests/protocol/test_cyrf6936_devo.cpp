// The DEVO protocol in virtual time, read through the radio capture: start-up registers, the bind
// phase, data packets and failsafe beacons byte for byte, the hop order and packet period, and the
// telemetry it receives between packets. Expected bytes are worked out here from the packet tables,
// the emulated chip's manufacturer number and the channels it reports as quietest.
#include <string.h>
#include <algorithm>
#include <functional>
#include "protocol/support/radio.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"
#include "emu/headless/headless.h"
#include "target.h"

namespace {

// The emulated CYRF6936's manufacturer number, and the hop channels it yields: every channel reads
// equally quiet, so the search takes the lowest allowed channel and then steps by the spacing of 4.
const u8 mfg[6] = {0x4B, 0x58, 0x36, 0x39, 0x33, 0x36};
const u8 hops[3] = {4, 8, 12};
enum { TELEM_ON = 0, TELEM_X350 = 1, TELEM_OFF = 2 };

std::vector<u8> scrambled(std::vector<u8> p)
{
    for (int i = 1; i < 16; i++)
        p[i] ^= mfg[(i - 1) % 4];
    return p;
}

// The suffix every packet ends with (bytes 10-15), for the packet sent as number pkt (0-3) on
// its channel, whose channel is hops[hop].
void suffix(std::vector<u8> &p, u8 flags, int pkt, int hop, u32 id)
{
    p[10] = (u8)(flags | (3 - pkt));
    p[11] = hops[(hop + 1) % 3];
    p[12] = hops[(hop + 2) % 3];
    p[13] = (u8)id;
    p[14] = (u8)(id >> 8);
    p[15] = (u8)(id >> 16);
}

// A data packet carrying channels 4 * group .. 4 * group + 3 of the given values.
std::vector<u8> data_packet(u8 nch, int group, const s32 *ch, u8 flags, int pkt, int hop, u32 id)
{
    std::vector<u8> p(16, 0);
    p[0] = (u8)((nch << 4) | (0x0B + group));
    p[9] = 0x0B;
    for (int i = 0; i < 4; i++) {
        s32 v = ch[group * 4 + i] * 1600 / 10000;
        if (v < 0) {
            v = -v;
            p[9] |= (u8)(0x80 >> i);
        }
        p[1 + 2 * i] = (u8)v;
        p[2 + 2 * i] = (u8)(v >> 8);
    }
    suffix(p, flags, pkt, hop, id);
    return scrambled(p);
}

class Devo : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        CONFIG_ClearModel();
        PROTOCOL_Reset();
        Model.protocol = PROTOCOL_DEVO;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_10mW;
        for (auto &c : Channels)
            c = 0;
        CLOCK_Init();
        HEADLESS_Advance(100);              // the clock's warm-up; no mixer runs, Channels stay as set
    }

    // Starts the protocol at the current time; returns that time in µs.
    u32 start()
    {
        u32 t = HEADLESS_NowUs();
        DEVO_Cmds(PROTO_CMD_INIT);
        EMURADIO_TakePackets();
        return t;
    }

    static std::vector<EmuRadioEvent> packets(u32 ms)
    {
        HEADLESS_Advance(ms);
        return EMURADIO_TakePackets();
    }
};

} // namespace

TEST_F(Devo, StartUpWritesTheRadioSetUpInOrder)
{
    std::vector<std::string> writes;
    bus([] { DEVO_Cmds(PROTO_CMD_INIT); });
    HEADLESS_Reset();
    EMURADIO_TakeTransfers();
    CLOCK_Init();
    HEADLESS_Advance(100);
    for (const std::string &t : bus([] { DEVO_Cmds(PROTO_CMD_INIT); }))
        if (t.size() == 4)
            writes.push_back(t);
    // After the chip reset (MODE_OVERRIDE 0x01, XTAL_CTRL, IO_CFG, idle mode), the set-up table.
    const std::vector<std::string> setup = {
        "9D38",   // MODE_OVERRIDE
        "830F",   // TX_CFG: 64-chip codes, SDR mode, power 7
        "864A",   // RX_CFG
        "8B00",   // PWR_CTRL
        "90A4",   // FRAMING_CFG: SOP and length enabled
        "9105",   // DATA32_THOLD
        "920E",   // DATA64_THOLD
        "9B55",   // TX_OFFSET_LSB
        "9C05",   // TX_OFFSET_MSB
        "B23C",   // AUTO_CAL_TIME
        "B514",   // AUTO_CAL_OFFSET
        "B901",   // ANALOG_CTRL
        "9E10",   // RX_OVERRIDE
        "9F00",   // TX_OVERRIDE
        "8110",   // TX_LENGTH: 16 bytes
        "A702",   // CLK_OFFSET
        "A802",   // CLK_EN
    };
    auto at = std::search(writes.begin(), writes.end(), setup.begin(), setup.end());
    EXPECT_NE(writes.end(), at) << "set-up table not written in order";
    EXPECT_EQ("9D01", writes[0]);   // the reset comes first
}

TEST_F(Devo, FixedIdSendsDataPacketsAndBeaconsOnThreeHopChannels)
{
    Model.fixed_id = 123456;                    // 0x01E240: no bind phase
    Model.proto_opts[0] = TELEM_OFF;            // the transmit-only cycle
    Model.limits[0].flags |= CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;
    Model.limits[2].flags |= CH_FAILSAFE_EN;
    Model.limits[2].failsafe = -30;
    const s32 ch[8] = {10000, -10000, 0, 5000, -2500, 1234, 7777, -1};
    for (int i = 0; i < 8; i++)
        Channels[i] = ch[i];
    u32 t0 = start();
    EXPECT_EQ(0, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> got = packets(2 + 2400 * 13 / 1000);
    ASSERT_GE(got.size(), 13u);

    // Bound, not binding: flags 0x80. States 3..11 send nine data packets, alternating the two
    // groups of four channels, then a beacon; four packets on each channel before the hop.
    for (int n = 0; n < 13; n++) {
        int pkt = n % 4, hop = (n / 4) % 3;
        std::vector<u8> want;
        if (n == 9) {
            want.assign(16, 0);
            want[0] = (8 << 4) | 0x07;          // lower half of the failsafe table
            want[1] = 50;
            want[3] = (u8)-30;
            want[9] = 0x80 | 0x20;              // channels 1 and 3 have a failsafe value
            suffix(want, 0x80, pkt, hop, 123456);
            want = scrambled(want);
        } else {
            int group = (n < 9 ? n : n - 1) % 2;
            want = data_packet(8, group, ch, 0x80, pkt, hop, 123456);
        }
        EXPECT_EQ(hex(want), hex(got[n].payload)) << "packet " << n;
        EXPECT_EQ(hops[hop], got[n].channel) << "packet " << n;
        EXPECT_EQ(t0 + 2400u * (n + 1), got[n].t_us) << "packet " << n;
        EXPECT_EQ(TXPOWER_10mW, got[n].power) << "the bound configuration sets the model's power";
    }
    EXPECT_EQ(123456, DEVO_Cmds(PROTO_CMD_CURRENT_ID));
}

TEST_F(Devo, PowerFollowsTheModelAtTheNextHop)
{
    Model.fixed_id = 1;
    Model.proto_opts[0] = TELEM_OFF;
    start();
    Model.tx_power = TXPOWER_1mW;
    std::vector<EmuRadioEvent> got = packets(2 + 2400 * 5 / 1000);
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(TXPOWER_1mW, got[4].power);       // the fifth packet, after the first hop
}

TEST_F(Devo, AutomaticStartBindsWithFourPacketsThenRunsBound)
{
    Model.proto_opts[0] = TELEM_OFF;
    u32 id = ((u32)(hops[0] ^ mfg[0] ^ mfg[3]) << 16 | (u32)(hops[1] ^ mfg[1] ^ mfg[4]) << 8 |
              (u32)(hops[2] ^ mfg[2] ^ mfg[5])) % 1000000;
    start();
    EXPECT_EQ(id, (u32)DEVO_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_GT(PROTOCOL_Binding(), 11000);       // 12 s of binding asked for
    std::vector<EmuRadioEvent> got = packets(2 + 2400 * 5 / 1000);
    ASSERT_GE(got.size(), 5u);

    // Bind packets (not scrambled) and data packets alternate; the counter runs 3, 2, 1, 0.
    for (int n = 0; n < 4; n += 2) {
        std::vector<u8> want(16, 0);
        want[0] = (8 << 4) | 0x0A;
        want[1] = (u8)(3 - n);                  // bind_counter after its decrement
        want[3] = hops[0], want[4] = hops[1], want[5] = hops[2];
        memcpy(&want[6], mfg, 4);
        suffix(want, 0x00, n, 0, id);
        want[13] ^= mfg[0], want[14] ^= mfg[1], want[15] ^= mfg[2];
        EXPECT_EQ(hex(want), hex(got[n].payload)) << "bind packet " << n;
        s32 zero[8] = {0};
        EXPECT_EQ(hex(data_packet(8, n / 2, zero, 0x00, n + 1, 0, id)), hex(got[n + 1].payload));
    }
    EXPECT_EQ(0, PROTOCOL_Binding());           // the fourth packet ended binding
    EXPECT_EQ((8 << 4) | 0x0B, got[4].payload[0]);

    // The bound configuration: CRC seed from the manufacturer bytes, SOP code by their sum.
    u8 s = (u8)(mfg[0] + (mfg[1] >> 6) + mfg[2]);
    EXPECT_EQ(s, EMURADIO_Register(EMURADIO_CYRF6936, 0x15));
    EXPECT_EQ(s, EMURADIO_Register(EMURADIO_CYRF6936, 0x16));
    static const u8 sop6[8] = {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C};
    ASSERT_EQ(6, ((u8)(mfg[0] * 4 + mfg[1] + mfg[2])) % 10);
    std::string last_sop;
    for (const EmuRadioTransfer &t : EMURADIO_Transfers())
        if (!t.out.empty() && t.out[0] == (0x22 | 0x80))
            last_sop = hex(t.out).substr(2);
    EXPECT_EQ(hex(std::vector<u8>(sop6, sop6 + 8)), last_sop);
}

TEST_F(Devo, BindOnRequestFlagsFourDataPacketsAndKeepsTheSequence)
{
    Model.fixed_id = 123456;
    Model.proto_opts[0] = TELEM_OFF;
    start();
    ASSERT_EQ(7u, packets(18).size());          // states 3-9 sent
    DEVO_Cmds(PROTO_CMD_BIND);
    EXPECT_GT(PROTOCOL_Binding(), 11000);
    std::vector<EmuRadioEvent> got = packets(2400 * 6 / 1000);
    ASSERT_EQ(6u, got.size());
    // Packets 8-13 of the sequence: data (states 10, 11), the beacon, data (states 3, 4, 5). The
    // bind flag 0xC0 stays on for four data packets; the beacon between them does not count.
    const struct { u8 kind, flags; } want[6] = {
        {0x0B + 1, 0xC0}, {0x0B, 0xC0}, {0x07, 0xC0}, {0x0B + 1, 0xC0}, {0x0B, 0xC0}, {0x0B + 1, 0x80},
    };
    for (int n = 0; n < 6; n++) {
        std::vector<u8> p = scrambled(std::vector<u8>(got[n].payload));
        int pkt = (n + 7) % 4;
        EXPECT_EQ((8 << 4) | want[n].kind, p[0]) << "packet " << n + 7;
        EXPECT_EQ(want[n].flags | (3 - pkt), p[10]) << "packet " << n + 7;
        EXPECT_EQ(0x40, p[13]);                 // still the fixed ID, 0x01E240
    }
    EXPECT_EQ(0, PROTOCOL_Binding());           // ended by the fourth flagged data packet
}

TEST_F(Devo, ChannelCountsAndEncoding)
{
    const struct { u8 model_channels; u8 sent; } counts[] = {{4, 4}, {5, 8}, {7, 8}, {8, 8}, {12, 12}};
    for (auto &c : counts) {
        HEADLESS_Reset();
        CLOCK_Init();
        HEADLESS_Advance(100);
        Model.fixed_id = 1;
        Model.proto_opts[0] = TELEM_OFF;
        Model.num_channels = c.model_channels;
        start();
        std::vector<EmuRadioEvent> got = packets(2 + 2400 * 4 / 1000);
        ASSERT_GE(got.size(), 4u);
        for (int n = 0; n < 4; n++)
            EXPECT_EQ((c.sent << 4) | (0x0B + n % (c.sent / 4)), got[n].payload[0])
                << (int)c.model_channels << " channels, packet " << n;
    }
}

TEST_F(Devo, TwelveChannelsAlternateTheBeaconHalves)
{
    Model.fixed_id = 1;
    Model.proto_opts[0] = TELEM_OFF;
    Model.num_channels = 12;
    Model.limits[9].flags |= CH_FAILSAFE_EN;
    Model.limits[9].failsafe = 100;
    start();
    std::vector<EmuRadioEvent> got = packets(2 + 2400 * 20 / 1000);
    ASSERT_GE(got.size(), 20u);
    // Beacons are the 10th and 20th packets: lower half first, then the upper.
    std::vector<u8> lower = scrambled(std::vector<u8>(got[9].payload));
    std::vector<u8> upper = scrambled(std::vector<u8>(got[19].payload));
    EXPECT_EQ((12 << 4) | 0x07, lower[0]);
    EXPECT_EQ((12 << 4) | 0x08, upper[0]);
    EXPECT_EQ(100, upper[2]);                   // channel 10 is the second of the upper half
    EXPECT_EQ(0x40, upper[9]);
    EXPECT_EQ(0x00, lower[9]);
}

// Telemetry packets as a receiver sends them: kind, content, the ID, then scrambled.
std::vector<u8> telemetry_packet(u8 kind, const std::vector<u8> &content, u32 id)
{
    std::vector<u8> p(16, 0);
    p[0] = kind;
    for (size_t i = 0; i < content.size() && i < 12; i++)
        p[1 + i] = content[i];
    p[13] = (u8)id, p[14] = (u8)(id >> 8), p[15] = (u8)(id >> 16);
    return scrambled(p);
}

TEST_F(Devo, TelemetryIsDecodedFromTheReceiveWindow)
{
    const u32 id = 123456;
    struct Case {
        const char *name;
        u8 kind;
        std::vector<u8> content;
        u8 option;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"voltages and RPM", 0x30, {118, 0, 50, 0, 0, 0, 10, 0, 255}, TELEM_ON, [] {
             EXPECT_EQ(118, Telemetry.value[TELEMID_DEVO_VOLT1]);
             EXPECT_EQ(50, Telemetry.value[TELEMID_DEVO_VOLT2]);
             EXPECT_EQ(1200, Telemetry.value[TELEMID_DEVO_RPM1]);
             EXPECT_EQ(255 * 120, Telemetry.value[TELEMID_DEVO_RPM2]);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_DEVO_VOLT1));
         }},
        {"temperatures", 0x31, {40, 255, 20, 0}, TELEM_ON, [] {
             EXPECT_EQ(40, Telemetry.value[TELEMID_DEVO_TEMP1]);
             EXPECT_EQ(255, Telemetry.value[TELEMID_DEVO_TEMP2]);
             EXPECT_EQ(20, Telemetry.value[TELEMID_DEVO_TEMP3]);
         }},
        // 012 degrees 34 minutes, fraction 5678, west.
        {"longitude", 0x32, {'0', '1', '2', '3', '4', '.', '5', '6', '7', '8', 'W'}, TELEM_ON, [] {
             EXPECT_EQ(-(12 * 3600000 + 34 * 60000 + 5678 * 6), Telemetry.gps.longitude);
         }},
        {"latitude X350", 0x33, {'4', '5', '5', '0', '.', '1', '2', '3', '4', 'N'}, TELEM_X350, [] {
             EXPECT_EQ(45 * 3600000 + 50 * 36000 + 1234 * 36 / 10, Telemetry.gps.latitude);
         }},
        {"altitude", 0x34, {'1', '2', '3', '.', '4', '5', 0}, TELEM_ON, [] {
             EXPECT_EQ(123450, Telemetry.gps.altitude);
         }},
        {"time", 0x36, {'1', '2', '3', '4', '5', '6', '0', '7', '0', '8', '2', '4'}, TELEM_ON, [] {
             EXPECT_EQ((24u << 26) | (8u << 22) | (7u << 17) | (12u << 12) | (34u << 6) | 56u, Telemetry.gps.time);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HEADLESS_Reset();
        CLOCK_Init();
        HEADLESS_Advance(100);
        memset(&Telemetry, 0, sizeof(Telemetry));
        Model.fixed_id = id;
        Model.proto_opts[0] = c.option;
        start();
        std::vector<u8> p = telemetry_packet(c.kind, c.content, id);
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, p.data(), 16));
        // The first receive window opens after the first packet (sent 2.4 ms after the start,
        // checked 0.9 ms later) and closes 1.3 ms after that; the next is 2.4 ms later.
        HEADLESS_Advance(5);
        c.check();
    }
}

TEST_F(Devo, ForeignOrUnknownTelemetryIsIgnored)
{
    const u32 id = 123456;
    struct { const char *name; u8 kind; u32 id; } cases[] = {
        {"foreign ID", 0x30, 654321},
        {"kind below 0x30", 0x2F, id},
        {"kind above 0x3F", 0x40, id},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        HEADLESS_Reset();
        CLOCK_Init();
        HEADLESS_Advance(100);
        memset(&Telemetry, 0, sizeof(Telemetry));
        Model.fixed_id = id;
        Model.proto_opts[0] = TELEM_ON;
        start();
        std::vector<u8> p = telemetry_packet(c.kind, {99, 0, 99, 0, 99}, c.id);
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, p.data(), 16));
        HEADLESS_Advance(5);
        EXPECT_NE(99, Telemetry.value[TELEMID_DEVO_VOLT1]);
        EXPECT_NE(99, Telemetry.value[TELEMID_DEVO_VOLT3]);
    }
}

TEST_F(Devo, TelemetryCycleListensAfterThreeOfFourPacketsAndKeepsTheFramePeriod)
{
    Model.fixed_id = 7;
    Model.proto_opts[0] = TELEM_ON;
    u32 t0 = start();
    HEADLESS_Advance(2 + 2400 * 8 / 1000);
    std::vector<EmuRadioEvent> ev = EMURADIO_Events();
    std::vector<u32> sent, rx;
    for (const EmuRadioEvent &e : ev) {
        if (e.kind == EMURADIO_PACKET)
            sent.push_back(e.t_us - t0);
        else if (e.kind == EMURADIO_MODE && e.mode == 2 && e.t_us != t0)    // not the channel search
            rx.push_back(e.t_us - t0);
    }
    ASSERT_GE(sent.size(), 8u);
    for (size_t n = 0; n < 8; n++)
        EXPECT_EQ(2400u * (n + 1), sent[n]) << "packet " << n;
    // Receive windows open 900 µs after packets 1-3 of each channel, never after the 4th.
    ASSERT_GE(rx.size(), 6u);
    const u32 want[6] = {3300, 5700, 8100, 12900, 15300, 17700};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(want[i], rx[i]);
}

TEST_F(Devo, SimulatedTelemetryChangesValuesWithoutAReceiver)
{
    Model.fixed_id = 7;
    Model.proto_opts[0] = TELEM_ON;
    memset(&Telemetry, 0, sizeof(Telemetry));
    start();
    HEADLESS_Advance(500);
    EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_DEVO_VOLT1));
    bool any = false;
    for (int id = TELEMID_DEVO_VOLT1; id <= TELEMID_DEVO_RPM2; id++)
        any |= Telemetry.value[id] != 0;
    EXPECT_TRUE(any);
}

TEST_F(Devo, DeinitStopsTheTimerAndAnOptionChangeRestarts)
{
    Model.fixed_id = 7;
    start();
    EXPECT_EQ(1, DEVO_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(packets(20).empty());
    EXPECT_EQ(12, DEVO_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(8, DEVO_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS));
    EXPECT_EQ(0, DEVO_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    Model.fixed_id = 0;
    EXPECT_EQ(1, DEVO_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(TELEMKIND_DEVO, DEVO_Cmds(PROTO_CMD_GET_TELEMETRY_TYPE));
    Model.proto_opts[0] = TELEM_OFF;
    EXPECT_EQ(0, DEVO_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    Model.proto_opts[0] = TELEM_X350;
    EXPECT_EQ(1, DEVO_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
}

TEST_F(Devo, TransmissionThatNeverCompletes)
{
    Model.fixed_id = 7;
    // Transmit-only cycle: the packets go on, but without a finished transmission there is no hop.
    Model.proto_opts[0] = TELEM_OFF;
    ASSERT_EQ(1, EMURADIO_SetFault(EMURADIO_CYRF6936, EMURADIO_FAULT_TX_STUCK, 1));
    start();
    std::vector<EmuRadioEvent> got = packets(2 + 2400 * 9 / 1000);
    ASSERT_GE(got.size(), 9u);
    for (const EmuRadioEvent &p : got)
        EXPECT_EQ(hops[0], p.channel);

    // Telemetry cycle: the chip is reset and set up again after each packet, and stays on its channel.
    HEADLESS_Reset();
    CLOCK_Init();
    HEADLESS_Advance(100);
    ASSERT_EQ(1, EMURADIO_SetFault(EMURADIO_CYRF6936, EMURADIO_FAULT_TX_STUCK, 1));
    Model.proto_opts[0] = TELEM_ON;
    u32 t0 = start();
    HEADLESS_Advance(2 + 2400 * 3 / 1000);
    int resets = 0, sent = 0;
    for (const EmuRadioEvent &e : EMURADIO_Events()) {
        if (e.t_us <= t0)
            continue;           // the start's own reset
        resets += e.kind == EMURADIO_RESET;
        sent += e.kind == EMURADIO_PACKET;
    }
    EXPECT_EQ(3, sent);
    EXPECT_EQ(3, resets);
    EXPECT_EQ(hops[0], EMURADIO_Register(EMURADIO_CYRF6936, 0x00));    // tuned back to its channel
}

TEST_F(Devo, TelemetryWithTheReceiveErrorFlagIsNotRead)
{
    const u32 id = 123456;
    Model.fixed_id = id;
    Model.proto_opts[0] = TELEM_ON;
    memset(&Telemetry, 0, sizeof(Telemetry));
    ASSERT_EQ(1, EMURADIO_SetFault(EMURADIO_CYRF6936, EMURADIO_FAULT_RX_ERROR, 1));
    start();
    std::vector<u8> p = telemetry_packet(0x30, {99, 0, 99, 0, 99}, id);
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, p.data(), 16));
    HEADLESS_Advance(5);
    EXPECT_NE(99, Telemetry.value[TELEMID_DEVO_VOLT1]);
}
