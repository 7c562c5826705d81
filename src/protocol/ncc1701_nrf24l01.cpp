// NCC1701: native nRF24L01 frames of 16 bytes at 250 kbit/s: 14 bytes enciphered with a fixed XOR table and a CRC-16 (polynomial 0x1021 from 0xFFFF) XORed with 0x5A3C; the answers of the receiver, checked the same way, carry its battery in tenths of a volt (FrSky kind).
// The packet builders run in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"
#include "misc.h"

static const u8 xor_table[14] = {0x3A, 0x91, 0x5C, 0xE2, 0x07, 0xB8, 0x6D, 0x14, 0xC9, 0x72, 0xAF, 0x28, 0xD5, 0x4E};
#define CRC_COMBINE 0x5A3C

static void encipher(u8 *p)
{
    for (int i = 0; i < 14; i++)
        p[i] ^= xor_table[i];
    u16 crc = NRF24_Crc16(0xFFFF, p, 14) ^ CRC_COMBINE;
    p[14] = (u8)(crc >> 8);
    p[15] = (u8)crc;
}

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_250K;
    l->len = 16;
    l->bind_packets = 100;
    l->bind_period = 6000;
    l->data_period = 6000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 18;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
    l->listen_after = 2000;
    l->reply_len = 16;
}

static u8 bind_packet(u8 *p)
{
    NRF24_ShapeBind(p, 16);
    encipher(p);
    return 16;
}

static u8 data_packet(u8 *p)
{
    NRF24_ShapeData(p, 16, 5);
    encipher(p);
    return 16;
}

static void reply(const u8 *r, u8 n)
{
    if (n < 16 || (u16)(NRF24_Crc16(0xFFFF, r, 14) ^ CRC_COMBINE) != (u16)((r[14] << 8) | r[15]))
        return;
    Telemetry.value[TELEMID_FRSKY_VOLT1] = r[1] ^ xor_table[1];
    TELEMETRY_SetUpdated(TELEMID_FRSKY_VOLT1);
}

static int telemetry(void)
{
    return 1;
}

static const struct Nrf24Member member = {
    51, 1, -1, TELEMKIND_FRSKY, NULL,
    telemetry, setup, bind_packet, data_packet, reply,
};

intptr_t NCC1701_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
