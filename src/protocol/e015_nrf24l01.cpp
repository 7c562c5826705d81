// E015: HS6200 frames at 1 Mbit/s (10 bytes here), one every 4500 µs; the motors arm only with channel 5 on.
// The packet builders run in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"
#include "misc.h"

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_HS6200;
    l->rate = NRF24L01_BR_1M;
    l->len = 10;
    l->bind_packets = 100;
    l->bind_period = 4500;
    l->data_period = 4500;
    static const u8 bind_addr[5] = {0x62, 0x54, 0x79, 0x38, 0x53};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 45;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 data_packet(u8 *p)
{
    NRF24_ShapeData(p, 10, 10);
    p[5] = NRF24_On(5) ? 0x40 : 0x00;           // armed
    p[9] = NRF24_Sum(p, 9);
    return 10;
}

static const struct Nrf24Member member = {
    50, 1, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t E015_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
