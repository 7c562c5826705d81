// MJXq: MJX quadcopters, native nRF24L01 frames at 1 Mbit/s, or XN297 frames at 250 kbit/s for "E010" and "Phoenix"; 16 bytes; the pan and tilt channels (11, 12) as byte values.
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
    "Format", "WLH08", "X600", "X800", "H26D", "H26WH", "E010", "Phoenix", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = Model.proto_opts[0] >= 5 ? NRF24_AIR_XN297 : NRF24_AIR_NRF;
    l->rate = Model.proto_opts[0] >= 5 ? NRF24L01_BR_250K : NRF24L01_BR_1M;
    l->len = 16;
    l->bind_packets = 100;
    l->bind_period = 4000;
    l->data_period = 4000;
    static const u8 bind_addr[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 14;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    NRF24_ShapeData(p, 16, 10);
    p[7] = (u8)NRF24_Scale(11, 0, 255);         // pan
    p[8] = (u8)NRF24_Scale(12, 0, 255);         // tilt
    p[15] = NRF24_Sum(p, 15);
    return 16;
}

static const struct Nrf24Member member = {
    40, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t MJXq_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
