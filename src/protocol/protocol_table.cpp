// The constant protocol table: names, radio modules, channel counts and channel orders.
#include <strings.h>
#include "protocol/protocol.h"
#include "misc.h"

#define M_CYRF MODULE_CYRF6936
#define M_A7105 MODULE_A7105
#define M_CC2500 MODULE_CC2500
#define M_NRF MODULE_NRF24L01
#define M_NONE MODULE_NONE

// Channel counts are the handlers' fixed answers; where a handler computes its maximum at run time
// (CFlie in CPPM mode, iNAV, PPM) the row holds the largest value it can report.
static const struct ProtocolInfo protocols[PROTOCOL_COUNT] = {
    {"None", M_NONE, 16, 16},
    {"DEVO", M_CYRF, 12, 8},
    {"WK2801", M_CYRF, 8, 8},
    {"WK2601", M_CYRF, 7, 6},
    {"WK2401", M_CYRF, 4, 4},
    {"DSM2", M_CYRF, 12, 7},
    {"DSMX", M_CYRF, 12, 7},
    {"J6Pro", M_CYRF, 12, 6},
    {"WFLY", M_CYRF, 9, 9},
    {"Flysky", M_A7105, 12, 8},
    {"AFHDS-2A", M_A7105, 14, 8},
    {"Hubsan4", M_A7105, 13, 13},
    {"Joysway", M_A7105, 4, 4},
    {"Bugs3", M_A7105, 10, 10},
    {"Frsky", M_CC2500, 8, 8},
    {"Frsky-V8", M_CC2500, 8, 8},
    {"FrskyX", M_CC2500, 16, 8},
    {"Skyartec", M_CC2500, 7, 7},
    {"S-FHSS", M_CC2500, 8, 8},
    {"Corona", M_CC2500, 8, 8},
    {"Hitec", M_CC2500, 8, 8},
    {"E010", M_CC2500, 8, 8},
    {"V202", M_NRF, 12, 6},
    {"SLT", M_NRF, 13, 13},
    {"HiSky", M_NRF, 7, 6},
    {"YD717", M_NRF, 9, 5},
    {"SymaX", M_NRF, 9, 6},
    {"CFlie", M_NRF, 12, 5},
    {"H377", M_NRF, 6, 6},
    {"HM830", M_NRF, 5, 5},
    {"KN", M_NRF, 11, 11},
    {"ESky150", M_NRF, 7, 4},
    {"ESky", M_NRF, 6, 6},
    {"BlueFly", M_NRF, 6, 6},
    {"CX10", M_NRF, 12, 5},
    {"CG023", M_NRF, 9, 9},
    {"HonTai", M_NRF, 11, 11},
    {"FY326", M_NRF, 11, 11},
    {"Bayang", M_NRF, 14, 14},
    {"H8-3D", M_NRF, 11, 11},
    {"MJXq", M_NRF, 12, 12},
    {"MT99XX", M_NRF, 9, 9},
    {"ASSAN", M_NRF, 8, 8},
    {"FQ777", M_NRF, 10, 10},
    {"iNAV", M_NRF, 16, 16},
    {"Q303", M_NRF, 11, 11},
    {"GW008", M_NRF, 6, 6},
    {"DM002", M_NRF, 10, 10},
    {"Bugs3Mini", M_NRF, 10, 10},
    {"E012", M_NRF, 10, 10},
    {"E015", M_NRF, 10, 10},
    {"NCC1701", M_NRF, 5, 5},
    {"V911S", M_NRF, 5, 5},
    {"GD00X", M_NRF, 5, 5},
    {"LOLI", M_NRF, 8, 8},
    {"E016H", M_NRF, 8, 8},
    {"V761", M_NRF, 5, 5},
    {"PPM", M_NONE, 16, 6},
    {"USBHID", M_NONE, 12, 6},
};

#define P(n) protocols[n].name
const char *const ProtocolNames[PROTOCOL_COUNT] = {
    P(0), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(9), P(10), P(11), P(12), P(13), P(14),
    P(15), P(16), P(17), P(18), P(19), P(20), P(21), P(22), P(23), P(24), P(25), P(26), P(27),
    P(28), P(29), P(30), P(31), P(32), P(33), P(34), P(35), P(36), P(37), P(38), P(39), P(40),
    P(41), P(42), P(43), P(44), P(45), P(46), P(47), P(48), P(49), P(50), P(51), P(52), P(53),
    P(54), P(55), P(56), P(57), P(58),
};
#undef P

const char *const ModuleNames[MODULE_NONE] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};

const u8 EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 6};
const u8 TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 6};
const u8 AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 6};

#define A AETRG
const u8 *const ProtocolChannelMap[PROTOCOL_COUNT] = {
    NULL,                                               // None
    EATRG, EATRG, EATRG, EATRG,                         // DEVO, WK2801, WK2601, WK2401
    TAERG, TAERG,                                       // DSM2, DSMX
    A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,        // J6Pro .. E010
    A, A, A, A, A, A, A,                                // V202 .. H377
    TAERG, TAERG,                                       // HM830, KN
    TAERG,                                              // ESky150
    A, A, A, A, A, A, A, A, A, A, A, A, A, A, A, A,     // ESky .. DM002
    A, A, A, A, A, A, A, A, A,                          // Bugs3Mini .. V761
    NULL, NULL,                                         // PPM, USBHID
};
#undef A

const struct ProtocolInfo *PROTOCOL_Info(unsigned proto)
{
    return proto < PROTOCOL_COUNT ? &protocols[proto] : NULL;
}

unsigned PROTOCOL_GetModule(unsigned proto)
{
    if (proto >= 1 && proto <= 8)
        return MODULE_CYRF6936;
    if (proto >= 9 && proto <= 13)
        return MODULE_A7105;
    if (proto >= 14 && proto <= 21)
        return MODULE_CC2500;
    if (proto >= 22 && proto <= 56)
        return MODULE_NRF24L01;
    return MODULE_NONE;
}

int PROTOCOL_FindByName(const char *name)
{
    for (unsigned i = 0; i < PROTOCOL_COUNT; i++)
        if (strcasecmp(name, protocols[i].name) == 0)
            return (int)i;
    return -1;
}
