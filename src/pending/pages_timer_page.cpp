// Pending: src/pages/timer_page.cpp
#include "pending/pages_header_only.h"

// Shows PAGEID_TIMER and PAGEID_SETTIMER as headers alone; Exit on either reopens the menu with
// -1.
void PAGE_TimerInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_TIMER, -1);
}
void PAGE_TimerEvent(void) {}
void PAGE_TimerExit(void) {}

void PAGE_SetTimerInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_SETTIMER, -1);
}
