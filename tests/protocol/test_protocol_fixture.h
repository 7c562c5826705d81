// Shared set-up of the protocol manager tests: a cleared model, every radio module fitted, a running
// virtual clock with the 5 ms mixer tick, and a fake handler whose answers and calls the tests see.
#pragma once
#include <string.h>
#include <gtest/gtest.h>
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "pages/pages.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

// The fake protocol: it starts its timer at INIT and BIND, binds for `bind_ms`, and in bind mode ends
// binding once the sticks moved (a bind without time limit) or after `bind_packets` packets.
struct FakeProtocol {
    intptr_t answer[PROTO_CMD_PROBE_MODULE + 1];   // answers of the query commands
    int calls[PROTO_CMD_PROBE_MODULE + 1];
    u32 bind_ms = 0xFFFFFFFF;
    int bind_packets = 0;
    u16 period_us = 22000;
    int runs = 0;                   // callback runs
    u32 first_us = 0, last_us = 0;  // times of the first and the last run
    u32 max_gap_us = 0, min_gap_us = 0xFFFFFFFF;
    int bind_runs = 0;
};
extern FakeProtocol fake;
intptr_t fake_cmds(enum ProtoCmds cmd);

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        CONFIG_ClearModel();
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        for (int m = 0; m < MODULE_MULTIMOD; m++)
            Transmitter.module_enable[m] = {0xBBBBBBBB, (u32)1 << m};
        for (int i = 0; i < EMU_NUM_ANALOG; i++)
            gui.analog[i] = 5;
        gui.analog[INP_THROTTLE - 1] = 0;       // throttle low
        fake = FakeProtocol();
        PROTOCOL_Reset();
        PAGE_RemoveAllObjects();
        MIXER_Init();
        CLOCK_Init();
        HEADLESS_Advance(100);                  // the handlers run from 100 ms after the clock starts
        CLOCK_SetMsecCallback(0, 5);
        HEADLESS_Advance(10);
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        PROTOCOL_Reset();
        PAGE_RemoveAllObjects();
    }
    // Selects protocol proto with the fake as its handler.
    static void use_fake(unsigned proto)
    {
        PROTOCOL_SetHandler(proto, fake_cmds);
        Model.protocol = proto;
    }
    static bool timer_armed()
    {
        u32 us;
        return CLOCK_NextProtocolDeadline(&us) != 0;
    }
};
