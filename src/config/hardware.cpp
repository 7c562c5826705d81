// Reading "hardware.ini": which optional hardware this transmitter has.
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "config/hardware.h"
#include "config/ini.h"
#include "config/tx.h"
#include "mixer/inputs.h"
#include "target.h"

// Applies the pairs of the hardware description to Transmitter, one call of the handler per pair.
// Pairs ahead of the first section set switches and identity; those under "modules" set pins,
// amplifier bits and a configuration byte per radio module. A module key is split into its leading
// word and a chip name, and the row of that name in this list is the index into the per-module
// fields.
static const char module_names[NUM_TX_MODULES][9] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};

int CONFIG_ModuleByName(const char *name)
{
    for (int m = 0; m < NUM_TX_MODULES; m++)
        if (strcasecmp(name, module_names[m]) == 0)
            return m;
    return -1;
}

// "enable-cc2500": a key word, one separator character of any kind, then the module name.
// Returns the module number, or -1 when the key is not `word` + separator + a known module.
static int module_key(const char *name, const char *word)
{
    size_t len = strlen(word);
    // The end check keeps the step past the separator inside the string: "enable" alone fails,
    // while "enable-cc2500" continues at character 7 and gives module 2.
    if (strncasecmp(name, word, len) != 0 || name[len] == '\0')
        return -1;
    return CONFIG_ModuleByName(name + len + 1);
}

int CONFIG_HardwareIniHandler(void *user, const char *section, const char *name, const char *value)
{
    (void)user;
    if (section[0] == '\0') {
        if (strcasecmp(name, "extra-switches") == 0)
            CHAN_SetSwitchCfg(value);
        else if (strcasecmp(name, "txid") == 0)
            Transmitter.txid = (u32)strtoul(value, NULL, 16);
        // Unknown top-level keys are accepted too; an unknown key under "modules" is faulty.
        return 1;
    }
    if (strcasecmp(section, "modules") != 0)
        return 0;
    if (strcasecmp(name, "force") == 0) {
        if (strtol(value, NULL, 10) != 0)
            Transmitter.extra_hardware |= FORCE_MODULES;
        return 1;
    }
    int m;
    if ((m = module_key(name, "enable")) >= 0)
        return MCU_SetPin(&Transmitter.module_enable[m], value) ? 1 : 0;
    if ((m = module_key(name, "has_pa")) >= 0) {
        if (strtol(value, NULL, 10) != 0)
            Transmitter.module_poweramp |= (u8)(1 << m);
        else
            Transmitter.module_poweramp &= (u8)~(1 << m);
        return 1;
    }
    if ((m = module_key(name, "config")) >= 0) {
        Transmitter.module_config[m] = (u8)strtoul(value, NULL, 16);
        return 1;
    }
    return 0;
}

void CONFIG_LoadHardware(void)
{
    CONFIG_IniParse("hardware.ini", CONFIG_HardwareIniHandler, NULL);
}
