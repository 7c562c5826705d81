// WFLY on the CYRF6936: a bind handshake, then 10-bit channel values in packets hopping over four
// channels, one packet in four carrying the channel list. The timer callback runs in the timer
// handler: it builds packets from Channels and talks to the chip driver, nothing else.
#include <string.h>
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cyrf6936.h"
#include "protocol/spi/spi.h"
#include "misc.h"
#include "target.h"

// Keeps the link going from one timer callback whose phase picks the step. Binding cycles through
// sending, listening and checking the reply until the receiver confirms or the attempts run out;
// both ends lead to the data configuration and then a data packet on every call. initWFLY derives
// ID and channels first and, without a bind, starts at the data configuration. The handshake and
// the data phase share the packet buffer, and during binding it also holds what the next round
// will send.
static const u8 WFLY_sop_bind[8] = {0x5A, 0xCC, 0xAE, 0x46, 0xB6, 0x31, 0xAE, 0x46};
static const u8 WFLY_sop_data[8] = {0xEF, 0x64, 0xB0, 0x2A, 0xD2, 0x8F, 0xB1, 0x2A};
static const u8 WFLY_bind_packet[16] = {0x1C, 0xA7, 0x60, 0x04, 0x04, 0xBF, 0x13, 0x15,
                                        0xC5, 0x40, 0x8A, 0x37, 0xE0, 0xE8, 0x03, 0xA3};
static const u8 WFLY_init_vals[][2] = {
    {CYRF_1D_MODE_OVERRIDE, 0x19},
    {CYRF_32_AUTO_CAL_TIME, 0x3C},
    {CYRF_35_AUTO_CAL_OFFSET, 0x14},
    {CYRF_1B_TX_OFFSET_LSB, 0x55},
    {CYRF_1C_TX_OFFSET_MSB, 0x05},
    {CYRF_06_RX_CFG, 0x4A},
    {CYRF_10_FRAMING_CFG, 0xE8},
    {CYRF_03_TX_CFG, 0x0F},
    {CYRF_0C_XTAL_CTRL, 0xC4},
    {CYRF_0D_IO_CFG, 0x04},
    {CYRF_0F_XACT_CFG, 0x21},
    {CYRF_1E_RX_OVERRIDE, 0x00},    // the data configuration writes these 11
    {CYRF_15_CRC_SEED_LSB, 0x00},
    {CYRF_16_CRC_SEED_MSB, 0x00},
};
#define DATA_INIT_VALS 11

static const char *const wfly_opts[] = {
    "Freq-Fine", "-300", "300", "655361", NULL,     // steps of 1 and 10
    NULL,
};
#define OPT_FREQ_FINE 0

#define BIND_PACKETS 1500
#define BIND_TIME_MS 1500000
#define FIRST_CALL_US 50000
#define BIND_SEND_US 2500
#define LISTEN_US 700
#define REPLY_US 200
#define BOUND_US 10000
#define TX_WAIT_POLLS 50
// The gap after each data packet, by its place in a round of four (5.371 ms).
static const u16 data_gap_us[4] = {1393, 1330, 1555, 1093};

enum { PHASE_BIND_SEND = 0, PHASE_BIND_LISTEN, PHASE_BIND_REPLY, PHASE_DATA_START, PHASE_DATA };

// A data packet of 12 channels: 4 bytes of header, 15 of channel bits, the sum.
static u8 packet[20];
static u8 pkt[16];
static u8 rx_tx_addr[4];
static u8 hopping_frequency[4];
static u8 rf_ch_num;
static u16 bind_counter;
static u32 packet_count;
static u8 phase;
static u8 tx_power;
static s16 fine;
static u8 retry;

static void tune_cyrf(void)
{
    // 1365 is 0x555, the same offset as the 0x55 and 0x05 in WFLY_init_vals, so option 0 changes
    // nothing; +300 gives 1665 = 0x681, written as 0x81 and 0x06. This must follow the table
    // writes, which would undo it.
    u16 v = (u16)(Model.proto_opts[OPT_FREQ_FINE] + 1365);
    CYRF_WriteRegister(CYRF_1B_TX_OFFSET_LSB, (u8)(v & 0xFF));
    CYRF_WriteRegister(CYRF_1C_TX_OFFSET_MSB, (u8)(v >> 8));
}

