// Pending: src/services/autodimmer.cpp
#include "services/autodimmer.h"

// Empty dimmer entry points: starting, updating and checking have no effect.
void AUTODIMMER_Init(void) {}
void AUTODIMMER_Update(void) {}
void AUTODIMMER_Check(void) {}
