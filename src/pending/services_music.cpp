// Pending: src/services/music.cpp
#include "services/music.h"

void MUSIC_Play(u16 music) { (void)music; }
