// Pending: the dialogs of src/pages/dialogs.cpp.
#include "pages/pages.h"

// Placeholder until the dialogs exist: the low-battery warning shows nothing.
void PAGE_ShowLowBattDialog(void) {}
