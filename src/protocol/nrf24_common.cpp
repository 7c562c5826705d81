// The shared shape of the nRF24L01 protocols: identifiers, chip set-up per air format, sending,
// power following and the bind-then-data cycle with hopping and an optional reply window.
// nrf24_callback runs in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/nrf24_common.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"
#include "protocol/spi/hs6200.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"

// Runs one radio link at a time from a timer. A start stops the timer, lets the member fill the
// link, sets up the chip and arms the callback; from then on the callback asks the member for
// packets and returns the delay to its next call. A bind start counts down packets on the bind
// address, then moves to the model's own address without a restart. The member pointer, the link
// and the cycle counters are file state shared with the timer handler, so start and stop halt the
// timer before touching them.
enum { PHASE_BIND = 0, PHASE_DATA };

static const struct Nrf24Member *member;   // the running member, NULL when none
static struct Nrf24Link link;
static u8 phase;
static u16 counter;                         // bind packets left
static u8 hop;                              // index into link.hops
static u8 on_hop;                           // packets sent on the current hop channel
static u8 step;                             // callback within one packet period
static u8 listening;                        // the chip is in receive mode for a reply
// The level last written to the chip, compared with the model's before a new write.
static u32 tx_power;
// Shared by bind and data packets and not cleared between them, so a builder must write each byte
// of the length it returns.
static u8 packet[NRF24_MAX_PACKET];

u32 NRF24_Stir(u32 *s, unsigned times)
{
    while (times--)
        rand32_r(s, 0);
    return *s;
}

// Without a fixed ID the state depends on the stir count alone, so all such models get the same
// address and hops.
u32 NRF24_Seed(unsigned stirs)
{
    u32 s = NRF24_SEED;
    if (Model.fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&s, (u8)(Model.fixed_id >> (8 * i)));
    return NRF24_Stir(&s, stirs);
}

// The returned state has been stirred past the fifth byte, so hops drawn from it continue the
// sequence. Changing the number of stirs changes the address a model transmits on.
u32 NRF24_OwnAddress(struct Nrf24Link *l)
{
    u32 s = NRF24_Seed(4);
    for (int i = 0; i < 5; i++) {
        l->addr[i] = (u8)s;
        NRF24_Stir(&s, 1);
    }
    return s;
}

// The division truncates: a centred channel gives 511 on 0..1023 and 127 on 0..255, but 128 on the
// reversed 255..0. Limiting the channel first keeps the result within low..high, so callers can
// cast it to their field width.
s32 NRF24_Scale(unsigned k, s32 low, s32 high)
{
    s32 v = Channels[k - 1];
    if (v > CHAN_MAX_VALUE)
        v = CHAN_MAX_VALUE;
    else if (v < CHAN_MIN_VALUE)
        v = CHAN_MIN_VALUE;
    return (v + CHAN_MAX_VALUE) * (high - low) / (2 * CHAN_MAX_VALUE) + low;
}

u8 NRF24_On(unsigned k)
{
    return Channels[k - 1] > 0;
}

u8 NRF24_Sum(const u8 *p, unsigned n)
{
    u8 sum = 0;
    while (n--)
        sum = (u8)(sum + *p++);
    return sum;
}

u8 NRF24_Xor(const u8 *p, unsigned n)
{
    u8 x = 0;
    while (n--)
        x ^= *p++;
    return x;
}

u16 NRF24_Crc16(u16 crc, const u8 *p, unsigned n)
{
    while (n--)
        crc = crc16_update(crc, *p++, 8);
    return crc;
}

static int xn297(const struct Nrf24Link *l)
{
    return l->air == NRF24_AIR_XN297 || l->air == NRF24_AIR_XN297E;
}

// CONFIG through the layer of the air format (the foreign formats keep the chip's CRC off).
static void configure(const struct Nrf24Link *l, u8 config)
{
    if (xn297(l))
        XN297_Configure(config);
    else if (l->air == NRF24_AIR_HS6200)
        HS6200_Configure(config);
    else
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, config);
}

void NRF24_SetAddress(const struct Nrf24Link *l, const u8 *addr)
{
    if (xn297(l)) {
        XN297_SetTXAddr(addr, l->addr_len);
        XN297_SetRXAddr(addr, l->addr_len);
    } else if (l->air == NRF24_AIR_HS6200) {
        HS6200_SetTXAddr(addr, l->addr_len);
    } else {
        // SETUP_AW codes the width as length minus 2: 3 bytes give 1, 5 bytes give 3.
        NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, (u8)(l->addr_len - 2));
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, addr, l->addr_len);
        NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, addr, l->addr_len);
    }
}

