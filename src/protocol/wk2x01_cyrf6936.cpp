// WK2801, WK2601 and WK2401: three related receiver families on the CYRF6936, one handler told apart
// by the model's protocol. A packet every 2.8 ms, hopping over three quiet channels every fourth
// packet; the WK2801 sends failsafe beacons and can bind to a fixed ID. The timer callback runs in
// the timer handler: it builds packets from Channels and talks to the chip driver, nothing else.
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/spi.h"
#include "misc.h"
#include "target.h"

// Runs a two-step timer callback: build and load one packet, then, 1.6 ms later, poll for its
// completion and hop if due. build_packet chooses bind, data or beacon from protocol, state and
// bind_counter. The builders fill the shared packet and end in one order, ID suffix, checksums,
// next_packet, because the suffix holds the current pkt_num and the checksums cover it. initialize
// picks channels and link ID before the timer starts; wk_bind only alters the running link.
static const u8 sopcodes[8] = {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49};
// The output channels whose failsafe values the WK2801 beacons carry, four per beacon.
static const u8 fail_map[8] = {2, 1, 0, 3, 4, 5, 6, 7};
// Bytes 0, 1, 4 and 13 of the bind packet, then the checksum seed, which the same family's data
// packets use too.
static const u8 init_2801[5] = {0xC5, 0x34, 0x60, 0x00, 0x25};
static const u8 init_2601[5] = {0xB9, 0x45, 0xB0, 0xF1, 0x3A};
static const u8 init_2401[5] = {0xA5, 0x23, 0xD0, 0xF0, 0x00};

enum { MODE_5PLUS1 = 0, MODE_HELI, MODE_6PLUS1 };
enum { OPT_CHAN_MODE = 0, OPT_COL_INV, OPT_COL_LIMIT };
static const char *const wk2601_opts[] = {
    "Chan mode", "5+1", "Heli", "6+1", NULL,
    "COL Inv", "Normal", "Inverted", NULL,
    "COL Limit", "-100", "100", NULL,
    NULL,
};

#define SEND_US 1600
#define CHECK_US 1200
#define BIND_TIME_MS 8344
#define TX_COMPLETE_POLLS 21

static u8 packet[16];
static u8 txState;
static u8 state;
static u16 bind_counter;
static u32 fixed_id;
static u8 radio_ch[3];
static u8 *radio_ch_ptr;
// Runs from 0 to 11 and advances once per packet built. Twelve is a multiple of both the 4 packets
// per channel and the 3 slots of the WK2601, so neither pattern breaks at the wrap: 0 to 3 go on
// radio_ch[0], 4 to 7 on radio_ch[1], 8 to 11 on radio_ch[2].
static u8 pkt_num;
static u8 last_beacon;

// centre + Channels[c - 1] * scale / 10000, limited to centre - range .. centre + range.
static s32 get(int c, s32 scale, s32 centre, s32 range)
{
    // c counts from 1; the 64-bit product can't overflow before the division.
    s32 v = centre + (s32)((s64)Channels[c - 1] * scale / 10000);
    if (v < centre - range)
        return centre - range;
    if (v > centre + range)
        return centre + range;
    return v;
}

static void add_pkt_crc(u8 init)
{
    // Both checks start from init and cover bytes 0 to 13, so those must be final before the call.
    u8 add = init, xr = init;
    for (int i = 0; i < 14; i++) {
        add = (u8)(add + packet[i]);
        xr ^= packet[i];
    }
    packet[14] = xr;
    packet[15] = add;
}

static void add_pkt_suffix(void)
{
    packet[10] = (u8)(fixed_id & 0xFF);
    packet[11] = (u8)((fixed_id >> 8) & 0xFF);
    packet[12] = (u8)(((fixed_id >> 16) & 0x0F) << 4 | pkt_num);
}

static void next_packet(void)
{
    pkt_num = (u8)((pkt_num + 1) % 12);
}

static void build_bind_pkt(const u8 *init)
{
    packet[0] = init[0];
    packet[1] = init[1];
    packet[2] = radio_ch[0];
    packet[3] = radio_ch[1];
    packet[4] = init[2];
    packet[5] = radio_ch[2];
    packet[6] = 0xFF;
    packet[7] = 0x00;
    packet[8] = 0x00;
    packet[9] = 0x32;
    add_pkt_suffix();
    // Replaces the ID byte from the suffix: a bind packet has 1 in the upper nibble, a data packet
    // 0xE.
    if (Model.protocol == PROTOCOL_WK2401)
        packet[10] = (u8)((fixed_id & 0x0E) | 0x10);
    packet[13] = init[3];
    add_pkt_crc(init[4]);
    next_packet();
}

