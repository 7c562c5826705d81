// The whole firmware, from start-up on a copy of the bundled image, run for a long stretch of virtual
// time under random use: button presses (which walk the pages and edit what they reach), stick and
// switch moves, model saves and loads, changes to every protocol that is built, binding, replies
// fed to the radio chips and telemetry values. Checked as it goes: every output channel stays within
// its limits, the protocol timer never falls behind the clock, no millisecond moves more bytes than
// the radio's bus can carry in one, the host memory in use stays flat, and the model and transmitter
// files stay readable with no faulty line. The handler itself is also watched by the board: in the
// sanitizer build it aborts on any allocation or stdio use inside the handler.
// KX_SOAK_MINUTES sets the firmware time (default 3 minutes); bench/soak.sh runs the 24 hours.
#include <stdlib.h>
#include <malloc.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/headless/controls.h"
#include "emu/headless/headless.h"
#include "emu/radio/capture.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"
#include "target.h"
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of the bytes allocated and not yet freed (its runtime defines it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#define KX_ASAN_HEAP 1
#endif

namespace {

// The radio bus's bound: clocked at 72 MHz / 8, the transmitter's SPI bus moves at most 1125 bytes
// in a millisecond, so a millisecond with more could not have fit the handler's 1 ms there.
const size_t BUS_BYTES_PER_MS = 1125;

size_t heap_in_use()
{
#ifdef KX_ASAN_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks;
#endif
}

struct Soak {
    u32 seed = 0x5eed1234;
    u32 next_action = 0, next_big = 0, next_check = 0;
    std::vector<unsigned> protocols;        // the protocols with a handler
    std::vector<int> held;                  // buttons held now, with their release time
    std::vector<u32> release_at;
    size_t worst_bus = 0;
    std::string worst_bus_proto;
    s32 worst_late_us = 0;
    size_t heap_base = 0, heap_peak = 0;
    unsigned checks = 0, saves = 0, loads = 0, proto_changes = 0, binds = 0, replies = 0, faults = 0;
    std::string failure;

    u32 rnd(u32 n)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return n ? seed % n : 0;
    }
    void fail(const std::string &why)
    {
        if (failure.empty())
            failure = "at " + std::to_string(HEADLESS_Now()) + " ms: " + why;
    }
    void check_channels()
    {
        for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++) {
            const Limit &l = Model.limits[i];
            s32 v = Channels[i];
            s32 hi = l.max * 100, lo = -(s32)l.min * 100;
            bool safety = l.safetysw && v == l.safetyval * 100;
            if ((v > hi || v < lo) && !safety && (l.max || l.min))
                fail("Ch" + std::to_string(i + 1) + " = " + std::to_string(v) + " outside " + std::to_string(lo) +
                     ".." + std::to_string(hi));
            if (v > 32767 || v < -32768)
                fail("Ch" + std::to_string(i + 1) + " = " + std::to_string(v) + " beyond 16 bits");
        }
    }
    void check_handler()
    {
        size_t bytes = 0;
        for (auto &t : EMURADIO_TakeTransfers())
            bytes += t.out.size();
        EMURADIO_TakePackets();
        if (bytes > worst_bus) {
            worst_bus = bytes;
            worst_bus_proto = Model.protocol < PROTOCOL_COUNT ? ProtocolNames[Model.protocol] : "?";
        }
        if (bytes > BUS_BYTES_PER_MS)
            fail(std::to_string(bytes) + " bus bytes in one millisecond (" + worst_bus_proto + ")");
        u32 deadline;
        if (CLOCK_NextProtocolDeadline(&deadline)) {
            s32 late = (s32)(HEADLESS_NowUs() - deadline);
            worst_late_us = std::max(worst_late_us, late);
            if (late > 1000)
                fail("the protocol timer is " + std::to_string(late) + " us behind the clock");
        }
    }
    static int count_line(void *user, const char *, const char *, const char *)
    {
        (void)user;
        return 1;
    }
    void check_files()
    {
        const char *files[] = {"tx.ini", "models/model1.ini", "models/model2.ini", "models/model3.ini",
                               "models/model4.ini"};
        for (const char *f : files) {
            FILE *fh = fopen(f, "r");
            if (!fh)
                continue;
            int bad = ini_parse_file(fh, count_line, nullptr);
            fclose(fh);
            if (bad) {
                faults++;
                fail(std::string(f) + ": faulty line " + std::to_string(bad));
            }
        }
        size_t heap = heap_in_use();
        if (!heap_base)
            heap_base = heap;
        heap_peak = std::max(heap_peak, heap);
        // The board keeps a bounded log; anything beyond it growing run after run is a leak.
        if (heap > heap_base + 256 * 1024)
            fail("host memory grew from " + std::to_string(heap_base) + " to " + std::to_string(heap));
        checks++;
    }
    void small_action(u32 now)
    {
        switch (rnd(6)) {
        case 0:
        case 1: {                                     // a press, short or long
            int b = 1 + (int)rnd(BUT_LAST - 1);
            HEADLESS_Press(b);
            held.push_back(b);
            release_at.push_back(now + (rnd(4) ? 40 + rnd(120) : 600 + rnd(800)));
            break;
        }
        case 2:
            HEADLESS_Move(1 + (int)rnd(4), (int)rnd(11));
            break;
        case 3:
            HEADLESS_Flip((int)rnd(4), (int)rnd(3));
            break;
        case 4: {                                     // a reply on one of the chips
            int chip = (int)rnd(4);
            int max = EMURADIO_MaxReceive(chip);
            if (max > 0) {
                u8 data[64];
                int len = 1 + (int)rnd((u32)std::min(max, 64));
                for (int i = 0; i < len; i++)
                    data[i] = (u8)rnd(256);
                EMURADIO_Receive(chip, data, len);
                replies++;
            }
            break;
        }
        case 5: {
            unsigned n = TELEMETRY_GetNumTelemSrc();
            if (n)
                TELEMETRY_SetValue(1 + rnd(n), (s32)rnd(20001) - 10000);
            break;
        }
        }
    }
    void big_action()
    {
        switch (rnd(4)) {
        case 0: {                                     // another protocol, as the model page sets it
            PROTOCOL_DeInit();
            Model.protocol = (u8)protocols[rnd((u32)protocols.size())];
            PROTOCOL_Load();
            Model.num_channels = (u8)PROTOCOL_DefaultNumChannels();
            PROTOCOL_Init(1);
            proto_changes++;
            break;
        }
        case 1:
            PROTOCOL_Bind();
            binds++;
            break;
        case 2: {                                     // save this model under a number, as the load/save page does
            u8 n = (u8)(1 + rnd(4));
            CONFIG_WriteModel(n);
            CONFIG_WriteTx();
            saves++;
            break;
        }
        case 3: {                                     // load a model, as the load/save page does
            PROTOCOL_DeInit();
            CONFIG_ReadModel((u8)(1 + rnd(4)));
            PROTOCOL_Init(1);
            loads++;
            break;
        }
        }
    }
    void tick()
    {
        u32 now = HEADLESS_Now();
        check_channels();
        check_handler();
        for (size_t i = 0; i < held.size();) {
            if ((s32)(now - release_at[i]) >= 0) {
                HEADLESS_Release(held[i]);
                held.erase(held.begin() + (long)i);
                release_at.erase(release_at.begin() + (long)i);
            } else {
                i++;
            }
        }
        if (now < 3000)
            return;                                   // start-up and its dialogs first
        if ((s32)(now - next_action) >= 0) {
            small_action(now);
            next_action = now + 20 + rnd(200);
        }
        if ((s32)(now - next_big) >= 0) {
            big_action();
            next_big = now + 1000 + rnd(8000);
        }
        if ((s32)(now - next_check) >= 0) {
            check_files();
            next_check = now + 10000;
        }
    }
};

