// The CC2500 driver's bus bytes, its composite operations and the emulated chip's answers.
#include "protocol/support/radio.h"
#include "config/tx.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cc2500.h"

namespace {

// Checks the CC2500 driver from two sides. Some tests run an operation through bus() and compare
// the hex bytes it puts on the SPI bus, with an exact list of transfers; the others let the driver
// talk to the emulated chip and read back registers, FIFO counts and decoded packets. The fixture
// adds nothing to RadioTest, so each test sets the module configuration, power or channel it
// depends on.
class Cc2500 : public RadioTest {};

// One driver call and the transfers it must cause, in order, one hex string per transfer.
struct BusCase {
    const char *name;
    std::function<void()> op;
    std::vector<std::string> out;
};

// The header byte is the register address plus 0x80 for a read and 0x40 for a burst: reading 0x0E
// sends 8E, a burst write to 0x04 sends 44, a burst read of 0x35 sends F5.
TEST_F(Cc2500, EachOperationFramesItsBytes)
{
    // The lambdas hold buf and data by reference and run only in the loop below, so both must
    // outlive the table.
    u8 buf[3];
    const u8 data[3] = {0x02, 0xAB, 0xCD};
    const BusCase cases[] = {
        {"write", [] { CC2500_WriteReg(0x0A, 0x05); }, {"0A05"}},
        {"read", [] { CC2500_ReadReg(0x0E); }, {"8E00"}},
        {"burst write", [&] { CC2500_WriteRegisterMulti(0x04, data, 3); }, {"4402ABCD"}},
        {"burst read", [&] { CC2500_ReadRegisterMulti(0x35, buf, 1); }, {"F500"}},
        {"strobe", [] { CC2500_Strobe(CC2500_SCAL); }, {"33"}},
        {"read data", [&] { CC2500_ReadData(buf, 3); }, {"FF000000"}},
        {"write data: flush, FIFO, transmit", [&] { CC2500_WriteData(data, 3); }, {"3B", "7F02ABCD", "35"}},
        {"reset", [] { CC2500_Reset(); }, {"30", "022F", "002F", "8E00"}},
    };
    for (const BusCase &c : cases)
        EXPECT_EQ(c.out, bus(c.op)) << c.name;
}

TEST_F(Cc2500, AmplifierPinsFollowTheModuleConfiguration)
{
    // 0x2F holds a pin low and 0x6F, with the invert bit 0x40, holds it high. The low write comes
    // first in each row that raises a pin, so the two are not high together during a switch.
    struct { u8 config; int mode; std::vector<std::string> out; } cases[] = {
        {0, RF_MODE_TX, {"002F", "026F"}},
        {0, RF_MODE_RX, {"022F", "006F"}},
        {0, RF_MODE_IDLE, {"022F", "002F"}},
        {1, RF_MODE_TX, {"022F", "006F"}},      // configuration 1 swaps IOCFG2 and IOCFG0
        {1, RF_MODE_RX, {"002F", "026F"}},
        {1, RF_MODE_IDLE, {"002F", "022F"}},
        {2, RF_MODE_TX, {"002F", "026F"}},
    };
    for (auto &c : cases) {
        Transmitter.module_config[CC2500] = c.config;
        EXPECT_EQ(c.out, bus([&] { CC2500_SetTxRxMode(c.mode); })) << (int)c.config << " mode " << c.mode;
    }
}

TEST_F(Cc2500, PowerTable)
{
    const u8 want[] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};
    for (int level = 0; level < 8; level++)
        EXPECT_EQ(std::vector<std::string>{"3E" + hex({want[level]})}, bus([&] { CC2500_SetPower(level); })) << level;
    // A level past the table uses its last entry.
    EXPECT_EQ(std::vector<std::string>{"3EFF"}, bus([] { CC2500_SetPower(9); }));
}

TEST_F(Cc2500, StatusByteAndResetValues)
{
    EXPECT_EQ(1, CC2500_Reset());
    // Idle, 15 or more bytes free in the transmit FIFO; reads count the receive FIFO (empty).
    EXPECT_EQ((std::vector<std::string>{"0A05/0F0F", "8A00/0005"}),
              bus([] { CC2500_WriteReg(0x0A, 0x05); CC2500_ReadReg(0x0A); }, true));
    // Status registers share addresses 0x30-0x3D with the strobes; the burst bit selects the
    // register.
    EXPECT_EQ(0x80, CC2500_ReadReg(CC2500_30_PARTNUM | CC2500_READ_BURST));
    EXPECT_EQ(0x01, CC2500_ReadReg(CC2500_35_MARCSTATE | CC2500_READ_BURST));
}

TEST_F(Cc2500, PacketWriteIsDecodedAndTheFifoEmpties)
{
    const u8 data[4] = {0x03, 0x11, 0x22, 0x33};
    CC2500_WriteReg(CC2500_0A_CHANNR, 0x2A);
    CC2500_SetPower(TXPOWER_100mW);
    CC2500_WriteData(data, 4);
    std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ("0 CC2500 ch=42 pwr=254 len=4 03112233", EMURADIO_FormatPacket(p[0]));
    // Bit 7 of TXBYTES is the underflow flag, so the mask leaves only the byte count.
    EXPECT_EQ(0x00, CC2500_ReadReg(CC2500_3A_TXBYTES | CC2500_READ_BURST) & 0x7F);
    EXPECT_EQ(0x01, CC2500_ReadReg(CC2500_35_MARCSTATE | CC2500_READ_BURST));   // back to idle (TXOFF)
}

TEST_F(Cc2500, ReceivedPacketWaitsInTheFifoWithItsStatusBytes)
{
    const u8 reply[3] = {0x02, 0x5A, 0xA5};     // length byte, then two bytes
    CC2500_Strobe(CC2500_SRX);
    EXPECT_EQ(0, CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST));
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_CC2500, reply, 3));
    EXPECT_EQ(5, CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST));   // two status bytes appended
    u8 buf[5];
    CC2500_ReadData(buf, 5);
    EXPECT_EQ("025AA50080", hex(std::vector<u8>(buf, buf + 5)));          // RSSI 0x00, CRC_OK
    EXPECT_EQ(0, CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST));
    // Without APPEND_STATUS the FIFO holds the packet alone.
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x00);
    // Here the packet arrives before the receive strobe and is taken in once SRX is sent.
    EMURADIO_Receive(EMURADIO_CC2500, reply, 3);
    CC2500_Strobe(CC2500_SRX);
    EXPECT_EQ(3, CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST));
}

} // namespace