static void build_data_pkt_2801(void)
{
    u16 msb = 0;
    u8 neg = 0;
    for (int c = 1; c <= 8; c++) {
        // The low 8 bits of the magnitude go to bytes 0-3 and 5-8, bits 8 and 9 to bytes 4 and 9
        // with the first channel uppermost, the sign to byte 13. Channel 1 at -10000 gives 400 =
        // 0x190: byte 0 is 0x90, the top two bits of byte 4 are 01, and bit 0 of byte 13 is set.
        s32 v = get(c, 400, 0, 1023);
        u16 m = (u16)(v < 0 ? -v : v);
        if (v < 0)
            neg |= (u8)(1 << (c - 1));
        packet[c <= 4 ? c - 1 : c] = (u8)(m & 0xFF);
        msb = (u16)((msb << 2) | ((m >> 8) & 0x03));
    }
    packet[4] = (u8)(msb >> 8);
    packet[9] = (u8)(msb & 0xFF);
    add_pkt_suffix();
    packet[13] = neg;
    add_pkt_crc(0x25);
    next_packet();
}

static void build_data_pkt_2401(void)
{
    static const u8 pos[4][2] = {{0, 1}, {2, 3}, {5, 6}, {7, 8}};
    u16 msb = 0;
    for (int c = 1; c <= 4; c++) {
        s32 v = get(c, 2048, 0, 2560);
        u16 m = (u16)(v < 0 ? -v : v);
        // Splits the value into a quarter h and a remainder l, each sent around a centre of 512.
        // Past 2047, h stays at 511 and l takes the excess: 2100 gives h = 525, so l = 13 * 4 =
        // 52, sent as 1023 and 564; -2100 gives 1 and 460.
        u16 h = (u16)(m >> 2), l = (u16)(m & 3);
        if (h > 511) {
            l = (u16)((h - 512) << 2);
            h = 511;
        }
        if (v >= 0) {
            h = (u16)(512 + h);
            l = (u16)(512 + l);
        } else {
            h = (u16)(512 - h);
            l = (u16)(512 - l);
        }
        packet[pos[c - 1][0]] = (u8)(h & 0xFF);
        packet[pos[c - 1][1]] = (u8)(l & 0xFF);
        msb = (u16)((msb << 4) | (((h >> 8) & 0x03) << 2) | ((l >> 8) & 0x03));
    }
    packet[4] = (u8)(msb >> 8);
    packet[9] = (u8)(msb & 0xFF);
    add_pkt_suffix();
    packet[10] = (u8)((fixed_id & 0x0E) | 0xE0);
    packet[13] = 0xF0;
    add_pkt_crc(0x00);
    next_packet();
}

static s32 mag(s32 v) { return v < 0 ? -v : v; }

static void build_data_pkt_2601(void)
{
    // The meaning of a and b changes with slot s, which goes out in byte 9. Slot 0 has channel 7
    // in a, whatever the mode.
    u8 s = (u8)(pkt_num % 3);
    u8 msb = 0;
    for (int c = 1; c <= 4; c++) {
        s32 v = get(c, 400, 0, 511);
        u16 m = (u16)mag(v);
        packet[c - 1] = (u8)(m & 0xFF);
        msb = (u8)((msb << 2) | (v < 0 ? 0x02 : 0) | ((m >> 8) & 0x01));
    }
    packet[4] = msb;
    s32 a = 512, b = 512;
    if (s == 0) {
        a = get(7, 512, 512, 512);
        b = 0;
    }
    switch (Model.proto_opts[OPT_CHAN_MODE]) {
    case MODE_HELI: {
        s32 w = get(6, 1024, 0, 1024);
        if (s == 1) {
            a = mag(w);
            b = Model.proto_opts[OPT_COL_LIMIT] * 1024 / 100 + 1024;
        }
        packet[7] = Model.proto_opts[OPT_COL_INV] ? 0x04 : 0x00;
        packet[8] = w >= 0 ? 0x02 : 0x00;
        break;
    }
    case MODE_6PLUS1: {
        s32 t = get(3, 1000, 0, 1000);
        u8 f3 = 0;
        s32 k, p;
        if (t <= 0) {
            f3 = 1;
            t = -t;
        }
        // The stick's magnitude is split near 780 of 1000: below, k moves and p rests at 218;
        // above, k is at its end and p rises to (293000 - 228540) / 220 + 218 = 511.
        if (t > 779) {
            k = f3 ? 1023 : 0;
            p = (293 * t - 228540) / 220 + 218;
        } else {
            k = f3 ? 1023 * t / 780 : 1023 - 1023 * t / 780;
            p = 218;
        }
        if (p > 511)
            p = 511;
        // p takes over the field of channel 3, so the two bits already in byte 4 for it are
        // cleared; the direction goes to bit 5 of byte 7 instead.
        packet[2] = (u8)(p & 0xFF);
        packet[4] = (u8)((packet[4] & ~0x0C) | (((p >> 8) & 0x01) << 2));
        s32 w = get(6, 1024, 0, 1024);
        u8 f6 = w < 0;
        w = mag(w);
        if (s == 1) {
            a = 0;
            // Takes up to 16 % off channel 6 as p rises: at p = 511, w = 1000 becomes 1000 - 16 *
            // 1000 * 293 / 29300 = 840.
            b = p > 218 ? w - 16 * w * (p - 218) / 29300 : w;
        } else if (s == 2) {
            a = k;
            b = 512;
        }
        packet[7] = (u8)((f3 << 5) | (f6 << 2));
        packet[8] = 0;
        break;
    }
    default:    // 5+1
        if (s == 1)
            b = 0;
        packet[7] = 0;
        packet[8] = 0;
        break;
    }
    // Both get ten bits on air. get can return 1024, as for channel 7 at 10000, which would
    // otherwise be sent as 0.
    if (a > 1023)
        a = 1023;
    if (b > 1023)
        b = 1023;
    packet[5] = (u8)(b & 0xFF);
    packet[6] = (u8)(a & 0xFF);
    if (get(5, 400, 0, 511) > 0)
        packet[8] |= 0x01;
    packet[9] = (u8)((((b >> 8) & 0x03) << 6) | (((a >> 8) & 0x03) << 4) | 0x04 | s);
    add_pkt_suffix();
    packet[13] = 0xFF;
    add_pkt_crc(0x3A);
    next_packet();
}

