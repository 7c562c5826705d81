// Pending: src/config/language.cpp
#include "config/language.h"

void CONFIG_ReadLang(u8 idx) { (void)idx; }
