// Pending: src/pages/tx_configure.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_TXCFG header; Exit reopens the menu with -1.
void PAGE_TxConfigureInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_TXCFG, -1);
}
void PAGE_TxConfigureEvent(void) {}
void PAGE_TxConfigureExit(void) {}
