// Pending: src/pages/trim_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_TRIM header; Exit reopens the menu with -1.
void PAGE_TrimInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_TRIM, -1);
}
void PAGE_TrimEvent(void) {}
void PAGE_TrimExit(void) {}
