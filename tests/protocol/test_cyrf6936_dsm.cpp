// The DSM2 and DSMX protocols in virtual time through the radio capture: start-up registers, bind
// and channel packets, channel encoding, hop plans, frame timing and telemetry decoding.
//
// The transmitter ID is the emulated chip's manufacturing number 4B 58 36 39 33 36 (docs/radio.md),
// so for every test below:
//   crc       = NOT 0x4B58 = 0xB4A7 (and NOT crc = 0x4B58 on every other channel)
//   sop_col   = (0x4B + 0x58 + 0x36 + 2) & 7 = 219 & 7 = 3, data_col = 7 - 3 = 4
//   DSMX seed = NOT 0x4B583639 = 0xB4A7C9C6 (lowest bit 0: DSMX hops on odd channels)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "protocol/support/radio.h"
#include "support/fixture.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "protocol/interface.h"
#include "services/telemetry.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

namespace {

enum { OPT_TELEMETRY = 0, OPT_ORANGERX, OPT_HIGHSPEED, OPT_FLOG_FILTER };

// Codes of the receivers' table that the tests meet (row, column), as the table gives them.
const char *code(int row, int col)
{
    static const char *const codes[5][9] = {
        {"03BC6E8AEFBDFEF8", "8817133B2DBF06D6", "F1943021A11C88A9", "D0D28EBC822FE3B4", "8CFA479B83A566D0",
         "07BD9F26C8310FB8", "EF039589B471619D", "40BA97D5864FCCD1", "D7A154B15E89AE86"},
        {"83F7A82D7A4464D3", "3F2C4EAA71487AC9", "17FF9E213690C782", "BC5D9A5BEE7F42EB", "24F5DDF87A7774E7",
         "3D707C94DC84AD95", "1E6AF037527B11D4", "62F52BAAFC33BFAF", "405632D90FD95D97"},
        {"405632D90FD95D97", "8E4AD0A9A7FF20CA", "4C979DBFB83DB5BE", "0C5D24309FCA6DBD", "501433DEF17895AD",
         "0C3CFAF9F0F210C9", "F4DA06DBBF4E6FB3", "9E08D1AE595EE8F0", "C0908FBB7C8E2B8E"},
        {"C0908FBB7C8E2B8E", "8069268008F849E7", "7D2D4954D08040C1", "B6F2E61B805A36B4", "42AE9C1CDA6705F6",
         "9B75F7E0148DB580", "BF5498B9B7305A88", "35D1FC9723D4C988", "E1D631265FBD4093"},
        {"E1D631265FBD4093", "DC68089997AEAF8C", "C30E01160E3206BA", "E08301FAAB3E8FAC", "5CD59CB8469C7D84",
         "F1C6FE5C9DA54FB7", "58B5B3DD0E28F1B0", "5F303B569645F4A1", "03BC6E8AEFBDFEF8"},
    };
    return codes[row][col];
}

// One packet as the chip sent it, with the settings the bus had given it by then.
struct Sent {
    u32 t_us;
    int channel;
    u16 crc_seed;
    std::string sop, data_code, payload;
};

class Dsm : public RadioTest {
protected:
    int channel_reg = 0x48;
    u8 crc_lo = 0, crc_hi = 0;
    std::string sop, data_code, payload;
    u32 start_us = 0;

