// The emulated board's state shared by the desktop and headless boards: screen memory, held buttons,
// stick positions, switch counters and the power switch, plus the host key map that moves them.
#pragma once
#include "common.h"
#include "target.h"

#define EMU_NUM_ANALOG 10
#define EMU_NUM_SWITCH_COUNTERS 9

#define EMU_GREY 170
#define EMU_SUPPLY_MV 5100              // the supply voltage in mV until a headless run sets another

struct EmuGui {
    u16 xstart, xend, ystart, yend;     // drawing window
    u16 xpos, ypos;                     // next pixel
    s8 dir;                             // +1 top row first, -1 bottom row first
    u32 buttons;                        // bit n-1 = button code n held
    s32 analog[EMU_NUM_ANALOG];         // 0..10, 5 = centre; sticks first; EMU_STICK_FINE: see stick_value
    s32 switches[EMU_NUM_SWITCH_COUNTERS]; // 0..5
    u8 powerdown;
    u8 touching;
    u16 touch_x, touch_y;
    u8 image[64 * 128 * 3]; // RGB, row-major, top row first
    u8 first_tick;                      // set when the screen exists; consumed by the first watchdog reset
    u8 backlight;                       // level BACKLIGHT_Brightness set last (the window does not show it)
    s32 stick_value[EMU_NUM_ANALOG];    // -10000..10000, the value of an axis whose analog[] is EMU_STICK_FINE
    u16 stick_placed;                   // bit n: axis n was set by EMU_SetStick, so start-up leaves it there
};

// An axis set to any value of the channel scale (by a joystick) holds EMU_STICK_FINE in gui.analog and
// the value in gui.stick_value; an axis on one of the 20 % key steps holds its step 0..10 in gui.analog,
// so that code setting the steps directly (the headless board, tests) keeps working unchanged.
#define EMU_STICK_FINE (-1)

extern struct EmuGui gui;
extern volatile u8 changed;             // set by LCD_DrawStop, cleared by LCD_ForceUpdate

// Scheduler records (emu/clock.cpp), zeroed with the board state.
extern volatile u32 emu_mixer_runs;     // runs of the 5 ms callback (one mixer run each)
extern u32 emu_first_loop_ms;           // clock at the first watchdog reset after LCD_Init (first loop pass)
extern u8 emu_first_loop_flags;         // priority_ready at that moment

// Host key codes the key map uses (X keysym values, as the window toolkit reports them).
#define EMU_KEY_LEFT 0xff51
#define EMU_KEY_UP 0xff52
#define EMU_KEY_RIGHT 0xff53
#define EMU_KEY_DOWN 0xff54
#define EMU_KEY_RETURN 0xff0d
#define EMU_KEY_ESCAPE 0xff1b

void EMU_ResetState(void);              // zeroes the whole board state (the window's creation does this)
void EMU_SetSupplyVoltage(u16 mv);      // sets what PWR_ReadVoltage returns (EMU_SUPPLY_MV at start; the window never sets it)
int EMU_ButtonForKey(int text, int code, int shift); // returns the button bit index (0..13) of a key, or -1
void EMU_KeyDown(int text, int code, int shift);     // a host key went down (text = first char of its text)
void EMU_KeyUp(int text, int code, int shift);       // a host key went up
int EMU_KeysymFromName(const char *name, int *shift); // X keysym name -> key code (and shift); -1 if unknown
void EMU_SetStick(int axis, s32 value); // puts axis 0..9 at value, clamped to -10000..10000 (a step when on one)
void EMU_SetStickPositions(void);       // sticks to centre, throttle at the bottom by the stick mode
void EMU_Touch(int x, int y);           // a mouse press/drag at window-screen pixel (x, y)
void EMU_TouchEnd(void);                // the mouse button went up
void EMU_FormatReadout(char *buf, int size, s32 value); // a read-out's text: "%6.2f%%" of value / 100
const char *EMU_StickName(int input);   // "RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H" for inputs 1..4

// Hooks each board provides to the shared files.
void EMUBOARD_ProcessEvents(void);      // lets the window toolkit handle pending events (headless: nothing)
void EMUBOARD_Repaint(void);            // asks the window to show the screen memory (headless: nothing)

// The multi-module switch does not answer while set (tests of module probing).
extern u8 emu_switch_fails;

// The wired outputs as the board last saw them (emu/wired.cpp). Written from the timer handler by
// plain stores only.
#define EMU_PPM_MAX_PULSES 16
#define EMU_HID_REPORT_MAX 16
struct EmuWired {
    u8 pwm_on;                          // between PWM_Initialize and PWM_Stop
    u32 ppm_frames;                     // PPM_Enable calls
    u16 ppm_notch;                      // the last call's low time, µs
    u8 ppm_count;                       // pulses in the last list (up to the 0 entry, at most 16)
    u16 ppm_pulses[EMU_PPM_MAX_PULSES]; // the last list's widths, µs
    u8 hid_on;                          // between HID_Enable and HID_Disable
    u32 hid_reports;                    // HID_Write calls
    u8 hid_len;                         // bytes of the last report
    s8 hid_report[EMU_HID_REPORT_MAX];  // the last report
};
extern struct EmuWired emu_wired;
void EMU_PrintWired(FILE *out, int usb);   // writes "ppm ..." (usb 0) or "usb ..." (usb 1), one line