void NRF24_SetupChip(const struct Nrf24Link *l, const u8 *addr)
{
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    NRF24_SetAddress(l, addr);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    // Writing ones to the three interrupt flags clears them.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, l->en_aa);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    // Pipe 0 takes the reply's width when the member expects replies, otherwise that of its own
    // packets.
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, l->reply_len ? l->reply_len : l->len);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetBitrate(l->rate);
    NRF24L01_SetPower((u8)Model.tx_power);
    if (xn297(l)) {
        NRF24L01_Activate(0x73);
        NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
        NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x01);
        NRF24L01_Activate(0x73);
    }
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    // Written last, so the link's CONFIG stands whatever the mode change left in the register.
    configure(l, l->config);
}

void NRF24_Send(const struct Nrf24Link *l, u8 ch, const u8 *pkt, u8 len)
{
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, ch);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    // A packet still waiting in the FIFO would otherwise go out ahead of the new one, on the wrong
    // channel.
    NRF24L01_FlushTx();
    switch (l->air) {
    case NRF24_AIR_XN297: XN297_WritePayload(pkt, len); break;
    case NRF24_AIR_XN297E: XN297_WriteEnhancedPayload(pkt, len, 1, l->crc_xor); break;
    case NRF24_AIR_HS6200: HS6200_WritePayload(pkt, len); break;
    default: NRF24L01_WritePayload(pkt, len); break;
    }
}

void NRF24_FollowPower(u32 *level)
{
    if (*level != Model.tx_power) {
        *level = Model.tx_power;
        NRF24L01_SetPower((u8)*level);
    }
}

// Reads the running link, so setup must have filled the address and hops. The length must be at
// least 7: the header and address take bytes 0-5 and the sum needs its own. With 11 bytes and five
// hops, bytes 6-9 carry four hops and the fifth is dropped.
u8 NRF24_ShapeBind(u8 *pkt, u8 len)
{
    memset(pkt, 0, len);
    pkt[0] = 0xB1;
    memcpy(&pkt[1], link.addr, 5);
    for (unsigned i = 0; i < link.num_hops && 6 + i < (unsigned)len - 1; i++)
        pkt[6 + i] = link.hops[i];
    pkt[len - 1] = NRF24_Sum(pkt, len - 1u);
    return len;
}

u8 NRF24_ShapeBindPacket(u8 *pkt)
{
    return NRF24_ShapeBind(pkt, link.len);
}

// With 9 bytes and 9 channels: the header, four sticks, one byte with bits 0-4 for channels 5-9,
// two address bytes, the sum. A caller that changes bytes afterwards must compute the sum again.
u8 NRF24_ShapeData(u8 *pkt, u8 len, unsigned channels)
{
    unsigned n = 0;
    pkt[n++] = 0xD1;
    for (unsigned k = 1; k <= 4 && n < (unsigned)len - 1; k++)
        pkt[n++] = (u8)NRF24_Scale(k, 0, 255);
    for (unsigned k = 5; k <= channels && n < (unsigned)len - 1; k += 8) {
        u8 bits = 0;
        for (unsigned i = 0; i < 8 && k + i <= channels; i++)
            bits |= (u8)(NRF24_On(k + i) << i);
        pkt[n++] = bits;
    }
    for (unsigned i = 0; n < (unsigned)len - 1; i++)
        pkt[n++] = link.addr[i % 5];
    pkt[len - 1] = NRF24_Sum(pkt, len - 1u);
    return len;
}

// A channel already taken is drawn again from the advanced state. n must not exceed hi - lo, or
// the loop never ends, nor NRF24_MAX_HOPS, the size of the array. With 16 and 76 the channels are
// 16 to 75.
void NRF24_Hops(struct Nrf24Link *l, u32 *s, u8 n, u8 lo, u8 hi)
{
    l->num_hops = n;
    for (u8 i = 0; i < n; i++) {
        u8 ch;
        int again;
        do {
            rand32_r(s, i);
            ch = (u8)(lo + *s % (u32)(hi - lo));
            again = 0;
            for (u8 j = 0; j < i; j++)
                again |= l->hops[j] == ch;
        } while (again);
        l->hops[i] = ch;
    }
}

// The link keeps its old contents after a stop, so the member pointer decides whether it counts.
const struct Nrf24Link *NRF24_Link(void)
{
    return member ? &link : NULL;
}

u8 NRF24_Binding(void)
{
    return member && phase == PHASE_BIND;
}

// Reads a waiting reply and turns the chip back to transmitting.
static void end_listening(void)
{
    listening = 0;
    if (NRF24L01_GetStatus() & NRF24L01_STATUS_RX_DR) {
        u8 reply[NRF24_MAX_PACKET];
        // The length is limited to the local buffer, since a member sets reply_len freely.
        u8 n = link.reply_len > NRF24_MAX_PACKET ? NRF24_MAX_PACKET : link.reply_len;
        if (xn297(&link))
            XN297_ReadPayload(reply, n);
        else
            NRF24L01_ReadPayload(reply, n);
        NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
        NRF24L01_FlushRx();
        // Needs no NULL check: listening is set only for a member that has a reply reader.
        member->reply(reply, n);
    }
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    configure(&link, link.config);
}

