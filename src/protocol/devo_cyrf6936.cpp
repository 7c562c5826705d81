// DEVO: the transmitter's own receiver family on the CYRF6936. Up to 12 channels in groups of four,
// hopping over three quiet channels, automatic binding to an ID derived from the chip's
// manufacturer number or binding to a fixed ID, failsafe beacons, and telemetry between packets.
// The timer callbacks run in the timer handler: they build packets from Channels, talk to the chip
// driver and write Telemetry, and nothing else.
#include <string.h>
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/spi.h"
#include "services/telemetry.h"
#include "misc.h"
#include "target.h"

// The SOP codes the receivers listen for; entry 0 is the bind configuration's. J6Pro uses them too.
const u8 DEVO_sopcodes[DEVO_NUM_SOPCODES][8] = {
    {0x3C, 0x37, 0xCC, 0x91, 0xE2, 0xF8, 0xCC, 0x91},
    {0x9B, 0xC5, 0xA1, 0x0F, 0xAD, 0x39, 0xA2, 0x0F},
    {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A},
    {0x66, 0xCD, 0x7C, 0x50, 0xDD, 0x26, 0x7C, 0x50},
    {0x5C, 0xE1, 0xF6, 0x44, 0xAD, 0x16, 0xF6, 0x44},
    {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46},
    {0xA1, 0x78, 0xDC, 0x3C, 0x9E, 0x82, 0xDC, 0x3C},
    {0xB9, 0x8E, 0x19, 0x74, 0x6F, 0x65, 0x18, 0x74},
    {0xDF, 0xB1, 0xC0, 0x49, 0x62, 0xDF, 0xC1, 0x49},
    {0x97, 0xE5, 0x14, 0x72, 0x7F, 0x1A, 0x14, 0x72},
};

// Values of the telemetry option, in the order of the texts in devo_opts: a choice added to one
// must take the same place in the other.
enum { TELEM_ON = 0, TELEM_X350, TELEM_OFF };
static const char *const devo_opts[] = {
    "Telemetry", "On", "X350", "Off", NULL,
    NULL,
};
#define OPT_TELEMETRY 0

// Value ids each telemetry packet kind carries, in packet order.
static const u8 voltpkt[] = {TELEMID_DEVO_VOLT1, TELEMID_DEVO_VOLT2, TELEMID_DEVO_VOLT3,
                             TELEMID_DEVO_RPM1, TELEMID_DEVO_RPM2, 0};
static const u8 temppkt[] = {TELEMID_DEVO_TEMP1, TELEMID_DEVO_TEMP2, TELEMID_DEVO_TEMP3,
                             TELEMID_DEVO_TEMP4, 0};
static const u8 gpslongpkt[] = {TELEMID_GPS_LONG, 0};
static const u8 gpslatpkt[] = {TELEMID_GPS_LAT, 0};
static const u8 gpsaltpkt[] = {TELEMID_GPS_ALT, 0};
static const u8 gpsspeedpkt[] = {TELEMID_GPS_SPEED, 0};
static const u8 gpstimepkt[] = {TELEMID_GPS_TIME, 0};

// Timing of one packet: 2400 µs in both cycles.
#define TX_ONLY_STEP_US 1200
// The steps of a telemetry cycle add up to the 2400 µs of the plain one: 900 + 1300 + 200 with a
// receive window, 900 + 1500 without. Change one step alone and the packet rate shifts.
#define TELEM_SEND_US 900
#define TELEM_RX_WINDOW_US 1300
#define TELEM_RX_END_US 200
#define TELEM_NO_RX_US 1500
#define FIRST_CALL_US 2400
#define BIND_TIME_MS 12000
#define TX_COMPLETE_POLLS 21

enum { TX_SEND = 0, TX_CHECK, TX_RECEIVE };

