// ESky150: native nRF24L01 frames of 15 bytes at 2 Mbit/s; four sticks as 1000-2000 µs values whose top two bits carry the 2-bit switch channels 5-7.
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
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_2M;
    l->len = 15;
    l->bind_packets = 100;
    l->bind_period = 5000;
    l->data_period = 5000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 68;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 2, 16, 76);
}

static u8 data_packet(u8 *p)
{
    memset(p, 0, 15);
    for (unsigned k = 1; k <= 4; k++) {
        u16 us = (u16)NRF24_Scale(k, 1000, 2000);
        u8 sw = 0;
        if (k <= 3 && k + 4 <= 7) {
            s32 v = Channels[k + 3];
            sw = v > 3333 ? 2 : v > -3333 ? 1 : 0;  // three positions in two bits
        }
        us |= (u16)(sw << 14);
        p[2 * k - 2] = (u8)(us >> 8);
        p[2 * k - 1] = (u8)us;
    }
    memcpy(&p[8], NRF24_Link()->addr, 5);
    p[14] = NRF24_Sum(p, 14);
    return 15;
}

static const struct Nrf24Member member = {
    31, 0, 0, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t ESKY150_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
