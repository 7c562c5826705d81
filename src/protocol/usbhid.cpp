// USB joystick: the channels as a 9-byte report every 50 ms (axes 1-8, channels 9-12 as buttons).
// usbhid_cb runs in the timer handler.
#include "protocol/interface.h"
#include "target.h"
#include "config/model.h"
#include "mixer/mixer.h"

// Runs from one timer: initialize stops it, copies the model's channel count, enables HID and
// starts the callback last, which fills the shared report buffer from Channels and hands it to
// HID_Write.
#define USBHID_PERIOD_US 50000
#define REPORT_LEN 9
static s8 packet[REPORT_LEN];
static u8 num_channels;
static volatile u8 PrevXferComplete;    // the previous report was taken

static void build_report(void)
{
    // Channels beyond num_channels report 0. A value of 10000 becomes 100; anything past 127 is
    // held there so that it can't wrap in the signed byte.
    for (unsigned i = 0; i < 8; i++) {
        s32 v = i < num_channels ? Channels[i] / 100 : 0;
        packet[i] = (s8)(v > 127 ? 127 : v < -127 ? -127 : v);
    }
    u8 buttons = 0;
    // Dividing first means a button needs at least 100: a value of 99 gives 0 and stays off.
    for (unsigned i = 0; i < 4; i++)
        if (i < num_channels && Channels[8 + i] / 100 > 0)
            buttons |= (u8)(1 << i);
    packet[8] = (s8)buttons;
}

static u16 usbhid_cb(void)
{
    if (PrevXferComplete) {
        build_report();
        HID_Write(packet, REPORT_LEN);
    }
    return USBHID_PERIOD_US;
}

static void initialize(void)
{
    CLOCK_StopTimer();
    num_channels = Model.num_channels;
    PrevXferComplete = 1;
    HID_Enable();
    CLOCK_StartTimer(1000, usbhid_cb);
}

intptr_t USBHID_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT: HID_Disable(); return 0;
    case PROTO_CMD_AUTOBIND_ENABLED: return 1;
    case PROTO_CMD_NUM_CHANNELS: return 12;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 6;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
