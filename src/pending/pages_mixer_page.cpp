// Pending: src/pages/mixer_page.cpp
#include "pending/pages_header_only.h"

// Shows only the PAGEID_MIXER header; Exit reopens the menu with -1.
void PAGE_MixerInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_MIXER, -1);
}
void PAGE_MixerEvent(void) {}
void PAGE_MixerExit(void) {}
