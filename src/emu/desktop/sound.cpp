// The desktop buzzer: a sine tone on the host's default audio output through PortAudio.
//
// Sound requests come from three places: the main thread (tunes), the timer handler (the mixer's beep
// and trim tones, which preempts the main thread anywhere and may neither lock nor allocate) and the
// audio callback itself (a tune's next-note callback rebuilds the tone table). So no request touches
// PortAudio. The parts:
//
// - One output stream, opened once by SOUND_Init and kept open (stopped) for the whole run; there is
//   never more than that one stream.
// - The request word: SOUND_SetFrequency only notes the frequency and volume, for the thread that
//   calls it; SOUND_Start and SOUND_Stop pack that tone, its length, the next-tone callback (as an
//   index into a small table of callbacks) and a fresh ticket into one 64-bit atomic, so the newest
//   request always replaces the older one whole, whoever made it, and a beep that the timer handler
//   asks for between a tune's SOUND_SetFrequency and its SOUND_Start changes neither tone. Then they
//   post a semaphore (sem_post is async-signal-safe: no lock, no allocation) to wake the sound thread.
// - The sound thread, the only caller of PortAudio after start-up: on a request it starts the stream
//   if it is stopped; after a second without any tone it stops it again, so an idle emulator has no
//   audio thread waking every buffer. Stopping never loses a request: the request word outlives the
//   stream, and a request posted meanwhile wakes the thread again, which starts the stream anew.
// - The stream callback: at every frame it looks at the request word; a new request cuts the current
//   tone off at once, builds the tone table for the request's frequency and volume and starts at
//   its first sample. When a tone runs out it asks the next-tone callback for the next length (0
//   ends the sound); the frequency that callback set (on this thread) gives the next table. Between
//   sounds it writes silence.
// - The tone table belongs to the stream callback alone: no requester writes it, so a table is
//   always one whole tone, and no requester (the timer handler least of all) spends time on it.
//
// With no audio device (or when starting the stream fails later) sound stays unavailable and every
// request is ignored. PortAudio and the ALSA/JACK libraries below it print their probing noise on
// standard error; SOUND_Init hides it unless KESTRELIX_AUDIO_VERBOSE is set.
#include <atomic>
#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <portaudio.h>
#include "target.h"
#include "emu/tone.h"

typedef u16 (*next_tone_cb)(void);

#define FRAMES_PER_BUFFER 64
#define IDLE_STOP_MS 1000           // a stream that played nothing for this long is stopped
#define MAX_CALLBACKS 15            // distinct next-tone callbacks (index 0 is "none")
// The request word, from bit 0: length in ms, callback index, frequency in Hz, volume, ticket.
#define REQ_MS_BITS 16
#define REQ_CB_BITS 4
#define REQ_FREQ_BITS 16
#define REQ_VOL_BITS 7
#define REQ_CB_SHIFT REQ_MS_BITS
#define REQ_FREQ_SHIFT (REQ_CB_SHIFT + REQ_CB_BITS)
#define REQ_VOL_SHIFT (REQ_FREQ_SHIFT + REQ_FREQ_BITS)
#define REQ_TICKET_SHIFT (REQ_VOL_SHIFT + REQ_VOL_BITS)
#define REQ_FIELD(word, shift, bits) ((unsigned)((word) >> (shift)) & ((1u << (bits)) - 1))

static_assert(std::atomic<u64>::is_always_lock_free, "the request word must be lock-free");
static_assert(std::atomic<next_tone_cb>::is_always_lock_free, "the callback table must be lock-free");

// Shared between the requesters, the sound thread and the stream callback.
static std::atomic<bool> available;
static std::atomic<next_tone_cb> callbacks[MAX_CALLBACKS];
static std::atomic<u64> request;        // the newest request; 0 before the first
static std::atomic<u64> applied;        // the request the stream callback last took
static std::atomic<u64> tickets;
static std::atomic<bool> sounding;      // a tone plays right now
static std::atomic<bool> played;        // a tone played since the sound thread last looked
static std::atomic<bool> quitting;
static sem_t wake;
static PaStream *stream;
static std::thread *sound_thread;

