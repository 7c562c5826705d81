// Cost of the timer handler's work per protocol: one protocol callback plus one mixer run on the
// full test model. For bench/protocol_callgrind.sh:
//   --list           prints the names of the table below, one a line
//   --callgrind NAME starts that protocol, lets it run its warm-up callbacks, then makes RUNS calls of
//                    bench_measured_run (each one due callback and one mixer run) and prints the
//                    mean period between the measured callbacks in µs
// Each protocol adds one line to the table.
#include <stdio.h>
#include <string.h>
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "../tests/mixer/test_mixer_model.h"

#define RUNS 20

// A stand-in protocol of the common shape: eight channels scaled into a 16-byte packet with a
// checksum, every 22000 µs.
static u8 fake_packet[16];
static u16 fake_cb(void)
{
    u8 sum = 0;
    for (int i = 0; i < 8; i++) {
        s32 v = Channels[i] * 600 / 10000 + 1500;
        fake_packet[2 * i] = (u8)(v >> 8);
        fake_packet[2 * i + 1] = (u8)v;
    }
    for (int i = 0; i < 15; i++)
        sum = (u8)(sum + fake_packet[i]);
    fake_packet[15] = sum;
    return 22000;
}
static intptr_t fake_cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_INIT)
        CLOCK_StartTimer(1000, fake_cb);
    return 0;
}

struct BenchProtocol {
    const char *name;       // as the script prints it
    unsigned proto;         // protocol number
    ProtoCmdFn cmds;        // NULL: the table's handler
    int channels;           // Model.num_channels
    int warmup;             // callbacks before the measured ones (past binding, into the data phase)
};

static const struct BenchProtocol protocols[] = {
    {"none", PROTOCOL_NONE, NULL, 16, 0},       // the mixer alone: the baseline
    {"fake", PROTOCOL_DSM2, fake_cmds, 8, 0},
    {"PPM", PROTOCOL_PPM, NULL, 8, 0},
    {"USBHID", PROTOCOL_USBHID, NULL, 12, 0},
    {"DEVO", PROTOCOL_DEVO, NULL, 12, 16},     // past the automatic bind, telemetry cycle
    {"Flysky", PROTOCOL_FLYSKY, NULL, 8, 0},        // a fixed ID: data packets from the start
    {"AFHDS-2A", PROTOCOL_AFHDS2A, NULL, 14, 2},    // a receiver ID: data packets and receive windows
    {"DSM2", PROTOCOL_DSM2, NULL, 7, 1},        // one packet per 22 ms frame
    {"DSMX", PROTOCOL_DSMX, NULL, 12, 1},       // two packets per frame, 11 ms apart
    {"WK2801", PROTOCOL_WK2801, NULL, 8, 8},    // past the three bind packets
    {"WK2601", PROTOCOL_WK2601, NULL, 7, 8},
    {"WK2401", PROTOCOL_WK2401, NULL, 4, 8},
    {"J6Pro", PROTOCOL_J6PRO, NULL, 12, 2},     // data frames of four packets
    {"WFLY", PROTOCOL_WFLY, NULL, 9, 2},        // data packets after the 50 ms start
    // The nRF24L01 family: 3000 callbacks take every member past its binding.
    {"V202", 22, NULL, 6, 3000},
    {"SLT", 23, NULL, 13, 3000},
    {"HiSky", 24, NULL, 6, 3000},
    {"YD717", 25, NULL, 5, 3000},
    {"SymaX", 26, NULL, 6, 3000},
    {"CFlie", 27, NULL, 5, 3000},
    {"H377", 28, NULL, 6, 3000},
    {"HM830", 29, NULL, 5, 3000},
    {"KN", 30, NULL, 11, 3000},
    {"ESky150", 31, NULL, 4, 3000},
    {"ESky", 32, NULL, 6, 3000},
    {"BlueFly", 33, NULL, 6, 3000},
    {"CX10", 34, NULL, 5, 3000},
    {"CG023", 35, NULL, 9, 3000},
    {"HonTai", 36, NULL, 11, 3000},
    {"FY326", 37, NULL, 11, 3000},
    {"Bayang", 38, NULL, 14, 3000},
    {"H8-3D", 39, NULL, 11, 3000},
    {"MJXq", 40, NULL, 12, 3000},
    {"MT99XX", 41, NULL, 9, 3000},
    {"ASSAN", 42, NULL, 8, 3000},
    {"FQ777", 43, NULL, 10, 3000},
    {"iNAV", 44, NULL, 16, 3000},
    {"Q303", 45, NULL, 11, 3000},
    {"GW008", 46, NULL, 6, 3000},
    {"DM002", 47, NULL, 10, 3000},
    {"Bugs3Mini", 48, NULL, 10, 3000},
    {"E012", 49, NULL, 10, 3000},
    {"E015", 50, NULL, 10, 3000},
    {"NCC1701", 51, NULL, 5, 3000},
    {"V911S", 52, NULL, 5, 3000},
    {"GD00X", 53, NULL, 5, 3000},
    {"LOLI", 54, NULL, 8, 3000},
    {"E016H", 55, NULL, 8, 3000},
    {"V761", 56, NULL, 5, 3000},
    {"Frsky", PROTOCOL_FRSKY2WAY, NULL, 8, 5},      // past the start step's register set
    {"Frsky-V8", PROTOCOL_FRSKY1WAY, NULL, 8, 0},
    {"FrskyX", PROTOCOL_FRSKYX, NULL, 16, 4},
};

