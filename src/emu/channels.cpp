// Emulated buttons, sticks, switches and power switch, and the host key map that moves them.
#include <stdio.h>
#include <string.h>
#include "target.h"
#include "emu/emu.h"
#include "config/tx.h"

struct EmuGui gui;

// Index = button bit; letters stand for Shift+letter, the rest are key codes.
static const int button_keys[] = {
    'A', 'Q', 'D', 'E', 'S', 'W', 'F', 'R',
    EMU_KEY_LEFT, EMU_KEY_RIGHT, EMU_KEY_DOWN, EMU_KEY_UP, EMU_KEY_RETURN, EMU_KEY_ESCAPE,
};

static const char *const tx_stick_names[4] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

// Unshifted keys that move an analog position: key, axis, step.
static const struct { char key; u8 axis; s8 step; } analog_keys[] = {
    {'q', 1, 1}, {'a', 1, -1}, {'w', 3, 1}, {'s', 3, -1},
    {'e', 2, 1}, {'d', 2, -1}, {'r', 0, 1}, {'f', 0, -1},
    {'o', 4, 1}, {'l', 4, -1}, {'p', 5, 1}, {';', 5, -1},
    {'t', 6, 1}, {'g', 6, -1}, {'y', 7, 1}, {'h', 7, -1},
    {'u', 8, 1}, {'j', 8, -1}, {'i', 9, 1}, {'k', 9, -1},
};

// Keys that advance a switch counter.
static const struct { char key; u8 counter; } switch_keys[] = {
    {'x', EMU_SW_HOLD}, {'z', EMU_SW_FMODE}, {'c', EMU_SW_A}, {'v', EMU_SW_B},
    {'b', 5}, {'n', 6}, {'m', 7}, {',', 8},
};

void EMU_ResetState(void)
{
    memset(&gui, 0, sizeof(gui));
    changed = 0;
    emu_mixer_runs = 0;
    emu_first_loop_ms = 0;
    emu_first_loop_flags = 0;
    memset(&emu_wired, 0, sizeof(emu_wired));
    emu_switch_fails = 0;
}

// Letters are looked up by the Shift state alone: with Caps Lock on a plain letter's text is upper
// case, and it must still move its stick, while Shift makes it a trim button either way. Every other
// key (arrows, Return, Escape) is the same key with or without Shift.
static int lookup_button(int code, int shift)
{
    if (code >= 'A' && code <= 'Z')
        code += 0x20;
    if (shift && code >= 'a' && code <= 'z')
        code -= 0x20;
    for (unsigned i = 0; i < ARRAY_SIZE(button_keys); i++)
        if (button_keys[i] == code)
            return (int)i;
    return -1;
}

int EMU_ButtonForKey(int text, int code, int shift)
{
    int idx = text ? lookup_button(text, shift) : -1;
    if (idx < 0)
        idx = lookup_button(code, shift);
    return idx;
}

// The step a key moves an axis to: one step on from a step; from a value between two steps (a
// joystick's), the next step in the key's direction, so a key never moves a stick by more than 20 %.
static s32 key_step(int axis, int step)
{
    s32 pos = gui.analog[axis];
    if (pos != EMU_STICK_FINE)
        return pos + step;
    s32 from_bottom = gui.stick_value[axis] + 10000;    // 0..20000
    return step > 0 ? from_bottom / 2000 + 1 : (from_bottom + 1999) / 2000 - 1;
}

static void next_switch(int counter)
{
    gui.switches[counter] = (gui.switches[counter] + 1) % 6;
}

void EMU_KeyUp(int text, int code, int shift)
{
    // The key is up whatever Shift does now: Shift may have been pressed or let go while it was held,
    // so the button it pressed is released under both lookups.
    (void)shift;
    for (int s = 0; s < 2; s++) {
        int idx = EMU_ButtonForKey(text, code, s);
        if (idx >= 0)
            gui.buttons &= ~(1u << idx);
    }
}

void EMU_KeyDown(int text, int code, int shift)
{
    int idx = EMU_ButtonForKey(text, code, shift);
    if (idx >= 0) {
        gui.buttons |= 1u << idx;
        return;
    }
    if (text == '\\' || text == '\'') {
        gui.powerdown = 1;
        return;
    }
    for (unsigned i = 0; i < ARRAY_SIZE(analog_keys); i++) {
        if (analog_keys[i].key == code) {
            s32 v = key_step(analog_keys[i].axis, analog_keys[i].step);
            gui.analog[analog_keys[i].axis] = v < 0 ? 0 : v > 10 ? 10 : v;
            return;
        }
    }
    for (unsigned i = 0; i < ARRAY_SIZE(switch_keys); i++) {
        if (switch_keys[i].key == code) {
            next_switch(switch_keys[i].counter);
            if (switch_keys[i].counter == EMU_SW_B)
                gui.switches[EMU_SW_SPARE0] = gui.switches[EMU_SW_B];
            return;
        }
    }
    if (code == '\'' || code == '\\') {
        gui.powerdown = 1;
        return;
    }
    EMU_KeyUp(text, code, shift);
}

