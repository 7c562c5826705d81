// PPM output: the channels as a pulse list for the trainer/PPM port, handed to the board every 3 ms.
// ppmout_cb runs in the timer handler.
#include "protocol/interface.h"
#include "target.h"
#include "config/model.h"
#include "mixer/mixer.h"

enum { CENTER_PW = 0, DELTA_PW, NOTCH_PW, FRAME_SIZE };

// Steps: 3276810 = 0x32000A, steps 10 and 50; 32768100 = 0x1F40064, steps 100 and 500.
static const char *const ppm_opts[] = {
    "Center PW", "1000", "1800", "3276810", NULL,
    "Delta PW", "100", "700", "3276810", NULL,
    "Notch PW", "100", "500", "3276810", NULL,
    "Frame Size", "10000", "30000", "32768100", NULL,
    NULL
};
static const s16 ppm_defaults[] = {1100, 400, 400, 22500};

#define PPM_MAX_CHANNELS 16
#define PPM_PERIOD_US 3000
static volatile u16 pulses[PPM_MAX_CHANNELS + 1];  // widths in µs, ended by 0
static u8 num_channels;

// A fresh model has every option 0: a Center PW of 0 takes all four defaults.
static void apply_defaults(void)
{
    if (Model.proto_opts[CENTER_PW] != 0)
        return;
    for (int i = 0; i < 4; i++)
        Model.proto_opts[i] = ppm_defaults[i];
}

static u16 ppmout_cb(void)
{
    s32 center = Model.proto_opts[CENTER_PW], delta = Model.proto_opts[DELTA_PW];
    for (unsigned i = 0; i < num_channels; i++)
        pulses[i] = (u16)(center + Channels[i] * delta / 10000);
    pulses[num_channels] = 0;
    PPM_Enable((unsigned)Model.proto_opts[NOTCH_PW], pulses);
    return PPM_PERIOD_US;
}

static void initialize(void)
{
    CLOCK_StopTimer();
    if (Model.ppmin_mode)
        return;         // the port carries the trainer input
    PWM_Initialize();
    num_channels = Model.num_channels > PPM_MAX_CHANNELS ? PPM_MAX_CHANNELS : Model.num_channels;
    apply_defaults();
    CLOCK_StartTimer(1000, ppmout_cb);
}

// The channels that fit a frame; a table whose widths add up to nothing gives the most.
static int max_channels(void)
{
    if (Model.proto_opts[CENTER_PW] == 0)
        return 10;
    s32 width = Model.proto_opts[CENTER_PW] + Model.proto_opts[DELTA_PW] + Model.proto_opts[NOTCH_PW];
    if (width <= 0)
        return PPM_MAX_CHANNELS;
    s32 n = (Model.proto_opts[FRAME_SIZE] - Model.proto_opts[NOTCH_PW]) / width;
    return n > PPM_MAX_CHANNELS || n < 0 ? PPM_MAX_CHANNELS : (int)n;
}

intptr_t PPMOUT_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT: PWM_Stop(); return 0;
    case PROTO_CMD_AUTOBIND_ENABLED: return 1;
    case PROTO_CMD_NUM_CHANNELS: return max_channels();
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 6;
    case PROTO_CMD_GET_OPTIONS: apply_defaults(); return (intptr_t)ppm_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
