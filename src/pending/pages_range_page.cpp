// Pending: src/pages/range_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_RANGE header; Exit reopens the menu with 0.
void PAGE_RangeInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_RANGE, 0);
}
void PAGE_RangeExit(void) {}
