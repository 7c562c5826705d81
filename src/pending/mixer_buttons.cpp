// Pending: src/mixer/buttons.cpp
#include "mixer/buttons.h"

void BUTTON_Handler(void) {}
