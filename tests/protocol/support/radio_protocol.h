// Test support for the protocols: a cleared model on a protocol whose module is fitted, the virtual
// clock running without the mixer (the tests set Channels themselves), and the packets sent.
#pragma once
#include <vector>
#include "protocol/support/radio.h"
#include "emu/radio/capture.h"

class ProtocolRunTest : public RadioTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts Model.protocol through the manager (no safety wait); returns the start time in µs.
    u32 start();
    // Runs the virtual clock for ms milliseconds; returns the packets sent meanwhile.
    static std::vector<EmuRadioEvent> run(u32 ms);
};
