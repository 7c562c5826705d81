// Tunes from "media/sound.ini" played through the headless buzzer, checked on the recorded tones.
#include <math.h>
#include <string>
#include <vector>
#include "support/fixture.h"
#include "support/tones.h"
#include "target.h"
#include "config/tx.h"
#include "emu/headless/headless.h"
#include "services/music.h"

namespace {

class Music : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        Transmitter.volume = 10;
    }
    // Writes the sound file with the given text.
    void sound_ini(const std::string &text) { root.write("media/sound.ini", text); }
    TempRoot root;
};

TEST_F(Music, StartupTunePlaysItsNotesInOrder)
{
    sound_ini("[shutdown]\na0=300\n[startup]\nc1=100\ne1=100\ng1=200\n[volume]\nb1=50\n");
    MUSIC_Play(MUSIC_STARTUP);
    EXPECT_TRUE(HEADLESS_SoundActive());
    HEADLESS_Advance(1000);
    std::vector<Tone> expect = {{0, 523, 100, 100, 100}, {100, 659, 100, 100, 100}, {200, 784, 100, 200, 200}};
    EXPECT_EQ(expect, tones());
    EXPECT_FALSE(HEADLESS_SoundActive());
}

TEST_F(Music, VolumeFollowsTransmitterAndSection)
{
    struct Case {
        int tx_volume;
        const char *volume_line;    // nullptr: no volume line
        int expect;
    } cases[] = {
        {10, nullptr, 100}, {5, nullptr, 50}, {10, "50", 50}, {0, "50", 0}, {0, nullptr, 0},
        {7, "100", 70}, {10, "150", 100},
        {10, "300", 100},   // above a byte's range: still full loudness, not 300 & 0xFF = 44
        {10, "-20", 0}, {10, "loud", 0},
        {25, nullptr, 100}, // a transmitter volume beyond 10 counts as 10
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tx_volume) + " / " + (c.volume_line ? c.volume_line : "none"));
        HEADLESS_Reset();
        Transmitter.volume = (u8)c.tx_volume;
        std::string vol = c.volume_line ? std::string("volume=") + c.volume_line + "\n" : "";
        sound_ini("[alarm1]\n" + vol + "a0=100\nb0=100\n");
        MUSIC_Play(MUSIC_ALARM1);
        HEADLESS_Advance(300);
        ASSERT_EQ(2, HEADLESS_ToneCount());
        EXPECT_EQ(c.expect, HEADLESS_Tone(0)->volume);
        EXPECT_EQ(c.expect, HEADLESS_Tone(1)->volume);
    }
}

TEST_F(Music, RestIsASilentPause)
{
    sound_ini("[saving]\nc2=100\nxx=500\nc2=100\n");
    MUSIC_Play(MUSIC_SAVING);
    HEADLESS_Advance(1000);
    std::vector<Tone> expect = {{0, 1047, 100, 100, 100}, {100, 0, 0, 500, 500}, {600, 1047, 100, 100, 100}};
    EXPECT_EQ(expect, tones());
}

TEST_F(Music, NewTuneCutsOffTheRunningOne)
{
    sound_ini("[alarm1]\na0=100\nb0=100\nc1=100\n[alarm2]\ne1=50\nf1=50\n");
    MUSIC_Play(MUSIC_ALARM1);
    HEADLESS_Advance(150);
    MUSIC_Play(MUSIC_ALARM2);
    HEADLESS_Advance(1000);
    std::vector<Tone> expect = {{0, 440, 100, 100, 100}, {100, 494, 100, 100, 50},
                                {150, 659, 100, 50, 50}, {200, 698, 100, 50, 50}};
    EXPECT_EQ(expect, tones());
}

TEST_F(Music, TuneStartingWithAZeroNoteSilencesTheRunningOne)
{
    sound_ini("[alarm1]\na0=1000\nb0=100\n[alarm2]\nc1=0\nd1=100\n");
    MUSIC_Play(MUSIC_ALARM1);
    HEADLESS_Advance(150);
    MUSIC_Play(MUSIC_ALARM2);
    EXPECT_FALSE(HEADLESS_SoundActive());
    HEADLESS_Advance(2000);
    std::vector<Tone> expect = {{0, 440, 100, 1000, 150}};
    EXPECT_EQ(expect, tones());
}

TEST_F(Music, FailedPlayEndsTheRunningTuneAfterItsNote)
{
    // Guards the tune state: a play that finds nothing must leave no stale notes for the callback of
    // the tune that is still sounding (it once walked on past the note list).
    sound_ini("[alarm1]\na0=100\nb0=100\nc1=100\n");
    MUSIC_Play(MUSIC_ALARM1);
    HEADLESS_Advance(50);
    MUSIC_Play(MUSIC_ALARM2);
    HEADLESS_Advance(1000);
    std::vector<Tone> expect = {{0, 440, 100, 100, 100}};
    EXPECT_EQ(expect, tones());
    EXPECT_FALSE(HEADLESS_SoundActive());
}

