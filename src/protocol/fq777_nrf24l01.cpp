// FQ777: native nRF24L01 frames at 250 kbit/s whose packet-with-length frame is built here: a length byte, 8 payload bytes whitened by a fixed XOR table, a CRC-16 (polynomial 0x1021 from 0xFFFF) over both; the chip sends it as 12 plain bytes.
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
    "Format", "124 SSV", NULL,
    NULL
};

static const u8 whitening[8] = {0x5A, 0xC3, 0x3C, 0xA5, 0x96, 0x69, 0x0F, 0xF0};

// The chip's packet-with-length frame: length, whitened payload, CRC-16 over both.
static u8 ssv_pack_dpl(const u8 *payload, u8 *frame)
{
    frame[0] = 8;
    for (int i = 0; i < 8; i++)
        frame[1 + i] = payload[i] ^ whitening[i];
    u16 crc = NRF24_Crc16(0xFFFF, frame, 9);
    frame[9] = (u8)(crc >> 8);
    frame[10] = (u8)crc;
    frame[11] = 0x00;
    return 12;
}

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_250K;
    l->len = 12;
    l->bind_packets = 100;
    l->bind_period = 2000;
    l->data_period = 2000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 77;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
}

static u8 bind_packet(u8 *p)
{
    u8 b[8];
    b[0] = 0xB1;
    memcpy(&b[1], NRF24_Link()->addr, 5);
    b[6] = 0;
    b[7] = NRF24_Sum(b, 7);
    return ssv_pack_dpl(b, p);
}

static u8 data_packet(u8 *p)
{
    u8 d[8];
    NRF24_ShapeData(d, 8, 10);
    return ssv_pack_dpl(d, p);
}

static const struct Nrf24Member member = {
    43, 1, -1, TELEMKIND_FRSKY, member_opts,
    NULL, setup, bind_packet, data_packet, NULL,
};

intptr_t FQ777_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
