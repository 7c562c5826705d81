// Pending: src/pages/main_page.cpp
#include "pending/pages_header_only.h"

// Shows the main page as a header and handles its buttons: a press of ENTER alone opens the menu,
// and everything else goes to PAGE_QuickPage.
static unsigned main_action(u32 buttons, u8 flags, void *data)
{
    if ((flags & BUTTON_PRESS) && buttons == BUTTON_MASK(BUT_ENTER))
        PAGE_ChangeByID(PAGEID_MENU, 0);
    else
        PAGE_QuickPage(buttons, flags, data);
    return 1;
}

void PAGE_MainInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_SetActionCB(main_action);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader("Main page");
}
void PAGE_MainEvent(void) {}
void PAGE_MainExit(void) {}