Soak *current;

// After the first fault the run goes on to the script's end unchecked: the first fault is the one told.
void on_tick(int after)
{
    if (!after) {
        // What the main loop sent since the last tick is not the handler's work.
        EMURADIO_TakeTransfers();
        EMURADIO_TakePackets();
    } else if (current->failure.empty()) {
        current->tick();
    }
}

} // namespace

TEST(Soak, RandomUseInVirtualTime)
{
    const char *env = getenv("KX_SOAK_MINUTES");
    u32 minutes = env && atoi(env) > 0 ? (u32)atoi(env) : 3;
    TempRoot root;
    root.copy_image();
    Soak soak;
    for (unsigned p = 1; p < PROTOCOL_COUNT; p++)
        if (PROTOCOL_TableHandler(p))
            soak.protocols.push_back(p);
    ASSERT_FALSE(soak.protocols.empty());
    current = &soak;
    HEADLESS_SetTickHook(on_tick);
    // The script only waits, a minute a line; the hook does the rest.
    std::string script;
    for (u32 left = minutes; left > 0; left--)
        script += "wait 60000\n";
    int status = HEADLESS_Run(script.c_str(), root.top().c_str(), stdout, stderr);
    HEADLESS_SetTickHook(nullptr);
    HEADLESS_ReleaseAll();
    EXPECT_EQ(0, status);
    EXPECT_EQ("", soak.failure);
    EXPECT_GE(HEADLESS_Now(), minutes * 60000);
    printf("soak: %u min of firmware time; %u protocol changes over %zu protocols, %u binds, %u saves, "
           "%u loads, %u replies; %u file checks; busiest ms %zu bus bytes (%s); protocol timer at most %d us "
           "late; host heap %zu .. %zu bytes\n",
           minutes, soak.proto_changes, soak.protocols.size(), soak.binds, soak.saves, soak.loads, soak.replies,
           soak.checks, soak.worst_bus, soak.worst_bus_proto.c_str(), (int)soak.worst_late_us, soak.heap_base, soak.heap_peak);
}
