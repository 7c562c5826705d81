// The FlySky AFHDS-2A protocol on the A7105: two-way, 14 channels in 38-byte packets hopping over 16
// of 168 channels, a bind handshake that learns the receiver's ID (kept in the "RX ID" options),
// periodic settings and failsafe packets, and telemetry replies read in a receive window after each
// packet. A frame is 3850 µs: the packet, 1700 µs later the receive window, 2150 µs to the next.
// Its timer callback runs in the timer handler: no allocation, no printing, no locks.
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"
#include "protocol/a7105_common.h"
#include "services/telemetry.h"

enum { OPT_OUTPUTS = 0, OPT_SERVO_HZ, OPT_LQI_OUTPUT, OPT_FREQ_TUNE, OPT_RXID, OPT_RXID2 };
enum { OUT_PWM_IBUS = 0, OUT_PPM_IBUS, OUT_PWM_SBUS, OUT_PPM_SBUS };
enum { PACKET_STICKS = 0, PACKET_SETTINGS, PACKET_FAILSAFE };
enum { STATE_BIND1 = 0, STATE_BIND2, STATE_BIND3, STATE_BIND4, STATE_DATA, STATE_RECEIVE = 0x80 };

#define TX_LEN 38
#define RX_LEN 51
#define NUM_CHANNELS 14
#define TX_TO_RX_US 1700        // packet sent, then the receive window
#define RX_TO_TX_US 2150        // receive window, then the next packet
#define FIRST_DELAY_US 50000
#define SETTINGS_EVERY 1313     // packets between settings packets
#define FAILSAFE_EVERY 1569     // packets between failsafe packets

static const char *const afhds2a_opts[] = {
    "Outputs", "PWM/IBUS", "PPM/IBUS", "PWM/SBUS", "PPM/SBUS", NULL,
    "Servo Hz", "50", "400", "5", NULL,
    "LQI output", "None", "Ch5", "Ch6", "Ch7", "Ch8", "Ch9", "Ch10", "Ch11", "Ch12", "Ch13", "Ch14", NULL,
    "Freq Tune", "-300", "300", "655361", NULL,     // steps 1 and 10
    "RX ID", "-32768", "32767", NULL,
    "RX ID2", "-32768", "32767", NULL,
    NULL,
};

// Register values from 0x00 on; 0xFF is not written.
static const u8 AFHDS2A_regs[] = {
    0xFF, 0x62, 0x00, 0x25, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3C, 0x05, 0x00, 0x50,
    0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x4F, 0x62, 0x80, 0xFF, 0xFF, 0x2A, 0x32, 0xC3, 0x1F,
    0x1E, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00,
    0x01, 0x0F,
};

static u8 packet[RX_LEN];       // 38 bytes sent, up to 51 received
static u8 txid[4];
static u8 rxid[4];
static u8 hopping_frequency[16];
static u8 packet_type;
static u32 packet_count;
static u8 bind_reply;
static u8 state;                // bind steps 0-3, data 4; STATE_RECEIVE: the receive window comes next
static u8 channel;              // hop index
static u32 tx_power;
static s16 freq_offset;

// Register table, ID, the IF and VCO calibrations, power and frequency offset; 1 when calibrated.
static int afhds2a_init(void)
{
    A7105_WriteID(0x5475C52A);
    for (unsigned i = 0; i < sizeof(AFHDS2A_regs); i++)
        if (AFHDS2A_regs[i] != 0xFF)
            A7105_WriteReg((u8)i, AFHDS2A_regs[i]);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(RF_MODE_TX);

    u8 vco_band[2];
    if (!A7105COMMON_CalibrateIfVco(vco_band))
        return 0;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x0A);
    A7105_SetTxRxMode(RF_MODE_TX);
    A7105_SetPower((int)Model.tx_power);
    A7105_Strobe(A7105_STANDBY);
    tx_power = Model.tx_power;
    freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(RF_MODE_TX);
    return 1;
}

// 16 channels of 1-168 for a seed: every one of the seed's parity, at most 5 in each quarter band.
static int band(u8 c)     // 1-42, 43-85, 86-128, 129-168
{
    return c <= 42 ? 0 : c <= 85 ? 1 : c <= 128 ? 2 : 3;
}

// 16 channels of 1-168 for a seed: every one of the seed's parity, at most 5 in each quarter band.
static void calc_fh_channels(u32 seed)
{
    u32 s = seed;
    int chosen = 0;
    while (chosen < 16) {
        s = s * 1664525 + 1013904223;
        u32 v = (s >> chosen) % 168;
        if ((v & 1) != (seed & 1))
            continue;
        u8 c = (u8)(v + 1);
        int dup = 0, in_band = 0;
        for (int i = 0; i < chosen; i++) {
            dup |= hopping_frequency[i] == c;
            in_band += band(hopping_frequency[i]) == band(c);
        }
        if (!dup && in_band < 5)
            hopping_frequency[chosen++] = c;
    }
}

