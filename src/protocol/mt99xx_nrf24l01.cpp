// MT99XX: XN297 frames of 9 bytes, 250 kbit/s for "LS114" and 1 Mbit/s otherwise; a packet every 2625 µs ("MT9916", "LS114", "FY805"), 2460 µs ("H7") or 3125 µs ("YZ i6S").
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
    "Format", "MT9916", "H7", "YZ i6S", "LS114", "FY805", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297;
    l->rate = Model.proto_opts[0] == 3 ? NRF24L01_BR_250K : NRF24L01_BR_1M;
    l->len = 9;
    l->bind_packets = 100;
    l->bind_period = (u16)(Model.proto_opts[0] == 1 ? 2460 : Model.proto_opts[0] == 2 ? 3125 : 2625);
    l->data_period = (u16)(Model.proto_opts[0] == 1 ? 2460 : Model.proto_opts[0] == 2 ? 3125 : 2625);
    static const u8 bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 64;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 16, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 9);
}

static const struct Nrf24Member member = {
    41, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t MT99XX_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
