// The headless board's controls: they set the board state the firmware's input scan reads.
#include "emu/emu.h"
#include "emu/headless/controls.h"

static const int num_buttons = 14;

static int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void HEADLESS_Press(int button)
{
    // Code 14 maps to bit 13; without the check, code 0 would shift by -1, which is undefined.
    if (button >= 1 && button <= num_buttons)
        gui.buttons |= 1u << (button - 1);
}

void HEADLESS_Release(int button)
{
    if (button >= 1 && button <= num_buttons)
        gui.buttons &= ~(1u << (button - 1));
}

void HEADLESS_ReleaseAll(void) { gui.buttons = 0; }

int HEADLESS_IsHeld(int button)
{
    return button >= 1 && button <= num_buttons && (gui.buttons >> (button - 1)) & 1;
}

void HEADLESS_Move(int axis, int pos)
{
    // The clamp also keeps EMU_STICK_FINE (-1) out of analog[]: a pos of -1 becomes step 0.
    if (axis >= 1 && axis <= EMU_NUM_ANALOG)
        gui.analog[axis - 1] = clamp(pos, 0, 10);
}

void HEADLESS_Flip(int counter, int pos)
{
    // Counters are numbered from 0, unlike buttons and axes, so the index needs no -1.
    if (counter >= 0 && counter < EMU_NUM_SWITCH_COUNTERS)
        gui.switches[counter] = clamp(pos, 0, 5);
}