static void initialize_tx_id(void)
{
    u32 s = PROTOCOL_FixedIdStir(PROTOCOL_SerialStir(0x7649ECA9));
    for (u8 k = 0; k < 4; k++) {
        txid[k] = (u8)s;
        rand32_r(&s, k);
    }
    for (int i = 0; i < 4; i++)
        rand32_r(&s, 0);
    calc_fh_channels(s);
}

static void put16(int at, u16 v)
{
    packet[at] = (u8)v;
    packet[at + 1] = (u8)(v >> 8);
}

static void build_sticks(void)
{
    for (int i = 0; i < NUM_CHANNELS; i++) {
        u16 out = 1500;
        if (i < Model.num_channels) {
            s32 v = Channels[i] * 500 / 10000;
            out = v >= 626 ? 2125 : v <= -626 ? 875 : (u16)(1500 + v);
        }
        put16(9 + 2 * i, out);
    }
    s16 lqi_out = Model.proto_opts[OPT_LQI_OUTPUT];
    if (lqi_out >= 1 && lqi_out <= 10)      // "Ch5" ... "Ch14"
        put16(9 + 2 * (lqi_out + 3), (u16)(Telemetry.value[TELEMID_FRSKY_LQI] * 10 + 1000));
}

static void build_failsafe(void)
{
    for (int i = 0; i < NUM_CHANNELS; i++) {
        u16 out = 0xFFFF;
        if (i < Model.num_channels && (Model.limits[i].flags & CH_FAILSAFE_EN))
            out = (u16)(Model.limits[i].failsafe * 5 + 1500);
        put16(9 + 2 * i, out);
    }
}

static void build_settings(void)
{
    s16 outputs = Model.proto_opts[OPT_OUTPUTS];
    int sbus = outputs == OUT_PWM_SBUS || outputs == OUT_PPM_SBUS;
    packet[9] = 0xFD;
    packet[10] = 0xFF;
    put16(11, (u16)Model.proto_opts[OPT_SERVO_HZ]);
    packet[13] = outputs == OUT_PPM_IBUS || outputs == OUT_PPM_SBUS;
    packet[14] = 0x00;
    for (int i = 15; i < 37; i++)
        packet[i] = 0xFF;
    packet[18] = 0x05;
    packet[19] = 0xDC;
    packet[20] = 0x05;
    packet[21] = sbus ? 0xDD : 0xDE;
}

// The bind packet of the current step.
static void build_bind(void)
{
    u8 step = state & 0x7F;
    packet[0] = step == STATE_BIND1 ? 0xBB : 0xBC;
    for (int i = 0; i < 4; i++)
        packet[5 + i] = step == STATE_BIND4 ? rxid[i] : 0xFF;
    packet[9] = step == STATE_BIND1 ? 0x01 : step == STATE_BIND4 ? 0x02 : (u8)(step - 1);
    packet[10] = 0x00;
    for (int i = 0; i < 16; i++)
        packet[11 + i] = step == STATE_BIND4 ? 0xFF : hopping_frequency[i];
    for (int i = 27; i < 37; i++)
        packet[i] = 0xFF;
    if (step != STATE_BIND1) {
        packet[27] = 0x01;
        packet[28] = 0x80;
    }
}

static void build_packet(u8 type)
{
    static const u8 first[3] = {0x58, 0xAA, 0x56};
    packet[0] = first[type];
    for (int i = 0; i < 4; i++)
        packet[5 + i] = rxid[i];
    switch (type) {
    case PACKET_SETTINGS: build_settings(); break;
    case PACKET_FAILSAFE: build_failsafe(); break;
    default: build_sticks(); break;
    }
}

static void set_value(u8 telem_id, s32 value)
{
    Telemetry.value[telem_id] = value;
    TELEMETRY_SetUpdated(telem_id);
}

// Sensor entries of a reply from byte 9 on, up to an entry that starts with 0xFF. An entry is its
// type, its sensor number and its value; in 0xAC replies a length byte comes before the value.
static void update_telemetry(void)
{
    int voltages = 0;
    unsigned index = 9;
    while (index <= 32 && packet[index] != 0xFF) {
        u8 type = packet[index], sensor = packet[index + 1];
        const u8 *data = &packet[index + (packet[0] == 0xAA ? 2 : 3)];
        s32 value = data[0] | data[1] << 8;
        switch (type) {
        case 0x00:          // voltage, hundredths of a volt
            voltages++;
            if (sensor == 0)
                set_value(TELEMID_FRSKY_VOLT1, value);
            else if (voltages == 2)
                set_value(TELEMID_FRSKY_VOLT2, value);
            break;
        case 0xFC: set_value(TELEMID_FRSKY_RSSI, data[0]); break;
        case 0xFE: set_value(TELEMID_FRSKY_LQI, 100 - data[0]); break;
        default: break;     // 0xFA, 0xFB and the rest are not shown
        }
        if (packet[0] == 0xAA)
            index += (type & 0xF0) == 0x80 ? 6 : 4;
        else
            index += packet[index + 2] + 3u;
    }
}

