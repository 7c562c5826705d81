// The data-logger page: what it lists, the selection fixed while logging, and values chosen through
// keys found as records in the log file.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "support/ui.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "screen/lcd_string.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "gui/gui.h"
#include "pages/pages.h"

namespace {

// The page over the bundled model with a 1 KiB log file; buttons held 100 ms and let go for 100 ms,
// the page and the logger run every 100 ms as the main loop runs them.
class DatalogPage : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        press_ms = settle_ms = 100;
        root.write(DATALOG_FILE, std::string(1024, '\0'));
        CONFIG_ReadModel(1);
        TELEMETRY_Init();
        DATALOG_Init();
        Transmitter.splash_delay = 0;
        PAGE_Init();
        PAGE_ChangeByID(PAGEID_DATALOG, -1);
        GUI_DrawScreen();
    }
    void TearDown() override
    {
        // The page remembers its row for the rest of the run: leave it on the first.
        PAGE_ChangeByID(PAGEID_DATALOG, -1);
        GUI_SetSelected(GUI_ScrollableGetNextSelectable(&gui_objs.u.datalog.scrollable, nullptr));
        PAGE_ChangeByID(PAGEID_MENU, 0);
        UiTest::TearDown();
    }
    void each_ms() override
    {
        if (HEADLESS_Now() % 100 == 0) {
            PAGE_Event();
            DATALOG_Update();
            GUI_RefreshScreen();
        }
    }
};

int selected(unsigned idx)
{
    return (Model.datalog_source[idx / 8] >> (idx % 8)) & 1;
}

} // namespace

TEST_F(DatalogPage, ListsTheRowsAndTheSpaceLeft)
{
    run(200);
    expect_golden_screen("pages", "datalog_top");
    // Enable, Reset, Rate, Select, 4 timers, the kind's telemetry values, then values 32..83.
    EXPECT_EQ(4 + 4 + TELEMETRY_GetNumTelemSrc() + 52, gui_objs.u.datalog.scrollable.item_count);
}

TEST_F(DatalogPage, SelectAllAndValueButtonsAreFixedWhileLogging)
{
    press(BUT_DOWN);
    press(BUT_DOWN);
    press(BUT_DOWN);            // "Select"
    press(BUT_RIGHT);           // "All"
    press(BUT_ENTER);
    for (unsigned i = 0; i < DLOG_LAST; i++)
        ASSERT_EQ(1, selected(i)) << i;
    press(BUT_DOWN);            // "Timer1"
    press(BUT_ENTER);
    EXPECT_EQ(0, selected(DLOG_TIMER1));
    // HOLD0 is on while HOLD rests in position 0: logging, and nothing changes.
    Model.datalog_enable = INP_HOLD0;
    ASSERT_EQ(1u, MIXER_SourceAsBoolean(Model.datalog_enable));
    press(BUT_ENTER);
    EXPECT_EQ(0, selected(DLOG_TIMER1));
    press(BUT_UP);
    press(BUT_LEFT);            // "None"
    press(BUT_ENTER);
    EXPECT_EQ(1, selected(DLOG_TIMER1 + 1));
}

TEST_F(DatalogPage, ResetEmptiesTheFile)
{
    Model.datalog_enable = INP_HOLD0;
    DATALOG_ApplyMask(DLOG_TIMER1, 1);
    DATALOG_UpdateState();
    run(6000);
    ASSERT_LT(DATALOG_Remaining(), 1024u);
    press(BUT_DOWN);            // "Reset"
    press(BUT_ENTER);
    EXPECT_EQ(1024u, DATALOG_Remaining());
    expect_golden_screen("pages", "datalog_reset");
}

// Through keys: HOLD1 enables logging of TelemV1 and AIL; while HOLD1 is on, a record a second.
TEST(DatalogScript, ChosenValuesAreFoundInTheFile)
{
    TempRoot root;
    root.copy_image();
    root.write(DATALOG_FILE, std::string(256, '\0'));
    // The bundled model runs DEVO, whose made-up telemetry would overwrite TelemV1: with its telemetry
    // off, the value logged is the script's reading.
    std::string model = root.read("models/model1.ini");
    size_t at = model.find("Telemetry=On");
    ASSERT_NE(std::string::npos, at);
    model.replace(at, 12, "Telemetry=Off");
    root.write("models/model1.ini", model);
    std::string dir = kx_source_dir() + "/tests/scripts";
    FILE *f = fopen((dir + "/datalog_records.kxr").c_str(), "r");
    ASSERT_NE(nullptr, f);
    std::string text;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    fclose(f);
    ASSERT_EQ(0, HEADLESS_Run(text.c_str(), root.top().c_str(), stdout, stderr));
    std::string log = root.read(DATALOG_FILE);
    ASSERT_EQ(256u, log.size());                // the file keeps its size
    // Header: 03 7E, rate 0 (1 s), then the selection: value 4 (TelemV1) is bit 4 of byte 0, value
    // 32 (AIL) bit 0 of byte 4.
    std::string header = std::string("\x03\x7e\x00", 3) + std::string("\x10\x00\x00\x00\x01", 5) +
                         std::string(6, '\0');
    EXPECT_EQ(header, log.substr(0, 14));
    // Records: FF, TelemV1 118 as 16 bits, AIL at +40 % as one signed byte; three in 2.5 s.
    std::string record("\xff\x76\x00\x28", 4);
    EXPECT_EQ(record + record + record, log.substr(14, 12));
    EXPECT_EQ(std::string(256 - 26, '\0'), log.substr(26));
}
