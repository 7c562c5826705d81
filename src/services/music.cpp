// Tunes for events. Each event is a section of "media/sound.ini" holding an optional "volume" line and
// note lines (note name = duration in ms). MUSIC_Play reads the section afresh each time, loads the
// notes and starts the buzzer on the first; the buzzer asks next_note_cb for each following one.
//
// The callback runs wherever the board's buzzer runs out of a tone: in the audio thread on the
// desktop, in the virtual clock's tick headless. It only reads the tune state, which MUSIC_Play
// rewrites on the main thread; the state is therefore kept in relaxed atomics (plain loads and stores
// on the target), the note count is cleared first and set last so that a callback that comes while a
// new tune is being loaded ends the old tune instead of mixing the two, and every index is checked
// against the count so that a callback can never read outside the note list.
#include <atomic>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "services/music.h"
#include "config/ini.h"
#include "config/tx.h"
#include "target.h"

#define SOUND_FILE "media/sound.ini"
#define MAX_DURATION_UNITS 255      // durations are kept in tens of ms: up to 2550 ms

static const char sections[MUSIC_TOTAL][14] = {
    "startup", "shutdown", "volume", "alarm1", "alarm2", "alarm3", "alarm4", "batt_alarm",
    "done_binding", "timer_warning", "key_pressing", "saving", "max_len",
    "telem_alarm1", "telem_alarm2", "telem_alarm3", "telem_alarm4", "telem_alarm5", "telem_alarm6",
};

// Equal-tempered from a0 = 440 Hz: index i is 440 * 2^((i - 13) / 12), rounded; index 0 is a rest.
static const struct NoteMap {
    char name[4];
    u16 freq;
} note_map[] = {
    {"xx", 0}, {"a", 220}, {"ax", 233}, {"b", 247}, {"c0", 262}, {"cx0", 277},
    {"d0", 294}, {"dx0", 311}, {"e0", 330}, {"f0", 349}, {"fx0", 370}, {"g0", 392},
    {"gx0", 415}, {"a0", 440}, {"ax0", 466}, {"b0", 494}, {"c1", 523}, {"cx1", 554},
    {"d1", 587}, {"dx1", 622}, {"e1", 659}, {"f1", 698}, {"fx1", 740}, {"g1", 784},
    {"gx1", 831}, {"a1", 880}, {"ax1", 932}, {"b1", 988}, {"c2", 1047}, {"cx2", 1109},
    {"d2", 1175}, {"dx2", 1245}, {"e2", 1319}, {"f2", 1397}, {"fx2", 1480}, {"g2", 1568},
    {"gx2", 1661}, {"a2", 1760}, {"ax2", 1865}, {"b2", 1976}, {"c3", 2093}, {"cx3", 2217},
    {"d3", 2349}, {"dx3", 2489}, {"e3", 2637}, {"f3", 2794}, {"fx3", 2960}, {"g3", 3136},
    {"gx3", 3322}, {"a3", 3520}, {"ax3", 3729}, {"b3", 3951}, {"c4", 4186}, {"cx4", 4435},
    {"d4", 4699}, {"dx4", 4978}, {"e4", 5274}, {"f4", 5588}, {"fx4", 5920}, {"g4", 6272},
    {"gx4", 6645}, {"a4", 7040}, {"ax4", 7459}, {"b4", 7902},
};
#define NUM_NOTE_NAMES (int)(sizeof(note_map) / sizeof(note_map[0]))

// The tune that plays: note indices into note_map and durations in tens of ms.
static struct {
    std::atomic<u8> note;
    std::atomic<u8> duration;
} Notes[MUSIC_MAX_NOTES];
static std::atomic<u8> num_notes;
static std::atomic<u8> next_note;
static std::atomic<u8> Volume;

// What the INI handler collects while MUSIC_Play reads the sound file.
struct TuneLoad {
    const char *section;
    u8 count;
    u8 volume;
};

static int note_index(const char *name)
{
    for (int i = 0; i < NUM_NOTE_NAMES; i++)
        if (strcasecmp(name, note_map[i].name) == 0)
            return i;
    return -1;
}

// Reads a decimal value clamped to lo..hi (text that is no number counts as 0).
static long clamped_value(const char *value, long lo, long hi)
{
    long v = strtol(value, nullptr, 10);
    return v < lo ? lo : v > hi ? hi : v;
}

static u8 tx_volume(void)
{
    return Transmitter.volume > 10 ? 10 : Transmitter.volume;
}

static int tune_line(void *user, const char *section, const char *name, const char *value)
{
    struct TuneLoad *load = (struct TuneLoad *)user;
    if (strcasecmp(section, load->section) != 0)
        return 1;
    if (strcasecmp(name, "volume") == 0) {
        // Any value above 100, however large, means full loudness; negative ones mean silence.
        load->volume = (u8)(tx_volume() * clamped_value(value, 0, 100) / 10);
        return 1;
    }
    int idx = note_index(name);
    if (idx < 0 || load->count >= MUSIC_MAX_NOTES)
        return 1;
    Notes[load->count].note.store((u8)idx, std::memory_order_relaxed);
    Notes[load->count].duration.store((u8)(clamped_value(value, 0, 2550) / 10), std::memory_order_relaxed);
    load->count++;
    return 1;
}

static u16 next_note_cb(void)
{
    u8 n = next_note.load(std::memory_order_relaxed);
    u8 count = num_notes.load(std::memory_order_acquire);
    if (n >= count || n >= MUSIC_MAX_NOTES)
        return 0;
    u8 note = Notes[n].note.load(std::memory_order_relaxed);
    u8 duration = Notes[n].duration.load(std::memory_order_relaxed);
    if (note >= NUM_NOTE_NAMES)
        return 0;
    next_note.store((u8)(n + 1), std::memory_order_relaxed);
    if (duration == 0)
        return 0;
    SOUND_SetFrequency(note_map[note].freq, Volume.load(std::memory_order_relaxed));
    return (u16)(duration * 10);
}

void MUSIC_Play(u16 music)
{
    if (music >= MUSIC_TOTAL)
        return;
    // From here on a running tune ends after its current note.
    num_notes.store(0, std::memory_order_release);
    next_note.store(1, std::memory_order_relaxed);

    struct TuneLoad load = {sections[music], 0, (u8)(tx_volume() * 10)};
    if (CONFIG_IniParse(SOUND_FILE, tune_line, &load) != 0 || load.count == 0)
        return;
    u8 first = Notes[0].note.load(std::memory_order_relaxed);
    u8 duration = Notes[0].duration.load(std::memory_order_relaxed);
    if (duration == 0) {
        // A 0 ms note ends the tune where it stands: here, before it began. It still replaces
        // whatever sounded, as starting it would have.
        SOUND_Stop();
        return;
    }
    Volume.store(load.volume, std::memory_order_relaxed);
    SOUND_SetFrequency(note_map[first].freq, load.volume);
    SOUND_Start(duration * 10, next_note_cb);
    // Published only now: until the buzzer has taken the new sound, a callback of the old one ends it.
    num_notes.store(load.count, std::memory_order_release);
}

const char *MUSIC_SectionName(u16 music)
{
    return music < MUSIC_TOTAL ? sections[music] : nullptr;
}

int MUSIC_NoteFrequency(const char *name)
{
    int idx = name ? note_index(name) : -1;
    return idx < 0 ? -1 : note_map[idx].freq;
}
