// Pending: src/pages/datalog_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_DATALOG header; Exit reopens the menu with -1.
void PAGE_DatalogInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_DATALOG, -1);
}
void PAGE_DatalogEvent(void) {}
void PAGE_DatalogExit(void) {}
