// The nRF24L01 driver. Called from protocol code: timer callbacks or handler commands, never both.
#include "target.h"
#include "config/tx.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"

// Drives the nRF24L01 over SPI: each transfer is framed by chip select, starts with a command byte
// and gets the status back while that byte is shifted out. The bitrate and power setters share
// rf_setup, a copy of RF_SETUP, so each can change its own bits without reading the chip.
// NRF24L01_SetTxRxMode orders CONFIG and CE for a mode change, and the bit and CRC helpers serve
// the frame layers built on top.
#define CS_LO() PROTO_CS_LO(SPI_MODULE_NRF24L01)
#define CS_HI() PROTO_CS_HI(SPI_MODULE_NRF24L01)

enum { W_REGISTER = 0x20, R_REGISTER = 0x00, W_TX_PAYLOAD = 0xA0, R_RX_PAYLOAD = 0x61, R_RX_PL_WID = 0x60,
       ACTIVATE = 0x50, FLUSH_TX = 0xE1, FLUSH_RX = 0xE2, NOP = 0xFF };

static u8 rf_setup;

// Swaps nibbles, then bit pairs, then single bits: 0x12 becomes 0x21, 0x84 and finally 0x48.
u8 bit_reverse(u8 b)
{
    b = (u8)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (u8)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = (u8)((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

// The CRC-16 (polynomial 0x1021) of each byte value, so whole bytes cost one lookup, not eight steps.
struct Crc16Table {
    u16 v[256];
    constexpr Crc16Table() : v()
    {
        for (int i = 0; i < 256; i++) {
            u16 crc = (u16)(i << 8);
            for (int b = 0; b < 8; b++)
                crc = (crc & 0x8000) ? (u16)((crc << 1) ^ 0x1021) : (u16)(crc << 1);
            v[i] = crc;
        }
    }
};
static constexpr Crc16Table crc16_table;

u16 crc16_update(u16 crc, u8 byte, u8 bits)
{
    if (bits == 8)
        return (u16)((crc << 8) ^ crc16_table.v[((crc >> 8) ^ byte) & 0xFF]);
    // For a part byte the bits below the counted ones must be zero, because the whole byte is
    // XORed in and leftovers would stay in the result. With crc 0, byte 0x80 and bits 1 the result
    // is 0x1021.
    crc ^= (u16)(byte << 8);
    while (bits--)
        crc = (crc & 0x8000) ? (u16)((crc << 1) ^ 0x1021) : (u16)(crc << 1);
    return crc;
}

// CE exists only behind the multi-module switch, where it is one of the switch's outputs.
static int switch_fitted(void)
{
    return Transmitter.module_enable[MULTIMOD].port != 0;
}

static void ce_lo(void)
{
    if (!switch_fitted())
        return;
    unsigned csn = (unsigned)SPI_ProtoGetPinConfig(NRF24L01, 0);
    SPI_ConfigSwitch(0x0F, csn ^ 0x0F);
}

static void ce_hi(void)
{
    if (!switch_fitted())
        return;
    unsigned csn = (unsigned)SPI_ProtoGetPinConfig(NRF24L01, 0);
    unsigned ce = (unsigned)SPI_ProtoGetPinConfig(NRF24L01, 1);
    // CE is added to both values here and left out of both in ce_lo; without the switch neither
    // function does anything.
    SPI_ConfigSwitch(ce | 0x0F, (csn ^ 0x0F) | ce);
}

static u8 command(u8 cmd)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(cmd);
    CS_HI();
    return status;
}

void NRF24L01_Initialize(void)
{
    // Only the copy is set; the chip's register follows at the next NRF24L01_SetBitrate or
    // NRF24L01_SetPower.
    rf_setup = 0x0F;
    XN297_SetScrambledMode(1);
}

u8 NRF24L01_WriteReg(u8 reg, u8 data)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(W_REGISTER | (reg & 0x1F));
    PROTOSPI_xfer(data);
    CS_HI();
    return status;
}

u8 NRF24L01_WriteRegisterMulti(u8 reg, const u8 *data, u8 length)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(W_REGISTER | (reg & 0x1F));
    for (unsigned i = 0; i < length; i++)
        PROTOSPI_xfer(data[i]);
    CS_HI();
    return status;
}

