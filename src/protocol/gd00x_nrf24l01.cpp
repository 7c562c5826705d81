// GD00X: XN297 frames of 15 bytes at 250 kbit/s, one every 10 ms.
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
    l->len = 15;
    l->bind_packets = 100;
    l->bind_period = 10000;
    l->data_period = 10000;
    static const u8 bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 67;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 5);
}

static const struct Nrf24Member member = {
    53, 1, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t GD00X_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
