// The hardware description "hardware.ini": extra switches, radio modules and their pins, the
// transmitter identity. Read at every start, never written.
#pragma once
#include "common.h"

void CONFIG_LoadHardware(void);         // reads "hardware.ini" into Transmitter; a missing file changes nothing
// The "hardware.ini" handler of the INI reader: applies one pair; 1 accepted, 0 faulty.
int CONFIG_HardwareIniHandler(void *user, const char *section, const char *name, const char *value);
int CONFIG_ModuleByName(const char *name); // returns the module number of a chip name (any case), or -1
