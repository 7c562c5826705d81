// The menu application: pages and page changes.
#pragma once
#include "common.h"

void PAGE_Init(void);                   // shows the first page
void PAGE_Event(void);                  // the current page's periodic work (every 100 ms)
void PAGE_Test(void);                   // ends a running range test before a power-off save
const char *PAGE_GetName(int id);       // page name of id 0..16; "None" for ids 0 and 1 and beyond 16
const char *GetBoxSourceReal(char *str, unsigned src);  // name of a main-page box source code; returns str
