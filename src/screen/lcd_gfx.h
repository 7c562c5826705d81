// Drawing primitives and images on the pixel sink.
#pragma once
#include "common.h"

void LCD_DrawUSBLogo(int lcd_width, int lcd_height); // draws the USB logo centred on the screen
