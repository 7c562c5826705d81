// The display theme: fonts, colours and metrics of every kind of text and box.
#pragma once
#include "common.h"

u8 CONFIG_ReadDisplay(void);            // reads "media/config.ini" over the defaults; returns 1
