// Pending: src/pages/main_config.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_MAINCFG header; Exit reopens the menu with -1.
void PAGE_MainLayoutInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_MAINCFG, -1);
}
void PAGE_MainLayoutEvent(void) {}
void PAGE_MainLayoutExit(void) {}