// One buffer serves sending and receiving: a received frame overwrites the packet just sent, and
// simulate_telemetry relies on what is left in it.
static u8 packet[16];
static u8 cyrfmfg_id[6];
static u8 radio_ch[5];
// Points at entry 0, 1 or 2 of radio_ch and no further, because add_pkt_suffix also reads the two
// entries after it.
static u8 *radio_ch_ptr;
// Counts 0-3 within a hop channel. It is raised while a packet is built, so the callbacks see 0
// once the fourth packet is out.
static u8 pkt_num;
static u8 ch_idx;
static u8 num_channels;
static u8 use_fixed_id;
static u8 failsafe_pkt;
static u32 fixed_id;
static s16 bind_counter;
// Position in the packet cycle: 0 and 1 alternate bind and data packets, 2 to 11 send data, 12
// sends the failsafe beacon and leads back to 3. The callbacks turn 2 into 5 when they switch to
// the bound codes.
static int state;
static u8 txState;

// XORs bytes 1-15 with the first four manufacturer bytes in turn and leaves byte 0, the packet
// kind, readable. It has to run after add_pkt_suffix, whose bytes are scrambled too.
static void scramble_pkt(void)
{
    for (int i = 1; i < 16; i++)
        packet[i] ^= cyrfmfg_id[(i - 1) % 4];
}

// Fills bytes 10-15, the tail shared by bind, data and beacon packets. Byte 10 joins the ID mode
// and the packets left on this channel: with a fixed ID, no binding and pkt_num 1 it is 0x80 | 2 =
// 0x82. Bytes 11 and 12 name the next two hop channels.
static void add_pkt_suffix(void)
{
    u8 bind_state = use_fixed_id ? (bind_counter > 0 ? 0xC0 : 0x80) : 0x00;
    packet[10] = (u8)(bind_state | (3 - pkt_num));
    packet[11] = radio_ch_ptr[1];
    packet[12] = radio_ch_ptr[2];
    packet[13] = (u8)(fixed_id & 0xFF);
    packet[14] = (u8)((fixed_id >> 8) & 0xFF);
    packet[15] = (u8)((fixed_id >> 16) & 0xFF);
}

// Kind 7 carries the failsafe values of channels 0-7, kind 8 those of channels 8-11. Bit 0x80 >> i
// of byte 9 marks slot i as valid, which tells a failsafe value of zero from no failsafe.
static void build_beacon_pkt(int upper)
{
    packet[0] = (u8)((num_channels << 4) | (0x07 + upper));
    u8 enable = 0;
    int max = 8;
    int offset = 0;
    if (upper) {
        max = 4;
        offset = 8;
    }
    for (int i = 0; i < max; i++) {
        int k = i + offset;
        // num_channels is rounded up to a multiple of four, so the model's own count decides which
        // slots have limits to read.
        if (k < Model.num_channels && (Model.limits[k].flags & CH_FAILSAFE_EN)) {
            enable |= (u8)(0x80 >> i);
            packet[i + 1] = (u8)Model.limits[k].failsafe;
        } else {
            packet[i + 1] = 0;
        }
    }
    for (int i = max; i < 8; i++)
        packet[i + 1] = 0;
    packet[9] = enable;
    add_pkt_suffix();
}

// Sends the hop channels and the four scrambling bytes in clear, which is why this packet does not
// go through scramble_pkt.
static void build_bind_pkt(void)
{
    packet[0] = (u8)((num_channels << 4) | 0x0A);
    packet[1] = (u8)(bind_counter & 0xFF);
    packet[2] = (u8)((bind_counter >> 8) & 0xFF);
    packet[3] = radio_ch_ptr[0];
    packet[4] = radio_ch_ptr[1];
    packet[5] = radio_ch_ptr[2];
    packet[6] = cyrfmfg_id[0];
    packet[7] = cyrfmfg_id[1];
    packet[8] = cyrfmfg_id[2];
    packet[9] = cyrfmfg_id[3];
    add_pkt_suffix();
    // The suffix must be in place first. These are the same key bytes scramble_pkt applies to
    // bytes 13-15, so the ID looks alike on the air in bind and data packets.
    packet[13] ^= cyrfmfg_id[0];
    packet[14] ^= cyrfmfg_id[1];
    packet[15] ^= cyrfmfg_id[2];
}

