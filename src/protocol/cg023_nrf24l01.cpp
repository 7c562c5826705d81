// CG023: XN297 frames of 15 bytes at 1 Mbit/s, a packet every 8200 µs ("CG023") or 4100 µs ("YD-829"); "Dyn Trims" sends the trims with the sticks.
// The packet builders run in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"
#include "misc.h"
static const char *const member_opts[] = {
    "Format", "CG023", "YD-829", NULL,
    "Dyn Trims", "Off", "On", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297;
    l->rate = NRF24L01_BR_1M;
    l->len = 15;
    l->bind_packets = 100;
    l->bind_period = (u16)(Model.proto_opts[0] == 1 ? 4100 : 8200);
    l->data_period = (u16)(Model.proto_opts[0] == 1 ? 4100 : 8200);
    static const u8 bind_addr[5] = {0x26, 0xA8, 0x67, 0x35, 0xCC};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 45;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 9);
}

static const struct Nrf24Member member = {
    35, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t CG023_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
