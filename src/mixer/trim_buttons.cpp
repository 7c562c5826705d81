// The trim buttons: stepping with its stops and tones, and trims working as switches. Runs on the
// main thread; each step writes one byte that the mixer reads in the timer handler.
#include "mixer/mixer.h"
#include "mixer/buttons.h"
#include "config/model.h"
#include "config/tx.h"
#include "target.h"

// Turns trim button events into changes of the trim value in use. MIXER_RegisterTrimButtons
// collects the buttons of the model's trims into one mask and registers MIXER_UpdateTrim for them,
// so it has to run again when those assignments change. The handler passes switch-like trims to
// trim_as_switch and steps the others itself, with a tone whose pitch tells position or direction.
static struct buttonAction button_action;
static u32 last_trim_music_time;
static u8 trim_music_played;        // last_trim_music_time holds a tone since the registration

#define TRIM_CENTRE_FREQ 3951
#define TONE_MSEC 100

static u32 button_bit(u8 code)
{
    // Code 3 gives bit 2 (0x4). Code 0 or one above 32 gives an empty mask, which matches no
    // button and avoids an undefined shift.
    return code >= 1 && code <= 32 ? 1u << (code - 1) : 0;
}

void MIXER_RegisterTrimButtons(void)
{
    BUTTON_UnregisterCallback(&button_action);
    trim_music_played = 0;
    u32 mask = 0;
    for (unsigned i = 0; i < NUM_TRIMS; i++)
        mask |= button_bit(Model.trims[i].pos) | button_bit(Model.trims[i].neg);
    BUTTON_RegisterCallback(&button_action, mask, BUTTON_PRESS | BUTTON_RELEASE | BUTTON_LONGPRESS,
                            MIXER_UpdateTrim, NULL);
}

static void trim_tone(unsigned freq, unsigned volume)
{
    SOUND_SetFrequency(freq, volume);
    SOUND_StartWithoutVibrating(TONE_MSEC, NULL);
}

// A trim whose step makes it a switch: sets its value on its own buttons' presses and releases.
static void trim_as_switch(const struct Trim *t, s8 *value, int down, u8 flags)
{
    int press = (flags & BUTTON_PRESS) != 0;
    int release = (flags & BUTTON_RELEASE) != 0;
    switch (t->step) {
    case TRIM_SWITCH_ONOFF:
        if (press)
            *value = down ? -100 : 100;
        break;
    case TRIM_SWITCH_TOGGLE:
        // Either button flips the value; anything other than -100, such as 0, goes to -100 first.
        if (press)
            *value = *value == -100 ? 100 : -100;
        break;
    case TRIM_SWITCH_MOMENTARY:
        if (press)
            *value = 100;
        else if (release)
            *value = -100;
        break;
    case TRIM_SWITCH_3POS:
        if (press)
            *value = down ? -100 : 100;
        else if (release)
            *value = 0;
        break;
    default:
        break;
    }
}

unsigned MIXER_UpdateTrim(u32 buttons, u8 flags, void *data)
{
    (void)data;
    int longpress = (flags & BUTTON_LONGPRESS) != 0;
    int multiplier = longpress ? 9 : 1;
    unsigned volume = Transmitter.volume * 10;
    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        const struct Trim *t = &Model.trims[i];
        int down;
        if (buttons & button_bit(t->neg))
            down = 1;
        else if (buttons & button_bit(t->pos))
            down = 0;
        else
            continue;
        s8 *value = MIXER_GetTrim(i);
        if (t->step > 190) {
            trim_as_switch(t, value, down, flags);
            continue;
        }
        // Tested only after the switch trims, since the momentary and 3-position kinds need the
        // release.
        if (flags & BUTTON_RELEASE)
            continue;

        int inc;
        // Step 100 moves by 10 and step 190 by 100, long press or not. Step 25 moves by 2, or by
        // 22 on a long press. Steps up to 10 move by 1 or 9 counts; trim_weighted makes the finer
        // ones smaller.
        if (t->step >= 100)
            inc = t->step - 90;
        else if (t->step > 10)
            inc = t->step * multiplier / 10;
        else
            inc = multiplier;
        if (down)
            inc = -inc;

        int c = *value, n = c + inc, stopped = 1;
        // From 5, a long press down by 9 would give -4 and stops at 0 instead; a step starting at
        // 0 moves off freely.
        if ((c > 0 && n <= 0) || (c < 0 && n >= 0))
            c = 0;      // never jumps across the centre
        else if (n > 100)
            c = 100;
        else if (n < -100)
            c = -100;
        else {
            c = n;
            stopped = 0;
        }
        *value = (s8)c;
        if (stopped && longpress)
            BUTTON_InterruptLongPress();

        if (c == 0) {
            trim_tone(TRIM_CENTRE_FREQ, volume);
            continue;
        }
        u32 now = CLOCK_getms();
        if (!trim_music_played || now - last_trim_music_time > 150) {
            last_trim_music_time = now;
            trim_music_played = 1;
            unsigned freq;
            // Large steps sound the position: 50 or -50 gives 1500. Small ones sound the
            // direction: 1300 away from the centre, 1000 towards it.
            if (inc > 8 || inc < -8)
                freq = (unsigned)(c < 0 ? -c : c) * 10 + 1000;
            else
                freq = (inc > 0) == (c > 0) ? 1300 : 1000;
            trim_tone(freq, volume);
        }
    }
    return 1;
}
