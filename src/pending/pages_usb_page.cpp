// Pending: src/pages/usb_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_USB header; Exit reopens the menu with 0.
void PAGE_USBInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_USB, 0);
}
void PAGE_USBEvent(void) {}
void PAGE_USBExit(void) {}
