// The headless buzzer's recorded tones as comparable values, for tests of tunes and tones.
#pragma once
#include <ostream>
#include <vector>
#include "emu/headless/headless.h"

struct Tone {
    u32 start;
    int freq;
    int volume;
    int msec;
    int played;
    bool operator==(const Tone &o) const
    {
        return start == o.start && freq == o.freq && volume == o.volume && msec == o.msec && played == o.played;
    }
};

inline std::ostream &operator<<(std::ostream &os, const Tone &t)
{
    return os << "{" << t.start << " ms, " << t.freq << " Hz, vol " << t.volume << ", " << t.msec
              << " ms, played " << t.played << "}";
}

// Returns every tone recorded since the last HEADLESS_ClearTones.
inline std::vector<Tone> tones()
{
    std::vector<Tone> v;
    for (int i = 0; i < HEADLESS_ToneCount(); i++) {
        const HeadlessTone *t = HEADLESS_Tone(i);
        v.push_back({t->start_ms, t->freq, t->volume, t->msec, t->played_ms});
    }
    return v;
}
