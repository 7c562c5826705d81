// The Hitec protocol in virtual time through the radio capture: chip set-up and calibration, the ID
// and hop channels, bind and data packets byte for byte, the 22.5 ms frame of four sends and a
// receive window, the bind handshake and telemetry fed through the receive injection.
#include <string.h>
#include <algorithm>
#include <functional>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "services/telemetry.h"
#include "emu/headless/headless.h"
#include "misc.h"

namespace {

enum { OPTIMA = 0, MINIMA };
const u8 serial[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
// Start delay 10 ms, set-up 2 ms, 21 calibration steps of 2 ms, then 462 µs to the first send.
const u32 FIRST_SEND_US = 10000 + 2000 + 21 * 2000 + 462;
const u32 FRAME_US = 22500;
// The receive window opens after the fourth send and is read 4636 µs later.
const u32 FIRST_READ_US = FIRST_SEND_US + 4 * 2736 + 4636;

struct Ids {
    u8 addr[5];
    u8 hop[21];
};

Ids ids(u32 fixed)
{
    Ids r;
    u32 s = 0x7649ECA9;
    for (u8 b : serial)
        rand32_r(&s, b);
    for (int i = 0; i < 4; i++)
        rand32_r(&s, (u8)(fixed >> (8 * i)));
    u32 id = rand32_r(&s, 0);
    r.addr[0] = (u8)(id >> 24), r.addr[1] = (u8)(id >> 16), r.addr[2] = (u8)(id >> 8), r.addr[3] = (u8)id;
    r.addr[4] = (u8)((r.addr[2] & 0xF0) | (r.addr[3] & 0x0F));
    std::vector<u8> chosen;
    u32 x = id;
    while (chosen.size() < 21) {
        x = x * 1664525u + 1013904223u;
        u8 c = (u8)(((x >> 8) % 141) & 0xFE);
        int band = c < 48 ? 0 : c < 94 ? 1 : 2;
        int n = (int)std::count_if(chosen.begin(), chosen.end(),
                                   [&](u8 o) { return (o < 48 ? 0 : o < 94 ? 1 : 2) == band; });
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end() && n < 8)
            chosen.push_back(c);
    }
    std::copy(chosen.begin(), chosen.end(), r.hop);
    return r;
}

u16 value_of(s32 ch)
{
    s32 a = ch * 1024 / 10000 + 1024;
    return (u16)(7047 + (a - 204) * 7550 / 1640);
}

// The CHANNR values written since the last take, but for the set-up table's 0.
std::vector<u8> channels_written()
{
    std::vector<u8> v;
    bool table = false;
    for (const EmuRadioTransfer &t : EMURADIO_TakeTransfers()) {
        if (t.out.size() == 2 && t.out[0] == 0x09)
            table = true;       // the write before CHANNR in the set-up table
        else if (t.out.size() == 2 && t.out[0] == 0x0A && !table)
            v.push_back(t.out[1]);
        else
            table = false;
    }
    return v;
}

class Hitec : public ProtocolRunTest {
protected:
    Ids id;
    void SetUp() override
    {
        ProtocolRunTest::SetUp();
        Model.protocol = 20;
        Model.num_channels = 8;
        Model.tx_power = TXPOWER_100mW;     // PATABLE 0xFE
        Model.fixed_id = 0xCAFE;
        id = ids(0xCAFE);
    }
    u32 start_bind()
    {
        start();
        EMURADIO_TakeTransfers();
        u32 t0 = HEADLESS_NowUs();
        PROTOCOL_Bind();
        return t0;
    }
    // A reply as the receiver sends it: length byte, address bytes 1-3, then the rest; the chip
    // appends RSSI 0x00 and LQI 0x80 (CRC good).
    std::vector<u8> reply(const std::vector<u8> &rest) const
    {
        std::vector<u8> p = {(u8)(3 + rest.size()), id.addr[1], id.addr[2], id.addr[3]};
        p.insert(p.end(), rest.begin(), rest.end());
        return p;
    }
    // Runs the virtual clock until the given time (µs); returns the packets sent meanwhile.
    static std::vector<EmuRadioEvent> run_until(u32 us)
    {
        return run((us - HEADLESS_NowUs()) / 1000);
    }
    static void put_on_air(const std::vector<u8> &p)
    {
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CC2500, p.data(), (int)p.size()));
    }
};

} // namespace

