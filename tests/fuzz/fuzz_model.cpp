// libFuzzer target: the model file reader. Each input is read as a model file; the model must stay
// within the ranges its users index by, and writing it, reading that back and writing again must
// reach a fixed point after one round (the second and third files are identical).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/protocol.h"
#include "fuzz/scratch.h"

namespace {

void check_model()
{
    if (Model.type > MODELTYPE_MULTI || Model.protocol >= PROTOCOL_COUNT || Model.tx_power >= TXPOWER_LAST ||
        Model.swash_type >= SWASH_TYPE_LAST || Model.mixer_mode > MIXERMODE_STANDARD || Model.datalog_rate > 4)
        abort();
    if (Model.name[sizeof(Model.name) - 1] || Model.icon[sizeof(Model.icon) - 1])
        abort();
    for (const Mixer &m : Model.mixers)
        if (m.src && (m.dest >= NUM_CHANNELS || (m.flags & MIXER_MUX_MASK) >= MUX_LAST || m.curve.type >= CURVE_MAX))
            abort();
    for (u8 t : Model.templates)
        if (t > 6)
            abort();
    for (u8 s : Model.safety)
        if (s > 3)
            abort();
    for (const Timer &t : Model.timer)
        if (t.type >= TIMER_LAST)
            abort();
    for (const LayoutElem &e : Model.elem)
        if (e.type >= ELEM_LAST || ((e.type == ELEM_VTRIM || e.type == ELEM_HTRIM) && e.src > NUM_TRIMS) ||
            ((e.type == ELEM_SMALLBOX || e.type == ELEM_BIGBOX) && e.src > 58) || (e.type == ELEM_BAR && e.src > 34))
            abort();
    for (u8 q : Model.quickpage)
        if (q > 16)
            abort();
}

std::string slurp(const char *path)
{
    std::string s;
    FILE *f = fopen(path, "rb");
    if (!f)
        abort();
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

// A scratch file-system root for the files the target writes. The fuzzer reads its corpus by
// relative paths, so the working directory moves there only while the files are written and read.
const char *scratch;
char home[4096];

void enter_scratch_root()
{
    if (!scratch) {
        scratch = fuzz_scratch_dir("kxfuzzmodel");
        if (!getcwd(home, sizeof(home)) || chdir(scratch) != 0 || mkdir("models", 0755) != 0)
            abort();
        return;
    }
    if (!getcwd(home, sizeof(home)) || chdir(scratch) != 0)
        abort();
}

void leave_scratch_root()
{
    if (chdir(home) != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.module_enable[MODULE_CYRF6936].port = 1;
    CONFIG_ClearModel();
    FILE *f = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : tmpfile();
    if (!f)
        return 0;
    int r = ini_parse_file(f, CONFIG_ModelIniHandler, NULL);
    fclose(f);
    if (r < 0)
        abort();
    check_model();

    enter_scratch_root();
    if (!CONFIG_WriteModel(1))
        abort();
    CONFIG_ReadModel(1);
    check_model();
    if (!CONFIG_WriteModel(2))
        abort();
    CONFIG_ReadModel(2);
    if (!CONFIG_WriteModel(3))
        abort();
    if (slurp("models/model2.ini") != slurp("models/model3.ini"))
        abort();
    leave_scratch_root();
    return 0;
}
