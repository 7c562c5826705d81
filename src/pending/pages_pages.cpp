// Pending: src/pages/pages.cpp
#include "pages/pages.h"

// Empty page entry points: starting, event handling and testing do nothing.
void PAGE_Init(void) {}
void PAGE_Event(void) {}
void PAGE_Test(void) {}
