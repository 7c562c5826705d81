// The FrSky D16 protocol ("FrskyX") on the emulated CC2500, in virtual time: the register set and
// calibration for both formats, bind and data packets byte for byte with their CRC, channel scaling
// and banks, hop order and timing, failsafe rounds, telemetry frames and sequence numbers, options.
#include <algorithm>
#include "protocol/support/frsky.h"
#include "protocol/interface.h"
#include "support/fixture.h"

namespace {

const u8 hop_data[47] = {
    0x02, 0xD4, 0xBB, 0xA2, 0x89, 0x70, 0x57, 0x3E, 0x25, 0x0C, 0xDE, 0xC5, 0xAC, 0x93, 0x7A, 0x61,
    0x48, 0x2F, 0x16, 0xE8, 0xCF, 0xB6, 0x9D, 0x84, 0x6B, 0x52, 0x39, 0x20, 0x07, 0xD9, 0xC0, 0xA7,
    0x8E, 0x75, 0x5C, 0x43, 0x2A, 0x11, 0xE3, 0xCA, 0xB1, 0x98, 0x7F, 0x66, 0x4D, 0x34, 0x1B,
};

class FrskyX : public FrskyTest {
protected:
    u16 id = 0;
    unsigned chanskip = 0;
    void SetUp() override
    {
        FrskyTest::SetUp();
        u32 s = ref_id_source();
        id = (u16)s;
        do
            chanskip = (rand32_r(&s, 0) & 0xFEFEFEFE) % 47;
        while (chanskip == 0);
    }
    // A receiver's telemetry frame as it goes on air (15 bytes; the chip adds RSSI 0x00, LQI 0x80).
    std::vector<u8> frame(u8 b4, u8 seq) const
    {
        std::vector<u8> f = {0x0E, (u8)id, (u8)(id >> 8), 0x02, b4, seq, 0, 0, 0, 0, 0, 0, 0};
        u16 crc = ref_crc16(&f[3], 10);
        f.push_back((u8)(crc >> 8));
        f.push_back((u8)crc);
        return f;
    }
    static void receive(const std::vector<u8> &f)
    {
        ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CC2500, f.data(), (int)f.size()));
    }
};

// The 12-bit value in slot 0-7 of a data packet (pairs packed in three bytes from byte 9).
unsigned slot_value(const std::vector<u8> &b, int slot)
{
    int base = 9 + 3 * (slot / 2);
    if (slot % 2 == 0)
        return b[base] | (b[base + 1] & 0x0F) << 8;
    return b[base + 1] >> 4 | b[base + 2] << 4;
}

void expect_crc(const std::vector<u8> &b)
{
    size_t n = b.size();
    u16 crc = ref_crc16(&b[3], n - 5);
    EXPECT_EQ(crc >> 8, b[n - 2]);
    EXPECT_EQ(crc & 0xFF, b[n - 1]);
}

TEST_F(FrskyX, ChecksumTable)
{
    // The first entries of the table of the reflected polynomial 0x8408.
    const u16 first[5] = {0x0000, 0x1189, 0x2312, 0x329B, 0x4624};
    for (unsigned i = 0; i < 5; i++)
        EXPECT_EQ(first[i], ref_crc16_entry(i)) << i;
    EXPECT_EQ(0x0F78, ref_crc16_entry(255));
}

