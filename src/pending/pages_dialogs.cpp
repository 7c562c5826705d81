// Pending: the dialogs of src/pages/dialogs.cpp.
#include "pages/pages.h"

// Placeholder until the dialogs exist: the low-battery warning shows nothing.
void PAGE_ShowLowBattDialog(void) {}
// Placeholder until the dialogs exist: the permanent timer keeps its value.
void PAGE_ShowResetPermTimerDialog(void *data, int timer)
{
    (void)data;
    (void)timer;
}
