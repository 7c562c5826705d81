// The FlySky AFHDS protocol ("Flysky") on the A7105: one-way, 8 channels in 21-byte packets every
// 1510 µs, hopping over 16 channels chosen from the transmitter ID, with the extension bits some toy
// receivers read ("WLToys ext."). Without a fixed ID it binds by itself at every start.
// Its timer callback runs in the timer handler: no allocation, no printing, no locks.
#include <stddef.h>
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"
#include "protocol/a7105_common.h"

// FLYSKY_Cmds starts or stops the protocol, and initialize prepares the shared statics that the
// timer callback then works from. The ID yields the hop table, and the callback rebuilds one
// packet buffer per tick, first for binding if needed and then for data on the hop channels.
// Period, chip registers and hop table are fixed at start, while the packet builder reads the
// extension option afresh each time. The timer has to be stopped before any of this state is
// reset.
enum { EXT_OFF = 0, EXT_V9X9, EXT_V6X6, EXT_V912, EXT_CX20 };
enum { OPT_WLTOYS = 0, OPT_FREQ_TUNE };

// One type byte, four ID bytes and eight 16-bit channel values: 1 + 4 + 16 = 21.
#define PACKET_LEN 21
#define BIND_CHANNEL 1
#define BIND_PACKETS 2500       // 3.8 s of bind packets at the normal period
#define PERIOD_US 1510
#define PERIOD_CX20_US 3984
#define FIRST_DELAY_US 2400

// The order of entries must match the OPT_ enum, and the WLToys choices must match the EXT_ enum,
// because the stored option value is compared with those constants.
static const char *const flysky_opts[] = {
    "WLToys ext.", "Off", "V9x9", "V6x6", "V912", "CX20", NULL,
    "Freq Tune", "-300", "300", "655361", NULL,     // steps 1 and 10
    NULL,
};

// Register values from 0x00 on; 0xFF is not written (0x00 would reset the chip, 0x05/0x06 are the
// FIFO and the ID).
static const u8 A7105_regs[] = {
    0xFF, 0x42, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x21, 0x05, 0x00, 0x50,
    0x9E, 0x4B, 0x00, 0x02, 0x16, 0x2B, 0x12, 0x00, 0x62, 0x80, 0x80, 0x00, 0x0A, 0x32, 0xC3, 0x0F,
    0x13, 0xC3, 0x00, 0xFF, 0x00, 0x00, 0x3B, 0x00, 0x17, 0x47, 0x80, 0x03, 0x01, 0x45, 0x18, 0x00,
    0x01, 0x0F, 0xFF,
};

// Hop rows: each byte holds two channel numbers 1-8 (high nibble first).
static const u8 tx_channels[8][4] = {
    {0x12, 0x34, 0x56, 0x78}, {0x18, 0x27, 0x36, 0x45}, {0x41, 0x82, 0x36, 0x57}, {0x84, 0x13, 0x65, 0x72},
    {0x87, 0x64, 0x15, 0x32}, {0x76, 0x84, 0x13, 0x52}, {0x71, 0x62, 0x84, 0x35}, {0x71, 0x86, 0x43, 0x52},
};

// The V912's frame sequence, sent in byte 17.
static const u8 v912_sequence[10] = {20, 49, 64, 73, 73, 73, 73, 73, 73, 73};

static u32 id;
static u8 packet[PACKET_LEN];
static s16 counter;                 // bind packets left
static u16 packet_period;
static u8 hopping_frequency[16];
static u8 hopping_frequency_no;
static u32 tx_power;
static s16 freq_offset;
static u8 v912_counter;

// A stored value outside the enum counts as EXT_OFF.
static u8 extension(void)
{
    s16 v = Model.proto_opts[OPT_WLTOYS];
    return v >= EXT_OFF && v <= EXT_CX20 ? (u8)v : (u8)EXT_OFF;
}