    void SetUp() override
    {
        RadioTest::SetUp();
        CONFIG_ClearModel();
        Transmitter.mode = 1;
        Transmitter.module_enable[MODULE_CYRF6936] = {0xBBBBBBBB, 1};
        for (int i = 0; i < EMU_NUM_ANALOG; i++)
            gui.analog[i] = 5;
        PROTOCOL_Reset();
        MIXER_Init();
        TELEMETRY_Init();
        TELEMETRY_SetType(TELEMKIND_DSM);
        CLOCK_Init();
        HEADLESS_Advance(100);      // the timer handlers run from 100 ms after the clock starts
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            Channels[i] = 0;        // no mixer runs here: the channels stay as a test sets them
    }
    void TearDown() override
    {
        DSM2_Cmds(PROTO_CMD_DEINIT);
        PROTOCOL_Reset();
    }
    // Starts proto with nch channels, binding or not; returns the bus bytes of the start.
    std::vector<std::string> start(unsigned proto, int nch, bool bind = false)
    {
        Model.protocol = proto;
        Model.num_channels = (u8)nch;
        EMURADIO_TakeTransfers();
        start_us = HEADLESS_NowUs();
        DSM2_Cmds(bind ? PROTO_CMD_BIND : PROTO_CMD_INIT);
        std::vector<std::string> bytes;
        for (const EmuRadioTransfer &t : decode(EMURADIO_TakeTransfers(), NULL))
            bytes.push_back(hex(t.out));
        return bytes;
    }
    // Runs ms of virtual time and returns the packets sent, read back from the bus transfers.
    std::vector<Sent> run(u32 ms)
    {
        HEADLESS_Advance(ms);
        std::vector<Sent> sent;
        decode(EMURADIO_TakeTransfers(), &sent);
        return sent;
    }
    // Follows the chip's settings through the transfers; each transmit start adds a packet to sent.
    std::vector<EmuRadioTransfer> decode(std::vector<EmuRadioTransfer> transfers, std::vector<Sent> *sent)
    {
        for (const EmuRadioTransfer &t : transfers) {
            if (t.out.size() < 2 || !(t.out[0] & 0x80))
                continue;
            std::string data = hex(std::vector<u8>(t.out.begin() + 1, t.out.end()));
            switch (t.out[0] & 0x3F) {
            case 0x00: channel_reg = t.out[1]; break;
            case 0x15: crc_lo = t.out[1]; break;
            case 0x16: crc_hi = t.out[1]; break;
            case 0x22: sop = data; break;
            case 0x23: data_code = data; break;
            case 0x20: payload = data; break;
            case 0x02:
                if ((t.out[1] & 0x80) && sent)
                    sent->push_back({t.t_us - start_us, channel_reg, (u16)(crc_hi << 8 | crc_lo), sop, data_code,
                                     payload});
                break;
            }
        }
        return transfers;
    }
    // The data packets of the first frames after a start without binding.
    std::vector<Sent> data_packets(unsigned proto, int nch, u32 ms = 100)
    {
        start(proto, nch);
        return run(ms);
    }
};

std::string word(u16 w)
{
    return hex({(u8)(w >> 8), (u8)w});
}

// ---- Start-up ----

TEST_F(Dsm, StartUpRegistersInOrder)
{
    const std::vector<std::string> reset_and_init = {
        "9D01", "8CC0", "8D04", "8F24", "8E00", "1000",     // chip reset, idle, FRAMING_CFG read
        "833F",         // TX_CFG: 64-chip data codes, data mode 3, power 7
        "864A",         // RX_CFG
        "920A",         // DATA64_THOLD
        "9B55", "9C05", // TX_OFFSET 0x0555
        "B23C",         // AUTO_CAL_TIME
        "B514",         // AUTO_CAL_OFFSET
        "8110",         // TX_LENGTH 16
        "A802",         // CLK_EN
        "A4043333",     // PREAMBLE 0x333304, low byte first
        "A5FF", "25000000000000", "A500",                   // the manufacturing number
    };
    const std::vector<std::string> tx_mode = {"8F28", "8E80"};

    std::vector<std::string> got = start(PROTOCOL_DSMX, 6);
    std::vector<std::string> want = reset_and_init;
    want.insert(want.end(), tx_mode.begin(), tx_mode.end());
    EXPECT_EQ(want, got) << "DSMX computes its channels without the radio";

    got = start(PROTOCOL_DSMX, 6, true);
    want = reset_and_init;
    for (const char *s : {
             "833F",        // TX_CFG as at start-up
             "904A",        // FRAMING_CFG: no SOP code, no length byte
             "9E14",        // RX_OVERRIDE: no receive CRC check
             "9F04",        // TX_OVERRIDE: no CRC sent
             "9402",        // EOP_CTRL
             "800D"})       // bind channel 13
        want.push_back(s);
    want.push_back(std::string("A3") + code(0, 8) + code(0, 8));    // bind data code, twice
    want.insert(want.end(), tx_mode.begin(), tx_mode.end());
    EXPECT_EQ(want, got);

    // DSM2 looks for quiet channels first: the scan tunes through all 80 and ends in transmit mode.
    got = start(PROTOCOL_DSM2, 6);
    ASSERT_GT(got.size(), reset_and_init.size() + 80);
    EXPECT_EQ(reset_and_init, std::vector<std::string>(got.begin(), got.begin() + reset_and_init.size()));
    EXPECT_EQ(tx_mode, std::vector<std::string>(got.end() - 2, got.end()));
}

TEST_F(Dsm, HandlerAnswers)
{
    EXPECT_EQ(12, DSM2_Cmds(PROTO_CMD_NUM_CHANNELS));
    EXPECT_EQ(7, DSM2_Cmds(PROTO_CMD_DEFAULT_NUM_CHANNELS));
    EXPECT_EQ(0, DSM2_Cmds(PROTO_CMD_AUTOBIND_ENABLED));
    EXPECT_EQ(TELEMKIND_DSM, DSM2_Cmds(PROTO_CMD_GET_TELEMETRY_TYPE));
    Model.fixed_id = 123456;
    EXPECT_EQ(123456, DSM2_Cmds(PROTO_CMD_CURRENT_ID));
    EXPECT_EQ(0, DSM2_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    Model.proto_opts[OPT_TELEMETRY] = 1;
    EXPECT_EQ(1, DSM2_Cmds(PROTO_CMD_GET_TELEMETRY_STATE));
    EXPECT_EQ(1, DSM2_Cmds(PROTO_CMD_PROBE_MODULE));
    EXPECT_EQ(1, DSM2_Cmds(PROTO_CMD_DEINIT));

    const char **opt = (const char **)DSM2_Cmds(PROTO_CMD_GET_OPTIONS);
    std::vector<std::string> names;
    for (; opt && *opt; opt = PROTOCOL_NextOption(opt)) {
        std::string s = opt[0];
        for (unsigned i = 1; i <= PROTOCOL_OptionValueCount(opt); i++)
            s += std::string(" ") + opt[i];
        names.push_back(s);
    }
    EXPECT_EQ((std::vector<std::string>{"Telemetry Off On", "OrangeRx No Yes", "HighSpeed Off On",
                                        "F.Log filter Off On"}),
              names);
}

TEST_F(Dsm, DeinitStopsTheTimer)
{
    start(PROTOCOL_DSMX, 6);
    EXPECT_FALSE(run(50).empty());
    DSM2_Cmds(PROTO_CMD_DEINIT);
    u32 us;
    EXPECT_FALSE(CLOCK_NextProtocolDeadline(&us));
    EXPECT_TRUE(run(100).empty());
}

// ---- Binding ----

TEST_F(Dsm, BindPacketFields)
{
    start(PROTOCOL_DSMX, 6, true);
    std::vector<Sent> p = run(15);
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ(10000u, p[0].t_us);       // 10 ms after the start
    EXPECT_EQ(13, p[0].channel);
    // 0-1 crc B4 A7; 2 NOT 0x36 = C9; 3 NOT 0x39 + model 0 = C6; 4-7 the same again;
    // 8-9 0x170 + 2 * (B4 + A7 + C9 + C6) = 0x170 + 2 * 746 = 1860 = 0x0744;
    // 10 01; 11 six channels; 12 A2 (DSMX, at most 7 channels, no telemetry); 13 00;
    // 14-15 1860 + 07 + 44 + 01 + 06 + A2 + 00 = 1860 + 244 = 2104 = 0x0838.
    EXPECT_EQ("B4A7C9C6" "B4A7C9C6" "0744" "01" "06" "A2" "00" "0838", p[0].payload);

    // Byte 11 is the channel count (limited to 6-12), byte 12 the kind; the checksum follows them.
    struct { unsigned proto; int nch, telemetry; u8 count, kind; } cases[] = {
        {PROTOCOL_DSMX, 6, 1, 6, 0xB2},   // telemetry asks for the long form
        {PROTOCOL_DSMX, 8, 0, 8, 0xB2},
        {PROTOCOL_DSMX, 4, 0, 6, 0xA2},
        {PROTOCOL_DSMX, 14, 0, 12, 0xB2},
        {PROTOCOL_DSM2, 7, 1, 7, 0x01},   // DSM2 ignores telemetry here
        {PROTOCOL_DSM2, 9, 0, 9, 0x02},
    };
    for (auto &c : cases) {
        Model.proto_opts[OPT_TELEMETRY] = (s16)c.telemetry;
        start(c.proto, c.nch, true);
        std::vector<Sent> q = run(15);
        ASSERT_EQ(1u, q.size());
        std::vector<u8> b = unhex(q[0].payload);
        ASSERT_EQ(16u, b.size());
        EXPECT_EQ(c.count, b[11]) << c.nch;
        EXPECT_EQ(c.kind, b[12]) << c.nch;
        unsigned sum = 1860;
        for (int i = 8; i < 14; i++)
            sum += b[i];
        EXPECT_EQ(sum, (unsigned)(b[14] << 8 | b[15])) << c.nch;
    }
}

TEST_F(Dsm, BindSendsBindPacketsForTwoSecondsThenFailsafeValuesUntilTheSticksMove)
{
    Model.limits[2].flags |= CH_FAILSAFE_EN;
    Model.limits[2].failsafe = -100;
    Channels[2] = 5000;
    start(PROTOCOL_DSMX, 6, true);
    EXPECT_EQ(2000, PROTOCOL_Binding());
    std::vector<Sent> p = run(2030);
    ASSERT_GE(p.size(), 201u);
    for (int i = 0; i < 200; i++) {
        EXPECT_EQ(13, p[i].channel) << i;
        EXPECT_EQ(10000u * (i + 1), p[i].t_us) << i;   // one every 10 ms
        EXPECT_EQ(p[0].payload, p[i].payload) << i;
    }
    // The data phase starts 10 ms after the last bind packet's check, the first packet 10 ms later.
    EXPECT_EQ(2020000u, p[200].t_us);
    // Channel 3 (slot 2) sends its failsafe -100 %: 1024 - 682 = 342 = 0x156, index 2 << 11 = 0x1000.
    EXPECT_EQ("1156", p[200].payload.substr(12, 4));
    EXPECT_EQ(1, PROTOCOL_Binding());      // the time ran out; binding stays until the sticks move

    gui.analog[MIXER_MapChannel(INP_ELEVATOR) - 1] = 8;
    p = run(30);
    ASSERT_FALSE(p.empty());
    // +50 %: 1024 + 341 = 1365 = 0x555 | 0x1000.
    EXPECT_EQ("1555", p[0].payload.substr(12, 4));
    EXPECT_EQ(0, PROTOCOL_Binding());
}

TEST_F(Dsm, ClosingTheBindDialogEndsTheFailsafeValues)
{
    Model.limits[0].flags |= CH_FAILSAFE_EN;
    Model.limits[0].failsafe = 50;
    start(PROTOCOL_DSM2, 6, true);
    run(2025);
    PROTOCOL_SetBindState(0);               // the dialog's button
    std::vector<Sent> p = run(25);
    ASSERT_FALSE(p.empty());
    // Channel 1 in slot 4 at 0 %: 512 = 0x200 (index 0); its failsafe would have been 512 + 170.
    EXPECT_EQ("0200", p[0].payload.substr(20, 4));
}

// ---- Channel packets ----

TEST_F(Dsm, ChannelPacketAtBothResolutions)
{
    const s32 values[7] = {0, 10000, -10000, 5000, -5000, 15000, -15000};
    for (int i = 0; i < 7; i++)
        Channels[i] = values[i];
    // Slots of the 7-channel order: channels 2, 6, 3, 4, 1, 5, 7 (indexes 1, 5, 2, 3, 0, 4, 6).
    // DSMX, 11 bits, centre 1024, half range 682, index << 11:
    //   idx1 +100 % 1706 = 0x6AA | 0x0800 = 0EAA    idx5 +150 % 1024 + 1023 = 0x7FF | 0x2800 = 2FFF
    //   idx2 -100 %  342 = 0x156 | 0x1000 = 1156    idx3  +50 % 1024 + 341 = 0x555 | 0x1800 = 1D55
    //   idx0    0 % 1024 = 0x400          = 0400    idx4  -50 % 1024 - 341 = 0x2AB | 0x2000 = 22AB
    //   idx6 -150 % 1024 - 1023 = 1 | 0x3000 = 3001
    // Bytes 0-1: m2, m3 + model = 36 39.
    std::vector<Sent> p = data_packets(PROTOCOL_DSMX, 7, 25);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(20000u, p[0].t_us);   // the data phase begins 10 ms after the start, its packet 10 ms later
    EXPECT_EQ("3639" "0EAA" "2FFF" "1156" "1D55" "0400" "22AB" "3001", p[0].payload);

    // DSM2, 10 bits, centre 512, half range 341, index << 10:
    //   idx1 +100 % 853 = 0x355 | 0x0400 = 0755     idx5 +150 % 512 + 511 = 0x3FF | 0x1400 = 17FF
    //   idx2 -100 % 171 = 0x0AB | 0x0800 = 08AB     idx3  +50 % 512 + 170 = 0x2AA | 0x0C00 = 0EAA
    //   idx0    0 % 512 = 0x200          = 0200     idx4  -50 % 512 - 170 = 0x156 | 0x1000 = 1156
    //   idx6 -150 % 512 - 511 = 1 | 0x1800 = 1801
    // Bytes 0-1: NOT m2, NOT m3 + model = C9 C6.
    p = data_packets(PROTOCOL_DSM2, 7, 25);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ("C9C6" "0755" "17FF" "08AB" "0EAA" "0200" "1156" "1801", p[0].payload);
}

// Channel values to words, through slot 0 (channel 2, index 1) of the 7-channel order.
TEST_F(Dsm, ChannelEncoding)
{
    struct { s32 value; u16 dsmx, dsm2; } cases[] = {
        {0, 1024, 512},
        {10000, 1024 + 682, 512 + 341},
        {-10000, 1024 - 682, 512 - 341},
        {15000, 2047, 1023},        // 1024 + 1023, 512 + 511 (10230000 / 10000, 5115000 / 10000)
        {-15000, 1, 1},             // -150 % stops one step short of 0, as +150 % does of the top
        {-15014, 1, 1},             // 15014 * 682 / 10000 = 1023.9, 15014 * 341 / 10000 = 511.9
        {-15015, 0, 0},             // 1024.02 and 512.01: the first value that reaches 0
        {-15200, 0, 0},
        {25000, 2047, 1023},        // beyond 150 %: limited
        {-25000, 0, 0},
        {14, 1024, 512},            // 14 * 682 / 10000 = 0.95: truncated toward zero
        {-15, 1023, 512},           // -1.02 -> -1 for DSMX; -15 * 341 / 10000 = -0.5 -> 0 for DSM2
        {-30, 1022, 511},
    };
    for (auto &c : cases) {
        Channels[1] = c.value;
        std::vector<Sent> p = data_packets(PROTOCOL_DSMX, 6, 25);
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(word((u16)(c.dsmx | 1 << 11)), p[0].payload.substr(4, 4)) << "DSMX " << c.value;
        p = data_packets(PROTOCOL_DSM2, 6, 25);
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(word((u16)(c.dsm2 | 1 << 10)), p[0].payload.substr(4, 4)) << "DSM2 " << c.value;
    }
}

TEST_F(Dsm, ChannelOrdersAndUnusedSlots)
{
    // Every channel at 0 %: DSMX word = 0x400 | index << 11; FFFF for an unused slot or a channel
    // beyond the count; the second packet's first word has bit 15 set.
    auto w = [](int idx) { return word((u16)(0x400 | idx << 11)); };
    const std::string ffff = "FFFF";
    struct { int nch, highspeed; std::string first, second; } cases[] = {
        // 4 channels are sent as 6 in one packet of the 7-channel order (the 7th slot carries index 6).
        {4, 0, w(1) + w(5) + w(2) + w(3) + w(0) + w(4) + w(6), ""},
        // 12 channels: the 12-channel order in two packets.
        {12, 0, w(1) + w(5) + w(2) + w(4) + w(6) + w(10) + ffff,
         word((u16)(0x8000 | 0x400)) + w(7) + w(3) + w(8) + w(9) + w(11) + ffff},
        // 9 channels: indexes 10 and 11 are beyond the count.
        {9, 0, w(1) + w(5) + w(2) + w(4) + w(6) + ffff + ffff,
         word((u16)(0x8000 | 0x400)) + w(7) + w(3) + w(8) + ffff + ffff + ffff},
        // 9 channels at high speed: the 14-slot order, index 9 beyond the count.
        {9, 1, w(1) + w(5) + w(2) + w(3) + w(4) + w(6) + w(8),
         word((u16)(0x8000 | 0x400 | 1 << 11)) + w(5) + w(2) + w(3) + w(0) + w(7) + ffff},
        // High speed applies to 8-10 channels only.
        {11, 1, w(1) + w(5) + w(2) + w(4) + w(6) + w(10) + ffff,
         word((u16)(0x8000 | 0x400)) + w(7) + w(3) + w(8) + w(9) + ffff + ffff},
    };
    for (auto &c : cases) {
        Model.proto_opts[OPT_HIGHSPEED] = (s16)c.highspeed;
        std::vector<Sent> p = data_packets(PROTOCOL_DSMX, c.nch, 50);
        ASSERT_GE(p.size(), 4u);
        EXPECT_EQ("3639" + c.first, p[0].payload) << c.nch;
        EXPECT_EQ(p[0].payload, p[1].payload) << "each packet is sent twice";
        if (c.second.empty())
            EXPECT_EQ(p[0].payload, p[2].payload) << c.nch;
        else
            EXPECT_EQ("3639" + c.second, p[2].payload) << c.nch;
    }
}

// ---- Hopping and timing ----

TEST_F(Dsm, DsmxHopsOverItsChannelSequence)
{
    // From the seed 0xB4A7C9C6: x = x * 1664525 + 1013904223, candidate (x >> 8) % 73 + 3, odd
    // channels only, each once, at most 8 / 7 / 8 in 3-27 / 28-51 / 52-75.
    const std::vector<u8> seq = {57, 19, 51, 63, 67, 61, 29, 27, 23, 25, 43, 9,
                                 47, 35, 55, 3, 37, 45, 5, 69, 21, 73, 59};
    int band[3] = {0, 0, 0};
    for (u8 c : seq)
        band[c <= 27 ? 0 : c <= 51 ? 1 : 2]++;
    EXPECT_EQ(8, band[0]);
    EXPECT_EQ(7, band[1]);
    EXPECT_EQ(8, band[2]);

    std::vector<Sent> p = data_packets(PROTOCOL_DSMX, 6, 20 + 23 * 22);
    ASSERT_GE(p.size(), 46u);
    for (size_t i = 0; i < 46; i++) {
        EXPECT_EQ(seq[i % 23], p[i].channel) << i;
        EXPECT_EQ(i % 2 ? 0x4B58 : 0xB4A7, p[i].crc_seed) << i;   // the seed flips on every channel
    }
    // The codes of the first channel, 57: row (57 - 2) % 5 = 0; SOP column 3, data columns 4 and 5.
    EXPECT_EQ(code(0, 3), p[0].sop);
    EXPECT_EQ(std::string(code(0, 4)) + code(0, 5), p[0].data_code);
    // 19: row 2.
    EXPECT_EQ(code(2, 3), p[1].sop);
    EXPECT_EQ(std::string(code(2, 4)) + code(2, 5), p[1].data_code);
}

TEST_F(Dsm, Dsm2AlternatesBetweenTwoOfTheQuietestChannels)
{
    // Every channel equally quiet: the ten candidates are 4, 9, ..., 49 (spacing 5 from 4), and the
    // two picks are the candidates the generator names next, the second drawn again while equal.
    u32 seed = rand_seed;
    start(PROTOCOL_DSM2, 6);
    u32 s = seed;
    u8 first = (u8)(4 + 5 * (rand32_r(&s, 0) % 10)), second;
    do
        second = (u8)(4 + 5 * (rand32_r(&s, 0) % 10));
    while (second == first);
    std::vector<Sent> p = run(20 + 5 * 22);
    ASSERT_GE(p.size(), 10u);
    for (size_t i = 0; i < p.size(); i++) {
        u8 c = i % 2 ? second : first;
        EXPECT_EQ(c, p[i].channel) << i;
        EXPECT_EQ(i % 2 ? 0x4B58 : 0xB4A7, p[i].crc_seed) << i;
        EXPECT_EQ(code(c % 5, 3), p[i].sop) << i;                // DSM2's row: channel % 5
        EXPECT_EQ(std::string(code(c % 5, 4)) + code(c % 5, 5), p[i].data_code) << i;
    }
}

TEST_F(Dsm, FrameTiming)
{
    // Packet send times within a frame, from the first data packet: the second send follows
    // 1550 + 2460 µs later; with more than 7 channels the second packet starts 11 ms in.
    struct { unsigned proto; int nch, telemetry; std::vector<u32> offsets; } cases[] = {
        {PROTOCOL_DSMX, 6, 0, {0, 4010, 22000, 26010, 44000}},
        {PROTOCOL_DSMX, 6, 1, {0, 4010, 22000, 26010, 44000}},
        {PROTOCOL_DSMX, 12, 0, {0, 4010, 11000, 15010, 22000}},
        {PROTOCOL_DSMX, 12, 1, {0, 4010, 11000, 15010, 22000}},
        {PROTOCOL_DSM2, 7, 0, {0, 4010, 22000, 26010, 44000}},
        {PROTOCOL_DSM2, 8, 1, {0, 4010, 11000, 15010, 22000}},
    };
    for (auto &c : cases) {
        Model.proto_opts[OPT_TELEMETRY] = (s16)c.telemetry;
        std::vector<Sent> p = data_packets(c.proto, c.nch, 20 + 23 * 22);
        ASSERT_GE(p.size(), 5u);
        EXPECT_EQ(20000u, p[0].t_us);
        for (size_t i = 0; i < p.size(); i++) {
            const size_t per = c.offsets.size() - 1;        // sends per frame
            u32 frame = c.offsets[per];
            EXPECT_EQ(20000u + (i / per) * frame + c.offsets[i % per], p[i].t_us)
                << c.proto << "/" << c.nch << "/" << c.telemetry << " packet " << i;
        }
    }
}

TEST_F(Dsm, TransmitPowerFollowsTheModelAfterTheFirstPair)
{
    Model.tx_power = 3;
    start(PROTOCOL_DSMX, 6);
    HEADLESS_Advance(50);
    std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(7, p[0].power);       // the transfer set's full power
    EXPECT_EQ(7, p[1].power);
    EXPECT_EQ(3, p[2].power);
    EXPECT_EQ(0x2B, EMURADIO_Register(EMURADIO_CYRF6936, 0x03));    // 0x28 | level
}

TEST_F(Dsm, OrangeRxReplacesTheSecondHalfOfOneDataCode)
{
    // An ID with SOP column 0 (data column 7): from the serial number of a transmitter with an ID.
    u8 id[6];
    for (Transmitter.txid = 1;; Transmitter.txid++) {
        MCU_SerialNumber(id, 6);
        if (((id[0] + id[1] + id[2] + 2) & 7) == 0)
            break;
    }
    for (int orange = 0; orange <= 1; orange++) {
        Model.proto_opts[OPT_ORANGERX] = (s16)orange;
        std::vector<Sent> p = data_packets(PROTOCOL_DSMX, 6, 20 + 12 * 22);
        ASSERT_GE(p.size(), 23u);
        // The ID comes from the serial number: crc = NOT (id0, id1).
        EXPECT_EQ((u16)~(id[0] << 8 | id[1]), p[0].crc_seed);
        int row3 = 0;
        for (const Sent &s : p) {
            int row = (s.channel - 2) % 5;
            std::string second = row == 3 && orange ? "88E1D631265FBD40" : code(row, 8);
            EXPECT_EQ(code(row, 0), s.sop) << (int)s.channel;
            EXPECT_EQ(std::string(code(row, 7)) + second, s.data_code) << (int)s.channel << " orange " << orange;
            row3 += row == 3;
        }
        EXPECT_GT(row3, 0);
    }
}

// ---- Telemetry ----

class DsmTelemetry : public Dsm {
protected:
    void SetUp() override
    {
        Dsm::SetUp();
        Model.proto_opts[OPT_TELEMETRY] = 1;
        start(PROTOCOL_DSMX, 6);
        run(30);
    }
    // Puts a frame on the air and runs a frame: the receiver's next reception takes it.
    void feed(const std::string &frame)
    {
        std::vector<u8> b = unhex(frame);
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, b.data(), (int)b.size()));
        run(22);
    }
    static bool updated(unsigned id) { return (Telemetry.updated[id / 32] >> (id % 32)) & 1; }
};

