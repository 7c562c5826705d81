// J6Pro on the CYRF6936: a two-way bind handshake, then frames of four data packets carrying eight
// channels at 10 bits over three quiet channels. The timer callback runs in the timer handler: it
// builds packets from Channels and talks to the chip driver, nothing else.
#include <string.h>
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/spi.h"
#include "misc.h"
#include "target.h"

// A single timer callback drives the link as a state machine: each call does one step on the chip,
// sets the next state and returns the delay before the next call. Binding sends a request,
// listens, and repeats until a reply carries this transmitter's ID, then sends a run of answers. A
// start without binding enters at J6_BIND_DONE, where both routes meet to pick channels and load
// the data-phase codes. Bind packets, replies and data packets share one buffer. The ID must be
// read before the timer starts, since the bind packet, SOP code and CRC seed all come from it.
static const u8 bind_sop_code[8] = {0x62, 0xDF, 0xC1, 0x49, 0xDF, 0xB1, 0xC0, 0x49};
static const u8 data_code[16] = {0x02, 0xF9, 0x93, 0x97, 0x02, 0xFA, 0x5C, 0xE3,
                                 0x01, 0x2B, 0xF1, 0xDB, 0x01, 0x32, 0xBE, 0x6F};
// The SOP codes of the data phase: the ten DEVO codes, one of J6Pro's own, and DEVO codes 0-7 with
// their two 4-byte halves exchanged.
#define J6PRO_NUM_SOPCODES 19
static const u8 sopcode_10[8] = {0x82, 0xC7, 0x90, 0x36, 0x21, 0x03, 0xFF, 0x17};

// The index must stay below J6PRO_NUM_SOPCODES. Indexes 11 to 18 map to DEVO codes 0 to 7: 18 - 10
// - 1 = 7.
static void config_sop_code(unsigned i)
{
    if (i < DEVO_NUM_SOPCODES) {
        CYRF_ConfigSOPCode(DEVO_sopcodes[i]);
    } else if (i == DEVO_NUM_SOPCODES) {
        CYRF_ConfigSOPCode(sopcode_10);
    } else {
        const u8 *c = DEVO_sopcodes[i - DEVO_NUM_SOPCODES - 1];
        const u8 swapped[8] = {c[4], c[5], c[6], c[7], c[0], c[1], c[2], c[3]};
        CYRF_ConfigSOPCode(swapped);
    }
}

// Bind handshake and data frame timing (µs): four packets every 24.55 ms.
#define BIND_SEND_US 3000
#define BIND_LISTEN_US 30000
#define BIND_REPLY_US 2000
#define BIND_RETRY_US 500
#define BIND_ANSWER_US 4600
#define DATA_GAP_US 3550
#define DATA_FRAME_END_US 13900
#define FIRST_CALL_US 2400
#define TX_COMPLETE_POLLS 21

// The unnamed values 5 to 9 are used too: the callback counts from J6_BIND_ANSWER up to
// J6_BIND_DONE, one answer packet per value, six in all.
enum { J6_BIND = 0, J6_BIND_SEND, J6_BIND_WAIT, J6_BIND_REPLY, J6_BIND_ANSWER, J6_BIND_DONE = 10,
       J6_DATA_1, J6_DATA_4 = 14 };

static u8 packet[16];
static u8 state;
static u8 cyrfmfg_id[6];
static u8 radio_ch[3];
static u8 num_channels;

static void cyrf_init(void)
{
    static const u8 init[][2] = {
        {CYRF_28_CLK_EN, 0x02},
        {CYRF_32_AUTO_CAL_TIME, 0x3C},
        {CYRF_35_AUTO_CAL_OFFSET, 0x14},
        {CYRF_1C_TX_OFFSET_MSB, 0x05},
        {CYRF_1B_TX_OFFSET_LSB, 0x55},
        {CYRF_06_RX_CFG, 0x4A},
        {CYRF_03_TX_CFG, 0x2F},
        {CYRF_12_DATA64_THOLD, 0x0E},
        {CYRF_10_FRAMING_CFG, 0xEE},
        {CYRF_1F_TX_OVERRIDE, 0x00},
        {CYRF_1E_RX_OVERRIDE, 0x00},
    };
    for (unsigned i = 0; i < ARRAY_SIZE(init); i++)
        CYRF_WriteRegister(init[i][0], init[i][1]);
    CYRF_ConfigDataCode(data_code, 16);
    CYRF_WritePreamble(0x333302);
    CYRF_GetMfgData(cyrfmfg_id);
    // Mixes the model's fixed ID into the first four bytes, lowest byte first, so models with
    // different fixed IDs get different link IDs on the same chip; a fixed ID of 0 leaves the
    // chip's own.
    for (int i = 0; i < 4; i++)
        cyrfmfg_id[i] ^= (u8)(Model.fixed_id >> (8 * i));
}

// Also runs after each refused reply, because reading a reply overwrites the request in the shared
// buffer.
static void cyrf_bindinit(void)
{
    CYRF_SetPower(7);
    CYRF_ConfigSOPCode(bind_sop_code);
    CYRF_ConfigCRCSeed(0x0000);
    packet[0] = 0x01;
    packet[1] = 0x01;
    packet[2] = 0x56;
    memcpy(&packet[3], cyrfmfg_id, 6);
}