TEST_F(Hitec, FirstCallSetsUpTheChipAndTunesTheFirstChannel)
{
    Model.proto_opts[1] = -5;           // Freq-Fine
    start();
    EMURADIO_TakeTransfers();
    std::vector<std::string> got = bus([] { HEADLESS_Advance(10); });
    std::vector<std::string> want = {"36"};     // idle, then registers 0x00-0x26:
    const u8 table[0x27] = {
        0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x45, 0x00, 0x00, 0x12, 0x00, 0x5C, 0x85, 0xE8, // IOCFG2 .. FREQ0
        0x3D, 0x3B, 0x73, 0x73, 0x7A, 0x01, 0x07, 0x30, 0x08, 0x1D, 0x1C, 0xC7, 0x00, 0xB0, 0x87, 0x6B, // MDMCFG4 .. WOREVT0
        0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x00, 0x11,                                                       // WORCTRL .. FSCAL0
    };
    for (int r = 0; r < 0x27; r++)
        want.push_back(hex({(u8)r, table[r]}));
    const std::vector<std::string> rest = {
        "0CFB",                                  // FSCTRL0: Freq-Fine again, over the table's 0
        "002F", "026F", "3EFE",                  // transmit pins, 100 mW
        hex({0x05, id.addr[2]}), hex({0x04, id.addr[3]}),  // SYNC0, SYNC1 from the ID
        "36", hex({0x0A, id.hop[0]}), "3B", "33", "35",      // tune: idle, channel, flush TX, calibrate, transmit
    };
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(want, got);
}

