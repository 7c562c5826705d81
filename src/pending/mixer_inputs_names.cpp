// Pending: the source names of src/mixer/inputs.cpp (full, stable and abbreviated forms, aliases).
#include "config/model.h"
#include "config/tx.h"
#include "mixer/inputs.h"
#include "misc.h"

// Builds display names for input sources, lists alternative names for switch sources and counts
// the usable positions of a switch. The full and abbreviated name calls share source_name, which
// writes into the caller's buffer; switch_name splits a switch source into name and position for
// both naming and counting.
static const char *const stick_names[] = {"AIL", "ELE", "THR", "RUD"};

// Switch name and position of input source 5..14.
static const char *switch_name(unsigned src, unsigned *pos)
{
    if (src <= INP_HOLD1) { *pos = src - INP_HOLD0; return "HOLD"; }
    if (src <= INP_FMOD1) { *pos = src - INP_FMOD0; return "FMODE"; }
    if (src <= INP_SWA2) { *pos = src - INP_SWA0; return "SW A"; }
    *pos = src - INP_SWB0;
    return "SW B";
}

static const char *source_name(char *str, unsigned src, int abbrev)
{
    const char *inv = SRC_IS_INV(src) ? "!" : "";
    unsigned idx = SRC_NUM(src);
    // The tests run in ascending order of idx, so each branch relies on the ones before it for its
    // lower bound.
    if (idx == 0)
        tfp_sprintf(str, "%s%s", inv, "None");
    else if (idx <= NUM_STICKS)
        tfp_sprintf(str, "%s%s", inv, stick_names[idx - 1]);
    else if (idx <= INP_LAST) {
        unsigned pos;
        const char *name = switch_name(idx, &pos);
        if (abbrev)
            tfp_sprintf(str, "%s%s", inv, name);
        else
            tfp_sprintf(str, "%s%s%d", inv, name, pos);
    } else if (idx < NUM_SOURCE_VIRT_START)
        tfp_sprintf(str, "%s%s%d", inv, "Ch", idx - NUM_SOURCE_OUT_START + 1);
    else if (idx < NUM_SOURCE_PPM_START)
        tfp_sprintf(str, "%s%s%d", inv, "Virt", idx - NUM_SOURCE_VIRT_START + 1);
    else
        tfp_sprintf(str, "%s%s%d", inv, "PPM", idx - NUM_SOURCE_PPM_START + 1);
    return str;
}

const char *INPUT_SourceNameReal(char *str, unsigned src) { return source_name(str, src, 0); }
const char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src) { return source_name(str, src, 1); }

// Lists the alternative names by index, so a caller can walk idx up from 0 until NULL; val is
// written only when a name is returned.
const char *INPUT_MapSourceName(unsigned idx, unsigned *val)
{
    static const struct { const char *name; u8 src; } aliases[] = {
        {"DR", 6}, {"RUD DR", 6}, {"ELE_DR", 6}, {"AIL_DR", 6}, {"GEAR", 6}, {"RUD DR0", 5},
        {"RUD DR1", 6}, {"ELE DR0", 5}, {"ELE DR1", 6}, {"AIL DR0", 5}, {"AIL DR1", 6},
        {"FMODE2", 8}, {"MIX0", 7}, {"MIX1", 8}, {"GEAR0", 5}, {"GEAR1", 6}, {"MIX2", 8},
    };
    if (idx >= sizeof(aliases) / sizeof(aliases[0]))
        return NULL;
    *val = aliases[idx].src;
    return aliases[idx].name;
}

unsigned INPUT_NumSwitchPos(unsigned src)
{
    src = SRC_NUM(src);
    if (src < INP_HOLD0 || src > INP_LAST)
        return 0;
    unsigned pos;
    const char *name = switch_name(src, &pos);
    unsigned count = 0;
    // Starts at position 0 of the switch and stops where the name changes. For source 6 (HOLD1)
    // pos is 1, so sources 5 and 6 are looked at and 7 ends the loop; a source whose bit is set in
    // ignore_src is not counted.
    for (unsigned i = src - pos; i <= INP_LAST; i++) {
        unsigned p;
        if (switch_name(i, &p) != name)
            break;
        if (!(Transmitter.ignore_src & (1u << i)))
            count++;
    }
    return count;
}
