// The about page: where the project lives and the version of this firmware.
#include "pages/pages.h"
#include "config/display.h"
#include "mixer/buttons.h"
#include "target.h"

// Shows the project's address, a caption and the firmware version as fixed labels, and waits for
// Exit. PAGE_AboutInit removes the previous page's objects before it creates its own, and installs
// about_action as the button handler.
#define PROJECT_ADDRESS "www.kestrelix.org"

static struct about_obj *const objs = &gui_objs.u.about;

static unsigned about_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    // Exit has to be the only button in the event; other events reach the return of 1 without any
    // effect.
    if ((flags & (BUTTON_PRESS | BUTTON_LONGPRESS)) && buttons == BUTTON_MASK(BUT_EXIT))
        PAGE_ChangeByID(PAGEID_MENU, -1);
    return 1;
}

void PAGE_AboutInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(about_action);
    PAGE_ShowHeader(PAGE_GetName(PAGEID_ABOUT));
    u8 h = Display.metrics.line_height;
    GUI_CreateLabelBox(&objs->address, 0, 15, LCD_WIDTH, h, &Display.font[DEFAULT_FONT], NULL, NULL,
                       PROJECT_ADDRESS);
    GUI_CreateLabelBox(&objs->title, 0, 30, LCD_WIDTH, h, &Display.font[DEFAULT_FONT], NULL, NULL,
                       "Kestrelix FW version:");
    GUI_CreateLabelBox(&objs->version, 0, 45, LCD_WIDTH, h, &Display.font[MICRO_FONT], NULL, NULL,
                       KestrelixVersion);
}
