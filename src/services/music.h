// Tunes for events, read from "media/sound.ini" each time one is played.
#pragma once
#include "common.h"

// Events: the music index is the position of the event's section in "media/sound.ini"'s table.
enum Music {
    MUSIC_STARTUP = 0,
    MUSIC_SHUTDOWN,
    MUSIC_VOLUME,
    MUSIC_ALARM1,
    MUSIC_ALARM2,
    MUSIC_ALARM3,
    MUSIC_ALARM4,
    MUSIC_BATT_ALARM,
    MUSIC_DONE_BINDING,
    MUSIC_TIMER_WARNING,
    MUSIC_KEY_PRESSING,
    MUSIC_SAVING,
    MUSIC_MAXLEN,
    MUSIC_TELEMALARM1,
    MUSIC_TELEMALARM2,
    MUSIC_TELEMALARM3,
    MUSIC_TELEMALARM4,
    MUSIC_TELEMALARM5,
    MUSIC_TELEMALARM6,
    MUSIC_TOTAL
};
#define MUSIC_MAX_NOTES 100

// Plays the event's tune, replacing whatever sound is playing. A missing or unreadable sound file,
// a missing section, a section without notes or an unknown event index plays nothing.
void MUSIC_Play(u16 music);
// Returns the section name of an event ("startup", ...), or NULL for an unknown index.
const char *MUSIC_SectionName(u16 music);
// Returns the frequency in Hz of a note name ("c1" 523, "xx" 0), case ignored; -1 if it is no note.
int MUSIC_NoteFrequency(const char *name);
