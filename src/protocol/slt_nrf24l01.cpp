// SLT: native nRF24L01 frames at 250 kbit/s, 7 bytes for "V1" and 11 for the later formats; bind packets of their own between data packets, the power followed every cycle.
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
    "Format", "V1", "V2", "Q100", "Q200", "MR100", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_250K;
    l->len = Model.proto_opts[0] == 0 ? 7 : 11;
    l->addr_len = 4;
    l->bind_packets = 50;
    l->bind_period = 9000;
    l->data_period = 9000;
    static const u8 bind_addr[5] = {0x7E, 0xB8, 0x63, 0xA9};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 80;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 15, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 13);
}

static const struct Nrf24Member member = {
    23, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t SLT_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
