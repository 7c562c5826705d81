// Shared by the pending pages: a page not written yet shows its header only and goes back on Exit.
#pragma once
#include "pages/pages.h"
#include "mixer/buttons.h"

static s8 pending_exit_arg;

static unsigned pending_page_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, pending_exit_arg);
        return 1;
    }
    return 0;
}

// Builds the header-only screen of page id; Exit reopens the menu with exit_arg.
static inline void pending_page_init(int id, s8 exit_arg)
{
    pending_exit_arg = exit_arg;
    PAGE_SetModal(0);
    PAGE_SetActionCB(pending_page_action);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(id));
}
