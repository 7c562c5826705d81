// Pending: src/pages/telemconfig_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_TELEMCFG header; Exit reopens the menu with -1.
void PAGE_TelemconfigInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_TELEMCFG, -1);
}
void PAGE_TelemconfigEvent(void) {}
void PAGE_TelemconfigExit(void) {}
