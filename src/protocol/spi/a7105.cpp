// The A7105 driver. Called from protocol code: timer callbacks or handler commands, never both.
#include "target.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"

// Reaches the radio chip through short SPI transactions, each framed by chip select low and high.
// Mode, power, channel and frequency settings build on the single register write, while strobes
// carry one-byte commands. The driver keeps no state of its own, so callers must reset and
// configure the chip before they move packets.
#define CS_LO() PROTO_CS_LO(SPI_MODULE_A7105)
#define CS_HI() PROTO_CS_HI(SPI_MODULE_A7105)

static const u8 power_table[TXPOWER_LAST] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x17, 0x1F, 0x1F};

void A7105_WriteReg(u8 reg, u8 data)
{
    CS_LO();
    PROTOSPI_xfer(reg);
    PROTOSPI_xfer(data);
    CS_HI();
}

u8 A7105_ReadReg(u8 reg)
{
    CS_LO();
    PROTOSPI_xfer(0x40 | reg);
    u8 data = PROTOSPI_read3wire();
    CS_HI();
    return data;
}

void A7105_Strobe(u8 command)
{
    CS_LO();
    PROTOSPI_xfer(command);
    CS_HI();
}

int A7105_Reset(void)
{
    A7105_WriteReg(A7105_00_MODE, 0x00);
    _usleep(1000);
    A7105_SetTxRxMode(RF_MODE_IDLE);
    u8 pll = A7105_ReadReg(A7105_10_PLL_II);
    A7105_Strobe(A7105_STANDBY);
    return pll == 0x9E;
}

void A7105_WriteID(u32 id)
{
    CS_LO();
    PROTOSPI_xfer(A7105_06_ID_DATA);
    PROTOSPI_xfer((u8)(id >> 24));
    PROTOSPI_xfer((u8)(id >> 16));
    PROTOSPI_xfer((u8)(id >> 8));
    PROTOSPI_xfer((u8)id);
    CS_HI();
}

void A7105_WriteData(const u8 *data, u8 length, u8 channel)
{
    CS_LO();
    PROTOSPI_xfer(A7105_RST_WRPTR);
    // Pointer reset and FIFO write share one chip-select frame; without the reset, loading would
    // continue from the old write position.
    PROTOSPI_xfer(A7105_05_FIFO_DATA);
    for (unsigned i = 0; i < length; i++)
        PROTOSPI_xfer(data[i]);
    CS_HI();
    A7105_WriteReg(A7105_0F_PLL_I, channel);
    A7105_Strobe(A7105_TX);
}

u8 A7105_ReadData(u8 *buffer, u8 length)
{
    // Rewinding first makes the reads below start at the first byte of the FIFO.
    A7105_Strobe(A7105_RST_RDPTR);
    for (unsigned i = 0; i < length; i++)
        buffer[i] = A7105_ReadReg(A7105_05_FIFO_DATA);
    return length;
}

void A7105_SetTxRxMode(int mode)
{
    A7105_WriteReg(A7105_0B_GPIO1_PIN1, mode == RF_MODE_RX ? 0x31 : 0x33);
    A7105_WriteReg(A7105_0C_GPIO2_PIN_II, mode == RF_MODE_TX ? 0x31 : 0x33);
}

void A7105_SetPower(int level)
{
    // A level outside the table is not clamped: it gets 0x00, the same as level 0.
    A7105_WriteReg(A7105_28_TX_TEST, level >= 0 && level < TXPOWER_LAST ? power_table[level] : 0x00);
}

void A7105_AdjustLOBaseFreq(s16 offset)
{
    s32 f = (s32)offset * 2048 / 1000;      // C division truncates toward zero
    u32 fraction;
    if (offset < 0) {
        A7105_WriteReg(A7105_11_PLL_III, 0x4A);
        // A negative offset borrows one from PLL III and wraps the 16-bit fraction: -300 gives f =
        // -614, hence 0x4A and 0xFD9A, while 300 gives 0x4B and 0x0266.
        fraction = (u32)(0x10000 + f);
    } else {
        A7105_WriteReg(A7105_11_PLL_III, 0x4B);
        fraction = offset == 0 ? 2 : (u32)f;
    }
    A7105_WriteReg(A7105_12_PLL_IV, (u8)(fraction >> 8));
    A7105_WriteReg(A7105_13_PLL_V, (u8)fraction);
}