TEST_F(Hitec, HopChannelsAreEvenDistinctAndSpreadOverThreeBands)
{
    for (u32 f : {0u, 1u, 0xCAFEu, 0x12345678u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(f);
        Model.fixed_id = f;
        Ids want = ids(f);
        start();
        HEADLESS_Advance(FIRST_SEND_US / 1000);
        std::vector<u8> cal = channels_written();
        ASSERT_EQ(21u + 1u, cal.size());        // 21 calibrations, then the first frame's channel
        EXPECT_EQ(hex(std::vector<u8>(want.hop, want.hop + 21)), hex(std::vector<u8>(cal.begin(), cal.begin() + 21)));
        int band[3] = {0, 0, 0};
        for (int i = 0; i < 21; i++) {
            EXPECT_EQ(0, cal[i] & 1);
            EXPECT_LE(cal[i], 140);
            EXPECT_EQ(1, std::count(cal.begin(), cal.begin() + 21, cal[i]));
            band[cal[i] < 48 ? 0 : cal[i] < 94 ? 1 : 2]++;
        }
        for (int b : band)
            EXPECT_LE(b, 8);
    }
}

TEST_F(Hitec, DataFrameIsFourSendsOfOnePacketEvery22500us)
{
    const s32 ch[9] = {10000, -10000, 0, 5000, -2500, 15000, 1, -1, 7777};
    for (int i = 0; i < 9; i++)
        Channels[i] = ch[i];
    u32 t0 = start();
    std::vector<EmuRadioEvent> got = run(FIRST_SEND_US / 1000 + 2 * 23);
    ASSERT_GE(got.size(), 8u);
    std::vector<u8> want(27, 0);
    want[0] = 0x1A;                                      // 26 bytes follow
    want[1] = id.addr[1], want[2] = id.addr[2], want[3] = id.addr[3];
    for (int i = 0; i < 9; i++) {
        want[4 + 2 * i] = (u8)(value_of(ch[i]) >> 8);    // channels 1-9, high byte first
        want[5 + 2 * i] = (u8)value_of(ch[i]);
    }
    want[22] = 0xEE;
    for (int n = 0; n < 8; n++) {
        SCOPED_TRACE(n);
        int frame = n / 4, send = n % 4;
        want[23] = (u8)(0x80 >> send);                   // halved after every send
        // Trailer: 00 00 in the first frame, F5 DB (counter 0, a multiple of 9) in the second.
        want[24] = frame ? 0xF5 : 0x00;
        want[25] = frame ? 0xDB : 0x00;
        EXPECT_EQ(hex(want), hex(got[n].payload));
        EXPECT_EQ(t0 + FIRST_SEND_US + FRAME_US * frame + 2736u * send, got[n].t_us);
        EXPECT_EQ(id.hop[frame], got[n].channel);
        EXPECT_EQ(0xFE, got[n].power);
    }
}

TEST_F(Hitec, ChannelEncoding)
{
    const struct { s32 in; u16 out; } cases[] = {
        {-10000, 6108}, {0, 10822}, {10000, 15536}, {15000, 17893}, {-15000, 3751}, {5000, 13179},
    };
    for (const auto &c : cases) {
        Channels[7] = c.in;
        start();
        std::vector<EmuRadioEvent> got = run(FIRST_SEND_US / 1000 + 1);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(c.out, got[0].payload[18] << 8 | got[0].payload[19]) << c.in;
        EXPECT_EQ(c.out, value_of(c.in));
    }
}

TEST_F(Hitec, BindPacketsCarryTheHopTableOnFourteenBindChannels)
{
    u32 t0 = start_bind();
    EXPECT_EQ(-1, PROTOCOL_Binding());
    std::vector<EmuRadioEvent> got;
    HEADLESS_Advance((FIRST_SEND_US - 7 * 2000) / 1000);
    std::vector<u8> cal = channels_written();
    // 14 calibrations on channels 0, 10 ... 130 and the first frame's channel 0; no sync word
    // from the ID.
    ASSERT_EQ(15u, cal.size());
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(i * 10, cal[i]);
    got = run(2 * 23);
    ASSERT_GE(got.size(), 8u);
    const u32 first = FIRST_SEND_US - 7 * 2000;
    std::vector<u8> want(23, 0);
    want[0] = 0x16;                                      // 22 bytes follow
    want[1] = id.addr[1], want[2] = id.addr[2], want[3] = id.addr[3];
    want[4] = 0x72;                                      // bind phase
    for (int i = 0; i < 14; i++)
        want[5 + i] = id.hop[i] >> 1;
    want[22] = 0xEE;
    for (int n = 0; n < 8; n++) {
        SCOPED_TRACE(n);
        int frame = n / 4, send = n % 4;
        want[19] = (u8)(0x08 >> send);
        want[20] = frame ? 0xF5 : 0x00;
        want[21] = frame ? 0xDC : 0x00;                 // 0xDB + 1 while binding
        EXPECT_EQ(hex(want), hex(got[n].payload));
        EXPECT_EQ(t0 + first + FRAME_US * frame + 2736u * send, got[n].t_us);
        EXPECT_EQ(frame * 10, got[n].channel);
    }
    EXPECT_EQ(0xD3, EMURADIO_Register(EMURADIO_CC2500, 0x04));   // SYNC1 as set up
    EXPECT_EQ(0x91, EMURADIO_Register(EMURADIO_CC2500, 0x05));
}

TEST_F(Hitec, MinimaBindAlternatesTheTwoHalvesOfTheHopTable)
{
    Model.proto_opts[0] = MINIMA;
    start_bind();
    std::vector<EmuRadioEvent> got = run((FIRST_SEND_US - 7 * 2000) / 1000 + 10);
    ASSERT_EQ(4u, got.size());
    for (int n = 0; n < 4; n++) {
        SCOPED_TRACE(n);
        const std::vector<u8> &p = got[n].payload;
        EXPECT_EQ(n % 2 ? 0x83 : 0x82, p[4]);
        // 0x82: hops 0-13; 0x83: hops 14-20 in bytes 5-11, bytes 12-18 as before.
        for (int i = 0; i < 14; i++)
            EXPECT_EQ(id.hop[(n % 2 && i < 7) ? 14 + i : i] >> 1, p[5 + i]) << "byte " << 5 + i;
    }
}

TEST_F(Hitec, BindHandshakeFollowsTheReceiverAndEnds164FramesAfterPhase7A)
{
    u32 t0 = start_bind();
    // Frame k's sends, then its receive window, read at R(k); a reply read there shapes frame k + 1.
    auto upto_read = [&](int k) { return run_until(t0 + FIRST_READ_US - 7 * 2000 + FRAME_US * k + 1000); };
    put_on_air(reply({0x72, 5, 6, 7, 8, 9, 0}));
    std::vector<EmuRadioEvent> got = upto_read(0);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(0x72, got[0].payload[4]);
    put_on_air(reply({0x73, 5, 6, 7, 8, 9, 1}));       // not a bind reply: byte 10 is not 0
    got = upto_read(1);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(0x73, got[0].payload[4]);                 // the receiver's phase 0x72 answered
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(id.hop[14 + i] >> 1, got[0].payload[5 + i]);
    EXPECT_EQ(0, got[0].payload[12]);
    put_on_air(reply({0x73, 5, 6, 7, 8, 9, 0}));
    got = upto_read(2);
    EXPECT_EQ(0x73, got[0].payload[4]);                 // the spoiled reply changed nothing
    put_on_air(reply({0x7A, 5, 6, 7, 8, 9, 0}));
    got = upto_read(3);
    EXPECT_EQ(0x74, got[0].payload[4]);
    EXPECT_EQ(0x55, got[0].payload[7]);
    EXPECT_EQ(0x55, got[0].payload[8]);
    got = upto_read(4);
    EXPECT_EQ(0x7B, got[0].payload[4]);
    EXPECT_EQ(id.hop[13] >> 1, got[0].payload[5]);
    // Phase 0x7A answered at R(3): 164 frames counted from that read, the last ending binding.
    upto_read(3 + 162);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    EMURADIO_TakeTransfers();
    upto_read(3 + 163);
    EXPECT_EQ(0, PROTOCOL_Binding());
    run(6 + 2 + 21 * 2 + 1);
    std::vector<u8> cal = channels_written();            // all 21 channels calibrated again
    EXPECT_NE(cal.end(), std::search(cal.begin(), cal.end(), id.hop, id.hop + 21));
}

TEST_F(Hitec, BindingWithoutAReplyEndsAfter444Frames)
{
    u32 t0 = start_bind();
    run_until(t0 + FIRST_READ_US - 7 * 2000 + FRAME_US * 442 + 1000);
    EXPECT_EQ(-1, PROTOCOL_Binding());
    run_until(t0 + FIRST_READ_US - 7 * 2000 + FRAME_US * 443 + 1000);
    EXPECT_EQ(0, PROTOCOL_Binding());
}

TEST_F(Hitec, TelemetryFromCraftedReplies)
{
    struct Case {
        const char *name;
        std::vector<u8> body;       // bytes 5-11 (type, then six data bytes)
        std::function<void()> check;
    };
    const Case cases[] = {
        {"type 0x00 volt 1", {0x00, 0, 0, 0, 0, 0x02, 0x30}, [] {   // 560 / 28 = 20 -> 2000
             EXPECT_EQ(2000, Telemetry.value[TELEMID_FRSKY_VOLT1]);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_FRSKY_VOLT1));
         }},
        {"type 0x11 volt 1", {0x11, 0, 0, 0, 0x01, 0x33, 0}, [] {    // 307 / 28 = 10 -> 1000
             EXPECT_EQ(1000, Telemetry.value[TELEMID_FRSKY_VOLT1]);
         }},
        {"type 0x18 volt 2", {0x18, 0x01, 0x18, 0, 0, 0, 0}, [] {     // 280: 10.00 V
             EXPECT_EQ(1000, Telemetry.value[TELEMID_FRSKY_VOLT2]);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_FRSKY_VOLT2));
         }},
        {"type 0x12 latitude", {0x12, 0x01, 0x02, 0xFF, 0xFE, 0x7B, 0}, [] {
             EXPECT_EQ(-2 * 1000 + 258, Telemetry.gps.latitude);
             EXPECT_EQ(0x3Bu, Telemetry.gps.time & 0x3F);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_GPS_LAT));
         }},
        {"type 0x13 longitude", {0x13, 0xFF, 0x00, 0x00, 0x07, 0x05, 0}, [] {
             EXPECT_EQ(7 * 1000 - 256, Telemetry.gps.longitude);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_GPS_LONG));
         }},
        {"type 0x14 altitude and speed", {0x14, 0x01, 0x00, 0x80, 0x00, 0, 0}, [] {
             EXPECT_EQ(32768 * 10, Telemetry.gps.altitude);
             EXPECT_EQ(256, Telemetry.gps.velocity);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_GPS_ALT));
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_GPS_SPEED));
         }},
        {"type 0x16 date and time", {0x16, 24, 8, 26, 13, 5, 0}, [] {
             EXPECT_EQ(TELEM_GPS_TIME(2024, 8, 26, 13, 5, 0), Telemetry.gps.time);
         }},
        {"type 0x17 heading", {0x17, 0x0D, 0xAC, 9, 0, 0, 0}, [] {
             EXPECT_EQ(3500, Telemetry.gps.heading);
             EXPECT_EQ(9, Telemetry.gps.satcount);
             EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_GPS_HEADING));
         }},
        {"unknown type", {0x42, 1, 2, 3, 4, 5, 6}, [] {
             EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_VOLT1]);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        memset(&Telemetry, 0, sizeof(Telemetry));
        std::vector<u8> rest = {0x00};              // byte 4
        rest.insert(rest.end(), c.body.begin(), c.body.end());
        rest.push_back(0x00);                       // byte 12
        put_on_air(reply(rest));
        run(FIRST_READ_US / 1000 + 1);
        c.check();
        // Every accepted reply: RSSI 0 (the chip's appended byte) / 2 - 70, LQI bits 0-6 of 0x80.
        EXPECT_EQ(-70, Telemetry.value[TELEMID_FRSKY_LRSSI]);
        EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_LQI]);
        EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_FRSKY_LRSSI));
        EXPECT_TRUE(TELEMETRY_IsUpdated(TELEMID_FRSKY_LQI));
    }
}

