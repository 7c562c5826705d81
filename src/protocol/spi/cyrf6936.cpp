// The CYRF6936 driver. Called from protocol code: timer callbacks or handler commands, never both.
#include <string.h>
#include "target.h"
#include "config/tx.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cyrf6936.h"

// Controls the radio through framed SPI transfers, in which address bit 7 marks a write. Packets,
// codes and the preamble go as several bytes to one register address, while the other settings are
// single register writes. Switching between transmit, receive and idle also sets the amplifier
// pins, whose wiring depends on the module variant read from the transmitter configuration. The
// channel scan uses the same calls to measure signal strength and choose quiet channels.
#define CS_LO() PROTO_CS_LO(SPI_MODULE_CYRF6936)
#define CS_HI() PROTO_CS_HI(SPI_MODULE_CYRF6936)

// Module variants behind the multi-module switch (bits 8-15 of the enable pin value).
enum { VARIANT_AWA24S = 1, VARIANT_BUYCHINA = 2 };

static int variant(void)
{
    const struct mcu_pin *p = &Transmitter.module_enable[CYRF6936];
    // Only the port value 0xFFFFFFFF marks the multi-module switch; a pin value of 0x0200 then
    // gives variant 2. Ordinary ports give 0, which takes the default wiring.
    return p->port == 0xFFFFFFFF ? (int)((p->pin >> 8) & 0xFF) : 0;
}

void CYRF_WriteRegister(u8 address, u8 data)
{
    CS_LO();
    PROTOSPI_xfer(0x80 | address);
    PROTOSPI_xfer(data);
    CS_HI();
}

static void WriteRegisterMulti(u8 address, const u8 *data, u8 length)
{
    CS_LO();
    // Address bit 6, the chip's auto-increment flag, stays clear, so all bytes go to the same
    // register address, as its multi-byte registers expect.
    PROTOSPI_xfer(0x80 | address);
    for (unsigned i = 0; i < length; i++)
        PROTOSPI_xfer(data[i]);
    CS_HI();
}

u8 CYRF_ReadRegister(u8 address)
{
    CS_LO();
    PROTOSPI_xfer(address);
    u8 data = PROTOSPI_xfer(0);
    CS_HI();
    return data;
}

static void ReadRegisterMulti(u8 address, u8 *data, u8 length)
{
    CS_LO();
    PROTOSPI_xfer(address);
    for (unsigned i = 0; i < length; i++)
        data[i] = PROTOSPI_xfer(0);
    CS_HI();
}

int CYRF_Reset(void)
{
    CYRF_WriteRegister(CYRF_1D_MODE_OVERRIDE, 0x01);
    _usleep(200);
    CYRF_WriteRegister(CYRF_0C_XTAL_CTRL, 0xC0);
    CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x04);
    CYRF_SetTxRxMode(RF_MODE_IDLE);
    // 0xA5 is this register's reset value, so a match shows that the chip is present and was
    // reset.
    return CYRF_ReadRegister(CYRF_10_FRAMING_CFG) == 0xA5;
}

void CYRF_GetMfgData(u8 *data)
{
    // With a transmitter ID set, the MCU serial number replaces the chip's own ID; either way the
    // caller's buffer must hold six bytes.
    if (Transmitter.txid) {
        MCU_SerialNumber(data, 6);
        return;
    }
    // The ID can be read only while this register is switched on by 0xFF; the write of 0x00
    // afterwards switches it off again.
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0xFF);
    ReadRegisterMulti(CYRF_25_MFG_ID, data, 6);
    CYRF_WriteRegister(CYRF_25_MFG_ID, 0x00);
}

void CYRF_SetTxRxMode(int mode)
{
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, mode == RF_MODE_TX ? 0x28 : mode == RF_MODE_RX ? 0x2C : 0x24);
    switch (variant()) {
    case VARIANT_AWA24S:
        if (mode == RF_MODE_TX) {
            CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x40);
            SPI_ConfigSwitch(0x8F, 0x8E);
        } else {
            CYRF_WriteRegister(CYRF_0D_IO_CFG, 0x00);
            SPI_ConfigSwitch(0x0F, 0x0E);
        }
        break;
    case VARIANT_BUYCHINA:
        // The transmit and receive values are swapped compared with the default wiring below.
        CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, mode == RF_MODE_TX ? 0x20 : mode == RF_MODE_RX ? 0x80 : 0x00);
        break;
    default:
        CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, mode == RF_MODE_TX ? 0x80 : mode == RF_MODE_RX ? 0x20 : 0x00);
        break;
    }
}

