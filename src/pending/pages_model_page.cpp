// Pending: src/pages/model_page.cpp
#include "pending/pages_header_only.h"

void PAGE_ModelInit(int page)
{
    (void)page;
    pending_page_init(PAGEID_MODEL, -1);
}
void PAGE_ModelEvent(void) {}
void PAGE_ModelExit(void) {}

// The load/save screen is part of the model pages: until they are written it goes straight back.
void MODELPage_ShowLoadSave(int mode, void (*return_page)(int page))
{
    (void)mode;
    PAGE_SetModal(0);
    if (return_page)
        return_page(-1);
}
