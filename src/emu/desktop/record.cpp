// The window's session recorder. Each line is written and flushed as it happens, so that a script
// survives an emulator that is killed; the waits are board-clock milliseconds since the clock started,
// which is where a kestrelix-run script's time starts too.
#include <stdio.h>
#include <stddef.h>
#include <string.h>
#include "target.h"
#include "emu/emu.h"
#include "emu/desktop/record.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "config/model.h"

static FILE *script;
static u32 zero_ms;                      // the board clock at time zero
static u32 written_ms;                   // time of the last line, from zero

int RECORD_Open(const char *path)
{
    script = fopen(path, "w");
    if (!script)
        return 0;
    fprintf(script, "# A session of the kestrelix-emu window; replay it with: kestrelix-run FILE\n");
    fflush(script);
    written_ms = 0;
    return 1;
}

void RECORD_Start(u32 clock_ms) { zero_ms = clock_ms; }

int RECORD_Active(void) { return script != NULL; }

// Writes the wait from the last line to now, then the line.
static void line(const char *fmt, const char *a, long b = 0)
{
    if (!script)
        return;
    u32 now = CLOCK_getms() - zero_ms;
    if ((s32)(now - written_ms) > 0) {
        fprintf(script, "wait %u\n", (unsigned)(now - written_ms));
        written_ms = now;
    }
    fprintf(script, fmt, a, b);
    fputc('\n', script);
    fflush(script);
}

static void record_buttons(u32 before, u32 after)
{
    for (int bit = 0; bit < 32; bit++) {
        u32 m = 1u << bit;
        if ((before ^ after) & m)
            line(after & m ? "down %s" : "up %s", INPUT_ButtonName((unsigned)bit + 1));
    }
}

// The name kestrelix-run's key command knows a key by (what EMU_KeysymFromName reads), or NULL.
static const char *key_name(int text, int code)
{
    static char letter[2];
    if (text == '\'' || code == '\'')
        return "apostrophe";
    if (text == '\\' || code == '\\')
        return "backslash";
    if (code == ';')
        return "semicolon";
    if (code == ',')
        return "comma";
    if (code >= 'a' && code <= 'z') {
        letter[0] = (char)code;
        return letter;
    }
    return NULL;
}

// A press and its release can reach the window together, when the host kept the emulator from
// running while the key was held (a loaded machine, a slow start-up): applied one after the other,
// the button would be up again before the main loop ever scanned it, and the press lost. So a
// release is held back until a scan has seen its press, and until the button has been down for one
// mixer period, so that a replay of the recorded session (whose passes come once a period) sees the
// press too. unseen holds the buttons pressed since the last scan point, held_back the releases
// waiting for a scan, due those waiting only for the period; down_ms when each button went down.
#define MIN_HOLD_MS 5
static u32 unseen, held_back, due;
static u32 down_ms[32];

static u32 key_buttons(int text, int code)
{
    u32 bits = 0;
    for (int s = 0; s < 2; s++) {
        int idx = EMU_ButtonForKey(text, code, s);
        if (idx >= 0)
            bits |= 1u << idx;
    }
    return bits;
}

void RECORD_ButtonScan(void)
{
    u32 now = CLOCK_getms(), ready = 0;
    for (int bit = 0; bit < 32; bit++)
        if ((due & (1u << bit)) && (s32)(now - down_ms[bit]) >= MIN_HOLD_MS)
            ready |= 1u << bit;
    u32 before = gui.buttons;
    gui.buttons &= ~ready;
    record_buttons(before, gui.buttons);
    due = (due & ~ready) | held_back;
    held_back = 0;
    unseen = 0;
}

int RECORD_KeysPending(void)
{
    return (unseen | held_back | due) != 0;
}

void RECORD_KeyDown(int text, int code, int shift)
{
    int idx = EMU_ButtonForKey(text, code, shift);
    if (idx >= 0) {
        // A key's repeats while it is held need no scan; pressed again before a held-back release was
        // applied, it stays down.
        if (!(gui.buttons & (1u << idx))) {
            unseen |= 1u << idx;
            down_ms[idx] = CLOCK_getms();
        }
        held_back &= ~(1u << idx);
        due &= ~(1u << idx);
    }
    EmuGui before;
    memcpy(&before, &gui, offsetof(EmuGui, image));
    s32 values[EMU_NUM_ANALOG];
    memcpy(values, gui.stick_value, sizeof(values));
    EMU_KeyDown(text, code, shift);
    if (!script)
        return;
    record_buttons(before.buttons, gui.buttons);
    int moved = memcmp(before.analog, gui.analog, sizeof(gui.analog)) != 0 ||
                memcmp(values, gui.stick_value, sizeof(values)) != 0 ||
                memcmp(before.switches, gui.switches, sizeof(gui.switches)) != 0 ||
                before.powerdown != gui.powerdown;
    const char *name = key_name(text, code);
    if (moved && name)
        line("key %s", name);
}

// Lets go of the buttons in keys that are down, but holds back the release of a press no scan has
// seen yet, or that began less than a mixer period ago.
static void release_buttons(u32 keys)
{
    u32 before = gui.buttons, now = CLOCK_getms();
    keys &= before;
    u32 hold = keys & unseen;
    held_back |= hold;
    for (int bit = 0; bit < 32; bit++) {
        u32 m = 1u << bit;
        if ((keys & ~unseen & m) && (s32)(now - down_ms[bit]) < MIN_HOLD_MS) {
            due |= m;
            hold |= m;
        }
    }
    gui.buttons = (gui.buttons & ~keys) | hold;
    record_buttons(before, gui.buttons);
}

void RECORD_KeyUp(int text, int code, int shift)
{
    // The key is up whatever Shift does now: the button it pressed goes under either lookup.
    (void)shift;
    release_buttons(key_buttons(text, code));
}

void RECORD_ReleaseAll(void)
{
    release_buttons(gui.buttons);
}

void RECORD_Stick(int axis, s32 value)
{
    if (axis < 0 || axis >= NUM_STICKS)
        return;
    s32 old = EMU_ReadStick(axis);
    EMU_SetStick(axis, value);
    s32 now = EMU_ReadStick(axis);
    if (now != old)
        line("stick %s %ld", EMU_StickName(axis + 1), now);
}

void RECORD_Flip(int counter)
{
    static const char keys[] = {'x', 'z', 'c', 'v'};     // EMU_SW_HOLD .. EMU_SW_B
    if (counter >= 0 && counter < (int)sizeof(keys))
        RECORD_KeyDown(keys[counter], keys[counter], 0);
}

void RECORD_Comment(const char *text)
{
    line("# %s", text);
}

void RECORD_Close(void)
{
    if (!script)
        return;
    u32 now = CLOCK_getms() - zero_ms;
    if ((s32)(now - written_ms) > 0)
        fprintf(script, "wait %u\n", (unsigned)(now - written_ms));
    fclose(script);
    script = NULL;
}