TEST_F(Hitec, BadRepliesAreIgnored)
{
    const std::vector<u8> good = {0x00, 0x18, 0x01, 0x18, 0, 0, 0, 0, 0x00};   // bytes 4-12: volt 2
    struct Case {
        const char *name;
        std::function<std::vector<u8>(std::vector<u8>)> spoil;
    };
    const Case cases[] = {
        {"wrong length byte", [](std::vector<u8> p) { p[0]++; return p; }},
        {"foreign address", [](std::vector<u8> p) { p[2] ^= 0x40; return p; }},
        {"byte 4 not 0", [](std::vector<u8> p) { p[4] = 1; return p; }},
        {"byte 12 not 0", [](std::vector<u8> p) { p[12] = 1; return p; }},
        {"one byte short", [](std::vector<u8> p) { p.pop_back(); p[0]--; return p; }},
        {"one byte long", [](std::vector<u8> p) { p.push_back(0); p[0]++; return p; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start();
        memset(&Telemetry, 0, sizeof(Telemetry));
        put_on_air(c.spoil(reply(good)));
        run(FIRST_READ_US / 1000 + 1);
        EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_VOLT2]);
        EXPECT_FALSE(TELEMETRY_IsUpdated(TELEMID_FRSKY_LQI));
    }
    // The same reply unspoiled is taken; while binding it is not.
    start();
    put_on_air(reply(good));
    run(FIRST_READ_US / 1000 + 1);
    EXPECT_EQ(1000, Telemetry.value[TELEMID_FRSKY_VOLT2]);
    start_bind();
    memset(&Telemetry, 0, sizeof(Telemetry));
    put_on_air(reply(good));
    run(FIRST_READ_US / 1000 + 1);
    EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_VOLT2]);
}

