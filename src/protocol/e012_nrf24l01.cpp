// E012: HS6200 frames of 15 bytes at 1 Mbit/s, one every 4525 µs.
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
    l->air = NRF24_AIR_HS6200;
    l->rate = NRF24L01_BR_1M;
    l->len = 15;
    l->bind_packets = 100;
    l->bind_period = 4525;
    l->data_period = 4525;
    static const u8 bind_addr[5] = {0x55, 0x42, 0x9C, 0x8F, 0xC9};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 60;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 10);
}

static const struct Nrf24Member member = {
    49, 1, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t E012_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