// Sends one group of four channels as magnitudes, low byte first, with the signs in the top bits
// of byte 9. Full travel of 10000 becomes 1600. Slot 1 at -5000 gives 800 = 0x0320, so bytes 3 and
// 4 are 0x20 and 0x03 and sign bit 0x40 is set.
static void build_data_pkt(void)
{
    packet[0] = (u8)((num_channels << 4) | (0x0B + ch_idx));
    u8 sign = 0x0B;
    for (int i = 0; i < 4; i++) {
        s32 value = (s32)Channels[ch_idx * 4 + i] * 1600 / 10000;
        if (value < 0) {
            value = -value;
            sign |= (u8)(1 << (7 - i));
        }
        packet[2 * i + 1] = (u8)(value & 0xFF);
        packet[2 * i + 2] = (u8)((value >> 8) & 0xFF);
    }
    packet[9] = sign;
    add_pkt_suffix();
    ch_idx++;
    // With 8 channels the groups run 0, 1, 0, 1; with 12 they run 0, 1, 2.
    if (ch_idx * 4 >= num_channels)
        ch_idx = 0;
}

// Digits of a telemetry text field, each character less '0' (no checking, as the receivers send them).
// The sums are unsigned, so a field that holds no digits gives a meaningless value but never overflows.
static u32 text_to_int(const u8 *ptr, int len)
{
    u32 value = 0;
    for (int i = 0; i < len; i++)
        value = value * 10 + (u32)(ptr[i] - '0');
    return value;
}

// A decimal text (at most 7 characters, ended by a zero byte) in thousandths.
static s32 float_to_int(const u8 *ptr)
{
    u32 value = 0;
    int seen_decimal = 0;
    u32 mult = 1000;
    for (int i = 0; i < 7; i++) {
        if (ptr[i] == 0)
            break;
        if (ptr[i] == '.') {
            value *= 1000;
            seen_decimal = 1;
            continue;
        }
        if (seen_decimal) {
            // The weights fall 100, 10, 1, then 0, which ends the loop, so digits past the third
            // decimal are cut off: "12.5" gives 12500 and "1.2345" gives 1234.
            mult /= 10;
            if (!mult)
                break;
            value += (u32)(ptr[i] - '0') * mult;
        } else {
            value = value * 10 + (u32)(ptr[i] - '0');
        }
    }
    return (s32)(seen_decimal ? value : value * 1000);
}

static s32 coordinate(u32 deg, u32 min, u32 frac)
{
    // Here the digits are decimal degrees: min holds hundredths and frac millionths. 12.345678
    // arrives as 12, 34, 5678 and gives 43200000 + 1224000 + 20440 = 44444440 thousandths of an
    // arc-second.
    if (Model.proto_opts[OPT_TELEMETRY] == TELEM_X350)
        return (s32)(deg * 3600000 + min * 36000 + frac * 36 / 10);
    // Degrees, minutes and ten-thousandths of a minute: 12, 30, 5000 gives 43200000 + 1800000 +
    // 30000 = 45030000.
    return (s32)(deg * 3600000 + min * 60000 + frac * 6);
}