static void cyrf_bind_config(void)
{
    for (unsigned i = 0; i < ARRAY_SIZE(WFLY_init_vals); i++)
        CYRF_WriteRegister(WFLY_init_vals[i][0], WFLY_init_vals[i][1]);
    CYRF_ConfigSOPCode(WFLY_sop_bind);
    CYRF_ConfigRFChannel(9);
    tune_cyrf();
    CYRF_SetTxRxMode(RF_MODE_TX);
}

static void cyrf_data_config(void)
{
    for (unsigned i = 0; i < DATA_INIT_VALS; i++)
        CYRF_WriteRegister(WFLY_init_vals[i][0], WFLY_init_vals[i][1]);
    // Binding uses seeds of 0; from here on they are the two ID bytes carried by the bind packet.
    // The power follows the table too, as the TX_CFG entry would overwrite it.
    CYRF_WriteRegister(CYRF_15_CRC_SEED_LSB, rx_tx_addr[2]);
    CYRF_WriteRegister(CYRF_16_CRC_SEED_MSB, rx_tx_addr[3]);
    CYRF_ConfigSOPCode(WFLY_sop_data);
    tx_power = (u8)Model.tx_power;
    CYRF_SetPower(tx_power);
    tune_cyrf();
    CYRF_SetTxRxMode(RF_MODE_TX);
}

// Waits for the transmit bit to clear. The poll limit keeps the timer handler from hanging if it
// never does.
static void wait_transmitter(void)
{
    for (int i = 0; i < TX_WAIT_POLLS; i++)
        if (!(CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80))
            break;
}

static u8 sum(const u8 *data, int len)
{
    u8 s = 0;
    for (int i = 0; i < len; i++)
        s = (u8)(s + data[i]);
    return s;
}

static u16 send_data_packet(void)
{
    packet_count++;
    packet[0] = rx_tx_addr[2];
    packet[1] = rx_tx_addr[3];
    int len;
    // Every fourth packet goes out on hopping_frequency[3], the channel announced in byte 7 of the
    // bind packet, and lists the other three, which initWFLY draws anew at each start.
    if ((packet_count & 3) == 3) {
        const u8 list[8] = {0x70, 0x04, 0x00, 0x04, hopping_frequency[0], hopping_frequency[0],
                            hopping_frequency[1], hopping_frequency[2]};
        memcpy(&packet[2], list, sizeof(list));
        len = 10;
    } else {
        int n = Model.num_channels < 4 ? 4 : Model.num_channels > 12 ? 12 : Model.num_channels;
        packet[2] = (u8)(n - 3);
        packet[3] = (u8)((packet_count >> 2) & 0x3F);
        // 10 bits a channel, lowest bit first, from bit 6 of byte 3 on.
        unsigned bit = 3 * 8 + 6;
        // The loop below only sets bits, so old ones must go first; byte 3 already has its bits 6
        // and 7 at 0.
        memset(&packet[4], 0, sizeof(packet) - 4);
        for (int k = 0; k < n; k++) {
            // Below about -143 % or above +150 % the value would leave its 10 bits: hold it at the ends.
            s32 c = Channels[k] * 348 / 10000 + 499;
            // 10000 gives 348 + 499 = 847, and -10000 gives 151.
            u16 v = (u16)(c < 0 ? 0 : c > 1023 ? 1023 : c);
            for (int b = 0; b < 10; b++, bit++)
                if (v & (1 << b))
                    packet[bit / 8] |= (u8)(1 << (bit % 8));
        }
        // Rounds up to whole bytes: 4 channels end at bit 70 and take 9 bytes, 12 end at bit 150
        // and take 19, which puts the sum in the last of packet's 20 bytes.
        len = (int)((bit + 7) / 8);
    }
    packet[len] = sum(packet, len);
    if (tx_power != Model.tx_power) {
        tx_power = (u8)Model.tx_power;
        CYRF_SetPower(tx_power);
    }
    if (fine != Model.proto_opts[OPT_FREQ_FINE]) {
        fine = Model.proto_opts[OPT_FREQ_FINE];
        tune_cyrf();
    }
    CYRF_ConfigRFChannel(hopping_frequency[packet_count & 3]);
    CYRF_WriteDataPacketLen(packet, (u8)(len + 1));
    return data_gap_us[packet_count & 3];
}