// The tone the calling thread set last, frequency in the low 16 bits and volume above; each thread
// (main, timer, audio) has its own, so one thread's SOUND_SetFrequency never reaches another's sound.
static thread_local u32 tone_asked;

// State of the stream callback alone.
static float tone_table[EMU_TONE_TABLE_MAX];
static int tone_len = 1;
static u32 tone_built = ~0u;            // the tone the table holds, in the form of tone_asked
static int play_pos;
static u32 samples_left;
static next_tone_cb current_cb;
static bool active;

// Returns the index of cb in the callback table, adding it if new; 0 for none or a full table.
static unsigned callback_index(next_tone_cb cb)
{
    if (!cb)
        return 0;
    for (unsigned i = 0; i < MAX_CALLBACKS; i++) {
        next_tone_cb seen = callbacks[i].load(std::memory_order_acquire);
        if (seen == cb)
            return i + 1;
        if (!seen) {
            next_tone_cb expected = nullptr;
            if (callbacks[i].compare_exchange_strong(expected, cb, std::memory_order_acq_rel) || expected == cb)
                return i + 1;
        }
    }
    return 0;
}

static void post_request(unsigned msec, next_tone_cb cb)
{
    u64 ms = msec < (1u << REQ_MS_BITS) ? msec : (1u << REQ_MS_BITS) - 1;
    u64 ticket = tickets.fetch_add(1, std::memory_order_relaxed) + 1;
    u64 word = (ticket << REQ_TICKET_SHIFT) | ((u64)tone_asked << REQ_FREQ_SHIFT) |
               ((u64)callback_index(cb) << REQ_CB_SHIFT) | ms;
    request.store(word, std::memory_order_release);
    sem_post(&wake);
}

static bool request_pending(void)
{
    return request.load(std::memory_order_acquire) != applied.load(std::memory_order_acquire);
}

// Loads the tone table for a tone in the form of tone_asked, unless it holds that tone already.
static void build_table(u32 tone)
{
    if (tone == tone_built)
        return;
    tone_len = EMU_BuildToneTable(tone_table, tone & 0xFFFF, tone >> 16);
    tone_built = tone;
}

static void take_request(u64 word)
{
    applied.store(word, std::memory_order_release);
    unsigned cb = REQ_FIELD(word, REQ_CB_SHIFT, REQ_CB_BITS);
    current_cb = cb ? callbacks[cb - 1].load(std::memory_order_acquire) : nullptr;
    samples_left = EMU_ToneSamples(REQ_FIELD(word, 0, REQ_MS_BITS));
    if (samples_left)
        build_table(REQ_FIELD(word, REQ_FREQ_SHIFT, REQ_FREQ_BITS + REQ_VOL_BITS));
    play_pos = 0;
    active = true;
}

static int stream_callback(const void *input, void *output, unsigned long frames,
                           const PaStreamCallbackTimeInfo *time_info, PaStreamCallbackFlags status, void *user)
{
    (void)input;
    (void)time_info;
    (void)status;
    (void)user;
    float *out = (float *)output;
    bool any = false;
    for (unsigned long f = 0; f < frames; f++) {
        u64 word = request.load(std::memory_order_acquire);
        if (word != applied.load(std::memory_order_relaxed))
            take_request(word);
        // The tone has run out: ask for the next one (a 0 ms tone runs out before its first sample).
        while (active && samples_left == 0) {
            // A next-tone callback that sets no frequency keeps the tone that played.
            tone_asked = tone_built;
            u16 next = current_cb ? current_cb() : 0;
            if (!next)
                active = false;
            else
                build_table(tone_asked);
            samples_left = EMU_ToneSamples(next);
            play_pos = 0;
        }
        float v = 0.0f;
        if (active) {
            if (play_pos >= tone_len)
                play_pos = 0;
            v = tone_table[play_pos];
            play_pos++;
            samples_left--;
            any = true;
        }
        out[2 * f] = v;
        out[2 * f + 1] = v;
    }
    sounding.store(active, std::memory_order_relaxed);
    if (any)
        played.store(true, std::memory_order_relaxed);
    return paContinue;
}

