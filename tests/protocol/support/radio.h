// Test support for the radio chip drivers and the protocols on them: a fresh headless board, radio
// capture and transmitter record for each test, and the bus bytes an operation produced.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common.h"
#include "emu/radio/capture.h"

class RadioTest : public ::testing::Test {
protected:
    void SetUp() override;
};

std::string hex(const std::vector<u8> &bytes);          // "A0FF" (upper case, no blanks)
// The generator many protocols derive their IDs from, worked out here: 0xB2C54A2F stirred by the
// fixed ID's four bytes (lowest first) when it is set, then by four zeros.
u32 seeded(u32 fixed_id);
// The same from another seed, stirred first by the board's 12-byte serial number.
u32 serial_seeded(u32 seed, u32 fixed_id);
// true when one of the transfers t sent exactly the bytes out (hex).
bool wrote(const std::vector<EmuRadioTransfer> &t, const std::string &out);
std::vector<u8> unhex(const std::string &text);         // bytes of a hex text; blanks are skipped
// Runs op and returns, per transfer it made, "OUT" hex (with_in: "OUT/IN").
std::vector<std::string> bus(const std::function<void()> &op, bool with_in = false);