static void build_beacon_pkt_2801(void)
{
    // Flips before use, so the first beacon after a start carries the second half of fail_map.
    last_beacon ^= 1;
    u8 en = 0;
    for (int i = 0; i < 4; i++) {
        u8 ch = fail_map[4 * last_beacon + i];
        if (Model.limits[ch].flags & CH_FAILSAFE_EN) {
            s32 v = Model.limits[ch].failsafe + 128;
            packet[1 + i] = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
            en |= (u8)(1 << i);
        } else {
            packet[1 + i] = 0;
        }
    }
    packet[0] = en;
    // The loop left the fourth value in byte 4; it must move to byte 5 before the beacon number
    // takes its place.
    packet[5] = packet[4];
    packet[4] = (u8)(last_beacon << 6);
    packet[6] = radio_ch[0];
    packet[7] = radio_ch[1];
    packet[8] = radio_ch[2];
    packet[9] = !Model.fixed_id ? 0x99 : bind_counter > 0 ? 0xE4 : 0x1B;
    add_pkt_suffix();
    packet[13] = 0x00;
    add_pkt_crc(0x1C);
    next_packet();
}

static void end_bind(void)
{
    bind_counter = 0;
    PROTOCOL_SetBindState(0);
}

static void build_packet(void)
{
    if (Model.protocol == PROTOCOL_WK2801) {
        // State 0 binds, 1 to 7 send data and 8 a beacon, so beacons come 8 * 2.8 = 22.4 ms apart.
        // With a fixed ID binding happens inside the beacons: bind_counter then counts beacons and
        // falls only after one is built with the bind mark.
        if (state == 0) {
            build_bind_pkt(init_2801);
            bind_counter--;
            if (bind_counter == 0 || PROTOCOL_SticksMoved(0)) {
                end_bind();
                state = 1;
            }
        } else if (state < 8) {
            build_data_pkt_2801();
            state++;
        } else {
            build_beacon_pkt_2801();
            state = 1;
            if (bind_counter > 0) {
                bind_counter--;
                if (bind_counter == 0)
                    PROTOCOL_SetBindState(0);
            }
        }
        return;
    }
    if (bind_counter > 0) {
        bind_counter--;
        build_bind_pkt(Model.protocol == PROTOCOL_WK2601 ? init_2601 : init_2401);
        if (bind_counter == 0 || PROTOCOL_SticksMoved(0))
            end_bind();
    } else if (Model.protocol == PROTOCOL_WK2601) {
        build_data_pkt_2601();
    } else {
        build_data_pkt_2401();
    }
}

static u16 wk_cb(void)
{
    if (txState == 0) {
        txState = 1;
        build_packet();
        CYRF_WriteDataPacket(packet);
        return SEND_US;
    }
    txState = 0;
    for (int i = 0; i < TX_COMPLETE_POLLS; i++)
        if (CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x02)
            break;
    // pkt_num already belongs to the next packet, so the hop follows packets 3, 7 and 11. Writing
    // the power here lets a change in the model take effect at the next hop.
    if (pkt_num % 4 == 0) {
        radio_ch_ptr = radio_ch_ptr == &radio_ch[2] ? radio_ch : radio_ch_ptr + 1;
        CYRF_ConfigRFChannel(*radio_ch_ptr);
        CYRF_WriteRegister(CYRF_03_TX_CFG, (u8)(Model.tx_power | 0x28));
    }
    return CHECK_US;
}

