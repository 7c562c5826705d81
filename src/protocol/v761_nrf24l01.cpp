// V761: XN297 frames of 8 bytes at 1 Mbit/s behind a 4-byte address; 15730 µs apart while binding, 7060 µs in the data phase.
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
    l->rate = NRF24L01_BR_1M;
    l->len = 8;
    l->addr_len = 4;
    l->bind_packets = 100;
    l->bind_period = 15730;
    l->data_period = 7060;
    static const u8 bind_addr[5] = {0x34, 0x43, 0x10, 0x10, 0x00};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 9;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 3, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 5);
}

static const struct Nrf24Member member = {
    56, 1, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t V761_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