void CYRF_ConfigRFChannel(u8 channel)
{
    CYRF_WriteRegister(CYRF_00_CHANNEL, channel);
}

void CYRF_SetPower(u8 level)
{
    // The upper five bits hold other transmit settings and are kept. The level is masked, not
    // clamped, so 9 would become 1.
    u8 cfg = CYRF_ReadRegister(CYRF_03_TX_CFG) & 0xF8;
    CYRF_WriteRegister(CYRF_03_TX_CFG, cfg | (level & 0x07));
}

void CYRF_ConfigCRCSeed(u16 seed)
{
    CYRF_WriteRegister(CYRF_15_CRC_SEED_LSB, seed & 0xFF);
    CYRF_WriteRegister(CYRF_16_CRC_SEED_MSB, seed >> 8);
}

void CYRF_ConfigSOPCode(const u8 *code)
{
    WriteRegisterMulti(CYRF_22_SOP_CODE, code, 8);
}

void CYRF_ConfigDataCode(const u8 *code, u8 length)
{
    WriteRegisterMulti(CYRF_23_DATA_CODE, code, length);
}

void CYRF_WritePreamble(u32 value)
{
    // The low byte goes first and the top byte is dropped: 0x123456 is sent as 0x56, 0x34, 0x12.
    const u8 bytes[3] = {(u8)value, (u8)(value >> 8), (u8)(value >> 16)};
    WriteRegisterMulti(CYRF_24_PREAMBLE, bytes, 3);
}

void CYRF_StartReceive(void)
{
    CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
}

void CYRF_ReadDataPacketLen(u8 *buffer, u8 length)
{
    ReadRegisterMulti(CYRF_21_RX_BUFFER, buffer, length);
}

void CYRF_WriteDataPacketLen(const u8 *data, u8 length)
{
    CYRF_WriteRegister(CYRF_01_TX_LENGTH, length);
    // 0x40 clears the transmit buffer, so it must come before the load; 0x80 starts sending and
    // must come last.
    CYRF_WriteRegister(CYRF_02_TX_CTRL, 0x40);
    WriteRegisterMulti(CYRF_20_TX_BUFFER, data, length);
    CYRF_WriteRegister(CYRF_02_TX_CTRL, 0x80);
}

void CYRF_WriteDataPacket(const u8 *data)
{
    // Always reads 16 bytes from data, so a shorter packet needs the call with a length.
    CYRF_WriteDataPacketLen(data, 16);
}

// Scans channels 0 to 79, then picks the quietest ones from lowest up to but not including
// highest. It blocks for over 22 ms (80 waits of 270 µs plus 1 ms) and leaves the chip in transmit
// mode, on channel 79 and with CRC seed 0, so callers must set their own channel and seed
// afterwards.
void CYRF_FindBestChannels(u8 *channels, u8 count, u8 minimum_spacing, u8 lowest, u8 highest)
{
    enum { NUM_FREQ = 80 };
    u8 rssi[NUM_FREQ];
    if (lowest <= 3)
        lowest = 4;
    if (highest > 80)
        highest = 80;
    if (lowest > NUM_FREQ - 1)
        lowest = NUM_FREQ - 1;  // the search starts from a channel the scan measured
    memset(channels, 0, count);
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_SetTxRxMode(RF_MODE_RX);
    _usleep(1000);
    for (int c = 0; c < NUM_FREQ; c++) {
        CYRF_ConfigRFChannel((u8)c);
        _usleep(270);
        // If the receiver is no longer running, restart it and discard one reading, so that the
        // value stored below is a fresh one.
        if (!(CYRF_ReadRegister(CYRF_05_RX_CTRL) & 0x80)) {
            CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
            _usleep(10);
            CYRF_ReadRegister(CYRF_13_RSSI);
            _usleep(15);
        }
        rssi[c] = CYRF_ReadRegister(CYRF_13_RSSI) & 0x1F;
    }
    for (int i = 0; i < count; i++) {
        int best = lowest;
        // The strict comparison gives ties to the lowest channel. Once all candidates are blocked,
        // best stays at lowest, so the result can contain duplicates.
        for (int j = lowest; j < highest; j++)
            if (rssi[j] < rssi[best])
                best = j;
        channels[i] = (u8)best;
        // Readings are at most 31, so 0xFF rules a channel out. With best 20 and spacing 8,
        // channels 12 to 27 are blocked, leaving 11 and 28 as the nearest choices.
        for (int j = best - minimum_spacing; j < best + minimum_spacing; j++)
            if (j >= 0 && j < NUM_FREQ)
                rssi[j] = 0xFF;
    }
    CYRF_SetTxRxMode(RF_MODE_TX);
}
