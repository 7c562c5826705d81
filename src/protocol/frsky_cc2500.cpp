// Shared pieces of the FrSky protocols on the CC2500. Runs in the timer handler as part of their
// callbacks (no allocation, no printing, no locks), and at their start on the main loop.
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cc2500.h"
#include "services/telemetry.h"
#include "protocol/protocol.h"
#include "protocol/frsky_cc2500.h"

u32 FRSKY_IdSource(void)
{
    u32 s = PROTOCOL_SerialStir(0x7649ECA9);
    for (int i = 0; i < 4; i++)
        rand32_r(&s, (u8)(Model.fixed_id >> (8 * i)));
    return rand32_r(&s, 0);
}

u8 FRSKY_Crc8(u8 seed, const u8 *data, int n)
{
    u8 crc = seed;
    for (int i = 0; i < n; i++) {
        crc ^= data[i];
        for (int b = 0; b < 8; b++)
            crc = (crc & 0x80) ? (u8)((crc << 1) ^ 0x07) : (u8)(crc << 1);
    }
    return crc;
}

u8 FRSKY_Crc8Le(u8 seed, const u8 *data, int n)
{
    u8 crc = 0;
    for (int b = 0; b < 8; b++)
        if (seed & (1 << b))
            crc |= (u8)(0x80 >> b);
    for (int i = 0; i < n; i++) {
        crc ^= data[i];
        for (int b = 0; b < 8; b++)
            crc = (crc & 1) ? (u8)((crc >> 1) ^ 0x83) : (u8)(crc >> 1);
    }
    return crc;
}

// Entry i: i shifted right 8 times, 0x8408 folded in after every shift that drops a 1.
struct Crc16Table {
    u16 v[256];
    constexpr Crc16Table() : v()
    {
        for (unsigned i = 0; i < 256; i++) {
            unsigned e = i;
            for (int b = 0; b < 8; b++)
                e = (e & 1) ? (e >> 1) ^ 0x8408 : e >> 1;
            v[i] = (u16)e;
        }
    }
};
static constexpr Crc16Table crc_table;

u16 FRSKY_Crc16(const u8 *data, int n)
{
    u16 crc = 0;
    for (int i = 0; i < n; i++)
        crc = (u16)((crc << 8) ^ crc_table.v[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

void FRSKY_D8Registers(int two_way, int bind, s16 fine, s16 coarse)
{
    CC2500_Reset();
    CC2500_WriteReg(CC2500_17_MCSM1, 0x0C);         // stay in receive after a packet; idle after transmit
    CC2500_WriteReg(CC2500_18_MCSM0, 0x18);         // calibrate on leaving idle
    CC2500_WriteReg(CC2500_06_PKTLEN, two_way ? 0x19 : 0xFF);
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x04);      // append RSSI and LQI to received packets
    CC2500_WriteReg(CC2500_08_PKTCTRL0, 0x05);      // variable length, CRC on
    CC2500_WriteReg(CC2500_3E_PATABLE, two_way ? 0xFF : 0xFE);
    CC2500_WriteReg(CC2500_0B_FSCTRL1, 0x08);       // IF frequency
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);   // fine trim
    CC2500_WriteReg(CC2500_0D_FREQ2, 0x5C);         // base frequency, with the coarse trim in FREQ0
    CC2500_WriteReg(CC2500_0E_FREQ1, two_way ? 0x76 : 0x58);
    CC2500_WriteReg(CC2500_0F_FREQ0, (u8)(two_way ? coarse + 39 : coarse - 99));
    CC2500_WriteReg(CC2500_10_MDMCFG4, 0xAA);       // bandwidth and data rate
    CC2500_WriteReg(CC2500_11_MDMCFG3, two_way ? 0x39 : 0x10);
    CC2500_WriteReg(CC2500_12_MDMCFG2, two_way ? 0x11 : 0x93);   // modulation and sync word
    CC2500_WriteReg(CC2500_13_MDMCFG1, 0x23);       // preamble, channel spacing exponent
    CC2500_WriteReg(CC2500_14_MDMCFG0, 0x7A);       // channel spacing
    CC2500_WriteReg(CC2500_15_DEVIATN, two_way ? 0x42 : 0x41);
    CC2500_WriteReg(CC2500_19_FOCCFG, 0x16);
    CC2500_WriteReg(CC2500_1A_BSCFG, 0x6C);
    CC2500_WriteReg(CC2500_1B_AGCCTRL2, two_way && !bind ? 0x03 : 0x43);
    CC2500_WriteReg(CC2500_1C_AGCCTRL1, 0x40);
    CC2500_WriteReg(CC2500_1D_AGCCTRL0, 0x91);
    CC2500_WriteReg(CC2500_21_FREND1, 0x56);
    CC2500_WriteReg(CC2500_22_FREND0, 0x10);
    CC2500_WriteReg(CC2500_23_FSCAL3, 0xA9);        // synthesiser calibration
    CC2500_WriteReg(CC2500_24_FSCAL2, 0x0A);
    CC2500_WriteReg(CC2500_25_FSCAL1, 0x00);
    CC2500_WriteReg(CC2500_26_FSCAL0, 0x11);
    CC2500_WriteReg(CC2500_29_FSTEST, 0x59);
    CC2500_WriteReg(CC2500_2C_TEST2, 0x88);
    CC2500_WriteReg(CC2500_2D_TEST1, 0x31);
    CC2500_WriteReg(CC2500_2E_TEST0, 0x0B);
    CC2500_WriteReg(CC2500_03_FIFOTHR, 0x07);
    CC2500_WriteReg(CC2500_09_ADDR, 0x00);
    CC2500_SetTxRxMode(RF_MODE_TX);
    CC2500_SetPower((int)Model.tx_power);
    CC2500_Strobe(CC2500_SIDLE);
}

void FRSKY_FollowTrims(struct FrskyTrims *t, s16 fine, s16 coarse, int coarse_base)
{
    if (t->fine != fine) {
        t->fine = fine;
        CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    }
    if (t->coarse != coarse) {
        t->coarse = coarse;
        CC2500_WriteReg(CC2500_0F_FREQ0, (u8)(coarse + coarse_base));
    }
}

void FRSKY_StoreLink(u8 rssi_byte, u8 lqi_byte)
{
    TELEMETRY_SetValue(TELEMID_FRSKY_LQI, lqi_byte & 0x7F);
    TELEMETRY_SetValue(TELEMID_FRSKY_LRSSI, (s8)rssi_byte / 2 - 70);
}