TEST_F(FrskyX, RegisterSetAndCalibrationForBothFormats)
{
    struct Row { u8 reg, fcc, eu; };
    const Row rows[] = {
        {0x02, 0x06, 0x06},     // IOCFG0
        {0x00, 0x06, 0x06},     // IOCFG2
        {0x17, 0x0C, 0x0E},     // MCSM1
        {0x18, 0x18, 0x18},     // MCSM0
        {0x06, 0x1E, 0x23},     // PKTLEN: 30 or 33 bytes
        {0x07, 0x04, 0x04},     // PKTCTRL1
        {0x08, 0x01, 0x01},     // PKTCTRL0: variable length
        {0x3E, 0xFF, 0xFF},     // PATABLE
        {0x0B, 0x0A, 0x08},     // FSCTRL1
        {0x0C, 0x00, 0x00},     // FSCTRL0
        {0x0D, 0x5C, 0x5C},     // FREQ2
        {0x0E, 0x76, 0x80},     // FREQ1
        {0x0F, 0x27, 0x00},     // FREQ0
        {0x10, 0x7B, 0x7B},     // MDMCFG4
        {0x11, 0x61, 0xF8},     // MDMCFG3
        {0x12, 0x13, 0x03},     // MDMCFG2
        {0x13, 0x23, 0x23},     // MDMCFG1
        {0x14, 0x7A, 0x7A},     // MDMCFG0
        {0x15, 0x51, 0x53},     // DEVIATN
    };
    const char *const shared[] = {
        "1916", "1A6C", "1B43", "1C40", "1D91", "2156", "2210",     // FOCCFG ... FREND0
        "23A9", "240A", "2500", "2611", "2959", "2C88", "2D31", "2E0B", "0307", "0900",
    };
    Model.proto_opts[2] = -3;           // Freq-Fine
    for (int eu : {0, 1}) {
        Model.proto_opts[3] = (s16)eu;  // Format
        std::vector<std::string> want = {"30", "022F", "002F", "8E00"};     // chip reset
        for (const Row &r : rows)
            want.push_back(hex({r.reg, eu ? r.eu : r.fcc}));
        want.insert(want.end(), std::begin(shared), std::end(shared));
        want.insert(want.end(), {"0CFD", "36"});                // fine trim -3, idle
        // Calibration of each hop channel, then of channel 0: tune, calibrate, read FSCAL3-1.
        for (int i = 0; i <= 47; i++)
            want.insert(want.end(),
                        {"36", hex({0x0A, i < 47 ? hop_data[i] : (u8)0}), "33", "A300", "A400", "A500"});
        want.insert(want.end(), {"002F", "026F"});              // transmit pins
        want.insert(want.end(), {"0CFD", "1808", hex({0x09, (u8)id}), "0705"});  // data link: ADDR = ID
        EXPECT_EQ(want, bus([] { FRSKYX_Cmds(PROTO_CMD_INIT); })) << eu;
    }
}

TEST_F(FrskyX, BindPacketsThenData)
{
    start(PROTOCOL_FRSKYX, true);
    EXPECT_EQ(0x03, EMURADIO_Register(EMURADIO_CC2500, CC2500_09_ADDR));
    std::vector<EmuRadioEvent> p = packets(51);
    ASSERT_EQ(51u, p.size());
    std::vector<u8> first = {
        0x1D, 0x03, 0x01,               // length (30 bytes), bind packet
        (u8)id, (u8)(id >> 8),          // transmitter ID
        0x00,                           // first hop index announced
        0x02, 0xD4, 0xBB, 0xA2, 0x89,   // hop channels 0-4
        0x02, 0x10,
    };
    first.resize(28, 0);
    u16 crc = ref_crc16(&first[3], 25);
    first.push_back((u8)(crc >> 8));
    first.push_back((u8)crc);
    EXPECT_EQ(hex(first), hex(p[0].payload));
    for (int i = 0; i < 50; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, p[i].channel);
        EXPECT_EQ(t_start + 10000 + 9000 * (u32)i, p[i].t_us);
        EXPECT_EQ((i % 10) * 5, p[i].payload[5]);
        expect_crc(p[i].payload);
    }
    // The last one names hop indices 45-49: the two last channels, then nothing.
    EXPECT_EQ("341B000000", hex(std::vector<u8>(p[49].payload.begin() + 6, p[49].payload.begin() + 11)));
    // Binding ends 9 ms after the last bind packet; data starts 0.1 ms later on hop index 0.
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ(t_start + 10000 + 9000 * 50 + 100, p[50].t_us);
    EXPECT_EQ(hop_data[0], p[50].channel);
    EXPECT_EQ((u8)id, EMURADIO_Register(EMURADIO_CC2500, CC2500_09_ADDR));
}

