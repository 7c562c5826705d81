// Backlight dimmer: lowers the backlight after a period without button presses; the next press
// brings it back.
#include "services/autodimmer.h"
#include "target.h"
#include "config/tx.h"

static u32 last_time;                   // clock of the last activity
static u8 auto_dimmer_state;            // 0 bright, 1 dimmed

// Dimming applies only with a period set and a dim level below the normal brightness.
static int dimmer_acts(void)
{
    return Transmitter.auto_dimmer.timer && Transmitter.brightness > Transmitter.auto_dimmer.dimvalue;
}

void AUTODIMMER_Init(void)
{
    last_time = CLOCK_getms();
    auto_dimmer_state = 0;
}

void AUTODIMMER_Update(void)
{
    if (!dimmer_acts() || auto_dimmer_state)
        return;
    u32 now = CLOCK_getms();
    if (now - last_time >= Transmitter.auto_dimmer.timer) {
        last_time = now;
        BACKLIGHT_Brightness(Transmitter.auto_dimmer.dimvalue);
        auto_dimmer_state = 1;
    }
}

void AUTODIMMER_Check(void)
{
    last_time = CLOCK_getms();
    if (dimmer_acts() && auto_dimmer_state) {
        BACKLIGHT_Brightness(Transmitter.brightness);
        auto_dimmer_state = 0;
    }
}
