// ASSAN: native nRF24L01 frames of 20 bytes; binding at 250 kbit/s with the receiver answering on the bind channel, data at 1 Mbit/s; binds on the Bind command only.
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
    l->rate = NRF24L01_BR_250K;
    l->len = 20;
    l->addr_len = 4;
    l->bind_packets = 100;
    l->bind_period = 5000;
    l->data_period = 5000;
    static const u8 bind_addr[5] = {0x80, 0x80, 0x80, 0xB8, 0x00};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 3;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 2, 16, 76);
    l->data_rate = NRF24L01_BR_1M;
    l->data_rate_set = 1;
}

static u8 data_packet(u8 *p)
{
    return NRF24_ShapeData(p, NRF24_Link()->len, 8);
}

static const struct Nrf24Member member = {
    42, 0, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t ASSAN_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