TEST_F(FrskyX, DataPacketByteForByte)
{
    const s32 in[8] = {0, 10000, -10000, 15000, -15000, 5000, -1, 2500};
    for (int i = 0; i < 8; i++)
        Channels[i] = in[i];
    start(PROTOCOL_FRSKYX);
    std::vector<EmuRadioEvent> p = packets(2);
    ASSERT_EQ(2u, p.size());
    // Values 1024 + 751 * percent / 100, limited to 1..2046: 1024 0x400, 1775 0x6EF, 273 0x111,
    // 2046 0x7FE, 1 0x001, 1399 0x577, 1024 0x400, 1211 0x4BB.
    std::vector<u8> want = {
        0x1D, (u8)id, (u8)(id >> 8),
        0x02,
        (u8)(0 + ((chanskip & 3) << 6)),    // hop index 0 and the low bits of chanskip
        (u8)(chanskip >> 2),                // the rest of chanskip
        0x10,
        0x00,                               // no failsafe value
        0x00,
        0x00, 0xF4, 0x6E,                   // 0x400, 0x6EF
        0x11, 0xE1, 0x7F,                   // 0x111, 0x7FE
        0x01, 0x70, 0x57,                   // 0x001, 0x577
        0x00, 0xB4, 0x4B,                   // 0x400, 0x4BB
        0x08,                               // expected receiver sequence 0, transmit sequence 8
    };
    want.resize(28, 0);
    u16 crc = ref_crc16(&want[3], 25);
    want.push_back((u8)(crc >> 8));
    want.push_back((u8)crc);
    EXPECT_EQ(hex(want), hex(p[0].payload));
    // With 8 channels, the packets of channels 9-16 carry channels 1-8 again.
    EXPECT_EQ(hex(std::vector<u8>(want.begin() + 9, want.begin() + 21)),
              hex(std::vector<u8>(p[1].payload.begin() + 9, p[1].payload.begin() + 21)));
    expect_crc(p[1].payload);
}

TEST_F(FrskyX, ChannelScalingAndBanks)
{
    // Channel ch (from 0) as sent, with input `in` on channel src.
    struct Case { int channels; int ch; int src; s32 in; unsigned out; };
    const Case cases[] = {
        {8, 0, 0, 0, 1024}, {8, 0, 0, 10000, 1775}, {8, 0, 0, -10000, 273},
        {8, 0, 0, 15000, 2046}, {8, 0, 0, -15000, 1},             // limited
        {12, 8, 8, 0, 3072},                                      // channel 9: bank bit 2048
        {12, 8, 8, 15000, 4094}, {12, 8, 8, -15000, 2049},
        {8, 12, 4, 10000, 1775},        // channel 13 of 8 repeats channel 5, without the bank bit
        {12, 12, 4, 10000, 1775},       // so does channel 13 of 12
        {6, 6, 6, 5000, 1024},          // channel 7 of 6: centre
        {6, 14, 6, 5000, 1024},         // channel 15 of 6 repeats channel 7: centre
    };
    for (const Case &c : cases) {
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            Channels[i] = 0;
        Model.num_channels = (u8)c.channels;
        Channels[c.src] = c.in;
        start(PROTOCOL_FRSKYX);
        std::vector<EmuRadioEvent> p = packets(2);
        ASSERT_EQ(2u, p.size());
        EXPECT_EQ(c.out, slot_value(p[c.ch / 8].payload, c.ch % 8))
            << c.channels << " channels, channel " << c.ch + 1 << " at " << c.in;
    }
}

TEST_F(FrskyX, HopOrderAndFrameTiming)
{
    start(PROTOCOL_FRSKYX);
    EMURADIO_TakeTransfers();
    std::vector<EmuRadioEvent> p;
    std::vector<u32> rx_at;
    for (int ms = 0; ms < 100 * 9; ms++) {
        HEADLESS_Tick();
        for (EmuRadioEvent &e : EMURADIO_TakePackets())
            if (e.kind == EMURADIO_PACKET)
                p.push_back(e);
        for (EmuRadioTransfer &t : EMURADIO_TakeTransfers())
            if (t.out.size() == 1 && t.out[0] == CC2500_SRX)
                rx_at.push_back(t.t_us);
    }
    ASSERT_GE(p.size(), 99u);
    ASSERT_GE(rx_at.size(), p.size());
    for (size_t i = 0; i < p.size(); i++) {
        SCOPED_TRACE(i);
        unsigned channr = (unsigned)(i * chanskip % 47);
        EXPECT_EQ(hop_data[channr], p[i].channel);
        EXPECT_EQ(channr + ((chanskip & 3) << 6), p[i].payload[4]);
        EXPECT_EQ(t_start + 10000 + 9000 * (u32)i, p[i].t_us);
        // Receiving starts 5.4 ms after each packet.
        EXPECT_EQ(p[i].t_us + 5400, rx_at[i]);
    }
}

TEST_F(FrskyX, EuFormatPackets)
{
    Model.proto_opts[3] = 1;            // Format: EU
    start(PROTOCOL_FRSKYX, true);
    std::vector<EmuRadioEvent> p = packets(51);
    ASSERT_EQ(51u, p.size());
    for (const EmuRadioEvent *e : {&p[0], &p[50]}) {
        ASSERT_EQ(33u, e->payload.size());
        EXPECT_EQ(0x20, e->payload[0]);
        expect_crc(e->payload);
    }
}

