// YD717: native nRF24L01 frames at 1 Mbit/s, 8 bytes (9 for "SymaX4"), auto-acknowledge on when "USE A.ACK" is "Yes".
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
    "Format", "YD717", "Sky Wlkr", "XinXun", "Ni Hui", "SymaX4", NULL,
    "USE A.ACK", "Yes", "No", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_1M;
    l->len = Model.proto_opts[0] == 4 ? 9 : 8;
    l->bind_packets = 100;
    l->bind_period = 8000;
    l->data_period = 8000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 60;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
    l->en_aa = Model.proto_opts[1] == 0 ? 0x3F : 0x00;
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 9);
}

static const struct Nrf24Member member = {
    25, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t YD717_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
