// Pending: src/pages/about_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_ABOUT header; Exit reopens the menu with -1.
void PAGE_AboutInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_ABOUT, -1);
}