static void setup(const struct BenchProtocol *p)
{
    HEADLESS_Reset();
    CONFIG_ClearModel();
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.mode = 2;
    for (int m = 0; m < MODULE_MULTIMOD; m++)
        Transmitter.module_enable[m] = {0xBBBBBBBB, (u32)1 << m};
    for (int i = 0; i < EMU_NUM_ANALOG; i++)
        gui.analog[i] = 7;
    MIXER_Init();
    build_full_model();
    for (int i = 0; i < 10; i++)
        MIXER_CalcChannels();
    PROTOCOL_Reset();
    if (p->cmds)
        PROTOCOL_SetHandler(p->proto, p->cmds);
    Model.protocol = p->proto;
    Model.num_channels = (u8)p->channels;
    if (p->proto == PROTOCOL_FLYSKY)
        Model.fixed_id = 0x12345678;        // no bind at start
    if (p->proto == PROTOCOL_AFHDS2A) {
        Model.proto_opts[1] = 50;           // Servo Hz
        Model.proto_opts[4] = 0x1234;       // RX ID, RX ID2: no bind
        Model.proto_opts[5] = 0x5678;
    }
    CLOCK_Init();
    PROTOCOL_Init(1);
}

// Moves the virtual clock to the protocol's next deadline (whole ms at or after it); 0 when unarmed.
static int make_due(u32 *deadline)
{
    if (!CLOCK_NextProtocolDeadline(deadline))
        return 0;
    u32 ms = (*deadline + 999) / 1000;
    if ((s32)(ms - HEADLESS_Now()) > 0)
        HEADLESS_SetTime(ms);
    return 1;
}

// The work callgrind counts (--toggle-collect=bench_measured_run).
extern "C" __attribute__((noinline)) void bench_measured_run(void)
{
    CLOCK_ProtocolHandler();
    MIXER_CalcChannels();
}

int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const auto &p : protocols)
            printf("%s\n", p.name);
        return 0;
    }
    if (argc != 3 || strcmp(argv[1], "--callgrind") != 0) {
        fprintf(stderr, "usage: %s --list | --callgrind NAME\n", argv[0]);
        return 2;
    }
    const struct BenchProtocol *p = NULL;
    for (const auto &q : protocols)
        if (strcmp(q.name, argv[2]) == 0)
            p = &q;
    if (!p) {
        fprintf(stderr, "unknown protocol '%s'\n", argv[2]);
        return 2;
    }
    setup(p);
    u32 d;
    for (int i = 0; i < p->warmup && make_due(&d); i++)
        CLOCK_ProtocolHandler();
    u32 first = 0, last = 0;
    int armed = 0;
    for (int i = 0; i < RUNS; i++) {
        if (make_due(&d)) {
            if (!armed++)
                first = d;
            last = d;
        }
        bench_measured_run();
    }
    printf("%u\n", armed > 1 ? (unsigned)((last - first) / (u32)(armed - 1)) : 0u);
    return 0;
}
