// Pending: src/pages/chantest_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_CHANMON header; Exit reopens the menu with -1.
void PAGE_ChantestInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_CHANMON, -1);
}
void PAGE_ChantestEvent(void) {}
void PAGE_ChantestExit(void) {}