static u16 nrf24_callback(void)
{
    if (listening) {
        end_listening();
        // The rest of the period, so listening does not slow the packets: 20000 with a window at
        // 3000 gives calls after 3000 and then 17000 µs.
        return (u16)(link.data_period - link.listen_after);
    }
    u8 steps = link.steps ? link.steps : 1;
    u8 now = step;
    step = (u8)((step + 1) % steps);
    if (phase == PHASE_BIND) {
        if (now == 0) {
            if (counter) {
                // Counted even when the builder returns 0, so the bind phase keeps its length.
                counter--;
                u8 n = member->bind_packet(packet);
                if (n)
                    NRF24_Send(&link, link.bind_chan, packet, n);
                NRF24_FollowPower(&tx_power);
                return (u16)(link.bind_period / steps);
            }
            // The last bind packet has had its full period by now. The code falls through and
            // sends the first data packet in this same call.
            NRF24_SetAddress(&link, link.addr);
            if (link.data_rate_set)
                NRF24L01_SetBitrate(link.data_rate);
            phase = PHASE_DATA;
            PROTOCOL_SetBindState(0);
        } else {
            return (u16)(link.bind_period / steps);
        }
    }
    if (now == 0) {
        u8 n = member->data_packet(packet);
        u8 hops = link.num_hops ? link.num_hops : 1;
        if (n)
            NRF24_Send(&link, link.hops[hop], packet, n);
        // The hop advances even when no packet was sent, which keeps the channel sequence tied to
        // time.
        if (++on_hop >= (link.per_hop ? link.per_hop : 1)) {
            on_hop = 0;
            hop = (u8)((hop + 1) % hops);
        }
        NRF24_FollowPower(&tx_power);
        if (member->reply && link.listen_after) {
            listening = 1;
            NRF24L01_SetTxRxMode(RF_MODE_RX);
            configure(&link, (u8)(link.config | NRF24L01_CONFIG_PRIM_RX));
            return link.listen_after;
        }
    }
    return (u16)(link.data_period / steps);
}

static void start(const struct Nrf24Member *m, int bind)
{
    CLOCK_StopTimer();
    // Set before setup runs, so NRF24_Link already works there; the start values below come before
    // it too, so that setup can override them.
    member = m;
    memset(&link, 0, sizeof(link));
    link.addr_len = 5;
    link.config = 0x0E;
    link.per_hop = 1;
    link.steps = 1;
    link.first_delay = 500;
    m->setup(&link);
    phase = bind && link.bind_packets ? PHASE_BIND : PHASE_DATA;
    counter = link.bind_packets;
    hop = on_hop = step = listening = 0;
    tx_power = Model.tx_power;
    NRF24_SetupChip(&link, phase == PHASE_BIND ? link.bind_addr : link.addr);
    // A start without binding never passes the switch in the callback, so the data rate is set
    // here.
    if (phase == PHASE_DATA && link.data_rate_set)
        NRF24L01_SetBitrate(link.data_rate);
    if (phase == PHASE_BIND) {
        // Rounded up past the last packet: 100 packets of 20000 µs plus 500 µs give 2001 ms. The
        // cast keeps the product unsigned, where even the largest 16-bit values fit.
        u32 ms = ((u32)link.bind_packets * link.bind_period + link.first_delay) / 1000 + 1;
        PROTOCOL_SetBindState(ms);
    }
    CLOCK_StartTimer(link.first_delay, nrf24_callback);
}

intptr_t NRF24_Cmds(const struct Nrf24Member *m, enum ProtoCmds cmd)
{
    const struct ProtocolInfo *row = PROTOCOL_Info(m->proto);
    switch (cmd) {
    case PROTO_CMD_INIT:
        // The sign test comes first because -1 must not index the options.
        start(m, m->autobind || (m->rebind_opt >= 0 && Model.proto_opts[m->rebind_opt] == 1));
        return 0;
    case PROTO_CMD_BIND: start(m, 1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        // The timer stops before the member is cleared, because the callback uses the pointer
        // unchecked.
        CLOCK_StopTimer();
        member = NULL;
        return NRF24L01_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return m->autobind;
    case PROTO_CMD_NUM_CHANNELS: return row->max_channels;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return row->default_channels;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)m->opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return m->telemetry ? m->telemetry() : -1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return m->telem_kind;
    default: return 0;
    }
}
