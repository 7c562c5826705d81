// Pending: src/pages/model_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_MODEL header; Exit reopens the menu with -1. PAGE_ModelReset does nothing.
void PAGE_ModelInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_MODEL, -1);
}
void PAGE_ModelEvent(void) {}
void PAGE_ModelExit(void) {}
void PAGE_ModelReset(void) {}
