// libFuzzer target: the INI reader with every settings handler, plus a handler that checks what the
// reader promises about the texts it hands out. Each input is parsed once per handler.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "config/display.h"
#include "config/hardware.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "screen/lcd_string.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The reader's guarantees: bounded texts without surrounding white space.
int check_handler(void *user, const char *section, const char *name, const char *value)
{
    size_t ls = strlen(section), ln = strlen(name), lv = strlen(value);
    if (ls > 49 || ln + lv > 198)
        abort();
    if (ln && is_space(name[ln - 1]))
        abort();
    if (ln && is_space(name[0]))
        abort();
    if (lv && (is_space(value[lv - 1]) || is_space(value[0])))
        abort();
    int *calls = static_cast<int *>(user);
    // Exercise the stop result now and then.
    return ++*calls % 37 == 0 ? -1 : (ln & 1);
}

void reset_transmitter()
{
    memset(&Transmitter, 0, sizeof(Transmitter));
}

void nothing() {}

void reset_display()
{
    FONT_Reset();
    CONFIG_DisplayDefaults();
}

// The theme just read names only registered fonts (0 or 1..10) and known box styles.
void check_display()
{
    for (const LabelDesc &d : Display.font)
        if (d.font > FONT_NAME_COUNT || d.style > STYLE_INVERTED)
            abort();
    if (Display.keyboard.font > FONT_NAME_COUNT || Display.listbox.font > FONT_NAME_COUNT)
        abort();
}

// The tx settings just read must stay within what their users rely on: a usable stick mode.
void check_transmitter()
{
    if (Transmitter.mode > 4)
        abort();
}

// To fuzz another settings file, add its handler here, with the reset of the record it fills and
// a check of that record afterwards.
struct FuzzHandler {
    ini_handler handler;
    void (*reset)();
    void (*check)();
};

int check_calls;

const FuzzHandler handlers[] = {
    {check_handler, nothing, nothing},
    {CONFIG_TxIniHandler, reset_transmitter, check_transmitter},
    {CONFIG_HardwareIniHandler, reset_transmitter, nothing},
    {CONFIG_DisplayIniHandler, reset_display, check_display},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const FuzzHandler &h : handlers) {
        h.reset();
        check_calls = 0;
        FILE *f = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : tmpfile();
        if (!f)
            return 0;
        int r = ini_parse_file(f, h.handler, h.handler == check_handler ? &check_calls : NULL);
        fclose(f);
        if (r < 0)
            abort();
        h.check();
    }
    return 0;
}