// Register table, ID and the IF and VCO calibrations; 1 when the chip calibrated.
static int flysky_init(void)
{
    A7105_WriteID(0x5475C52A);
    for (unsigned i = 0; i < sizeof(A7105_regs); i++) {
        u8 v = A7105_regs[i];
        // CX20 replaces three table values on the way to the chip, so the table itself stays const
        // and shared.
        if (extension() == EXT_CX20) {
            if (i == A7105_0E_DATA_RATE)
                v = 0x01;
            else if (i == A7105_1F_CODE_I)
                v = 0x1F;
            else if (i == A7105_20_CODE_II)
                v = 0x1E;
        }
        if (v != 0xFF)
            A7105_WriteReg((u8)i, v);
    }
    A7105_Strobe(A7105_STANDBY);

    u8 vco_band[2];
    if (!A7105COMMON_CalibrateIfVco(vco_band))
        return 0;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x08);
    A7105_SetTxRxMode(RF_MODE_TX);
    A7105_SetPower((int)Model.tx_power);
    A7105_Strobe(A7105_STANDBY);
    return 1;
}

// The bytes of the transmitter record that identify it: its wiring and its ID.
static u32 transmitter_crc(void)
{
    size_t from = offsetof(struct Transmitter, module_enable);
    size_t to = offsetof(struct Transmitter, txid) + sizeof(Transmitter.txid);
    return Crc((const u8 *)&Transmitter + from, (u32)(to - from));
}

// Without a fixed ID the whole model record is hashed, so editing the model can give another ID at
// the next start.
static void calc_id_and_hops(void)
{
    if (Model.fixed_id)
        id = Model.fixed_id;
    else
        id = (Crc(&Model, sizeof(Model)) + transmitter_crc()) % 999999;
    // Keeps the second nibble at 9 or below: 0xB5 becomes 0x45. That nibble is subtracted from the
    // channels below, and the lowest, 10, must stay above 0.
    if ((id & 0xF0) >= 0xA0)
        id -= 0x70;

    u8 row = id & 0x0F, offset = (id >> 4) & 0x0F;
    // Each table digit gives two channels 80 apart, and an odd row number stores the list
    // backwards. An ID ending in 0x23 has row 3 and offset 2, so it reads table row 1 (0x18 first)
    // and puts 8, 88, 78, 158 in slots 15, 14, 13, 12.
    for (int i = 0; i < 16; i++) {
        u8 b = tx_channels[row >> 1][i >> 2];
        u8 v = (u8)(((i & 2) ? (b & 0x0F) : (b >> 4)) * 10);
        if (i & 1)
            v += 80;
        // The replacements are not multiples of ten, so they cannot collide with the other
        // channels, which all shift by the same offset.
        if (extension() == EXT_CX20) {
            if (v == 10)
                v = 65;
            else if (v == 160)
                v = offset <= 3 ? 55 : offset <= 8 ? 45 : 41;
        }
        hopping_frequency[(row & 1) ? 15 - i : i] = (u8)(v - offset);
    }
}

static int on(int ch)      // channel ch (from 1) is above centre
{
    return Channels[ch - 1] > 0;
}