u8 NRF24L01_ReadReg(u8 reg)
{
    CS_LO();
    PROTOSPI_xfer(R_REGISTER | (reg & 0x1F));
    u8 data = PROTOSPI_xfer(NOP);
    CS_HI();
    return data;
}

u8 NRF24L01_ReadRegisterMulti(u8 reg, u8 *data, u8 length)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(R_REGISTER | (reg & 0x1F));
    for (unsigned i = 0; i < length; i++)
        data[i] = PROTOSPI_xfer(NOP);
    CS_HI();
    return status;
}

u8 NRF24L01_WritePayload(const u8 *data, u8 length)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(W_TX_PAYLOAD);
    for (unsigned i = 0; i < length; i++)
        PROTOSPI_xfer(data[i]);
    CS_HI();
    return status;
}

u8 NRF24L01_ReadPayload(u8 *data, u8 length)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(R_RX_PAYLOAD);
    for (unsigned i = 0; i < length; i++)
        data[i] = PROTOSPI_xfer(NOP);
    CS_HI();
    return status;
}

u8 NRF24L01_FlushTx(void) { return command(FLUSH_TX); }
u8 NRF24L01_FlushRx(void) { return command(FLUSH_RX); }
u8 NRF24L01_GetStatus(void) { return command(NOP); }

u8 NRF24L01_GetDynamicPayloadSize(void)
{
    CS_LO();
    PROTOSPI_xfer(R_RX_PL_WID);
    u8 width = PROTOSPI_xfer(NOP);
    CS_HI();
    return width;
}

u8 NRF24L01_Activate(u8 code)
{
    CS_LO();
    u8 status = PROTOSPI_xfer(ACTIVATE);
    PROTOSPI_xfer(code);
    CS_HI();
    return status;
}

void NRF24L01_SetBitrate(u8 rate)
{
    // 0xD7 clears bits 5 and 3, the two rate bits; from 0x0F, 250K gives 0x27 and 1M gives 0x07.
    rf_setup = (u8)((rf_setup & 0xD7) | ((rate & 0x02) ? 0x20 : 0x00) | ((rate & 0x01) << 3));
    NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

void NRF24L01_SetPower(u8 level)
{
    u8 p;
    switch (level) {
    case 3: case 4: p = 1; break;
    case 5: p = 2; break;
    case 6: case 7: p = 3; break;
    default: p = 0; break;
    }
    // 0xF9 clears the two power bits; level 5 turns 0x0F into 0x0D and leaves the bitrate alone.
    rf_setup = (u8)((rf_setup & 0xF9) | (p << 1));
    NRF24L01_WriteReg(NRF24L01_06_RF_SETUP, rf_setup);
}

void NRF24L01_SetTxRxMode(int mode)
{
    if (mode == RF_MODE_TX || mode == RF_MODE_RX) {
        // CE stays low while the mode changes and rises only after the 130 microsecond wait.
        // CONFIG is written whole, so bits set earlier by a frame layer are lost and its Configure
        // must run again.
        ce_lo();
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);    // clears RX_DR, TX_DS and MAX_RT
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, mode == RF_MODE_TX ? 0x0E : 0x0F);
        _usleep(130);
        ce_hi();
    } else {
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x08);    // powered down
        ce_lo();
    }
}

int NRF24L01_Reset(void)
{
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    // Both results are discarded, so the return value of 1 does not depend on the chip's answer.
    NRF24L01_GetStatus();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_SetTxRxMode(RF_MODE_IDLE);
    return 1;
}
