// KN: WLToys and Feilun helicopters, native nRF24L01 frames of 16 bytes at 1 or 2 Mbit/s ("1Mbps"); a packet every 2000 µs ("WLToys") or 1200 µs ("Feilun"); sticks as 10-bit values, "DynTrim" sends the trims with them.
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
    "Re-bind", "No", "Yes", NULL,
    "1Mbps", "No", "Yes", NULL,
    "Format", "WLToys", "Feilun", NULL,
    "DynTrim", "Off", "On", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = Model.proto_opts[1] == 1 ? NRF24L01_BR_1M : NRF24L01_BR_2M;
    l->len = 16;
    l->bind_packets = 100;
    l->bind_period = (u16)(Model.proto_opts[2] == 1 ? 1200 : 2000);
    l->data_period = (u16)(Model.proto_opts[2] == 1 ? 1200 : 2000);
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 83;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    memset(p, 0, 16);
    for (unsigned k = 1; k <= 4; k++) {
        u16 v = (u16)NRF24_Scale(k, 0, 1023);
        p[2 * k - 2] = (u8)(v >> 8);
        p[2 * k - 1] = (u8)v;
    }
    for (unsigned k = 5; k <= 11; k++)
        p[8 + (k - 5) / 8] |= (u8)(NRF24_On(k) << ((k - 5) % 8));
    p[10] = Model.proto_opts[3] == 1 ? 0x01 : 0x00;
    memcpy(&p[11], NRF24_Link()->addr, 4);
    p[15] = NRF24_Sum(p, 15);
    return 16;
}

static const struct Nrf24Member member = {
    30, 0, 0, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t KN_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
