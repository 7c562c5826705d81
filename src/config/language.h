// The language setting (stored; no translation is loaded in this build).
#pragma once
#include "common.h"

void CONFIG_ReadLang(u8 idx);           // selects language idx
