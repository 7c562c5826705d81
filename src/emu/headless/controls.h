// The headless board's controls for tests: the buttons, sticks and switches a finger would move.
// Out-of-range numbers change nothing; positions are clamped to their range.
#pragma once

void HEADLESS_Press(int button);        // holds button `button` (1..14, the firmware's button codes)
void HEADLESS_Release(int button);      // lets it go
void HEADLESS_ReleaseAll(void);         // lets every button go
int HEADLESS_IsHeld(int button);        // returns 1 while the button is held, else 0
void HEADLESS_Move(int axis, int pos);  // puts analog axis 1..10 (the sticks first) at pos 0..10 (5 = centre)
void HEADLESS_Flip(int counter, int pos); // sets switch counter (EMU_SW_HOLD, EMU_SW_FMODE, ...) to pos 0..5