static void send(u8 rf_channel)
{
    packet[1] = txid[0];
    packet[2] = txid[1];
    packet[3] = txid[2];
    packet[4] = txid[3];
    packet[37] = 0x00;
    A7105_WriteData(packet, TX_LEN, rf_channel);
}

static u16 afhds2a_cb(void)
{
    A7105COMMON_FollowTune(&freq_offset, Model.proto_opts[OPT_FREQ_TUNE]);
    if (state & STATE_RECEIVE) {
        A7105_SetTxRxMode(RF_MODE_RX);
        A7105_Strobe(A7105_RX);
        state &= (u8)~STATE_RECEIVE;
        if (state < STATE_BIND4)
            state = (u8)((state + 1) % 3);
        return RX_TO_TX_US;
    }
    switch (state) {
    case STATE_BIND1:
    case STATE_BIND2:
    case STATE_BIND3:
        A7105_Strobe(A7105_STANDBY);
        A7105_SetTxRxMode(RF_MODE_TX);
        build_bind();
        send(packet_count & 1 ? 0x0D : 0x8C);
        if (A7105_ReadReg(A7105_00_MODE) == 0x1B) {
            A7105_ReadData(packet, RX_LEN);
            if (packet[0] == 0xBC) {
                for (int i = 0; i < 4; i++)
                    rxid[i] = packet[5 + i];
                Model.proto_opts[OPT_RXID] = (s16)(rxid[0] << 8 | rxid[1]);
                Model.proto_opts[OPT_RXID2] = (s16)(rxid[2] << 8 | rxid[3]);
                if (packet[9] == 0x01)
                    state = STATE_BIND4;
            }
        }
        packet_count++;
        state |= STATE_RECEIVE;
        return TX_TO_RX_US;
    case STATE_BIND4:
        A7105_Strobe(A7105_STANDBY);
        A7105_SetTxRxMode(RF_MODE_TX);
        build_bind();
        send(packet_count & 1 ? 0x0D : 0x8C);
        packet_count++;
        if (++bind_reply > 3) {
            packet_count = 0;
            channel = 1;
            state = STATE_DATA;
            PROTOCOL_SetBindState(0);
        }
        state |= STATE_RECEIVE;
        return TX_TO_RX_US;
    case STATE_DATA:
        A7105_Strobe(A7105_STANDBY);
        A7105_SetTxRxMode(RF_MODE_TX);
        build_packet(packet_type);
        send(hopping_frequency[channel]);
        channel = (u8)((channel + 1) & 0x0F);
        packet_type = packet_count % SETTINGS_EVERY == 0   ? PACKET_SETTINGS
                      : packet_count % FAILSAFE_EVERY == 0 ? PACKET_FAILSAFE
                                                           : PACKET_STICKS;
        A7105COMMON_FollowPower(&tx_power);
        if (!(A7105_ReadReg(A7105_00_MODE) & 0x60)) {       // CRC and FEC good
            A7105_Strobe(A7105_RST_RDPTR);
            u8 first = A7105_ReadReg(A7105_05_FIFO_DATA);
            if (first == 0xAA || first == 0xAC) {
                A7105_ReadData(packet, RX_LEN);
                if (packet[9] == 0xFC)      // the receiver asks for the settings
                    packet_type = PACKET_SETTINGS;
                else
                    update_telemetry();
            }
        }
        packet_count++;
        state |= STATE_RECEIVE;
        return TX_TO_RX_US;
    default:
        return TX_TO_RX_US + RX_TO_TX_US;
    }
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    // A model that never showed its options may still hold 0 Hz.
    PROTOCOL_RepairOption(OPT_SERVO_HZ, 50, 400, 50);
    if (!A7105COMMON_SetUp(afhds2a_init))
        return;
    initialize_tx_id();
    packet_type = PACKET_STICKS;
    packet_count = 0;
    bind_reply = 0;
    u16 id1 = (u16)Model.proto_opts[OPT_RXID], id2 = (u16)Model.proto_opts[OPT_RXID2];
    rxid[0] = (u8)(id1 >> 8);
    rxid[1] = (u8)id1;
    rxid[2] = (u8)(id2 >> 8);
    rxid[3] = (u8)id2;
    if (bind) {
        state = STATE_BIND1;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        state = STATE_DATA;
    }
    channel = 0;
    CLOCK_StartTimer(FIRST_DELAY_US, afhds2a_cb);
}

intptr_t AFHDS2A_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return A7105_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return 0;
    case PROTO_CMD_NUM_CHANNELS: return 14;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 8;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS:
        PROTOCOL_RepairOption(OPT_SERVO_HZ, 50, 400, 50);
        return (intptr_t)afhds2a_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return 1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_FRSKY;
    default: return 0;
    }
}