// Must run after the channel values are written: it ORs flags into the unused high bits of bytes
// 10 and 12 (channels 3 and 4), and some modes overwrite later channels.
static void add_extension_bits(void)
{
    switch (extension()) {
    case EXT_V9X9:
        if (on(5)) packet[12] |= 0x20;
        if (on(6)) packet[10] |= 0x40;
        if (on(7)) packet[10] |= 0x80;
        if (on(8)) packet[12] |= 0x10;
        break;
    case EXT_V6X6: {
        packet[13] = 0x03;
        packet[14] = 0x00;
        if (on(5)) packet[14] |= 0x40;
        if (on(6)) packet[14] |= 0x80;
        if (on(7)) packet[14] |= 0x10;
        if (on(8)) packet[14] |= 0x01;
        // Channels 9-12 count only if the model has them; otherwise their flags stay clear.
        if (Model.num_channels > 8 && on(9)) {
            packet[13] |= 0x80;
            packet[14] |= 0x20;
        }
        if (Model.num_channels > 9 && on(10)) packet[14] |= 0x08;
        if (Model.num_channels > 10 && on(11)) packet[14] |= 0x04;
        if (Model.num_channels > 11 && on(12)) packet[14] |= 0x02;
        static const u8 tail[6] = {0x10, 0x10, 0xAA, 0xAA, 0x60, 0x02};
        for (int i = 0; i < 6; i++)
            packet[15 + i] = tail[i];
        break;
    }
    case EXT_V912:
        // Advances before use, so the first packet after a start sends entry 1. Entry 0 comes
        // every tenth packet, marked by 0x02 in byte 18.
        v912_counter = (u8)((v912_counter + 1) % 10);
        packet[12] |= 0x20;
        packet[13] = 0x00;
        packet[14] = 0x00;
        if (on(5)) packet[14] |= 0x80;
        if (on(6)) packet[14] |= 0x40;
        packet[15] = 0x27;
        packet[16] = 0x03;
        packet[17] = v912_sequence[v912_counter];
        packet[18] = v912_counter == 0 ? 0x02 : 0x00;
        packet[19] = 0x00;
        packet[20] = 0x00;
        break;
    case EXT_CX20:
        packet[19] = 0x00;
        // The high nibble is the hop slot this packet is sent on, for example 0x3A for slot 3, so
        // the counter may only step after sending.
        packet[20] = (u8)((hopping_frequency_no << 4) | 0x0A);
        break;
    default: break;
    }
}

// Bind and data packets differ only in the first byte; both carry live channel values, low byte
// first.
static void flysky_build_packet(int bind)
{
    packet[0] = bind ? 0xAA : 0x55;
    for (int i = 0; i < 4; i++)
        packet[1 + i] = (u8)(id >> (8 * i));
    for (int i = 0; i < 8; i++) {
        s32 v = 0;
        if (i <= Model.num_channels) {
            // -10000, 0 and 10000 become 1000, 1497 and 1994.
            v = Channels[i] * 497 / 10000 + 1497;
            if (v < 0)
                v = 0;
            // CX20 takes channel 2 mirrored: 1994 is sent as 1006.
            if (i == 1 && extension() == EXT_CX20)
                v = 3000 - v;
        }
        packet[5 + 2 * i] = (u8)v;
        packet[6 + 2 * i] = (u8)(v >> 8);
    }
    add_extension_bits();
}

static u16 flysky_cb(void)
{
    if (counter > 0) {
        flysky_build_packet(1);
        A7105_WriteData(packet, PACKET_LEN, BIND_CHANNEL);
        if (--counter == 0)
            PROTOCOL_SetBindState(0);
    } else {
        flysky_build_packet(0);
        A7105_WriteData(packet, PACKET_LEN, hopping_frequency[hopping_frequency_no & 0x0F]);
        A7105COMMON_FollowPower(&tx_power);
        A7105COMMON_FollowTune(&freq_offset, Model.proto_opts[OPT_FREQ_TUNE]);
    }
    // Wraps at 256, a multiple of 16, so the hop order continues unbroken. It also steps while
    // binding.
    hopping_frequency_no++;
    return packet_period;
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    counter = 0;
    hopping_frequency_no = 0;
    v912_counter = 0;
    packet_period = extension() == EXT_CX20 ? PERIOD_CX20_US : PERIOD_US;
    // If setup fails the timer stays off and nothing is sent.
    if (!A7105COMMON_SetUp(flysky_init))
        return;
    calc_id_and_hops();
    // The copies passed to the Follow helpers start equal to what the chip was just given.
    tx_power = Model.tx_power;
    A7105_SetPower((int)tx_power);
    freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    if (bind || !Model.fixed_id) {
        counter = BIND_PACKETS;
        // Bind time in ms: 3775 normally, 9960 for CX20.
        PROTOCOL_SetBindState((u32)packet_period * BIND_PACKETS / 1000);
    }
    CLOCK_StartTimer(FIRST_DELAY_US, flysky_cb);
}

intptr_t FLYSKY_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return A7105_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return Model.fixed_id == 0;
    // Only eight channels have values in the packet; 9-12 serve just as V6x6 switches.
    case PROTO_CMD_NUM_CHANNELS: return 12;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 8;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)flysky_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
