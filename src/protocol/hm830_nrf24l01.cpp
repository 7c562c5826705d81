// HM830: native nRF24L01 frames of 7 bytes at 1 Mbit/s, each ended by a CRC-8 (polynomial 0x07) over the bytes before it; bind and data packets built apart.
// The packet builders run in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/nrf24l01.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"
#include "misc.h"

// CRC-8, polynomial 0x07, from 0.
static u8 crc8(const u8 *p, unsigned n)
{
    u8 c = 0;
    while (n--) {
        c ^= *p++;
        for (int i = 0; i < 8; i++)
            c = (u8)((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
    }
    return c;
}

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_1M;
    l->len = 7;
    l->bind_packets = 100;
    l->bind_period = 10000;
    l->data_period = 10000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 64;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 bind_packet(u8 *p)
{
    memset(p, 0, 7);
    p[0] = 0xB1;
    memcpy(&p[1], NRF24_Link()->addr, 5);
    p[6] = crc8(p, 6);
    return 7;
}

static u8 data_packet(u8 *p)
{
    for (unsigned k = 1; k <= 4; k++)           // throttle, aileron, elevator, rudder (TAERG)
        p[k - 1] = (u8)NRF24_Scale(k, 0, 255);
    p[4] = NRF24_On(5);
    p[5] = 0;
    p[6] = crc8(p, 6);
    return 7;
}

static const struct Nrf24Member member = {
    29, 1, -1, TELEMKIND_FRSKY, NULL,
    NULL, setup, bind_packet, data_packet, NULL,
};

intptr_t HM830_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
