// Buttons: press, long press and release events delivered to registered handlers in priority order.
// Button codes are 1..14; a button's bit in every mask is 1 << (code - 1).
#pragma once
#include "common.h"

enum {
    BUT_NONE = 0,
    BUT_TRIM_LV_NEG, BUT_TRIM_LV_POS, BUT_TRIM_RV_NEG, BUT_TRIM_RV_POS,
    BUT_TRIM_LH_NEG, BUT_TRIM_LH_POS, BUT_TRIM_RH_NEG, BUT_TRIM_RH_POS,
    BUT_LEFT, BUT_RIGHT, BUT_DOWN, BUT_UP, BUT_ENTER, BUT_EXIT,
    BUT_LAST,
};
#define BUTTON_MASK(code) (1u << ((code) - 1))

// Event flags: the event delivered, and at registration the events a handler wants.
#define BUTTON_PRESS 0x01
#define BUTTON_RELEASE 0x02
#define BUTTON_LONGPRESS 0x04           // first after 500 ms held, then every 100 ms
#define BUTTON_HAD_LONGPRESS 0x40       // added to a release whose press produced long presses
#define BUTTON_PRIORITY 0x80            // registration only: serve this handler first

#define BUTTON_LONGPRESS_DELAY 500
#define BUTTON_LONGPRESS_REPEAT 100

// A handler's registration, owned by the registering module; the button module only links it.
struct buttonAction {
    u32 button;                         // buttons listened to
    u8 flags;                           // events wanted (and BUTTON_PRIORITY)
    unsigned (*callback)(u32 button, u8 flags, void *data); // nonzero when it consumed the event
    void *data;
    struct buttonAction *next;
};

void BUTTON_Init(void);                 // empties the handler list and forgets the button state (start-up)
// Links action (first with BUTTON_PRIORITY, else last; moved if already linked) and stores the
// rest; returns 1.
u8 BUTTON_RegisterCallback(struct buttonAction *action, u32 button, u8 flags,
                           unsigned (*callback)(u32 button, u8 flags, void *data), void *data);
void BUTTON_UnregisterCallback(struct buttonAction *action); // unlinks action; ignores one not linked
u32 BUTTON_Handler(void);               // scans the buttons and delivers events (every main-loop pass); returns the scan
void BUTTON_InterruptLongPress(void);   // stops long presses for the press in progress
const char *INPUT_ButtonName(unsigned button); // returns the name of button code 0..14; "" for others
