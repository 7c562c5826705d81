// LOLI: native nRF24L01 frames of 11 bytes at 250 kbit/s; eight channels as 10-bit values; receiver output configuration and failsafe packets after an option change; the answers of the receiver carry its battery and RSSI (FrSky kind).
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
    "Chan 1", "Servo", "SW", "PWM", "PPM", "SBUS", NULL,
    "Chan 2", "Servo", "SW", "PWM", "PPM", "SBUS", NULL,
    "Chan 3", "Servo", "SW", "PWM", NULL,
    "Chan 4", "Servo", "SW", "PWM", NULL,
    "Chan 5", "Servo", "SW", "PWM", NULL,
    "Chan 6", "Servo", "SW", "PWM", NULL,
    "Chan 7", "Servo", "SW", "PWM", NULL,
    "Chan 8", "Servo", "SW", "PWM", NULL,
    NULL
};

static volatile u8 rxConfigChanged = 1;
static u8 fs_pending;

// The receiver's output configuration: type 0 = servo ... per channel (send_rx_config).
static u8 send_rx_config(u8 *p)
{
    memset(p, 0, 11);
    p[0] = 0xC0;
    for (int i = 0; i < 8; i++)
        p[1 + i] = (u8)Model.proto_opts[i];
    p[10] = NRF24_Sum(p, 10);
    return 11;
}

// The failsafe positions: the current channels (send_fs_config).
static u8 send_fs_config(u8 *p)
{
    p[0] = 0xF5;
    for (unsigned k = 1; k <= 8; k++)
        p[k] = (u8)NRF24_Scale(k, 0, 255);
    p[9] = 0;
    p[10] = NRF24_Sum(p, 10);
    return 11;
}

static void setup(struct Nrf24Link *l)
{
    l->air = NRF24_AIR_NRF;
    l->rate = NRF24L01_BR_250K;
    l->len = 11;
    l->bind_packets = 100;
    l->bind_period = 20000;
    l->data_period = 20000;
    static const u8 bind_addr[5] = {0x65, 0x65, 0x65, 0x65, 0x65};
    memcpy(l->bind_addr, bind_addr, 5);
    l->bind_chan = 74;
    u32 s = NRF24_OwnAddress(l);
    NRF24_Hops(l, &s, 5, 16, 76);
    l->listen_after = 3000;
    l->reply_len = 11;
    rxConfigChanged = 1;
}

static u8 data_packet(u8 *p)
{
    if (rxConfigChanged) {
        rxConfigChanged = 0;
        fs_pending = 1;
        return send_rx_config(p);
    }
    if (fs_pending) {
        fs_pending = 0;
        return send_fs_config(p);
    }
    // Eight 10-bit channels packed in 10 bytes, most significant bits first.
    memset(p, 0, 11);
    unsigned bit = 0;
    for (unsigned k = 1; k <= 8; k++) {
        u16 v = (u16)NRF24_Scale(k, 0, 1023);
        for (int b = 9; b >= 0; b--, bit++)
            if (v & (1 << b))
                p[bit / 8] |= (u8)(0x80 >> (bit % 8));
    }
    p[10] = NRF24_Sum(p, 10);
    return 11;
}

static void reply(const u8 *r, u8 n)
{
    if (n < 11 || r[10] != NRF24_Sum(r, 10) || r[0] != 0xA5)
        return;
    Telemetry.value[TELEMID_FRSKY_VOLT1] = r[1];
    Telemetry.value[TELEMID_FRSKY_RSSI] = r[2];
    TELEMETRY_SetUpdated(TELEMID_FRSKY_VOLT1);
    TELEMETRY_SetUpdated(TELEMID_FRSKY_RSSI);
}

static int telemetry(void)
{
    return 1;
}

static const struct Nrf24Member member = {
    54, 0, -1, TELEMKIND_FRSKY, member_opts,
    telemetry, setup, NRF24_ShapeBindPacket, data_packet, reply,
};

intptr_t LOLI_Cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_SET_OPTIONS)
        rxConfigChanged = 1;
    return NRF24_Cmds(&member, cmd);
}