TEST_F(FrskyX, FailsafeRounds)
{
    // Channels without a failsafe value of their own: "Hold" 0x7FF, "NoPulse" 0 (0xFFF, 0x800 in bank 2).
    struct Case { const char *name; int option; int channels; unsigned bank1, bank2; };
    const Case cases[] = {
        {"hold", 0, 8, 0x7FF, 0},
        {"no pulse", 1, 8, 0x000, 0},
        {"hold, 12 channels", 0, 12, 0x7FF, 0xFFF},
        {"no pulse, 12 channels", 1, 12, 0x000, 0x800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model.proto_opts[0] = (s16)c.option;
        Model.num_channels = (u8)c.channels;
        Model.limits[0].flags |= CH_FAILSAFE_EN;
        Model.limits[0].failsafe = 50;  // 1024 + 751 / 2 = 1399
        Channels[0] = -10000;
        start(PROTOCOL_FRSKYX);
        std::vector<EmuRadioEvent> p = packets(66 + c.channels + 2);
        ASSERT_EQ(66u + c.channels + 2, p.size());
        // Once more than 64 packets went out, the next packet of channels 1-8 (the 67th) starts a round:
        // the k-th packet from there carries channel k's failsafe value in slot k % 8, flag 0x10 | 2 * (k % 8).
        for (int i = 0; i < 66; i++)
            EXPECT_EQ(0, p[i].payload[7]) << i;
        for (int k = 0; k < c.channels; k++) {
            const std::vector<u8> &b = p[66 + k].payload;
            EXPECT_EQ(0x10 | (2 * (k % 8)), b[7]) << k;
            EXPECT_EQ(k == 0 ? 1399 : k > 7 ? c.bank2 : c.bank1, slot_value(b, k % 8)) << k;
            expect_crc(b);
        }
        EXPECT_EQ(0, p[66 + c.channels].payload[7]);    // the round is over
        EXPECT_EQ(273u, slot_value(p[66 + c.channels].payload, 0));
    }
}

TEST_F(FrskyX, ReceiverFailsafeSendsNoValues)
{
    Model.proto_opts[0] = 2;            // Failsafe: RX
    start(PROTOCOL_FRSKYX);
    std::vector<EmuRadioEvent> p = packets(200);
    ASSERT_EQ(200u, p.size());
    for (const EmuRadioEvent &e : p)
        ASSERT_EQ(0, e.payload[7]);
}

TEST_F(FrskyX, TelemetryFramesAreDecoded)
{
    start(PROTOCOL_FRSKYX);
    EXPECT_EQ(TELEMKIND_FRSKY, TELEMETRY_Type());
    receive(frame(0x55, 0x00));         // A1 85
    HEADLESS_Advance(19);               // window at 15.4 ms, read at 18.5 ms
    EXPECT_EQ(850, Telemetry.value[TELEMID_FRSKY_VOLT1]);
    EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_LQI]);       // LQI byte 0x80
    EXPECT_EQ(-70, Telemetry.value[TELEMID_FRSKY_LRSSI]);   // RSSI byte 0
    receive(frame(0x80 | 60, 0x01));    // RSSI 60
    HEADLESS_Advance(9);
    EXPECT_EQ(60, Telemetry.value[TELEMID_FRSKY_RSSI]);
    EXPECT_EQ(850, Telemetry.value[TELEMID_FRSKY_VOLT1]);
    HEADLESS_Advance(90);               // silence: the values stay, no sample frames take over
    EXPECT_EQ(60, Telemetry.value[TELEMID_FRSKY_RSSI]);
    EXPECT_EQ(850, Telemetry.value[TELEMID_FRSKY_VOLT1]);
}

TEST_F(FrskyX, BadFramesAreIgnored)
{
    struct Case { const char *name; std::vector<u8> f; };
    std::vector<Case> cases = {
        {"checksum", frame(0x55, 0)},
        {"other transmitter", frame(0x55, 0)},
        {"length byte", frame(0x55, 0)},
        {"one byte more", frame(0x55, 0)},
    };
    cases[0].f[14] ^= 0x01;
    cases[1].f[1] ^= 0xFF;
    cases[2].f[0] = 0x0D;
    cases[3].f.push_back(0);
    for (Case &c : cases) {
        start(PROTOCOL_FRSKYX);
        receive(c.f);
        HEADLESS_Advance(19);
        EXPECT_EQ(0, Telemetry.value[TELEMID_FRSKY_VOLT1]) << c.name;
        EXPECT_EQ(0x48, Telemetry.value[TELEMID_FRSKY_RSSI]) << c.name;     // the first sample frame
    }
}

