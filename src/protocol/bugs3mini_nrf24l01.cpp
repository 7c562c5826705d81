// Bugs3Mini: MJX Bugs 3 Mini and 3H on XN297 frames of 24 bytes at 1 Mbit/s; binds on command and keeps the receiver ID it learns in "RX Id"; the motors arm only with channel 5 on; telemetry (FrSky kind) from the answers of the receiver: byte 1 the battery in tenths of a volt.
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
    "Format", "Bugs3 Mini", "Bugs 3H", NULL,
    "RX Id", "-32768", "32767", NULL,
    NULL
};

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_XN297;
    l->rate = NRF24L01_BR_1M;
    l->len = 24;
    l->bind_packets = 100;
    l->bind_period = 6000;
    l->data_period = 6000;
    static const u8 bind_addr[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 26;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 15, 16, 76);
    l->listen_after = 2000;
    l->reply_len = 16;
    if (Model.proto_opts[1])
        l->addr[4] = (u8)Model.proto_opts[1];
}

static u8 data_packet(u8 *p)
{
    NRF24_ShapeData(p, 24, 10);
    p[5] = NRF24_On(5) ? 0x40 : 0x00;           // armed
    p[23] = NRF24_Sum(p, 23);
    return 24;
}

static void reply(const u8 *r, u8 n)
{
    if (n < 2)
        return;
    if (NRF24_Binding() && r[0] != 0)
        Model.proto_opts[1] = r[0];             // the receiver ID
    Telemetry.value[TELEMID_FRSKY_VOLT1] = r[1];
    TELEMETRY_SetUpdated(TELEMID_FRSKY_VOLT1);
}

static int telemetry(void)
{
    return 1;
}

static const struct Nrf24Member member = {
    48, 0, -1, TELEMKIND_FRSKY, member_opts,
    telemetry, setup, NRF24_ShapeBindPacket, data_packet, reply,
};

intptr_t BUGS3MINI_Cmds(enum ProtoCmds cmd)
{
    return NRF24_Cmds(&member, cmd);
}
