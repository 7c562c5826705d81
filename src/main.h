// Start-up and the main loop.
#pragma once

void Init(void);                // hardware start-up in its fixed order
void EventLoop(void);           // one main-loop pass: power switch, buttons, inputs, and the 100 ms work
void TOUCH_Handler(void);       // nothing: this transmitter has no touch screen
int FIRMWARE_Main(void);        // the program: start-up, warm-up, then the main loop forever
