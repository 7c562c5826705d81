// The timer handler's guard: the headless board marks its handler runs, and a sanitizer build aborts
// with a message when a callback run there allocates, frees or prints.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <gtest/gtest.h>
#include "target.h"
#include "emu/headless/guard.h"
#include "emu/headless/headless.h"

namespace {

int seen_inside;
void (*breach)(void);

// A protocol callback: it runs inside the handler, does what the test asks, and ends the timer.
u16 proto_cb(void)
{
    seen_inside = HEADLESS_InHandler();
    if (breach)
        breach();
    CLOCK_StopTimer();
    return 0;
}

// Starts the clock, arms the protocol timer and runs past its first call.
void run_callback(void (*what)(void))
{
    breach = what;
    HEADLESS_Reset();
    CLOCK_Init();
    CLOCK_StartTimer(50, proto_cb);
    HEADLESS_Advance(300);
}

volatile void *sink;

TEST(HandlerGuard, MarksOnlyTheHandlersRun)
{
    seen_inside = 0;
    run_callback(nullptr);
    EXPECT_EQ(1, seen_inside);
    EXPECT_EQ(0, HEADLESS_InHandler());
    std::string outside(100, 'x');          // allocating on the main loop is allowed
    EXPECT_EQ(100u, outside.size());
}

TEST(HandlerGuardDeathTest, AllocationsAndPrintsInTheHandlerAbort)
{
    if (!HEADLESS_GuardActive())
        GTEST_SKIP() << "the guard needs a sanitizer build";
    struct { const char *name; void (*what)(void); const char *message; } cases[] = {
        {"new", [] { sink = new int[4]; }, "memory allocated"},
        {"malloc", [] { sink = malloc(16); }, "memory allocated"},
        {"string", [] { sink = new std::string(64, 'x'); }, "memory allocated"},
        {"free", [] { free(const_cast<void *>(sink)); }, "memory freed"},
        {"printf", [] { printf("tick %d\n", 1); }, "stdio output"},
        {"fprintf", [] { fprintf(stderr, "tick %d\n", 2); }, "stdio output"},
        {"fputs", [] { fputs("tick\n", stdout); }, "stdio output"},
    };
    for (auto &c : cases) {
        sink = malloc(8);
        EXPECT_DEATH(run_callback(c.what), std::string("timer handler rule broken: ") + c.message) << c.name;
        free(const_cast<void *>(sink));
    }
}

} // namespace