TEST_F(DsmTelemetry, PlainFrames)
{
    struct { const char *what, *frame; std::vector<std::pair<unsigned, s32>> values; } cases[] = {
        {"flight log: FadesA-R, Loss, Holds, RxV (big-endian)",
         "7F00 0001 0002 0003 0004 0005 0006 01F4",
         {{TELEMID_DSM_FADESA, 1}, {TELEMID_DSM_FADESB, 2}, {TELEMID_DSM_FADESL, 3}, {TELEMID_DSM_FADESR, 4},
          {TELEMID_DSM_LOSS, 5}, {TELEMID_DSM_HOLDS, 6}, {TELEMID_DSM_VOLT1, 500}}},
        {"flight log, second form", "FF00 0101 0000 0000 0000 0000 0000 0000", {{TELEMID_DSM_FADESA, 257}}},
        {"current", "0300 0010 0000 0000 0000 0000 0000 0000", {{TELEMID_DSM_AMPS, 16}}},
        {"airspeed", "1100 0123 0000 0000 0000 0000 0000 0000", {{TELEMID_DSM_AIRSPEED, 0x123}}},
        {"altitude and its maximum", "1200 0064 00C8 0000 0000 0000 0000 0000",
         {{TELEMID_DSM_ALTITUDE, 100}, {TELEMID_DSM_ALTITUDE_MAX, 200}}},
        {"acceleration, a negative value as a signed 16-bit word", "1400 0064 FF9C 0001 0002 0003 0004 0005",
         {{TELEMID_DSM_GFORCE_X, 100}, {TELEMID_DSM_GFORCE_Y, -100}, {TELEMID_DSM_GFORCE_Z, 1},
          {TELEMID_DSM_GFORCE_XMAX, 2}, {TELEMID_DSM_GFORCE_YMAX, 3}, {TELEMID_DSM_GFORCE_ZMAX, 4},
          {TELEMID_DSM_GFORCE_ZMIN, 5}}},
        {"vario", "4000 0010 0001 0002 0003 0004 0005 0006",
         {{TELEMID_DSM_VARIO_ALT, 16}, {TELEMID_DSM_VARIO_CR1, 1}, {TELEMID_DSM_VARIO_CR6, 6}}},
        // 1000 rpm: 60 000 000 / 1000; Bat 0x04D2; 212 F = (1060 - 160) / 9 = 100 C.
        {"rpm, battery, temperature", "7E00 03E8 04D2 00D4 0000 0000 0000 0000",
         {{TELEMID_DSM_RPM, 60000}, {TELEMID_DSM_VOLT2, 1234}, {TELEMID_DSM_TEMP, 100}}},
        // Below 200 the period means no rotation; 0x7FFF no temperature.
        {"rpm too slow, no temperature", "7E00 0096 0000 7FFF 0000 0000 0000 0000",
         {{TELEMID_DSM_RPM, 0}, {TELEMID_DSM_TEMP, 0}}},
        {"rpm without a reading, -20 F", "FE00 FFFF 0000 FFEC 0000 0000 0000 0000",
         {{TELEMID_DSM_RPM, 0}, {TELEMID_DSM_TEMP, (-100 - 160) / 9}}},
    };
    for (auto &c : cases) {
        TELEMETRY_Init();
        TELEMETRY_SetType(TELEMKIND_DSM);
        feed(c.frame);
        for (auto &v : c.values) {
            EXPECT_EQ(v.second, TELEMETRY_GetValue(v.first)) << c.what << ": id " << v.first;
            EXPECT_TRUE(updated(v.first)) << c.what << ": id " << v.first;
        }
    }
}

