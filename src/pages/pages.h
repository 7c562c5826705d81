// The menu application: pages and page changes.
#pragma once
#include "common.h"

void PAGE_Init(void);                   // shows the first page
void PAGE_Event(void);                  // the current page's periodic work (every 100 ms)
void PAGE_Test(void);                   // ends a running range test before a power-off save
