// Desktop board internals shared by its files.
#pragma once
#include "common.h"

extern int image_ypos;                              // the screen widget's top edge in the window
[[noreturn]] void DESKTOP_Exit(int status);         // stops the clock thread and ends the process