TEST_F(DsmTelemetry, NoReadingWordsAreNotStored)
{
    Telemetry.value[TELEMID_DSM_FADESR] = 9;
    feed("7F00 0001 0002 0003 FFFF 0005 0006 01F4");
    EXPECT_EQ(3, TELEMETRY_GetValue(TELEMID_DSM_FADESL));
    EXPECT_EQ(9, Telemetry.value[TELEMID_DSM_FADESR]);
    EXPECT_FALSE(updated(TELEMID_DSM_FADESR));
}

TEST_F(DsmTelemetry, GpsFrames)
{
    // GPS state, little-endian words, BCD: speed 12.3 knots; 13:05:09; 8 satellites; altitude high
    // byte 01. Speed: (123 * 5556 / 4) / 27 = 170847 / 27 = 6327 mm/s.
    feed("1700 2301 00 09 05 13 08 01 0000 0000 0000");
    EXPECT_EQ(6327, Telemetry.gps.velocity);
    EXPECT_EQ((u32)(13 << 12 | 5 << 6 | 9), Telemetry.gps.time);
    EXPECT_EQ(8, Telemetry.gps.satcount);
    for (unsigned id : {TELEMID_GPS_SPEED, TELEMID_GPS_TIME, TELEMID_GPS_SATCOUNT})
        EXPECT_TRUE(updated(id)) << id;

    // GPS position: altitude 01 | 2345 | 00 = 1234.5 m in mm; latitude 47 deg 12.3456 min
    // = 47 * 3600000 + 123456 * 6; longitude 22 (+100) deg 30.5000 min = 122 * 3600000 + 305000 * 6;
    // heading 180.5; flags 05: north, west, +100 degrees.
    feed("1600 4523 56341247 00503022 0518 00 05");
    EXPECT_EQ(1234500, Telemetry.gps.altitude);
    EXPECT_EQ(47 * 3600000 + 123456 * 6, Telemetry.gps.latitude);
    EXPECT_EQ(-(122 * 3600000 + 305000 * 6), Telemetry.gps.longitude);
    EXPECT_EQ(1805, Telemetry.gps.heading);
    for (unsigned id : {TELEMID_GPS_ALT, TELEMID_GPS_LAT, TELEMID_GPS_LONG, TELEMID_GPS_HEADING})
        EXPECT_TRUE(updated(id)) << id;

    // Flags 82: below sea level, south, east, under 100 degrees.
    feed("1600 4523 56341247 00503022 0518 00 82");
    EXPECT_EQ(-1234500, Telemetry.gps.altitude);
    EXPECT_EQ(-(47 * 3600000 + 123456 * 6), Telemetry.gps.latitude);
    EXPECT_EQ(22 * 3600000 + 305000 * 6, Telemetry.gps.longitude);
}