TEST_F(Music, OnlyTheFirstHundredNotesPlay)
{
    std::string s = "[max_len]\n";
    for (int i = 0; i < 100; i++)
        s += i % 2 ? "c1=10\n" : "d1=10\n";
    s += "b4=10\n";
    sound_ini(s);
    MUSIC_Play(MUSIC_MAXLEN);
    HEADLESS_Advance(3000);
    std::vector<Tone> t = tones();
    ASSERT_EQ(100u, t.size());
    EXPECT_EQ(990u, t.back().start);
    for (const Tone &x : t)
        EXPECT_NE(7902, x.freq);
}

TEST_F(Music, NothingToPlayIsSilent)
{
    struct Case {
        const char *what;
        const char *file;   // nullptr: no sound file
        u16 music;
    } cases[] = {
        {"no file", nullptr, MUSIC_STARTUP},
        {"no section", "[shutdown]\nc1=100\n", MUSIC_STARTUP},
        {"no notes", "[startup]\nvolume=50\nh1=100\nsound=3\n", MUSIC_STARTUP},
        {"first note 0 ms", "[startup]\nc1=0\nd1=100\n", MUSIC_STARTUP},
        {"unknown event", "[startup]\nc1=100\n", MUSIC_TOTAL},
        {"faulty line", "[startup]\nc1=100\nnot a pair\n", MUSIC_STARTUP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot fresh;
        HEADLESS_Reset();
        if (c.file)
            fresh.write("media/sound.ini", c.file);
        MUSIC_Play(c.music);
        HEADLESS_Advance(500);
        EXPECT_EQ(0, HEADLESS_ToneCount());
    }
}

TEST_F(Music, NoteLinesAndDurations)
{
    // Names and sections compare without case; unknown keys are skipped; durations are kept in tens
    // of ms up to 2550 ms; a note shorter than 10 ms ends the tune there.
    sound_ini("[Telem_Alarm3]\nC1=105\nfoo=100\nXX=3000\nGx0=20\ncx1=5\nd1=100\n");
    MUSIC_Play(MUSIC_TELEMALARM3);
    HEADLESS_Advance(4000);
    std::vector<Tone> expect = {{0, 523, 100, 100, 100}, {100, 0, 0, 2550, 2550}, {2650, 415, 100, 20, 20}};
    EXPECT_EQ(expect, tones());
}

TEST(MusicNotes, NoteMapFollowsTheEqualTemperedScale)
{
    std::vector<std::string> names = {"a", "ax", "b"};
    const char *base[] = {"c", "cx", "d", "dx", "e", "f", "fx", "g", "gx", "a", "ax", "b"};
    for (int o = 0; o <= 4; o++)
        for (const char *b : base)
            names.push_back(b + std::to_string(o));
    ASSERT_EQ(63u, names.size());
    for (int i = 1; i <= 63; i++)
        EXPECT_EQ((int)lround(440.0 * pow(2.0, (i - 13) / 12.0)), MUSIC_NoteFrequency(names[i - 1].c_str()))
            << names[i - 1];
    EXPECT_EQ(0, MUSIC_NoteFrequency("XX"));
    EXPECT_EQ(7902, MUSIC_NoteFrequency("B4"));
    EXPECT_EQ(-1, MUSIC_NoteFrequency("c5"));
    EXPECT_EQ(-1, MUSIC_NoteFrequency("volume"));
}

} // namespace

namespace {

// The bundled sound file: every event has a short tune that ends by itself.
TEST(MusicBundled, EveryEventHasATune)
{
    TempRoot root;
    root.copy_image();
    Transmitter.volume = 10;
    for (u16 m = 0; m < MUSIC_TOTAL; m++) {
        SCOPED_TRACE(MUSIC_SectionName(m));
        HEADLESS_Reset();
        MUSIC_Play(m);
        HEADLESS_Advance(5000);
        ASSERT_GT(HEADLESS_ToneCount(), 0);
        EXPECT_FALSE(HEADLESS_SoundActive());
        const HeadlessTone *last = HEADLESS_Tone(HEADLESS_ToneCount() - 1);
        u32 length = last->start_ms + last->msec;
        EXPECT_LE(length, 3000u);
        if (m == MUSIC_KEY_PRESSING) {
            EXPECT_LE(length, 50u);     // a click must not lag behind typing
        }
    }
}

// The whole firmware plays the startup tune while it warms up.
TEST(MusicBundled, FirmwarePlaysTheStartupTune)
{
    TempRoot root;
    root.copy_image();
    char *out = nullptr, *err = nullptr;
    size_t out_len = 0, err_len = 0;
    FILE *o = open_memstream(&out, &out_len), *e = open_memstream(&err, &err_len);
    int status = HEADLESS_Run("wait 1000\n", root.top().c_str(), o, e);
    fclose(o);
    fclose(e);
    EXPECT_EQ(0, status) << err;
    free(out);
    free(err);
    // The bundled model's DEVO binds by itself at every start; the slow tick after the bind (200 ms)
    // plays the "done_binding" fanfare (g1 c2 e2 g2), which cuts the startup arpeggio short.
    std::vector<Tone> expect = {{0, 523, 100, 120, 120}, {120, 659, 100, 120, 80},
                                {200, 784, 100, 100, 100}, {300, 1047, 100, 100, 100},
                                {400, 1319, 100, 100, 100}, {500, 1568, 100, 250, 250}};
    EXPECT_EQ(expect, tones());
}

} // namespace
