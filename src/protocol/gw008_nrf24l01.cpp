// GW008: XN297 enhanced frames of 15 bytes at 1 Mbit/s whose CRC is XORed with 0x3C7D; the receivers answer with enhanced frames.
// The packet builders run in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"
#include "misc.h"

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297E;
    l->rate = NRF24L01_BR_1M;
    l->len = 15;
    l->bind_packets = 100;
    l->bind_period = 2400;
    l->data_period = 2400;
    static const u8 bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 19;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
    l->crc_xor = 0x3C7D;
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 6);
}

static const struct Nrf24Member member = {
    46, 1, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t GW008_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
