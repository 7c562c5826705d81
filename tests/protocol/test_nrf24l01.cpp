// The nRF24L01 driver's bus bytes, its helpers and the emulated chip's status answers.
#include "protocol/support/radio.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/nrf24l01.h"

namespace {

// Checks the driver at two levels: the exact bytes each call puts on the SPI bus, then how the
// emulated chip reacts to them. The fixture initializes the driver before each test, after the
// base set-up. Byte tests run driver calls inside bus() and compare the hex strings it returns;
// packet tests take sent packets from the emulator or hand it a reply, then read the status
// registers back.
class Nrf : public RadioTest {
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        NRF24L01_Initialize();
    }
};

struct BusCase {
    const char *name;
    std::function<void()> op;
    // One hex string per transfer, in bus order, so two flushes give two entries.
    std::vector<std::string> out;
};

TEST_F(Nrf, EachOperationFramesItsBytes)
{
    u8 buf[5];
    const u8 addr[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
    // A register write sends 0x20 | (register & 0x1F): 0x05 gives 25, and 0x25 wraps to the same
    // byte. The lambdas hold buf and addr by reference.
    const BusCase cases[] = {
        {"write", [] { NRF24L01_WriteReg(0x05, 0x28); }, {"2528"}},
        {"register numbers modulo 32", [] { NRF24L01_WriteReg(0x25, 0x01); }, {"2501"}},
        {"write multi", [&] { NRF24L01_WriteRegisterMulti(0x10, addr, 5); }, {"301122334455"}},
        {"read clocks out FF", [] { NRF24L01_ReadReg(0x17); }, {"17FF"}},
        {"read multi", [&] { NRF24L01_ReadRegisterMulti(0x0A, buf, 3); }, {"0AFFFFFF"}},
        {"payload", [&] { NRF24L01_WritePayload(addr, 2); }, {"A01122"}},
        {"read payload", [&] { NRF24L01_ReadPayload(buf, 2); }, {"61FFFF"}},
        {"flush", [] { NRF24L01_FlushTx(); NRF24L01_FlushRx(); }, {"E1", "E2"}},
        {"status", [] { NRF24L01_GetStatus(); }, {"FF"}},
        {"payload width", [] { NRF24L01_GetDynamicPayloadSize(); }, {"60FF"}},
        {"activate", [] { NRF24L01_Activate(0x73); }, {"5073"}},
        {"transmit: flags, CONFIG", [] { NRF24L01_SetTxRxMode(RF_MODE_TX); }, {"2770", "200E"}},
        {"receive", [] { NRF24L01_SetTxRxMode(RF_MODE_RX); }, {"2770", "200F"}},
        {"idle", [] { NRF24L01_SetTxRxMode(RF_MODE_IDLE); }, {"2008"}},
        {"reset", [] { EXPECT_EQ(1, NRF24L01_Reset()); }, {"E1", "E2", "FF", "07FF", "2008"}},
    };
    for (const BusCase &c : cases)
        EXPECT_EQ(c.out, bus(c.op)) << c.name;
}

TEST_F(Nrf, PowerAndBitRateShareTheRfSetupShadow)
{
    // RF_SETUP starts as 0x0F: power bits 1-2, 2 Mbit/s bit 3, 250 kbit/s bit 5.
    struct { u8 level; u8 want; } power[] = {{0, 0x09}, {2, 0x09}, {3, 0x0B}, {4, 0x0B}, {5, 0x0D}, {6, 0x0F},
                                             {7, 0x0F}, {9, 0x09}};
    // The shadow carries over from row to row. Only bits 1-2 may change: level 3 gives 0x09 | 1 <<
    // 1 = 0x0B, and the out-of-range level 9 falls back to the lowest power.
    for (auto &c : power)
        EXPECT_EQ(std::vector<std::string>{"26" + hex({c.want})}, bus([&] { NRF24L01_SetPower(c.level); }))
            << (int)c.level;
    // The last row left 0x09; without full power again the first 1 Mbit/s row would give 0x01, not
    // 0x07.
    NRF24L01_SetPower(7);                               // 0x0F
    // The closing 1 Mbit/s row proves that bit 5 is cleared again after 250 kbit/s.
    struct { u8 rate; u8 want; } rates[] = {{NRF24L01_BR_1M, 0x07}, {NRF24L01_BR_2M, 0x0F},
                                            {NRF24L01_BR_250K, 0x27}, {NRF24L01_BR_1M, 0x07}};
    for (auto &c : rates)
        EXPECT_EQ(std::vector<std::string>{"26" + hex({c.want})}, bus([&] { NRF24L01_SetBitrate(c.rate); }))
            << (int)c.rate;
}

TEST_F(Nrf, BitReverseAndCrc)
{
    EXPECT_EQ(0x80, bit_reverse(0x01));
    EXPECT_EQ(0x1E, bit_reverse(0x78));
    EXPECT_EQ(0xFF, bit_reverse(0xFF));
    // CRC-16 with polynomial 0x1021 from 0xFFFF over "123456789" is the well-known 0x29B1.
    u16 crc = 0xFFFF;
    for (const char *p = "123456789"; *p; p++)
        crc = crc16_update(crc, (u8)*p, 8);
    EXPECT_EQ(0x29B1, crc);
    // A partial byte: one bit 1 into a zero CRC shifts out and folds the polynomial in once.
    EXPECT_EQ(0x1021, crc16_update(0x0000, 0x80, 1));
    // Bits below the ones taken stay in the CRC: callers pass partial bytes with those bits clear.
    EXPECT_EQ(0x8000, crc16_update(0x0000, 0x40, 1));
}

TEST_F(Nrf, PacketCarriesChannelPowerAndTransmitAddress)
{
    const u8 addr[5] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x01);      // 3-byte addresses
    // All five bytes are written, but at this width the packet shows just C1C2C3.
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, 5);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x3C);
    NRF24L01_SetPower(TXPOWER_30mW);
    const u8 data[3] = {0x01, 0x02, 0x03};
    NRF24L01_WritePayload(data, 3);                      // powered down: the FIFO keeps it
    EXPECT_TRUE(EMURADIO_TakePackets().empty());
    // Bit 4 is TX_EMPTY: clear means the payload is still queued.
    EXPECT_EQ(0x00, NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS) & 0x10);
    // Powering up as transmitter sends the queued payload.
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ("0 NRF24L01 ch=60 pwr=2 len=3 addr=C1C2C3 010203", EMURADIO_FormatPacket(p[0]));
    EXPECT_EQ(0x2E, NRF24L01_GetStatus());               // TX_DS, receive FIFO empty
    EXPECT_EQ(0x11, NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS));
    // Flags clear by writing ones: 0x70 covers all three, leaving the pipe bits 0x0E.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    EXPECT_EQ(0x0E, NRF24L01_GetStatus());
}

