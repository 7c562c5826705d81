// Q303: XN297 frames, 10 bytes at 250 kbit/s every 1500 µs for "Q303", 19 bytes at 1 Mbit/s every 3000 µs for the CX35 and CX10D/WD receivers.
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
    "Format", "Q303", "CX35", "CX10D", "CX10WD", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297;
    l->rate = Model.proto_opts[0] == 0 ? NRF24L01_BR_250K : NRF24L01_BR_1M;
    l->len = Model.proto_opts[0] == 0 ? 10 : 19;
    l->bind_packets = 100;
    l->bind_period = (u16)(Model.proto_opts[0] == 0 ? 1500 : 3000);
    l->data_period = (u16)(Model.proto_opts[0] == 0 ? 1500 : 3000);
    static const u8 bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 2;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 11);
}

static const struct Nrf24Member member = {
    45, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t Q303_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