TEST_F(DsmTelemetry, FlightLogFilter)
{
    // Stored before each case: FadesA-R 0, Loss 0, Holds 2.
    struct { const char *what, *frame; int filter; bool accepted; } cases[] = {
        {"holds above 15", "7F00 0000 0000 0000 0000 0000 0010 0000", 1, false},
        {"filter off takes it", "7F00 0000 0000 0000 0000 0000 0010 0000", 0, true},
        {"more holds than stored: any fades", "7F00 03E8 03E8 0000 0000 03E8 0003 0000", 1, true},
        {"fades and loss within 510", "7F00 01FE 0000 0000 01FE 01FE 0002 0000", 1, true},
        {"a fade 511 above", "7F00 0000 0000 01FF 0000 0000 0002 0000", 1, false},
        {"a fade without reading passes", "7F00 FFFF FFFF FFFF FFFF 0000 0001 0000", 1, true},
        {"loss 511 above, no exemption for FFFF", "7F00 0000 0000 0000 0000 FFFF 0000 0000", 1, false},
    };
    for (auto &c : cases) {
        TELEMETRY_Init();
        TELEMETRY_SetType(TELEMKIND_DSM);
        Telemetry.value[TELEMID_DSM_HOLDS] = 2;
        Model.proto_opts[OPT_FLOG_FILTER] = (s16)c.filter;
        feed(c.frame);
        EXPECT_EQ(c.accepted, updated(TELEMID_DSM_HOLDS)) << c.what;
    }
}

