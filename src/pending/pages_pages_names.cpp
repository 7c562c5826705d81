// Pending: PAGE_GetName of src/pages/pages.cpp
#include "pages/pages.h"

// Looks up a page title by id, so 2 gives "Mixer". Ids up to 1, negative ones included, and ids
// past the table give "None".
const char *PAGE_GetName(int id)
{
    static const char *const names[] = {"Main page", "", "Mixer", "Model setup", "Timers",
        "Set permanent timer", "Telemetry config", "Trims", "Datalog", "Main page config",
        "Transmitter config", "Telemetry monitor", "Channel monitor", "Range Test",
        "About Kestrelix", "USB", "Welcome"};
    if (id <= 1 || id >= (int)(sizeof(names) / sizeof(names[0])))
        return "None";
    return names[id];
}
