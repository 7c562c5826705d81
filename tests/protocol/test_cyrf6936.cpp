// The CYRF6936 driver's bus bytes, its composite operations and the emulated chip's answers.
#include <string.h>
#include "protocol/support/radio.h"
#include "config/tx.h"
#include "target.h"
#include "emu/headless/headless.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cyrf6936.h"

namespace {

class Cyrf : public RadioTest {};

struct BusCase {
    const char *name;
    std::function<void()> op;
    std::vector<std::string> out;   // per transfer: address byte (bit 7 = write), then data
};

const u8 code16[16] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

TEST_F(Cyrf, EachOperationFramesItsBytes)
{
    u8 buf[8];
    const u8 sop[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const u8 two[2] = {0xAA, 0xBB};
    const BusCase cases[] = {
        {"write", [] { CYRF_WriteRegister(0x06, 0x4A); }, {"864A"}},
        {"read", [] { CYRF_ReadRegister(0x10); }, {"1000"}},
        {"channel", [] { CYRF_ConfigRFChannel(0x17); }, {"8017"}},
        {"crc seed, low byte first", [] { CYRF_ConfigCRCSeed(0x1234); }, {"9534", "9612"}},
        {"sop code burst", [&] { CYRF_ConfigSOPCode(sop); }, {"A20102030405060708"}},
        {"data code burst", [] { CYRF_ConfigDataCode(code16, 16); }, {"A3101112131415161718191A1B1C1D1E1F"}},
        {"preamble bits 0-7 first", [] { CYRF_WritePreamble(0x333304); }, {"A4043333"}},
        {"start receive", [] { CYRF_StartReceive(); }, {"8580"}},
        {"read packet", [&] { CYRF_ReadDataPacketLen(buf, 3); }, {"21000000"}},
        {"write packet: length, clear, buffer, go", [&] { CYRF_WriteDataPacketLen(two, 2); },
         {"8102", "8240", "A0AABB", "8280"}},
        {"16-byte packet", [] { CYRF_WriteDataPacket(code16); },
         {"8110", "8240", "A0101112131415161718191A1B1C1D1E1F", "8280"}},
        {"reset", [] { CYRF_Reset(); }, {"9D01", "8CC0", "8D04", "8F24", "8E00", "1000"}},
        {"mfg data from the chip", [&] { CYRF_GetMfgData(buf); }, {"A5FF", "25000000000000", "A500"}},
    };
    for (const BusCase &c : cases)
        EXPECT_EQ(c.out, bus(c.op)) << c.name;
}

TEST_F(Cyrf, ModeSetsTransactionEndAndAmplifierPinsPerVariant)
{
    struct { u32 port, pin; int mode; std::vector<std::string> out; } cases[] = {
        {0xBBBBBBBB, 1 << 12, RF_MODE_TX, {"8F28", "8E80"}},
        {0xBBBBBBBB, 1 << 12, RF_MODE_RX, {"8F2C", "8E20"}},
        {0xBBBBBBBB, 1 << 12, RF_MODE_IDLE, {"8F24", "8E00"}},
        {0xFFFFFFFF, 0x0200, RF_MODE_TX, {"8F28", "8E20"}},    // BUYCHINA: the pins the other way round
        {0xFFFFFFFF, 0x0200, RF_MODE_RX, {"8F2C", "8E80"}},
        {0xFFFFFFFF, 0x0100, RF_MODE_TX, {"8F28", "8D40"}},    // AWA24S: IO_CFG and the switch
        {0xFFFFFFFF, 0x0100, RF_MODE_RX, {"8F2C", "8D00"}},
        {0xFFFFFFFF, 0x0100, RF_MODE_IDLE, {"8F24", "8D00"}},
        {0xFFFFFFFF, 0x0001, RF_MODE_TX, {"8F28", "8E80"}},    // behind the switch, no variant
    };
    for (auto &c : cases) {
        Transmitter.module_enable[CYRF6936] = {c.port, c.pin};
        EXPECT_EQ(c.out, bus([&] { CYRF_SetTxRxMode(c.mode); })) << std::hex << c.pin << " mode " << c.mode;
    }
}

TEST_F(Cyrf, SetPowerKeepsTheUpperBitsOfTxCfg)
{
    CYRF_WriteRegister(CYRF_03_TX_CFG, 0xFD);
    EXPECT_EQ((std::vector<std::string>{"0300/00FD", "83FB/0000"}), bus([] { CYRF_SetPower(3); }, true));
    CYRF_SetPower(0x0F);                            // only the level's low three bits
    EXPECT_EQ(0xFF, CYRF_ReadRegister(CYRF_03_TX_CFG));
}

TEST_F(Cyrf, ResetSucceedsOnTheEmulatedChipAndRestoresPowerOnValues)
{
    CYRF_ConfigRFChannel(0x10);
    EXPECT_EQ(1, CYRF_Reset());
    EXPECT_EQ(0x48, CYRF_ReadRegister(CYRF_00_CHANNEL));
    std::vector<EmuRadioEvent> ev = EMURADIO_Events();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(EMURADIO_RESET, ev[0].kind);
    EXPECT_EQ(EMURADIO_CYRF6936, ev[0].chip);
}

TEST_F(Cyrf, MfgDataComesFromTheSerialNumberWhenTheTransmitterHasAnId)
{
    u8 chip[6], serial[6];
    CYRF_GetMfgData(chip);
    EXPECT_EQ("4B5836393336", hex(std::vector<u8>(chip, chip + 6)));
    Transmitter.txid = 0x1234;
    MCU_SerialNumber(serial, 6);
    EXPECT_TRUE(bus([&] { CYRF_GetMfgData(chip); }).empty());
    EXPECT_EQ(0, memcmp(chip, serial, 6));
}

TEST_F(Cyrf, PacketWriteIsDecodedWithChannelPowerAndTime)
{
    HEADLESS_SetTime(7);
    CYRF_ConfigRFChannel(0x21);
    CYRF_SetPower(5);
    const u8 data[4] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(0x00, CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS));
    CYRF_WriteDataPacketLen(data, 4);
    std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ("7000 CYRF6936 ch=33 pwr=5 len=4 01020304", EMURADIO_FormatPacket(p[0]));
    EXPECT_EQ(0x02, CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02);   // the transmission completed
    EXPECT_TRUE(EMURADIO_TakePackets().empty());
}

TEST_F(Cyrf, ReceivedPacketIsReportedOnlyToAReception)
{
    const u8 telemetry[3] = {0x10, 0x20, 0x30};
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CYRF6936, telemetry, 3));   // on the air before RX_GO: waits
    EXPECT_EQ(0x00, CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS));
    CYRF_SetTxRxMode(RF_MODE_RX);
    CYRF_StartReceive();
    EXPECT_EQ(0x0A, CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS));        // RXC, buffer not empty
    EXPECT_EQ(3, CYRF_ReadRegister(CYRF_09_RX_COUNT));
    u8 buf[3];
    CYRF_ReadDataPacketLen(buf, 3);
    EXPECT_EQ("102030", hex(std::vector<u8>(buf, buf + 3)));
    CYRF_StartReceive();                                            // the next reception: nothing on air
    EXPECT_EQ(0x00, CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS));
    EXPECT_EQ(0x80, CYRF_ReadRegister(CYRF_05_RX_CTRL) & 0x80);     // still receiving
    EXPECT_EQ(0, EMURADIO_Receive(EMURADIO_CYRF6936, code16, 17));  // longer than the receive buffer
}