// The chip set-up table clears FSCTRL0; the fine tuning must be written after it, at start and
// again when the option changes (which also calibrates every channel again).
TEST_F(Hitec, FreqFineSurvivesTheChipSetUp)
{
    Model.proto_opts[1] = 12;
    start();
    run(FIRST_SEND_US / 1000 + 1);
    EXPECT_EQ(12, EMURADIO_Register(EMURADIO_CC2500, 0x0C));
    Model.proto_opts[1] = -7;
    EMURADIO_TakeTransfers();
    run(23 + 2 + 21 * 2 + 1);
    EXPECT_EQ((u8)-7, EMURADIO_Register(EMURADIO_CC2500, 0x0C));
    std::vector<u8> cal = channels_written();
    EXPECT_NE(cal.end(), std::search(cal.begin(), cal.end(), id.hop, id.hop + 21));
}

TEST_F(Hitec, Answers)
{
    start();
    EXPECT_EQ(1, Hitec_Cmds(PROTO_CMD_DEINIT));
    EXPECT_TRUE(run(100).empty());
    EXPECT_EQ(0, Hitec_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(8, Hitec_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(8, Hitec_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS));
    EXPECT_EQ(0xCAFE, Hitec_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_EQ(1, Hitec_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    EXPECT_EQ(TELEMKIND_FRSKY, Hitec_Cmds(PROTO_CMD_GET_TELEMETRY_TYPE));
    const char **opts = (const char **)Hitec_Cmds(PROTO_CMD_GET_OPTIONS);
    ASSERT_NE(nullptr, opts);
    EXPECT_STREQ("MINIMA", opts[2]);
}
