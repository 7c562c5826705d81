// FY326: native nRF24L01 frames of 15 bytes at 250 kbit/s; the bind step counter runs to 255; "Expert" "On" sends the full stick rates.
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
    "Format", "FY326", "FY319", NULL,
    "Expert", "On", "Off", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_250K;
    l->len = 15;
    l->bind_packets = 255;
    l->bind_period = 1500;
    l->data_period = 1500;
    static const u8 bind_addr[5] = {0x15, 0x59, 0x23, 0xC6, 0x29};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 23;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 5, 16, 76);
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 11);
}

static const struct Nrf24Member member = {
    37, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t FY326_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
