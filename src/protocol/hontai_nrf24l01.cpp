// HonTai: native nRF24L01 frames ("Hontai") or XN297 frames ("JJRCX1", "FQ777-951") at 1 Mbit/s, 12 bytes (10 for "FQ777-951"), each ended by a CRC-16 (polynomial 0x1021 from 0xFFFF) over the bytes before it.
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
    "Format", "Hontai", "JJRCX1", "FQ777-951", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = Model.proto_opts[0] == 0 ? NRF24_AIR_NRF : NRF24_AIR_XN297;
    l->rate = NRF24L01_BR_1M;
    l->len = Model.proto_opts[0] == 2 ? 10 : 12;
    l->bind_packets = 100;
    l->bind_period = 5000;
    l->data_period = 5000;
    static const u8 bind_addr[5] = {0xD2, 0xB5, 0x99, 0xB3, 0x4A};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 5;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 3, 16, 76);
}

static u8 bind_packet(u8 *p)
{
    u8 len = NRF24_Link()->len;
    NRF24_ShapeBind(p, len);
    u16 crc = NRF24_Crc16(0xFFFF, p, len - 2u);
    p[len - 2] = (u8)(crc >> 8);
    p[len - 1] = (u8)crc;
    return len;
}

static u8 data_packet(u8 *p)
{
    u8 len = NRF24_Link()->len;
    NRF24_ShapeData(p, len, 11);
    u16 crc = NRF24_Crc16(0xFFFF, p, len - 2u);
    p[len - 2] = (u8)(crc >> 8);
    p[len - 1] = (u8)crc;
    return len;
}

static const struct Nrf24Member member = {
    36, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, bind_packet, data_packet, NULL,
};

intptr_t HonTai_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