static void parse_telemetry_packet(void)
{
    scramble_pkt();     // the same XOR unscrambles
    if (packet[0] < 0x30 || packet[0] > 0x3F)
        return;
    // Drops frames whose ID differs from ours in the low 24 bits.
    if (packet[13] != (fixed_id & 0xFF) || packet[14] != ((fixed_id >> 8) & 0xFF) ||
        packet[15] != ((fixed_id >> 16) & 0xFF))
        return;
    const u8 *update = NULL;
    switch (packet[0]) {
    case 0x30:
        Telemetry.value[TELEMID_DEVO_VOLT1] = packet[1];
        Telemetry.value[TELEMID_DEVO_VOLT2] = packet[3];
        Telemetry.value[TELEMID_DEVO_VOLT3] = packet[5];
        Telemetry.value[TELEMID_DEVO_RPM1] = packet[7] * 120;
        Telemetry.value[TELEMID_DEVO_RPM2] = packet[9] * 120;
        update = voltpkt;
        break;
    case 0x31:
        for (int i = 0; i < 4; i++) {
            Telemetry.value[TELEMID_DEVO_TEMP1 + i] = packet[i + 1];
            // Temperatures sit in adjacent bytes and use 0xFF for no sensor, unlike the other
            // kinds, so they are marked here and update stays NULL.
            if (packet[i + 1] != 0xFF)
                TELEMETRY_SetUpdated(TELEMID_DEVO_TEMP1 + i);
        }
        break;
    case 0x32: {
        s32 v = coordinate(text_to_int(&packet[1], 3), text_to_int(&packet[4], 2), text_to_int(&packet[7], 4));
        // Negated as unsigned, because a garbled field can give the one s32 value whose negation
        // overflows.
        Telemetry.gps.longitude = packet[11] == 'W' ? (s32)(0u - (u32)v) : v;
        update = gpslongpkt;
        break;
    }
    case 0x33: {
        s32 v = coordinate(text_to_int(&packet[1], 2), text_to_int(&packet[3], 2), text_to_int(&packet[6], 4));
        Telemetry.gps.latitude = packet[10] == 'S' ? (s32)(0u - (u32)v) : v;
        update = gpslatpkt;
        break;
    }
    case 0x34:
        Telemetry.gps.altitude = float_to_int(&packet[1]);
        update = gpsaltpkt;
        break;
    case 0x35:
        Telemetry.gps.velocity = float_to_int(&packet[7]);
        update = gpsspeedpkt;
        break;
    case 0x36: {
        u32 hour = text_to_int(&packet[1], 2);
        u32 min = text_to_int(&packet[3], 2);
        u32 sec = text_to_int(&packet[5], 2);
        u32 day = text_to_int(&packet[7], 2);
        u32 month = text_to_int(&packet[9], 2);
        u32 year = text_to_int(&packet[11], 2);
        // Packed from bit 0 up as second, minute, hour, day, month, year. 12:34:56 fills the low
        // 17 bits with 49152 + 2176 + 56 = 51384.
        Telemetry.gps.time = (year << 26) | ((month & 0x0F) << 22) | ((day & 0x1F) << 17) |
                             ((hour & 0x1F) << 12) | ((min & 0x3F) << 6) | (sec & 0x3F);
        update = gpstimepkt;
        break;
    }
    default:
        break;
    }
    if (!update)
        return;
    // A value counts as received when its first byte is non-zero (byte 7 for the speed text).
    const u8 *src = packet[0] == 0x35 ? &packet[7] : &packet[1];
    // The zero at the end of the id list stops the loop. The step of two matches the voltage and
    // speed bytes 1, 3, 5, 7 and 9; the other lists hold a single id.
    for (int i = 0; update[i]; i++, src += 2)
        if (*src)
            TELEMETRY_SetUpdated(update[i]);
}

// Made-up telemetry, so the telemetry screens show changing values without a receiver. When nothing
// was received, bytes 13-15 still hold the scrambled ID of the packet just sent, so the ID check
// passes; after a real telemetry packet they hold the ID in clear and the made-up one is ignored.
static void simulate_telemetry(void)
{
    // Stays within kinds 0x30-0x36, those the parser decodes.
    packet[0] = (u8)(0x30 + rand32() % 7);
    for (int i = 1; i < 13; i++)
        packet[i] = (u8)rand32();
    parse_telemetry_packet();
    Telemetry.updated[0] |= 0xFF;
    Telemetry.updated[1] |= 0xFF;
}

// Leaves the bind configuration for a CRC seed and SOP code derived from the manufacturer bytes,
// so it needs cyrfmfg_id to be read already.
static void cyrf_set_bound_sop_code(void)
{
    u8 seed = (u8)(cyrfmfg_id[0] + (cyrfmfg_id[1] >> 6) + cyrfmfg_id[2]);
    // Seed 0 is the one used for binding.
    if (!seed)
        seed = 1;
    CYRF_SetTxRxMode(RF_MODE_TX);
    CYRF_ConfigCRCSeed((u16)((seed << 8) | seed));
    // The sum is cut to 8 bits before the modulo, and this changes the result: bytes 0x40, 0x05,
    // 0x03 sum to 264, which becomes 8 and picks entry 8, not entry 4.
    CYRF_ConfigSOPCode(DEVO_sopcodes[((u8)(cyrfmfg_id[0] * 4 + cyrfmfg_id[1] + cyrfmfg_id[2])) % 10]);
    CYRF_SetPower((u8)Model.tx_power);
}

