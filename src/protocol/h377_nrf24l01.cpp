// H377: native nRF24L01 frames of 10 bytes at 1 Mbit/s; the hop set comes from a linear feedback shift register over the address; the callback runs every 100 µs, one packet per ten steps.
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
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_1M;
    l->len = 10;
    l->bind_packets = 100;
    l->bind_period = 1000;
    l->data_period = 1000;
    l->steps = 10;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 70;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 16, 16, 76);
    u32 lfsr = 0;
    for (int i = 0; i < 5; i++)
        lfsr = update_lfsr(lfsr, l->addr[i]);
    for (int i = 0; i < 16; i++) {
        lfsr = update_lfsr(lfsr, (u8)i);
        l->hops[i] = (u8)(0x10 + lfsr % 0x40);
    }
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 6);
}

static const struct Nrf24Member member = {
    28, 0, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t H377_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