static void cyrf_init(void)
{
    static const u8 first[][2] = {
        {CYRF_03_TX_CFG, 0},            // power | 0x28, filled in below
        {CYRF_06_RX_CFG, 0x4A},
        {CYRF_0B_PWR_CTRL, 0x00},
        {CYRF_0C_XTAL_CTRL, 0xC0},
        {CYRF_0D_IO_CFG, 0x04},
        {CYRF_0F_XACT_CFG, 0x2C},
        {CYRF_10_FRAMING_CFG, 0xEE},
        {CYRF_1B_TX_OFFSET_LSB, 0x55},
        {CYRF_1C_TX_OFFSET_MSB, 0x05},
        {CYRF_1D_MODE_OVERRIDE, 0x18},
        {CYRF_32_AUTO_CAL_TIME, 0x3C},
        {CYRF_35_AUTO_CAL_OFFSET, 0x14},
        {CYRF_1E_RX_OVERRIDE, 0x90},
        {CYRF_1F_TX_OVERRIDE, 0x00},
        {CYRF_01_TX_LENGTH, 0x10},
        {CYRF_0F_XACT_CFG, 0x2C},
        {CYRF_28_CLK_EN, 0x02},
        {CYRF_27_CLK_OFFSET, 0x02},
    };
    // Only entry 0 is patched with the power, so TX_CFG must stay first.
    for (unsigned i = 0; i < ARRAY_SIZE(first); i++)
        CYRF_WriteRegister(first[i][0], i == 0 ? (u8)(Model.tx_power | 0x28) : first[i][1]);
    CYRF_ConfigSOPCode(sopcodes);
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, 0x28);
    CYRF_WriteRegister(CYRF_1E_RX_OVERRIDE, 0x10);
    CYRF_WriteRegister(CYRF_0E_GPIO_CTRL, 0x20);
    CYRF_WriteRegister(CYRF_0F_XACT_CFG, 0x2C);
}

// The 20-bit link ID of a fixed model ID: its bits 8-17 move up two places.
static u32 link_id(u32 f)
{
    // Bits 18 and 19 drop into the gap at 8 and 9, so different 20-bit IDs stay different: 0x12345
    // becomes 0x48C45.
    return ((f << 2) & 0xFFC00) | ((f >> 10) & 0x300) | (f & 0xFF);
}

static void initialize(void)
{
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_SetTxRxMode(RF_MODE_TX);
    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    pkt_num = 0;
    txState = 0;
    last_beacon = 0;
    if (Model.fixed_id) {
        fixed_id = link_id(Model.fixed_id);
    } else {
        u8 m[6];
        CYRF_GetMfgData(m);
        // Mixes the chip's data with the channels just found, so the search must come first and
        // the ID can differ from start to start.
        fixed_id = ((u32)(radio_ch[0] ^ m[0] ^ m[3]) << 16) | ((u32)(radio_ch[1] ^ m[1] ^ m[4]) << 8) |
                   (u32)(radio_ch[2] ^ m[2] ^ m[5]);
    }
    if (Model.protocol == PROTOCOL_WK2401)
        fixed_id |= 0x01;
    if (Model.protocol == PROTOCOL_WK2801 && Model.fixed_id) {
        state = 1;
        bind_counter = 0;
    } else {
        state = 0;
        bind_counter = 3;
        PROTOCOL_SetBindState(BIND_TIME_MS);   // also notes the sticks, for the end on movement
    }
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    CLOCK_StartTimer(2800, wk_cb);
}

static void wk_bind(void)
{
    // The other families, and a WK2801 without a fixed ID, bind in initialize. Here the timer
    // keeps running and the beacons carry the request.
    if (Model.protocol != PROTOCOL_WK2801 || !Model.fixed_id)
        return;
    fixed_id = link_id(Model.fixed_id);
    bind_counter = 1;
    PROTOCOL_SetBindState(BIND_TIME_MS);
}

intptr_t WK2x01_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(); return 0;
    case PROTO_CMD_BIND: wk_bind(); return 0;
    case PROTO_CMD_AUTOBIND_ENABLED: return Model.protocol == PROTOCOL_WK2801 && Model.fixed_id ? 0 : 1;
    case PROTO_CMD_NUM_CHANNELS:
        return Model.protocol == PROTOCOL_WK2801 ? 8 : Model.protocol == PROTOCOL_WK2601 ? 7 : 4;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS:
        return Model.protocol == PROTOCOL_WK2801 ? 8 : Model.protocol == PROTOCOL_WK2601 ? 6 : 4;
    case PROTO_CMD_GET_OPTIONS:
        return Model.protocol == PROTOCOL_WK2601 ? (intptr_t)wk2601_opts : 0;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;     // DEINIT and PROBE_MODULE do nothing
    }
}
