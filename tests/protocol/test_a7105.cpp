// The A7105 driver's bus bytes, its composite operations and the emulated chip's answers.
#include "protocol/support/radio.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"

namespace {

// Checks the driver from both ends of the bus. The first tests compare the exact bytes each call
// sends, in order; the later ones let the emulated chip decode those bytes and look at the
// resulting packets, registers and events. The reception test has to strobe RX before it puts a
// reply on the air.
class A7105 : public RadioTest {};

struct BusCase {
    const char *name;
    std::function<void()> op;
    std::vector<std::string> out;   // per transfer; a 3-wire read shows as 00
};

TEST_F(A7105, EachOperationFramesItsBytes)
{
    u8 buf[4];
    const u8 data[3] = {0x55, 0x66, 0x77};
    // A register read sends the address with 0x40 added: 0x10 goes out as 50. The FIFO at 0x05
    // becomes 45 and is addressed again for every byte, so two bytes take two transfers after the
    // F0 strobe.
    const BusCase cases[] = {
        {"write", [] { A7105_WriteReg(0x0F, 0x20); }, {"0F20"}},
        {"read sets bit 6", [] { A7105_ReadReg(0x10); }, {"5000"}},
        {"strobe", [] { A7105_Strobe(A7105_PLL); }, {"B0"}},
        {"id, most significant first", [] { A7105_WriteID(0x5475C52A); }, {"065475C52A"}},
        {"write data: pointer, FIFO, channel, transmit", [&] { A7105_WriteData(data, 3, 0x42); },
         {"E005556677", "0F42", "D0"}},
        {"read data", [&] { A7105_ReadData(buf, 2); }, {"F0", "4500", "4500"}},
        {"transmit pins", [] { A7105_SetTxRxMode(RF_MODE_TX); }, {"0B33", "0C31"}},
        {"receive pins", [] { A7105_SetTxRxMode(RF_MODE_RX); }, {"0B31", "0C33"}},
        {"idle pins", [] { A7105_SetTxRxMode(RF_MODE_IDLE); }, {"0B33", "0C33"}},
        {"reset", [] { A7105_Reset(); }, {"0000", "0B33", "0C33", "5000", "A0"}},
    };
    for (const BusCase &c : cases)
        EXPECT_EQ(c.out, bus(c.op)) << c.name;
}

TEST_F(A7105, PowerTable)
{
    const u8 want[] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F};
    for (int level = 0; level < 8; level++)
        EXPECT_EQ(std::vector<std::string>{"28" + hex({want[level]})}, bus([&] { A7105_SetPower(level); })) << level;
    // Levels outside 0 to 7 send the same 00 as level 0.
    EXPECT_EQ(std::vector<std::string>{"2800"}, bus([] { A7105_SetPower(8); }));
    EXPECT_EQ(std::vector<std::string>{"2800"}, bus([] { A7105_SetPower(-1); }));
}

TEST_F(A7105, BaseFrequencyOffset)
{
    // f = offset * 2048 / 1000 toward zero; PLL III 0x4A below zero with fraction 0x10000 + f.
    struct { s16 offset; std::vector<std::string> out; } cases[] = {
        {0, {"114B", "1200", "1302"}},          // exactly 0 gives the fraction 2
        {1, {"114B", "1200", "1302"}},          // 2048 / 1000 = 2
        {-1, {"114A", "12FF", "13FE"}},         // f = -2
        {300, {"114B", "1202", "1366"}},        // f = 614
        {-300, {"114A", "12FD", "139A"}},       // 0x10000 - 614 = 0xFD9A
        {10, {"114B", "1200", "1314"}},         // 20
    };
    // Truncation matters below zero: -300 gives -614.4, cut to -614 and sent as FD9A; rounding
    // down would send FD99.
    for (auto &c : cases)
        EXPECT_EQ(c.out, bus([&] { A7105_AdjustLOBaseFreq(c.offset); })) << c.offset;
}

TEST_F(A7105, ResetSucceedsOnTheEmulatedChip)
{
    // Any value other than 0x9E will do: the last check then shows that the reset replaced it.
    A7105_WriteReg(A7105_10_PLL_II, 0x12);
    EXPECT_EQ(1, A7105_Reset());
    EXPECT_EQ(0x9E, A7105_ReadReg(A7105_10_PLL_II));
}

TEST_F(A7105, PacketWriteIsDecodedAndCompletes)
{
    const u8 data[5] = {0xAA, 0x01, 0x02, 0x03, 0x04};
    A7105_SetPower(TXPOWER_10mW);
    A7105_WriteData(data, 5, 0x8C);
    std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
    ASSERT_EQ(1u, p.size());
    // The text is decimal: channel 0x8C prints as 140, power byte 0x0D as 13.
    EXPECT_EQ("0 A7105 ch=140 pwr=13 len=5 AA01020304", EMURADIO_FormatPacket(p[0]));
    EXPECT_EQ(0x00, A7105_ReadReg(A7105_00_MODE) & 0x01);       // TRER clear: the transmission ended
    // The write pointer restarts with each packet.
    A7105_WriteData(data, 2, 0x8C);
    // The first packet was already taken, so entry 0 is the second one; at() throws if nothing was
    // sent.
    EXPECT_EQ("AA01", hex(EMURADIO_TakePackets().at(0).payload));
}

TEST_F(A7105, ReceivedPacketEndsTheReception)
{
    A7105_Strobe(A7105_RX);
    EXPECT_EQ(0x01, A7105_ReadReg(A7105_00_MODE) & 0x01);       // receiving, nothing yet
    const u8 reply[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_A7105, reply, 4));
    // 0x61 covers bit 0 together with the error bits 5 and 6, so one comparison checks all three.
    EXPECT_EQ(0x00, A7105_ReadReg(A7105_00_MODE) & 0x61);       // done, CRC and FEC good
    u8 buf[4];
    EXPECT_EQ(4, A7105_ReadData(buf, 4));
    EXPECT_EQ("AABBCCDD", hex(std::vector<u8>(buf, buf + 4)));
    std::vector<EmuRadioEvent> ev = EMURADIO_Events();
    ASSERT_FALSE(ev.empty());
    // The newest event must still be a switch to receive: neither the reply nor the FIFO read may
    // log another kind after it.
    EXPECT_EQ(EMURADIO_MODE, ev.back().kind);
    EXPECT_EQ(RF_MODE_RX, ev.back().mode);
}

} // namespace
