// V911S: WLToys V911S on XN297 frames of 16 bytes at 250 kbit/s; a packet every 10 ms while binding and every 30 ms after.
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
    l->air = NRF24_AIR_XN297;
    l->rate = NRF24L01_BR_250K;
    l->len = 16;
    l->bind_packets = 100;
    l->bind_period = 10000;
    l->data_period = 30000;
    static const u8 bind_addr[5] = {0x4B, 0x4D, 0x52, 0x4D, 0x58};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 53;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 8, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 5);
}

static const struct Nrf24Member member = {
    52, 0, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t V911S_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
