// CX10: Cheerson CX-10 family on XN297 frames at 1 Mbit/s, 15 bytes (19 for "Blue-A", whose receivers answer the bind packets); a packet every 1316 µs, 6000 µs for "Blue-A"; video and camera switches.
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
    "Format", "Green", "Blue-A", "DM007", "Q282", "JC3015-1", "JC3015-2", "MK33041", "Q242", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297;
    l->rate = NRF24L01_BR_1M;
    l->len = Model.proto_opts[0] == 1 ? 19 : 15;
    l->bind_packets = 100;
    l->bind_period = (u16)(Model.proto_opts[0] == 1 ? 6000 : 1316);
    l->data_period = (u16)(Model.proto_opts[0] == 1 ? 6000 : 1316);
    static const u8 bind_addr[5] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 2;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
    if (Model.proto_opts[0] == 1) {
        l->listen_after = 1000;
        l->reply_len = 19;
    }
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 12);
}

static void reply(const u8 *r, u8 n)
{
    (void)r;
    (void)n;                // the receiver ID of a "Blue-A" answer is not used
}

static const struct Nrf24Member member = {
    34, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, reply,
};

intptr_t CX10_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
