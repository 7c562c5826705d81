// The CC2500 driver. Called from protocol code: timer callbacks or handler commands, never both.
#include "target.h"
#include "config/tx.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cc2500.h"

// Moves register values, strobes and packets to and from the chip, one chip-select frame per
// transaction. FIFO transfers are bursts to a single address, and sending wraps such a burst in a
// flush and a transmit strobe. A reset drops the chip's settings, so callers must load their
// registers again afterwards.
#define CS_LO() PROTO_CS_LO(SPI_MODULE_CC2500)
#define CS_HI() PROTO_CS_HI(SPI_MODULE_CC2500)

static const u8 power_table[TXPOWER_LAST] = {0x60, 0xA0, 0x46, 0x57, 0x97, 0xE7, 0xFE, 0xFF};

void CC2500_WriteReg(u8 address, u8 data)
{
    CS_LO();
    PROTOSPI_xfer(address);
    PROTOSPI_xfer(data);
    CS_HI();
}

u8 CC2500_ReadReg(u8 address)
{
    CS_LO();
    // An address already carrying the burst bits passes unchanged, which status registers need:
    // 0x31 | 0xC0 is 0xF1, and OR with 0x80 leaves it 0xF1.
    PROTOSPI_xfer(CC2500_READ_SINGLE | address);
    u8 data = PROTOSPI_xfer(0);
    CS_HI();
    return data;
}

void CC2500_WriteRegisterMulti(u8 address, const u8 *data, u8 length)
{
    CS_LO();
    PROTOSPI_xfer(CC2500_WRITE_BURST | address);
    for (unsigned i = 0; i < length; i++)
        PROTOSPI_xfer(data[i]);
    CS_HI();
}

void CC2500_ReadRegisterMulti(u8 address, u8 *data, u8 length)
{
    CS_LO();
    PROTOSPI_xfer(CC2500_READ_BURST | address);
    for (unsigned i = 0; i < length; i++)
        data[i] = PROTOSPI_xfer(0);
    CS_HI();
}

void CC2500_Strobe(u8 command)
{
    CS_LO();
    PROTOSPI_xfer(command);
    CS_HI();
}

int CC2500_Reset(void)
{
    CC2500_Strobe(CC2500_SRES);
    _usleep(1000);
    CC2500_SetTxRxMode(RF_MODE_IDLE);
    // FREQ1 holds 0xC4 after a reset, so this also shows whether a chip answers on the bus.
    return CC2500_ReadReg(CC2500_0E_FREQ1) == 0xC4;
}

void CC2500_ReadData(u8 *buffer, u8 length)
{
    CC2500_ReadRegisterMulti(CC2500_3F_RXFIFO, buffer, length);
}

void CC2500_WriteData(const u8 *data, u8 length)
{
    // The chip accepts this flush only when idle or after a FIFO underflow, so go idle before
    // calling.
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, data, length);
    CC2500_Strobe(CC2500_STX);
}

void CC2500_SetTxRxMode(int mode)
{
    // The two pins driving the power amplifier and the receive amplifier; configuration 1 swaps them.
    u8 a = CC2500_00_IOCFG2, b = CC2500_02_IOCFG0;
    if (Transmitter.module_config[CC2500] == 1) {
        a = CC2500_02_IOCFG0;
        b = CC2500_00_IOCFG2;
    }
    // The pin being released gets 0x2F before the other gets 0x6F, so a direct change between
    // transmit and receive never leaves both at 0x6F.
    if (mode == RF_MODE_TX) {
        CC2500_WriteReg(a, 0x2F);
        CC2500_WriteReg(b, 0x6F);
    } else if (mode == RF_MODE_RX) {
        CC2500_WriteReg(b, 0x2F);
        CC2500_WriteReg(a, 0x6F);
    } else {
        CC2500_WriteReg(b, 0x2F);
        CC2500_WriteReg(a, 0x2F);
    }
}

void CC2500_SetPower(int level)
{
    if (level > TXPOWER_150mW)
        level = TXPOWER_150mW;
    if (level < 0)
        level = 0;
    CC2500_WriteReg(CC2500_3E_PATABLE, power_table[level]);
}