static void cyrf_datainit(void)
{
    const u8 *m = cyrfmfg_id;
    // The cast wraps the sum to 0..255 before the modulo. A sum of -1 becomes 255 and gives index
    // 8; without the cast the remainder could be negative and turn into a huge unsigned index.
    config_sop_code(((u8)(m[0] + m[1] + m[2] + m[3] - m[5])) % J6PRO_NUM_SOPCODES);
    u8 hi = (u8)(m[2] + m[3] - m[4] + m[5]);
    u8 lo = (u8)(m[1] - m[4] + m[5]);
    CYRF_ConfigCRCSeed((u16)((hi << 8) | lo));
}

// Bytes 1 to 12 hold the low 8 bits of each channel and bytes 13 to 15 the top two bits, four
// channels to a byte. Slots above num_channels send 0xFF with zero top bits.
static void build_data_packet(void)
{
    u32 upper = 0;
    packet[0] = 0xAA;
    for (int c = 1; c <= 12; c++) {
        if (c > num_channels) {
            packet[c] = 0xFF;
            continue;
        }
        // Centre gives 512 and -10000 gives 0, while +10000 gives 1024 and is clamped to 1023 to
        // fit 10 bits. At +5000 the value is 768 (0x300): low byte 0x00, top bits 3.
        s32 v = 512 + (s32)((s64)Channels[c - 1] * 512 / 10000);
        if (v < 0)
            v = 0;
        if (v > 1023)
            v = 1023;
        packet[c] = (u8)(v & 0xFF);
        upper |= (u32)((v >> 8) & 0x03) << (2 * (c - 1));
    }
    packet[13] = (u8)(upper & 0xFF);
    packet[14] = (u8)((upper >> 8) & 0xFF);
    packet[15] = (u8)((upper >> 16) & 0xFF);
}

static u16 j6pro_cb(void)
{
    switch (state) {
    case J6_BIND:
        cyrf_bindinit();
        // fall through
    case J6_BIND_SEND:
        CYRF_ConfigRFChannel(0x52);
        CYRF_SetTxRxMode(RF_MODE_TX);
        CYRF_WriteDataPacketLen(packet, 9);
        state = J6_BIND_WAIT;
        return BIND_SEND_US;
    case J6_BIND_WAIT:
        // The poll count is bounded so that a chip that never reports completion cannot hang the
        // timer handler; the break leaves only this loop.
        for (int i = 0; i < TX_COMPLETE_POLLS; i++)
            if (CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS) & 0x06)
                break;
        CYRF_ConfigRFChannel(0x53);
        CYRF_SetTxRxMode(RF_MODE_RX);
        CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x80);
        state = J6_BIND_REPLY;
        return BIND_LISTEN_US;
    case J6_BIND_REPLY:
        if ((CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS) & 0x1A) == 0x1A &&
            CYRF_ReadRegister(CYRF_0A_RX_LENGTH) == 15 && CYRF_ReadRegister(CYRF_09_RX_COUNT) == 15) {
            CYRF_ReadDataPacketLen(packet, 15);
            // The ID must match so that another transmitter's reply is not taken. The accepted
            // reply is sent back with only byte 0 changed.
            if (packet[0] == 0x03 && memcmp(&packet[3], cyrfmfg_id, 6) == 0) {
                packet[0] = 0x05;
                CYRF_ConfigRFChannel(0x54);
                CYRF_SetTxRxMode(RF_MODE_TX);
                state = J6_BIND_ANSWER;
                return BIND_REPLY_US;
            }
        }
        // No good reply: send the bind packet again.
        cyrf_bindinit();
        state = J6_BIND_SEND;
        // A failed round takes 0.5 + 3 + 30 = 33.5 ms, and rounds repeat without limit until a
        // good reply arrives.
        return BIND_RETRY_US;
    case J6_BIND_DONE:
        PROTOCOL_SetBindState(0);
        CYRF_FindBestChannels(radio_ch, 3, 5, 8, 77);
        // Replaces the bind SOP code and CRC seed, and must come before the first data packet,
        // which goes out in this same call.
        cyrf_datainit();
        state = J6_DATA_1;
        // fall through
    case J6_DATA_1:
        CYRF_SetPower((u8)Model.tx_power);
        // Channels are sampled once a frame; the next three calls send this same packet again.
        build_data_packet();
        // fall through
    default:
        if (state >= J6_BIND_ANSWER && state < J6_BIND_DONE) {
            CYRF_WriteDataPacketLen(packet, 15);
            state++;
            return BIND_ANSWER_US;
        }
        // The search finds three channels; the frame's fourth packet goes out again on the first.
        CYRF_ConfigRFChannel(radio_ch[(state - J6_DATA_1) % 3]);
        CYRF_SetTxRxMode(RF_MODE_TX);
        CYRF_WriteDataPacket(packet);
        if (state == J6_DATA_4) {
            state = J6_DATA_1;
            return DATA_FRAME_END_US;
        }
        state++;
        return DATA_GAP_US;
    }
}

static void initialize(int bind)
{
    // The timer stops first because the callback uses the same chip and state that are reset here.
    CLOCK_StopTimer();
    CYRF_Reset();
    cyrf_init();
    num_channels = 8;
    if (bind) {
        state = J6_BIND;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        state = J6_BIND_DONE;
    }
    CLOCK_StartTimer(FIRST_CALL_US, j6pro_cb);
}

intptr_t J6PRO_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CYRF_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS: return 12;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 6;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