TEST_F(DsmTelemetry, MalformedFramesAreIgnored)
{
    struct { const char *what, *frame; } cases[] = {
        {"short frame", "7E00 03E8 04D2 00D4 0000 0000 0000 00"},
        {"a single byte", "7E"},
        {"unknown kind", "5500 03E8 04D2 00D4 0000 0000 0000 0000"},
        {"kind of the little-endian group without a decoder", "1500 03E8 04D2 00D4 0000 0000 0000 0000"},
    };
    for (auto &c : cases) {
        TELEMETRY_Init();
        TELEMETRY_SetType(TELEMKIND_DSM);
        feed(c.frame);
        EXPECT_EQ(0u, Telemetry.updated[0] | Telemetry.updated[1]) << c.what;
    }
    feed("7E00 03E8 0000 0000 0000 0000 0000 0000");        // and the next good frame still counts
    EXPECT_EQ(60000, TELEMETRY_GetValue(TELEMID_DSM_RPM));
}

TEST_F(DsmTelemetry, ListensTwiceAFrameAndNotAtAllWithTelemetryOff)
{
    // Two frames on the air: with up to 7 channels the chip listens after the packet pair and again
    // for the rest of the frame, so both arrive within one frame.
    std::vector<u8> a = unhex("0300 0010 0000 0000 0000 0000 0000 0000");
    std::vector<u8> b = unhex("1100 0020 0000 0000 0000 0000 0000 0000");
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, a.data(), 16));
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, b.data(), 16));
    run(22);
    EXPECT_EQ(16, TELEMETRY_GetValue(TELEMID_DSM_AMPS));
    EXPECT_EQ(32, TELEMETRY_GetValue(TELEMID_DSM_AIRSPEED));

    TELEMETRY_Init();
    TELEMETRY_SetType(TELEMKIND_DSM);
    Model.proto_opts[OPT_TELEMETRY] = 0;
    run(22);                                // the cycle after this frame no longer listens
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, a.data(), 16));
    run(100);
    EXPECT_EQ(0u, Telemetry.updated[0]);
}

