// HiSky: native nRF24L01 frames of 10 bytes hopping over 20 channels; the callback runs every 100 µs in a cycle of ten steps, one packet per cycle; "HK310 3Ch" at 250 kbit/s with a hop set of its own.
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
    "Format", "Default", "HK310 3Ch", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = Model.proto_opts[0] == 1 ? NRF24L01_BR_250K : NRF24L01_BR_1M;
    l->len = 10;
    l->bind_packets = 100;
    l->bind_period = 1000;
    l->data_period = 1000;
    l->steps = 10;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 81;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 20, 16, 76);
    if (Model.proto_opts[0] == 1)
        NRF24_Hops(l, &s, 20, 0x20, 0x5F);   // the HK310 hop set
}

static u8 data_packet(u8 *p)
{
    u8 len = NRF24_Link()->len;
    NRF24_ShapeData(p, len, 7);
    if (Model.proto_opts[0] == 1) {
        // HK310: channel 3 doubles as the failsafe channel, a 10-bit value in bytes 7-8.
        s32 fs = NRF24_Scale(3, 0, 1023);
        p[7] = (u8)(fs >> 8);
        p[8] = (u8)fs;
        p[len - 1] = NRF24_Sum(p, len - 1u);
    }
    return len;
}

static const struct Nrf24Member member = {
    24, 0, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t HiSky_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