static void cyrf_init(void)
{
    static const u8 init[][2] = {
        {0x1D, 0x38},   // MODE_OVERRIDE
        {0x03, 0x0F},   // TX_CFG: 64-chip data codes, SDR, highest power
        {0x06, 0x4A},   // RX_CFG
        {0x0B, 0x00},   // PWR_CTRL
        {0x10, 0xA4},   // FRAMING_CFG: SOP enabled, length enabled
        {0x11, 0x05},   // DATA32_THOLD
        {0x12, 0x0E},   // DATA64_THOLD
        {0x1B, 0x55},   // TX_OFFSET_LSB
        {0x1C, 0x05},   // TX_OFFSET_MSB
        {0x32, 0x3C},   // AUTO_CAL_TIME
        {0x35, 0x14},   // AUTO_CAL_OFFSET
        {0x39, 0x01},   // ANALOG_CTRL
        {0x1E, 0x10},   // RX_OVERRIDE
        {0x1F, 0x00},   // TX_OVERRIDE
        {0x01, 0x10},   // TX_LENGTH: 16 bytes
        {0x27, 0x02},   // CLK_OFFSET
        {0x28, 0x02},   // CLK_EN
    };
    for (unsigned i = 0; i < ARRAY_SIZE(init); i++)
        CYRF_WriteRegister(init[i][0], init[i][1]);
}

static void set_radio_channels(void)
{
    CYRF_FindBestChannels(radio_ch, 3, 4, 4, 80);
    // Repeating the first two channels lets radio_ch_ptr[1] and [2] wrap around without a modulo.
    radio_ch[3] = radio_ch[0];
    radio_ch[4] = radio_ch[1];
}

static void DEVO_BuildPacket(void)
{
    switch (state) {
    case 0:
        bind_counter--;
        build_bind_pkt();
        state = 1;
        break;
    case 1:
        bind_counter--;
        build_data_pkt();
        scramble_pkt();
        if (bind_counter > 0) {
            state = 0;
        } else {
            state = 2;
            PROTOCOL_SetBindState(0);
        }
        break;
    case 12:
        build_beacon_pkt(num_channels > 8 ? failsafe_pkt : 0);
        failsafe_pkt = !failsafe_pkt;
        scramble_pkt();
        state = 3;
        break;
    default:    // 2 .. 11
        build_data_pkt();
        scramble_pkt();
        state++;
        // Counts down a fixed-ID bind, which runs on ordinary data packets.
        if (bind_counter > 0) {
            bind_counter--;
            if (bind_counter == 0)
                PROTOCOL_SetBindState(0);
        }
        break;
    }
    pkt_num = (u8)((pkt_num + 1) % 4);
}

static void hop(void)
{
    CYRF_SetPower((u8)Model.tx_power);
    radio_ch_ptr = radio_ch_ptr == &radio_ch[2] ? radio_ch : radio_ch_ptr + 1;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
}

static int wait_tx_complete(u8 *status)
{
    for (int i = 0; i < TX_COMPLETE_POLLS; i++) {
        *status = CYRF_ReadRegister(0x04);     // TX_IRQ_STATUS
        if (*status & 0x02)
            return 1;
    }
    return 0;
}

static u16 devo_cb(void)
{
    if (txState == TX_SEND) {
        txState = TX_CHECK;
        DEVO_BuildPacket();
        CYRF_WriteDataPacket(packet);
        return TX_ONLY_STEP_US;
    }
    txState = TX_SEND;
    u8 status;
    if (!wait_tx_complete(&status))
        return TX_ONLY_STEP_US;
    // Switched only after the last bind-phase packet has left, since new codes would spoil one
    // still being sent.
    if (state == 2) {
        state = 5;
        cyrf_set_bound_sop_code();
    }
    if (pkt_num == 0)
        hop();
    return TX_ONLY_STEP_US;
}

