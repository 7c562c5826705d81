// Button events. Handlers form one list: priority registrations go first (the newest modal
// dialog ahead of the GUI's navigation), the others follow in registration order. A press goes
// to the first willing handler, and its release only to that handler.
#include "mixer/buttons.h"
#include "services/autodimmer.h"
#include "target.h"

static struct buttonAction *buttonHEAD;
static struct buttonAction *buttonPressed;  // consumed the last press; gets its release
static u32 last_buttons;
static u32 last_buttons_pressed;            // the last new press; long presses carry its bits
static u32 long_press_at;
static u8 longpress_release;                // long presses were delivered for the press in progress
static u8 interrupt_longpress;

void BUTTON_Init(void)
{
    buttonHEAD = NULL;
    buttonPressed = NULL;
    last_buttons = 0;
    last_buttons_pressed = 0;
    long_press_at = 0;
    longpress_release = 0;
    interrupt_longpress = 0;
}

void BUTTON_UnregisterCallback(struct buttonAction *action)
{
    for (struct buttonAction **link = &buttonHEAD; *link; link = &(*link)->next) {
        if (*link == action) {
            *link = action->next;
            action->next = NULL;
            break;
        }
    }
    if (buttonPressed == action)
        buttonPressed = NULL;
}

u8 BUTTON_RegisterCallback(struct buttonAction *action, u32 button, u8 flags,
                           unsigned (*callback)(u32 button, u8 flags, void *data), void *data)
{
    BUTTON_UnregisterCallback(action);
    if (flags & BUTTON_PRIORITY) {
        action->next = buttonHEAD;
        buttonHEAD = action;
    } else {
        struct buttonAction **link = &buttonHEAD;
        while (*link)
            link = &(*link)->next;
        action->next = NULL;
        *link = action;
    }
    action->button = button;
    action->flags = flags;
    action->callback = callback;
    action->data = data;
    return 1;
}

static void deliver(u32 mask, u8 flags)
{
    if (flags & BUTTON_PRESS)
        buttonPressed = NULL;   // an unconsumed press leaves its release to nobody
    for (struct buttonAction *a = buttonHEAD; a;) {
        // A callback may unlink itself (a dialog closing), so the walk keeps its own next.
        struct buttonAction *next = a->next;
        if ((a->button & mask) && (a->flags & flags) && a->callback &&
            (!(flags & BUTTON_RELEASE) || a == buttonPressed)) {
            if (a->callback(mask, flags, a->data)) {
                if (flags & BUTTON_PRESS)
                    buttonPressed = a;
                return;
            }
        }
        a = next;
    }
}

u32 BUTTON_Handler(void)
{
    u32 now = CLOCK_getms();
    u32 scan = ScanButtons();
    u32 pressed = scan & ~last_buttons;
    u32 released = last_buttons & ~scan;

    // A new press during another button's long press is not delivered at all.
    if (pressed && !longpress_release) {
        // The state of the new press is set before it is delivered: a handler that changes the
        // page interrupts the long presses of this very press, and that must hold.
        AUTODIMMER_Check();
        last_buttons_pressed = pressed;
        long_press_at = now + BUTTON_LONGPRESS_DELAY;
        longpress_release = 0;
        interrupt_longpress = 0;
        deliver(pressed, BUTTON_PRESS);
    }
    if (released) {
        interrupt_longpress = 0;
        if (!longpress_release) {
            deliver(released, BUTTON_RELEASE);
        } else {
            deliver(released, BUTTON_RELEASE | BUTTON_HAD_LONGPRESS);
            longpress_release = 0;
        }
    }
    // Long presses carry the buttons of the last new press that are still held: once those are
    // released, another button still held (whose own press came earlier or was not delivered)
    // does not keep repeating them. "Later than" in clock arithmetic, so a long press survives
    // the clock wrapping.
    u32 held = last_buttons_pressed & scan;
    if (held && scan == last_buttons && !interrupt_longpress && (s32)(now - long_press_at) > 0) {
        deliver(held, BUTTON_LONGPRESS);
        longpress_release = 1;
        long_press_at += BUTTON_LONGPRESS_REPEAT;
    }
    last_buttons = scan;
    return scan;
}

void BUTTON_InterruptLongPress(void)
{
    interrupt_longpress = 1;
}

const char *INPUT_ButtonName(unsigned button)
{
    static const char names[BUT_LAST][8] = {
        "None", "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+", "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+",
        "Left", "Right", "Down", "Up", "Enter", "Exit",
    };
    return button < BUT_LAST ? names[button] : "";
}
