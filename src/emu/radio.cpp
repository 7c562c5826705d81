// The radio bus: transfers return the byte sent; the board keeps a log of them for tests.
#include "target.h"
#include "emu/emu.h"

struct EmuSpiLog emu_spi_log;

u8 PROTOSPI_xfer(u8 byte)
{
    if (emu_spi_log.count < EMU_SPI_LOG_SIZE)
        emu_spi_log.bytes[emu_spi_log.count] = byte;
    emu_spi_log.count++;
    return byte;
}

int CYRF_Reset(void) { return 1; }
int A7105_Reset(void) { return 1; }
int CC2500_Reset(void) { return 1; }