TEST_F(Cyrf, FindBestChannelsScansEveryChannelOnce)
{
    u8 ch[1];
    std::vector<std::string> t = bus([&] { CYRF_FindBestChannels(ch, 1, 1, 4, 80); });
    // CRC seed, receive mode, then per channel: tune, look at RX_CTRL, read RSSI; the first
    // channel also starts the reception and reads RSSI once to discard it.
    std::vector<std::string> head = {"9500", "9600", "8F2C", "8E20", "8000", "0500", "8580", "1300", "1300",
                                     "8001", "0500", "1300"};
    ASSERT_EQ(4u + 5u + 79u * 3u + 2u, t.size());
    EXPECT_EQ(head, std::vector<std::string>(t.begin(), t.begin() + head.size()));
    EXPECT_EQ("804F", t[t.size() - 5]);
    EXPECT_EQ((std::vector<std::string>{"8F28", "8E80"}), std::vector<std::string>(t.end() - 2, t.end()));
}

TEST_F(Cyrf, FindBestChannelsKeepsWithinTheBandAndItsSpacing)
{
    struct { u8 count, spacing, lowest, highest; std::vector<u8> want; } cases[] = {
        // Equally quiet channels: lowest, then one spacing further each time.
        {5, 3, 0, 90, {4, 7, 10, 13, 16}},
        {4, 1, 10, 20, {10, 11, 12, 13}},
        // Highest above 80 counts as 80: nothing at or above it, and a full band repeats the lowest.
        {5, 4, 70, 90, {70, 74, 78, 70, 70}},
        // A lowest channel beyond the scan starts from the last channel scanned.
        {2, 2, 200, 255, {79, 79}},
    };
    for (auto &c : cases) {
        std::vector<u8> got(c.count, 0xEE);
        CYRF_FindBestChannels(got.data(), c.count, c.spacing, c.lowest, c.highest);
        EXPECT_EQ(c.want, got) << "lowest " << (int)c.lowest << " highest " << (int)c.highest;
    }
}

} // namespace