int EMU_KeysymFromName(const char *name, int *shift)
{
    static const struct { const char *name; int code; } named[] = {
        {"Left", EMU_KEY_LEFT}, {"Right", EMU_KEY_RIGHT}, {"Up", EMU_KEY_UP},
        {"Down", EMU_KEY_DOWN}, {"Return", EMU_KEY_RETURN}, {"Escape", EMU_KEY_ESCAPE},
        {"apostrophe", '\''}, {"backslash", '\\'}, {"semicolon", ';'}, {"comma", ','},
    };
    *shift = 0;
    if (name[0] && !name[1]) {
        char c = name[0];
        if (c >= 'a' && c <= 'z')
            return c;
        if (c >= 'A' && c <= 'Z') {
            *shift = 1;
            return c + 0x20;
        }
    }
    for (unsigned i = 0; i < ARRAY_SIZE(named); i++)
        if (strcmp(named[i].name, name) == 0)
            return named[i].code;
    return -1;
}

// The parking is for the keys' positions alone: an axis a joystick or a script already put somewhere
// stays there, so a throttle held up at power-on reads as up (and meets the model's safety check).
void EMU_SetStickPositions(void)
{
    s32 park[EMU_NUM_ANALOG];
    for (int i = 0; i < EMU_NUM_ANALOG; i++)
        park[i] = 5;
    if (Transmitter.mode == 1 || Transmitter.mode == 3)
        park[2] = 0;
    else if (Transmitter.mode == 2 || Transmitter.mode == 4)
        park[1] = 0;
    for (int i = 0; i < EMU_NUM_ANALOG; i++)
        if (!(gui.stick_placed >> i & 1))
            gui.analog[i] = park[i];
}

static s32 touch_scale[2] = {65536, 65536}, touch_off[2];

void EMU_Touch(int x, int y)
{
    x = x < 0 ? 0 : x > 255 ? 255 : x;
    y = y < 0 ? 0 : y > 127 ? 127 : y;
    gui.touching = 1;
    gui.touch_x = (u16)((s64)x * touch_scale[0] / 65536 + touch_off[0]);
    gui.touch_y = (u16)((s64)y * touch_scale[1] / 65536 + touch_off[1]);
}

void EMU_TouchEnd(void) { gui.touching = 0; }

void SPITouch_Calibrate(s32 xscale, s32 yscale, s32 xoff, s32 yoff)
{
    touch_scale[0] = xscale;
    touch_scale[1] = yscale;
    touch_off[0] = xoff;
    touch_off[1] = yoff;
}

int SPITouch_IRQ(void) { return gui.touching; }

void SPITouch_GetCoords(u16 *x, u16 *y)
{
    *x = gui.touch_x;
    *y = gui.touch_y;
}

void SPITouch_Init(void) {}
u32 ScanButtons(void) { return gui.buttons; }
void Initialize_ButtonMatrix(void) {}
void CHAN_Init(void) {}
s32 EMU_ReadStick(int axis)
{
    if (axis < 0 || axis >= EMU_NUM_ANALOG)
        return 0;
    s32 pos = gui.analog[axis];
    return pos == EMU_STICK_FINE ? gui.stick_value[axis] : pos * 2000 - 10000;
}

s32 EMU_ReadAnalog(int axis)
{
    if (axis < 0 || axis >= EMU_NUM_ANALOG)
        return 5;
    return gui.analog[axis] == EMU_STICK_FINE ? (gui.stick_value[axis] + 11000) / 2000 : gui.analog[axis];
}

void EMU_SetStick(int axis, s32 value)
{
    if (axis < 0 || axis >= EMU_NUM_ANALOG)
        return;
    value = value < -10000 ? -10000 : value > 10000 ? 10000 : value;
    // The value first: the mixer may read the axis between the two stores, and must see either the
    // old reading or the new one.
    gui.stick_value[axis] = value;
    gui.stick_placed |= (u16)(1u << axis);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    gui.analog[axis] = (value + 10000) % 2000 == 0 ? (value + 10000) / 2000 : EMU_STICK_FINE;
}

int EMU_ReadSwitchCounter(int sw)
{
    return sw >= 0 && sw < EMU_NUM_SWITCH_COUNTERS ? gui.switches[sw] : 0;
}

const char *EMU_StickName(int input)
{
    return input >= 1 && input <= 4 ? tx_stick_names[input - 1] : "";
}

void EMU_FormatReadout(char *buf, int size, s32 value)
{
    snprintf(buf, (size_t)size, "%6.2f%%", value * 100.0 / 10000.0);
}