TEST_F(FrskyX, SequenceNumbers)
{
    start(PROTOCOL_FRSKYX);
    // Frames before the windows of packets 1, 2 and 3; none before that of packet 4.
    receive(frame(0x55, 0x08));         // restart: expect 8 from the receiver, send 0
    receive(frame(0x55, 0x03));         // not the expected number (8 & 3 = 0): ignored for sequencing
    receive(frame(0x55, 0x00));         // the expected number: expect 1 next
    std::vector<EmuRadioEvent> p = packets(5);
    ASSERT_EQ(5u, p.size());
    std::vector<u8> seq;
    for (const EmuRadioEvent &e : p)
        seq.push_back(e.payload[21]);
    // Transmit numbers step 0..3 after each window once started; the first packet sends 8.
    EXPECT_EQ("0881821310", hex(seq));
}

TEST_F(FrskyX, LastChannelCarriesTheRssi)
{
    for (int channels : {8, 12}) {
        Model.num_channels = (u8)channels;
        Model.proto_opts[4] = 1;        // RSSIChan: LastChan
        start(PROTOCOL_FRSKYX);
        receive(frame(0x80 | 60, 0));
        std::vector<EmuRadioEvent> p = packets(4);
        ASSERT_EQ(4u, p.size());
        int last = channels - 1;
        // 60 * 21 = 1260, in bank 2 for channel 12.
        EXPECT_EQ(channels > 8 ? 1260u + 2048 : 1260u, slot_value(p[2 + last / 8].payload, last % 8)) << channels;
    }
}

TEST_F(FrskyX, Answers)
{
    Model.protocol = PROTOCOL_FRSKYX;
    PROTOCOL_Load();
    EXPECT_EQ(16, PROTOCOL_NumChannels());
    EXPECT_EQ(8, PROTOCOL_DefaultNumChannels());
    EXPECT_EQ(0, PROTOCOL_AutoBindEnabled());
    EXPECT_EQ(1, PROTOCOL_GetTelemetryState());
    EXPECT_EQ(TELEMKIND_FRSKY, PROTOCOL_GetTelemetryType());
    EXPECT_EQ(0x00123456u, PROTOCOL_CurrentID());
    // An AD2GAIN of 0 becomes 100 when the table is fetched; other values stay.
    ASSERT_NE(nullptr, PROTOCOL_GetOptions());
    EXPECT_EQ(100, Model.proto_opts[1]);
    Model.proto_opts[1] = 5;
    PROTOCOL_GetOptions();
    EXPECT_EQ(5, Model.proto_opts[1]);
    EXPECT_TRUE(PROTOCOL_OptionIsNumeric(PROTOCOL_NextOption(PROTOCOL_GetOptions())));
}

TEST_F(FrskyX, ModelFilesOfTheThreeProtocolsLoadAndRun)
{
    struct Case { const char *ini; unsigned proto; size_t len; int opt; s16 value; };
    const Case cases[] = {
        {"[radio]\nprotocol=FrskyX\nnum_channels=12\n[protocol_opts]\nFailsafe=RX\nFormat=EU\n",
         PROTOCOL_FRSKYX, 33, 3, 1},                        // Format: EU
        {"[radio]\nprotocol=Frsky\n[protocol_opts]\nAD2GAIN=20\nRSSIChan=LastChan\n",
         PROTOCOL_FRSKY2WAY, 18, 4, 1},                     // RSSIChan: LastChan
        {"[radio]\nprotocol=Frsky-V8\n[protocol_opts]\nFreq-Coarse=5\n", PROTOCOL_FRSKY1WAY, 15, 1, 5},
    };
    TempRoot root;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        root.write("models/model1.ini", c.ini);
        ASSERT_EQ(1, CONFIG_ReadModel(1));
        ASSERT_EQ(c.proto, Model.protocol);
        EXPECT_EQ(c.value, Model.proto_opts[c.opt]);
        PROTOCOL_Init(1);
        std::vector<EmuRadioEvent> p = packets(3);
        ASSERT_EQ(3u, p.size());
        EXPECT_EQ(c.len, p[2].payload.size());
        PROTOCOL_DeInit();
    }
}

} // namespace
