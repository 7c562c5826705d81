// Test support for the protocols.
#include <string.h>
#include "protocol/support/radio_protocol.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "emu/headless/headless.h"

// Brackets each protocol test: set-up clears model, channels and clock before any protocol starts,
// and tear-down stops the protocol again. In between, a test calls start once its model is filled
// in, then run to collect packets.
void ProtocolRunTest::SetUp()
{
    RadioTest::SetUp();
    CONFIG_ClearModel();
    // Each module below MODULE_MULTIMOD gets its own bit: module 2 gets 4.
    for (int m = 0; m < MODULE_MULTIMOD; m++)
        Transmitter.module_enable[m] = {0xBBBBBBBB, (u32)1 << m};
    for (int i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = 0;
    PROTOCOL_Reset();
    CLOCK_Init();
    HEADLESS_Advance(100);
}

void ProtocolRunTest::TearDown()
{
    PROTOCOL_DeInit();
    PROTOCOL_Reset();
}

u32 ProtocolRunTest::start()
{
    EMURADIO_TakePackets();
    EMURADIO_TakeTransfers();
    // Read before the init, so expected packet times count from here.
    u32 t0 = HEADLESS_NowUs();
    PROTOCOL_Init(1);
    return t0;
}

std::vector<EmuRadioEvent> ProtocolRunTest::run(u32 ms)
{
    std::vector<EmuRadioEvent> all;
    // In slices, so that the capture's ring never drops a packet of a long run.
    while (ms) {
        // 1200 ms runs as 500, 500 and 200.
        u32 step = ms < 500 ? ms : 500;
        HEADLESS_Advance(step);
        ms -= step;
        std::vector<EmuRadioEvent> p = EMURADIO_TakePackets();
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}
