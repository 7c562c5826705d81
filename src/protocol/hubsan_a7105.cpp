// Hubsan ("Hubsan4") on the A7105: small quadcopters with three receiver generations chosen by the
// "Format" option. One radio channel per link, 16-byte packets with a zero-sum checksum, one data
// packet every 10 ms followed by seven 1 ms listening slots for the battery telemetry, and a
// four-step bind handshake (two bind IDs tried in turn for "H107" and "H301"). "H107" binds at every
// start; "H301" and "H501" stay bound to the session ID and bind again only on the Bind command.
// The timer callback runs in the timer handler: it builds packets from Channels, talks to the chip
// driver and writes Telemetry, and nothing else (no allocation, no printing, no locks).
#include <string.h>
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"
#include "protocol/a7105_common.h"
#include "services/telemetry.h"

enum { FORMAT_H107 = 0, FORMAT_H301, FORMAT_H501 };
enum { TELEM_ON = 0, TELEM_OFF };
enum { OPT_FORMAT = 0, OPT_VTX_FREQ, OPT_TELEMETRY, OPT_FREQ_TUNE };

static const char *const hubsan4_opts[] = {
    "Format", "H107", "H301", "H501", NULL,
    "vTX MHz", "5645", "5945", "5", NULL,
    "Telemetry", "On", "Off", NULL,
    "Freq Tune", "-300", "300", "655361", NULL,     // steps 1 and 10
    NULL,
};

#define VTX_DEFAULT_MHZ 5885
#define BIND_ID_A 0x55201041        // the bind ID every receiver listens on first
#define BIND_ID_B 0xAA201041        // the bind ID of the newer receivers' handshake
#define TXID 0xDB042679             // the transmitter identifier "H107" packets carry
#define BIND_ROUNDS_PER_ID 20       // failed bind rounds before the other bind ID is tried
#define FIRST_CALL_US 10000
#define BIND_SEND_US 3000
#define BIND_LISTEN_US 4500
#define BIND_REPLY_US 500
#define BIND_CONFIRM_US 15000
#define BIND_DONE_US 28000
#define DATA_SEND_US 3000           // a data packet, then seven listening slots: 10 ms a packet
#define DATA_SLOT_US 1000
#define DATA_SLOTS 8
#define STARTUP_PACKETS 100         // data packets with the start-up markers

// The steps of the cycle (state): 0, 2, 4, 6 send a bind packet, with WAIT_WRITE set while it is
// leaving the chip; 1, 3, 5 read the receiver's replies; 7 waits for the receiver's confirmation;
// DATA_FIRST to DATA_LAST send the data packets, round and round.
enum { DATA_FIRST = 8, DATA_LAST = 12 };
#define WAIT_WRITE 0x80

static const u8 allowed_ch[12] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130};
static const u8 telempkt[] = {TELEMID_DEVO_VOLT1, 0};

static u8 packet[16];
static u8 channel;
static u16 vtx_freq;
static u32 sessionid;
static u8 state;
static u8 packet_count;
static u8 bind_count;
static u32 id_data;
static s16 freq_offset;
static u8 txState;
static u8 rfMode;
static u16 delay;
static u8 h501_packet;
static u8 handshake_counter;

static int format(void)
{
    return Model.proto_opts[OPT_FORMAT];
}

static void repair_vtx(void)
{
    if (Model.proto_opts[OPT_VTX_FREQ] == 0)
        Model.proto_opts[OPT_VTX_FREQ] = VTX_DEFAULT_MHZ;
}

static void apply_freq_tune(void)
{
    freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
}

