// The USB page: Enter hands the file system to a host computer as a USB drive until Enter is pressed
// again; the model is saved before and read back after, since the host may have changed its file.
#include "pages/pages.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "target.h"

#define TEXT_Y 15
#define TEXT_HEIGHT 40

static struct usb_obj *const objs = &gui_objs.u.usb;
static struct buttonAction usb_action;
static char usb_text[40];

static unsigned usb_page_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, 0);
        return 1;
    }
    return 0;
}

// Shows what Enter does next: turn the drive on (drive_on 0) or off (1).
static void show_screen(int drive_on)
{
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_USB));
    PAGE_SetActionCB(usb_page_action);
    tfp_snprintf(usb_text, sizeof(usb_text), "%s %s", "Press ENT to turn \nUSB drive", drive_on ? "Off" : "On");
    GUI_CreateLabelBox(&objs->text, 0, TEXT_Y, LCD_WIDTH, TEXT_HEIGHT, &Display.font[DEFAULT_FONT], NULL, NULL,
                       usb_text);
}

static unsigned usb_enter(u32 buttons, u8 flags, void *data)
{
    (void)buttons;
    (void)data;
    // Only a plain release acts: a release that ends a long press does not.
    if (!(flags & BUTTON_RELEASE) || (flags & BUTTON_HAD_LONGPRESS))
        return 1;
    show_screen(1);
    GUI_RefreshScreen();
    CONFIG_SaveModelIfNeeded();
    USB_Enable(0, 1);
    // The drive stays on until Enter is pressed and released again; the mixer keeps running meanwhile.
    wait_release();
    wait_press();
    wait_release();
    USB_Disable();
    CONFIG_ReadModel((u8)Transmitter.current_model);
    show_screen(0);
    return 1;
}

void PAGE_USBInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    show_screen(0);
    BUTTON_RegisterCallback(&usb_action, BUTTON_MASK(BUT_ENTER), BUTTON_PRESS | BUTTON_RELEASE | BUTTON_PRIORITY,
                            usb_enter, NULL);
}

void PAGE_USBEvent(void) {}

void PAGE_USBExit(void)
{
    BUTTON_UnregisterCallback(&usb_action);
}
