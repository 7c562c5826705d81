// The desktop buzzer. Silent for now: tone output on the host's audio device comes with the sound module.
#include "target.h"

void SOUND_Init(void) {}
void SOUND_SetFrequency(unsigned freq, unsigned volume) { (void)freq; (void)volume; }
void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void)) { (void)msec; (void)next_note_cb; }
void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void)) { SOUND_Start(msec, next_note_cb); }
void SOUND_Stop(void) {}