// The chip set-up; 1 when the IF and VCO calibrations passed.
static int hubsan_init(void)
{
    A7105_WriteID(BIND_ID_A);
    A7105_WriteReg(A7105_01_MODE_CONTROL, 0x63);    // auto RSSI, auto IF, FIFO mode
    A7105_WriteReg(A7105_03_FIFOI, 0x0F);           // 16-byte packets
    A7105_WriteReg(A7105_0D_CLOCK, 0x05);
    A7105_WriteReg(A7105_0E_DATA_RATE, 0x04);
    A7105_WriteReg(A7105_15_TX_II, 0x2B);
    A7105_WriteReg(A7105_18_RX, 0x62);
    A7105_WriteReg(A7105_19_RX_GAIN_I, 0x80);
    A7105_WriteReg(A7105_1C_RX_GAIN_IV, 0x0A);
    A7105_WriteReg(A7105_1F_CODE_I, 0x07);
    A7105_WriteReg(A7105_20_CODE_II, 0x17);
    A7105_WriteReg(A7105_29_RX_DEM_TEST_I, 0x47);
    A7105_Strobe(A7105_STANDBY);

    A7105_WriteReg(A7105_02_CALC, 0x01);            // IF filter
    if (!A7105COMMON_WaitCalibration() || (A7105_ReadReg(A7105_22_IF_CALIB_I) & 0x10))
        return 0;
    A7105_WriteReg(A7105_0F_PLL_I, 0x00);           // VCO at channel 0
    A7105_WriteReg(A7105_02_CALC, 0x02);
    if (!A7105COMMON_WaitCalibration() || (A7105_ReadReg(A7105_25_VCO_SBCAL_I) & 0x08))
        return 0;
    A7105_WriteReg(A7105_0F_PLL_I, 0xA0);           // and at channel 160: read, not checked
    A7105_WriteReg(A7105_02_CALC, 0x02);
    A7105COMMON_WaitCalibration();
    A7105_ReadReg(A7105_25_VCO_SBCAL_I);

    A7105_SetTxRxMode(RF_MODE_TX);
    A7105_SetPower((int)Model.tx_power);
    apply_freq_tune();
    A7105_Strobe(A7105_STANDBY);
    return 1;
}

// Byte 15 makes the 16 bytes sum to 0 modulo 256.
static u8 checksum(const u8 *p)
{
    u8 sum = 0;
    for (int i = 0; i < 15; i++)
        sum = (u8)(sum + p[i]);
    return (u8)(256 - sum);
}

static void put_u32(u8 *p, u32 v)
{
    p[0] = (u8)(v >> 24);
    p[1] = (u8)(v >> 16);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
}

static void hubsan_build_bind_packet(u8 type)
{
    if (state <= 5)
        handshake_counter = 0;
    memset(packet, 0, sizeof(packet));
    packet[0] = type;
    packet[1] = channel;
    put_u32(&packet[2], sessionid);
    if (id_data == BIND_ID_A && format() != FORMAT_H501) {
        static const u8 magic[5] = {0x08, 0xE4, 0xEA, 0x9E, 0x50};
        memcpy(&packet[6], magic, sizeof(magic));
        put_u32(&packet[11], TXID);
    } else {
        if (state >= 2) {
            packet[7] = 0x62;
            packet[8] = 0x16;
        }
        if (state == 6)
            packet[2] = handshake_counter++;
    }
    packet[15] = checksum(packet);
}

