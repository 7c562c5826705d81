// V202: WLToys V202-family helicopters and quadcopters, native nRF24L01 frames of 16 bytes, one packet per callback 4000 µs apart; "Re-bind" "Yes" binds at every start, "250kbps" chooses the bit rate.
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
    "Format", "V202", "JXD-506", NULL,
    "Re-bind", "No", "Yes", NULL,
    "250kbps", "No", "Yes", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = Model.proto_opts[2] == 1 ? NRF24L01_BR_250K : NRF24L01_BR_1M;
    l->len = 16;
    l->bind_packets = 100;
    l->bind_period = 4000;
    l->data_period = 4000;
    static const u8 bind_addr[5] = {0x66, 0x88, 0x68, 0x68, 0x68};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 73;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 16, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 12);
}

static const struct Nrf24Member member = {
    22, 0, 1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t V202_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
