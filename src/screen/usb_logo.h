// The USB logo in program data: width, height and run-length byte count (big-endian u16 each),
// then the run-length data; LCD_DrawUSBLogo draws it.
#pragma once
#include "common.h"

extern const u8 usb_logo[];