TEST_F(Nrf, ReceivedPacketSetsRxDrWidthAndFifo)
{
    const u8 reply[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    ASSERT_EQ(1, EMURADIO_Receive(EMURADIO_NRF24L01, reply, 4));
    EXPECT_EQ(0x0E, NRF24L01_GetStatus());               // not listening yet
    // The mode switch clears the flags before it writes CONFIG, so the RX_DR read next comes from
    // this delivery.
    NRF24L01_SetTxRxMode(RF_MODE_RX);
    EXPECT_EQ(0x40, NRF24L01_GetStatus());               // RX_DR, pipe 0
    EXPECT_EQ(0x10, NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS));
    // The width is read first, while the payload is still in the FIFO.
    EXPECT_EQ(4, NRF24L01_GetDynamicPayloadSize());
    u8 buf[4];
    NRF24L01_ReadPayload(buf, 4);
    EXPECT_EQ("DEADBEEF", hex(std::vector<u8>(buf, buf + 4)));
    EXPECT_EQ(0x11, NRF24L01_ReadReg(NRF24L01_17_FIFO_STATUS));
    // 0x40 plus pipe bits 111: the flag outlives the emptied FIFO.
    EXPECT_EQ(0x4E, NRF24L01_GetStatus());               // RX_DR stays until cleared
}

} // namespace