// The whole firmware from start-up: a bundled model switched to DSMX (its "Telemetry" stays "On"),
// frames put on the air by kestrelix-run's receive line, the values as the screens show them.
TEST(DsmRunner, ReceivedFramesReachTheTelemetryScreens)
{
    TempRoot root;
    root.copy_image();
    std::string model = root.read("models/model1.ini");
    size_t at = model.find("protocol=DEVO\n");
    ASSERT_NE(std::string::npos, at);
    model.replace(at, 13, "protocol=DSMX");
    root.write("models/model1.ini", model);
    TELEMETRY_Init();
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    int status = HEADLESS_Run("wait 3000\n"
                              "receive CYRF6936 7E 00 03 E8 04 D2\n"       // cut short: dropped
                              "wait 100\nprint telemetry\n"
                              "receive CYRF6936 7E 00 03 E8 04 D2 00 D4 00 00 00 00 00 00 00 00\n"
                              "wait 100\nprint telemetry\n",
                              root.top().c_str(), out, stderr);
    fclose(out);
    std::string text = buf ? buf : "";
    free(buf);
    EXPECT_EQ(0, status);
    // 60 000 000 / 1000 rpm; battery 1234 hundredths of a volt; 212 F as 100 C.
    EXPECT_EQ("Volt2 12.3V\nRPM 60000\nTemp 100C\n", text);
}

}  // namespace
