// Shared set-up of the mixer tests: a cleared model with the record defaults, stick mode 1, a fresh
// headless board and mixer, and small builders for mixers.
#pragma once
#include <string.h>
#include <initializer_list>
#include <gtest/gtest.h>
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        CONFIG_ClearModel();
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;
        Transmitter.volume = 10;
        for (int i = 0; i < EMU_NUM_ANALOG; i++)
            gui.analog[i] = 5;
        ppmSync = 0;
        for (auto &p : ppmChannels)
            p = 0;
        MIXER_Init();
    }

    // A mixer with curve 1-to-1 and no trim; the other fields as given.
    static Mixer mix(u8 src, u8 dest, int mux = MUX_REPLACE, s8 scalar = 100, s8 offset = 0, u8 sw = 0)
    {
        Mixer m;
        memset(&m, 0, sizeof(m));
        m.src = src;
        m.dest = dest;
        m.scalar = scalar;
        m.offset = offset;
        m.sw = sw;
        m.flags = (u8)(mux & MIXER_MUX_MASK);
        return m;
    }

    // Stores mixers as the model's list, in the order given (evaluation order).
    static void store(std::initializer_list<Mixer> list)
    {
        int i = 0;
        for (const Mixer &m : list)
            Model.mixers[i++] = m;
    }

    // Puts arbitrary values on the PPM inputs (sources 41..48) through the "extend" trainer mode.
    static void ppm(std::initializer_list<s32> values)
    {
        Model.ppmin_mode = PPM_IN_SOURCE;
        Model.num_ppmin_channels = NUM_PPM_IN;
        ppmSync = 1;
        int i = 0;
        for (s32 v : values)
            ppmChannels[i++] = v;
    }

    // Sets stick input 1..4 (mode 1) to position 0..10, that is pos * 2000 - 10000.
    static void stick(int input, int pos) { gui.analog[input - 1] = pos; }

    static s32 raw(unsigned idx) { return MIXER_GetInputs()[idx]; }

    // Starts the virtual clock and the 5 ms mixer callback; the first run is 5 ms later.
    static void start_mixer_clock()
    {
        CLOCK_Init();
        HEADLESS_Advance(100);
        CLOCK_SetMsecCallback(0, 5);
    }
};

enum { PPM1 = NUM_SOURCE_PPM_START, PPM2, PPM3, PPM4 };
enum { CH1 = NUM_SOURCE_OUT_START, CH2, CH3, CH4 };
enum { VIRT1 = NUM_SOURCE_VIRT_START, VIRT2, VIRT3 };
#define DEST_VIRT(n) (NUM_OUT_CHANNELS + (n) - 1)
