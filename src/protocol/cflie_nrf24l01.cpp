// CFlie: the Crazyflie radio link, native nRF24L01 frames carrying CRTP packets at 2 Mbit/s on the link channel; the commander packet is roll, pitch, yaw and thrust ("RPYT") or twelve channel values ("CPPM"); acknowledge payloads carry the battery voltage as telemetry (DSM kind).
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
    "Telemetry", "Off", "ACKPKT", "CRTPLOG", NULL,
    "CRTP Mode", "RPYT", "CPPM", NULL,
    NULL
};
#include "target.h"

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_2M;
    l->len = Model.proto_opts[1] == 1 ? 1 + 2 * 12 : 1 + 4 * 3 + 2;
    l->bind_packets = 100;
    l->bind_period = 10000;
    l->data_period = 10000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 50;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 1, 16, 76);
    l->hops[0] = (u8)(l->addr[0] % 126);     // the link channel
    if (Model.proto_opts[0] != 0) {
        l->listen_after = 1000;
        l->reply_len = 32;
    }
}

static u8 data_packet(u8 *p)
{
    u8 len = NRF24_Link()->len;
    memset(p, 0, len);
    if (Model.proto_opts[1] == 1) {
        p[0] = 0x30 | 0x0C;                     // CRTP: commander port 3, channel... CPPM packet
        for (int k = 0; k < 12; k++) {
            u16 us = (u16)NRF24_Scale((unsigned)k + 1, 1000, 2000);
            p[1 + 2 * k] = (u8)us;
            p[2 + 2 * k] = (u8)(us >> 8);
        }
        return len;
    }
    p[0] = 0x30;                                // CRTP header: commander port 3, channel 0
    const unsigned order[3] = {1, 2, 4};        // roll, pitch, yaw as signed hundredths of a degree/s
    for (int i = 0; i < 3; i++) {
        s32 v = NRF24_Scale(order[i], -3000, 3000);
        for (int b = 0; b < 4; b++)
            p[1 + 4 * i + b] = (u8)(v >> (8 * b));
    }
    u16 thrust = (u16)NRF24_Scale(3, 0, 60000);
    p[13] = (u8)thrust;
    p[14] = (u8)(thrust >> 8);
    return len;
}

static void reply(const u8 *r, u8 n)
{
    // Acknowledge payload: byte 0 the CRTP header; a log packet (port 5) carries the battery
    // voltage in millivolts at bytes 2-3.
    if (n >= 4 && (r[0] >> 4) == 5) {
        Telemetry.value[TELEMID_DSM_VOLT1] = ((r[2] | (r[3] << 8)) + 5) / 10;
        TELEMETRY_SetUpdated(TELEMID_DSM_VOLT1);
    }
}

static int telemetry(void)
{
    return Model.proto_opts[0] != 0 ? 1 : 0;
}

static const struct Nrf24Member member = {
    27, 0, -1, TELEMKIND_DSM, member_opts,
    telemetry, setup, NRF24_ShapeBindPacket, data_packet, reply,
};

intptr_t CFlie_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_DEINIT:
        CLOCK_StopTimer();
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x00);
        return 0;
    case PROTO_CMD_PROBE_MODULE: return 0;
    case PROTO_CMD_NUM_CHANNELS: return Model.proto_opts[1] == 1 ? 12 : 5;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 5;
    default: break;
    }
    return NRF24_Cmds(&member, cmd);
}