// Channel ch (from 1) as 0..255 with 128 at the centre.
static u8 stick(int ch)
{
    s32 v = 128 + Channels[ch - 1] * 128 / 10000;
    return (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
}

static int on(int ch)
{
    return Channels[ch - 1] > 0;
}

static void hubsan_build_packet(void)
{
    memset(packet, 0, sizeof(packet));
    u16 vtx = (u16)Model.proto_opts[OPT_VTX_FREQ];
    if (vtx != vtx_freq || packet_count == STARTUP_PACKETS) {
        vtx_freq = vtx;
        packet[0] = 0x40;
        packet[1] = (u8)(vtx_freq >> 8);
        packet[2] = (u8)vtx_freq;
        packet[3] = 0x82;
        packet_count++;
        h501_packet = 0;
    } else {
        packet[0] = 0x20;
        packet[2] = stick(3);               // throttle
    }
    packet[4] = (u8)~stick(4);              // rudder
    packet[6] = (u8)~stick(2);              // elevator
    packet[8] = stick(1);                   // aileron

    if (format() == FORMAT_H107 && id_data == BIND_ID_A) {
        if (packet_count < STARTUP_PACKETS) {
            packet[9] = 0x0E;
            packet_count++;
        } else {
            packet[9] = (u8)(0x02 | (on(5) ? 0x04 : 0) | (on(6) ? 0x08 : 0) | (on(8) ? 0x01 : 0));
        }
        packet[10] = 0x64;
        put_u32(&packet[11], TXID);
    } else if (format() == FORMAT_H301) {
        if (packet_count < STARTUP_PACKETS) {
            packet[9] = 0x02;
            packet_count++;
        } else {
            packet[9] = (u8)((on(5) ? 0x10 : 0) | (on(6) ? 0x02 : 0) | (on(8) ? 0x01 : 0) |
                             (on(10) ? 0x40 : 0));
        }
        packet[10] = 0x18;
        packet[12] = 0x5C;
        packet[14] = 0xF6;
    } else {                                // "H501", or "H107" on the second bind ID
        int h501 = format() == FORMAT_H501;
        packet[3] = packet[5] = packet[7] = h501 ? 0x00 : 0x64;
        if (h501) {
            packet[9] = (u8)((on(5) ? 0x06 : 0x02) | (on(8) ? 0x01 : 0) | (on(13) ? 0x08 : 0) |
                             (on(10) ? 0x20 : 0) | (on(11) ? 0x80 : 0) | (on(9) ? 0x40 : 0));
            s32 ch12 = Channels[11];
            packet[11] = (u8)(0x40 | (ch12 < 0 ? 0x01 : ch12 > 0 ? 0x03 : 0x02));
            packet[13] = (u8)((on(9) ? 0x02 : 0) | (on(6) ? 0x08 : 0) | (on(7) ? 0x01 : 0));
        } else {
            packet[9] = (u8)((on(8) ? 0x07 : 0x06) | (on(9) ? 0x08 : 0));
            packet[10] = 0x19;
            packet[12] = 0x5C;
            packet[13] = (u8)((on(6) ? 0x80 : 0) | (on(7) ? 0x01 : 0));
            packet[14] = 0x49;
        }
        if (packet_count < STARTUP_PACKETS) {   // sticks centred, throttle at mid-scale
            packet[2] = packet[4] = packet[6] = packet[8] = 0x80;
            packet[9] = 0x06;
            packet[13] = 0x00;
            packet_count++;
        }
        if (h501) {
            h501_packet++;
            if (h501_packet == 10) {
                memset(packet, 0, sizeof(packet));
                packet[0] = 0xE8;
            } else if (h501_packet == 20) {
                memset(packet, 0, sizeof(packet));
                packet[0] = 0xE9;
                h501_packet = 0;
            }
        }
    }
    packet[15] = checksum(packet);
}

// A battery reply: kind 0xE1 or 0xE7 with a right checksum; byte 13 in tenths of a volt.
static void hubsan_update_telemetry(void)
{
    if ((packet[0] != 0xE1 && packet[0] != 0xE7) || packet[15] != checksum(packet))
        return;
    Telemetry.value[TELEMID_DEVO_VOLT1] = packet[13];
    for (int i = 0; telempkt[i]; i++)
        TELEMETRY_SetUpdated(telempkt[i]);
}

static void end_binding(void)
{
    state = DATA_FIRST;
    A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
    PROTOCOL_SetBindState(0);
}

static int mode_busy(void)
{
    return A7105_ReadReg(A7105_00_MODE) & 0x01;
}

// One data-phase slot: the packet in slot 0, listening for telemetry in slots 1-7.
static u16 data_slot(void)
{
    if (txState == 0) {
        rfMode = A7105_TX;
        if (state == DATA_FIRST)
            A7105_SetPower((int)Model.tx_power);
        hubsan_build_packet();
        A7105_Strobe(A7105_STANDBY);
        u8 ch = channel;
        if (state == DATA_LAST && format() == FORMAT_H107 && id_data == BIND_ID_A)
            ch = (u8)(channel + 0x23);
        A7105_WriteData(packet, 16, ch);
        state = state == DATA_LAST ? (u8)DATA_FIRST : (u8)(state + 1);
        delay = DATA_SEND_US;
    } else {
        if (Model.proto_opts[OPT_TELEMETRY] == TELEM_ON) {
            if (rfMode == A7105_TX) {
                for (int i = 0; i < 10; i++) {
                    if (!mode_busy()) {
                        A7105_SetTxRxMode(RF_MODE_RX);
                        A7105_Strobe(A7105_RX);
                        rfMode = A7105_RX;
                        break;
                    }
                }
            }
            if (rfMode == A7105_RX) {
                for (int i = 0; i < 10; i++) {
                    if (!mode_busy()) {
                        A7105_ReadData(packet, 16);
                        hubsan_update_telemetry();
                        A7105_Strobe(A7105_RX);
                        break;
                    }
                }
            }
        }
        delay = DATA_SLOT_US;
    }
    if (++txState == DATA_SLOTS) {
        A7105_SetTxRxMode(RF_MODE_TX);
        txState = 0;
    }
    return delay;
}

static u16 hubsan_cb(void)
{
    A7105COMMON_FollowTune(&freq_offset, Model.proto_opts[OPT_FREQ_TUNE]);
    switch (state) {
    case 0:
        if (++bind_count == BIND_ROUNDS_PER_ID && format() != FORMAT_H501) {
            id_data = id_data == BIND_ID_A ? BIND_ID_B : BIND_ID_A;
            A7105_WriteID(id_data);
            bind_count = 0;
        }
        // fall through
    case 2:
    case 4:
    case 6: {
        static const u8 types[4] = {1, 3, 1, 9};
        hubsan_build_bind_packet(types[state / 2]);
        A7105_Strobe(A7105_STANDBY);
        A7105_WriteData(packet, 16, channel);
        state |= WAIT_WRITE;
        return BIND_SEND_US;
    }
    case 0 | WAIT_WRITE:
    case 2 | WAIT_WRITE:
    case 4 | WAIT_WRITE:
    case 6 | WAIT_WRITE:
        for (int i = 0; i < 20 && mode_busy(); i++) {
        }
        A7105_SetTxRxMode(RF_MODE_RX);
        A7105_Strobe(A7105_RX);
        state &= (u8)~WAIT_WRITE;
        if (id_data == BIND_ID_B && state == 6 && packet[2] == 9)
            end_binding();
        else
            state++;
        return BIND_LISTEN_US;
    case 1:
    case 3:
    case 5:
        A7105_SetTxRxMode(RF_MODE_TX);
        if (mode_busy()) {                  // no reply: start the handshake again
            state = 0;
            return BIND_LISTEN_US;
        }
        A7105_ReadData(packet, 16);
        state++;
        if (state == 4)                    // the receiver's ID, from now on the chip's
            A7105_WriteID((u32)packet[2] << 24 | (u32)packet[3] << 16 | (u32)packet[4] << 8 | packet[5]);
        return BIND_REPLY_US;
    case 7:
        A7105_SetTxRxMode(RF_MODE_TX);
        if (!mode_busy()) {
            A7105_ReadData(packet, 16);
            if (packet[1] == 9 && id_data == BIND_ID_A) {
                end_binding();
                return BIND_DONE_US;
            }
        }
        state = 6;
        return BIND_CONFIRM_US;
    default:
        return data_slot();
    }
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    if (!A7105COMMON_SetUp(hubsan_init))
        return;
    u32 s = PROTOCOL_FixedIdStir(0xB2C54A2F);
    sessionid = s;
    channel = allowed_ch[s % 12];
    id_data = BIND_ID_A;
    txState = 0;
    rfMode = A7105_TX;
    h501_packet = 0;
    handshake_counter = 0;
    if (!bind && format() != FORMAT_H107) {
        state = DATA_FIRST;
        A7105_WriteID(sessionid);
        A7105_WriteReg(A7105_1F_CODE_I, 0x0F);
        PROTOCOL_SetBindState(0);
    } else {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = 0;
    }
    vtx_freq = 0;
    packet_count = 0;
    bind_count = 0;
    repair_vtx();
    CLOCK_StartTimer(FIRST_CALL_US, hubsan_cb);
}

intptr_t HUBSAN_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return A7105_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return format() == FORMAT_H107;
    case PROTO_CMD_NUM_CHANNELS:
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 13;
    case PROTO_CMD_GET_OPTIONS: repair_vtx(); return (intptr_t)hubsan4_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return Model.proto_opts[OPT_TELEMETRY] == TELEM_ON ? 1 : 0;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_DEVO;
    default: return 0;
    }
}