// Hides what the audio libraries print on standard error while it lives.
class QuietStderr {
public:
    QuietStderr()
    {
        if (getenv("KESTRELIX_AUDIO_VERBOSE"))
            return;
        fflush(stderr);
        saved_ = dup(2);
        int devnull = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && devnull >= 0)
            dup2(devnull, 2);
        if (devnull >= 0)
            close(devnull);
    }
    ~QuietStderr()
    {
        if (saved_ < 0)
            return;
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
private:
    int saved_ = -1;
};

// Sound is gone for the rest of the run: release the stream and the library.
static void give_up(void)
{
    available.store(false, std::memory_order_release);
    QuietStderr quiet;
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
    stream = nullptr;
    Pa_Terminate();
}

// Waits for a post on the semaphore for at most ms (forever when ms is 0); returns true when posted.
static bool wait_wake(unsigned ms)
{
    if (!ms) {
        while (sem_wait(&wake) != 0 && errno == EINTR) {
        }
        return true;
    }
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += ms / 1000;
    until.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_sec++;
        until.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_timedwait(&wake, &until) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The sound thread: starts the stream for requests and stops it when it has been quiet for a while.
static void sound_thread_main(void)
{
    bool running = false;
    for (;;) {
        bool woken = wait_wake(running ? IDLE_STOP_MS : 0);
        if (quitting.load(std::memory_order_acquire))
            break;
        if (!running) {
            // A request the stream callback took while the stream was being stopped leaves a tone
            // sounding in a stopped stream: start it again for that one too.
            if (!request_pending() && !sounding.load(std::memory_order_relaxed))
                continue;
            played.store(true, std::memory_order_relaxed);
            if (Pa_StartStream(stream) != paNoError) {
                give_up();
                return;
            }
            running = true;
        } else if (!woken) {
            bool recent = played.exchange(false, std::memory_order_relaxed);
            if (!recent && !sounding.load(std::memory_order_relaxed) && !request_pending()) {
                // A request posted from here on leaves the semaphore raised and restarts the stream,
                // even when the callback has already taken it before the stream stopped.
                Pa_StopStream(stream);
                running = false;
            }
        }
    }
    if (stream) {
        Pa_AbortStream(stream);
        Pa_CloseStream(stream);
        stream = nullptr;
        Pa_Terminate();
    }
}

// At process exit: let the sound thread close the stream so no audio thread outlives the program.
static void sound_exit(void)
{
    if (!sound_thread)
        return;
    quitting.store(true, std::memory_order_release);
    sem_post(&wake);
    sound_thread->join();
}

void SOUND_Init(void)
{
    if (available.load() || sound_thread)
        return;
    setenv("JACK_NO_START_SERVER", "1", 0);     // probing must not launch a JACK server
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError)
        return;
    PaStreamParameters params = {};
    params.device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo *info = params.device == paNoDevice ? nullptr : Pa_GetDeviceInfo(params.device);
    if (!info) {
        Pa_Terminate();
        return;
    }
    params.channelCount = 2;
    params.sampleFormat = paFloat32;
    params.suggestedLatency = info->defaultLowOutputLatency;
    params.hostApiSpecificStreamInfo = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &params, EMU_SAMPLE_RATE, FRAMES_PER_BUFFER, paClipOff,
                      stream_callback, nullptr) != paNoError) {
        stream = nullptr;
        Pa_Terminate();
        return;
    }
    if (sem_init(&wake, 0, 0) != 0) {
        Pa_CloseStream(stream);
        stream = nullptr;
        Pa_Terminate();
        return;
    }
    available.store(true, std::memory_order_release);
    sound_thread = new std::thread(sound_thread_main);
    atexit(sound_exit);
}

void SOUND_SetFrequency(unsigned freq, unsigned volume)
{
    tone_asked = EMU_ToneWord(freq, volume);
}

void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void))
{
    if (!available.load(std::memory_order_acquire))
        return;
    post_request(msec, next_note_cb);
}

void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void))
{
    SOUND_Start(msec, next_note_cb);
}

void SOUND_Stop(void)
{
    if (!available.load(std::memory_order_acquire))
        return;
    post_request(0, nullptr);
}
