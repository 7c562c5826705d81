// Pending: src/pages/telemtest_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_TELEMMON header; Exit reopens the menu with -1.
void PAGE_TelemtestInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_TELEMMON, -1);
}
void PAGE_TelemtestEvent(void) {}