static u16 WFLY_callback(void)
{
    switch (phase) {
    case PHASE_BIND_SEND:
        CYRF_SetTxRxMode(RF_MODE_TX);
        CYRF_WriteDataPacket(packet);
        phase = PHASE_BIND_LISTEN;
        // An unanswered round lasts 2500 + 10 * 700 + 200 = 9700 µs, so 1500 of them take about
        // 14.6 s. Running out still starts the data phase, with the same ID.
        if (--bind_counter == 0) {
            PROTOCOL_SetBindState(0);
            phase = PHASE_DATA_START;
        }
        return BIND_SEND_US;
    case PHASE_BIND_LISTEN:
        wait_transmitter();
        CYRF_SetTxRxMode(RF_MODE_RX);
        CYRF_WriteRegister(CYRF_05_RX_CTRL, 0x83);
        retry = 10;
        phase = PHASE_BIND_REPLY;
        return LISTEN_US;
    case PHASE_BIND_REPLY: {
        // Bit 1 means complete and bit 0 an error. They may not appear at the same moment, so a
        // completion without an error is read once more.
        u8 status = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
        if ((status & 0x03) == 0x02)
            status |= CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
        CYRF_WriteRegister(CYRF_07_RX_IRQ_STATUS, 0x80);
        if ((status & 0x07) == 0x02 && CYRF_ReadRegister(CYRF_09_RX_COUNT) == 16) {
            CYRF_ReadDataPacketLen(pkt, 16);
            // A reply counts only if its sum is right and at least 10 of its first 15 bytes equal
            // what was sent. Byte 2 at 100 ends the binding; otherwise the reply itself becomes
            // the next packet to send. After a reply that fails, the old packet is repeated.
            int same = 0;
            for (int i = 0; i < 15; i++)
                same += pkt[i] == packet[i];
            if (pkt[15] == sum(pkt, 15) && same >= 10) {
                if (pkt[2] == 100) {
                    PROTOCOL_SetBindState(0);
                    phase = PHASE_DATA_START;
                    return BOUND_US;
                }
                memcpy(packet, pkt, sizeof(pkt));
            }
            phase = PHASE_BIND_SEND;
            return REPLY_US;
        }
        // Polls on while no error or overrun shows. retry starts at 10, and the tenth empty poll
        // falls through to the abort, which ends reception before the next transmission.
        if (!(status & 0x85) && retry-- != 1)
            return LISTEN_US;
        CYRF_WriteRegister(CYRF_29_RX_ABORT, 0x20);
        CYRF_WriteRegister(CYRF_0F_XACT_CFG, 0x21);
        CYRF_WriteRegister(CYRF_29_RX_ABORT, 0x00);
        phase = PHASE_BIND_SEND;
        return REPLY_US;
    }
    case PHASE_DATA_START:
        cyrf_data_config();
        packet_count = 0;
        phase = PHASE_DATA;
        // fall through
    default:
        wait_transmitter();
        return send_data_packet();
    }
}

static void initWFLY(int bind)
{
    CLOCK_StopTimer();
    u32 s = PROTOCOL_FixedIdStir(PROTOCOL_SerialStir(0xB2C54A2F));
    for (int k = 1; k < 4; k++)
        rx_tx_addr[k] = (u8)(s >> (8 * k));
    // c runs from 10 to 23 without multiples of 3 (a drawn 15 becomes 16), while rf_ch_num is 12,
    // 15, 18 or 21, so the two never coincide. The other two lie higher, at 40 to 53 and 55 to 68.
    u8 c = (u8)(rand32() % 14 + 10);
    if (c % 3 == 0)
        c++;
    rf_ch_num = (u8)((rx_tx_addr[1] & 3) * 3 + 12);
    hopping_frequency[0] = c;
    hopping_frequency[1] = (u8)(c + 30);
    hopping_frequency[2] = (u8)(c + 45);
    hopping_frequency[3] = rf_ch_num;
    CYRF_Reset();
    fine = Model.proto_opts[OPT_FREQ_FINE];
    if (bind) {
        bind_counter = BIND_PACKETS;
        cyrf_bind_config();
        memcpy(packet, WFLY_bind_packet, sizeof(WFLY_bind_packet));
        packet[5] = rx_tx_addr[2];
        packet[6] = rx_tx_addr[3];
        packet[7] = rf_ch_num;
        // The sum comes last because bytes 5 to 7 have just changed.
        packet[15] = sum(packet, 15);
        PROTOCOL_SetBindState(BIND_TIME_MS);
        phase = PHASE_BIND_SEND;
    } else {
        phase = PHASE_DATA_START;
    }
    CLOCK_StartTimer(FIRST_CALL_US, WFLY_callback);
}

intptr_t WFLY_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initWFLY(0); return 0;
    case PROTO_CMD_BIND: initWFLY(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CYRF_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS: return 9;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 9;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)wfly_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
