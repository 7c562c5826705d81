// ESky: native nRF24L01 frames of 13 bytes at 1 Mbit/s: six channels as 1000-2000 µs values, high byte first, and an 8-bit sum; bind and data addresses set apart (3-byte).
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
    l->len = 13;
    l->addr_len = 3;
    l->bind_packets = 100;
    l->bind_period = 3000;
    l->data_period = 3000;
    static const u8 bind_addr[5] = {0x73, 0x73, 0x73, 0x00, 0x00};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 2;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 2, 16, 76);
}

static u8 data_packet(u8 *p)
{
    for (unsigned k = 1; k <= 6; k++) {
        u16 us = (u16)NRF24_Scale(k, 1000, 2000);
        p[2 * k - 2] = (u8)(us >> 8);
        p[2 * k - 1] = (u8)us;
    }
    p[12] = NRF24_Sum(p, 12);
    return 13;
}

static const struct Nrf24Member member = {
    32, 0, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, NRF24_ShapeBindPacket, data_packet, NULL,
};

intptr_t ESKY_Cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_DEINIT || cmd == PROTO_CMD_PROBE_MODULE)
        return 0;
    return NRF24_Cmds(&member, cmd);
}
