// Tunes for events, read from "media/sound.ini".
#pragma once
#include "common.h"

enum { MUSIC_STARTUP = 0, MUSIC_SHUTDOWN = 1 };
void MUSIC_Play(u16 music);             // plays the tune of an event
