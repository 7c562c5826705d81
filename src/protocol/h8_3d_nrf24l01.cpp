// H8-3D: XN297 frames of 20 bytes at 1 Mbit/s; a packet every 1800 µs ("H8 3D"), 9340 µs ("H20H") or 3100 µs ("H20 Mini", "H30 Mini").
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
    "Format", "H8 3D", "H20H", "H20 Mini", "H30 Mini", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297;
    l->rate = NRF24L01_BR_1M;
    l->len = 20;
    l->bind_packets = 100;
    l->bind_period = (u16)(Model.proto_opts[0] == 0 ? 1800 : Model.proto_opts[0] == 1 ? 9340 : 3100);
    l->data_period = (u16)(Model.proto_opts[0] == 0 ? 1800 : Model.proto_opts[0] == 1 ? 9340 : 3100);
    static const u8 bind_addr[5] = {0xC4, 0x57, 0x09, 0x65, 0x21};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 6;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 11);
}

static const struct Nrf24Member member = {
    39, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t H8_3D_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
