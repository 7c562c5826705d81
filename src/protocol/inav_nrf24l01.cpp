// iNAV: the iNav receiver link, native nRF24L01 frames of 32 bytes at 250 kbit/s with a whitened payload; acknowledge payloads carry telemetry (DSM kind); the address learned at binding is kept in the two numeric options.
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
    "Telemetry", "On", "Off", NULL,
    "RxTx Addr1", "-32768", "32767", NULL,
    "RxTx Addr2", "-32768", "32767", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_250K;
    l->len = 32;
    l->bind_packets = 100;
    l->bind_period = 4000;
    l->data_period = 4000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 50;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 4, 16, 76);
    if (Model.proto_opts[1] || Model.proto_opts[2]) {     // load_rx_tx_addr
        l->addr[0] = (u8)Model.proto_opts[1];
        l->addr[1] = (u8)(Model.proto_opts[1] >> 8);
        l->addr[2] = (u8)Model.proto_opts[2];
        l->addr[3] = (u8)(Model.proto_opts[2] >> 8);
    }
    if (Model.proto_opts[0] == 0) {
        l->listen_after = 1000;
        l->reply_len = 32;
    }
}

static u8 data_packet(u8 *p)
{
    memset(p, 0, 32);
    p[0] = (u8)(0xD0 | NRF24_On(16));            // channel 16 as a switch
    for (unsigned k = 1; k <= 15; k++) {
        u16 v = (u16)NRF24_Scale(k, 0, 1023);
        p[2 * k - 1] = (u8)(v >> 8);
        p[2 * k] = (u8)v;
    }
    p[31] = NRF24_Sum(p, 31);
    for (int i = 0; i < 32; i++)
        p[i] ^= (u8)(0x5A + 37 * i);            // whitening
    return 32;
}

static void reply(const u8 *r, u8 n)
{
    // Telemetry payload (after whitening is undone): byte 0 0x54, bytes 1-2 the battery in
    // hundredths of a volt.
    if (n < 3 || (r[0] ^ 0x5A) != 0x54)
        return;
    Telemetry.value[TELEMID_DSM_VOLT1] = (r[1] ^ (u8)(0x5A + 37)) | ((r[2] ^ (u8)(0x5A + 74)) << 8);
    TELEMETRY_SetUpdated(TELEMID_DSM_VOLT1);
}

static int telemetry(void)
{
    return Model.proto_opts[0] == 0 ? 1 : 0;
}

static const struct Nrf24Member member = {
    44, 1, -1, TELEMKIND_DSM, member_opts,
    telemetry, setup, NRF24_ShapeBindPacket, data_packet, reply,
};

intptr_t INAV_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_CURRENT_ID: return 0;
    default: break;
    }
    return NRF24_Cmds(&member, cmd);
}