static u16 devo_telemetry_cb(void)
{
    if (txState == TX_SEND) {
        DEVO_BuildPacket();
        CYRF_WriteDataPacket(packet);
        txState = TX_CHECK;
        return TELEM_SEND_US;
    }
    if (txState == TX_CHECK) {
        u8 status = 0;
        int done = wait_tx_complete(&status);
        if ((!done && (status & 0x20)) || (CYRF_ReadRegister(0x02) & 0x80)) {
            // The chip lost its transmission: start it again from scratch.
            CYRF_Reset();
            // The reset loses the set-up, so registers, codes and channel are all written again.
            cyrf_init();
            cyrf_set_bound_sop_code();
            CYRF_ConfigRFChannel(*radio_ch_ptr);
        } else {
            if (state == 2) {
                state = 5;
                cyrf_set_bound_sop_code();
            }
            // Listens after three packets of four; the fourth is followed by the hop instead.
            if (pkt_num != 0 && bind_counter == 0) {
                CYRF_SetTxRxMode(RF_MODE_RX);
                CYRF_WriteRegister(0x05, 0x80);    // RX_CTRL: receive go
                txState = TX_RECEIVE;
                return TELEM_RX_WINDOW_US;
            }
        }
        if (pkt_num == 0)
            hop();
        txState = TX_SEND;
        return TELEM_NO_RX_US;
    }
    // The receive window closes.
    u8 rx = CYRF_ReadRegister(0x07);                // RX_IRQ_STATUS
    if ((rx & 0x03) == 0x02)
        rx |= CYRF_ReadRegister(0x07);
    if ((rx & 0x07) == 0x02) {
        CYRF_WriteRegister(0x07, 0x80);
        u8 len = CYRF_ReadRegister(0x09);           // RX_COUNT
        if (len > sizeof(packet))
            len = sizeof(packet);
        CYRF_ReadDataPacketLen(packet, len);
        parse_telemetry_packet();
    }
    CYRF_SetTxRxMode(RF_MODE_TX);
    simulate_telemetry();
    txState = TX_SEND;
    return TELEM_RX_END_US;
}

// Leaves the running cycle alone: add_pkt_suffix flags the packets 0xC0 and the telemetry callback
// does not listen until bind_counter has run out.
static void devo_bind(void)
{
    fixed_id = Model.fixed_id;
    bind_counter = 4;
    use_fixed_id = 1;
    PROTOCOL_SetBindState(BIND_TIME_MS);
}

static void initialize(void)
{
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    CYRF_GetMfgData(cyrfmfg_id);
    CYRF_SetTxRxMode(RF_MODE_TX);
    CYRF_ConfigCRCSeed(0x0000);
    CYRF_ConfigSOPCode(DEVO_sopcodes[0]);
    set_radio_channels();
    use_fixed_id = 0;
    failsafe_pkt = 0;
    radio_ch_ptr = radio_ch;
    CYRF_ConfigRFChannel(*radio_ch_ptr);
    // Rounds up to whole groups of four: 5 becomes 8, 12 stays 12.
    num_channels = (u8)(((Model.num_channels + 3) >> 2) * 4);
    pkt_num = 0;
    ch_idx = 0;
    txState = TX_SEND;
    if (!Model.fixed_id) {
        fixed_id = ((u32)(radio_ch[0] ^ cyrfmfg_id[0] ^ cyrfmfg_id[3]) << 16) |
                   ((u32)(radio_ch[1] ^ cyrfmfg_id[1] ^ cyrfmfg_id[4]) << 8) |
                   ((u32)(radio_ch[2] ^ cyrfmfg_id[2] ^ cyrfmfg_id[5]) << 0);
        // At most 999999, which fits the three ID bytes of a packet.
        fixed_id %= 1000000;
        bind_counter = 4;
        state = 0;
        PROTOCOL_SetBindState(BIND_TIME_MS);
    } else {
        fixed_id = Model.fixed_id;
        use_fixed_id = 1;
        state = 3;
        bind_counter = 0;
        cyrf_set_bound_sop_code();
    }
    if (Model.proto_opts[OPT_TELEMETRY] == TELEM_OFF)
        CLOCK_StartTimer(FIRST_CALL_US, devo_cb);
    else
        CLOCK_StartTimer(FIRST_CALL_US, devo_telemetry_cb);
}

intptr_t DEVO_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CYRF_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return Model.fixed_id ? 0 : 1;
    case PROTO_CMD_BIND: devo_bind(); return 0;
    case PROTO_CMD_NUM_CHANNELS: return 12;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 8;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)devo_opts;
    // The callback is chosen in initialize, so a changed telemetry option needs a restart.
    case PROTO_CMD_SET_OPTIONS: PROTOCOL_Init(0); return 0;
    case PROTO_CMD_GET_TELEMETRY_STATE: return Model.proto_opts[OPT_TELEMETRY] == TELEM_OFF ? 0 : 1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_DEVO;
    default: return 0;
    }
}
