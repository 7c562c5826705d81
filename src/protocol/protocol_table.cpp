// The constant protocol table: one row per protocol number with its name, radio module, channel
// order, channel counts and handler.
#include <strings.h>
#include "protocol/protocol.h"
#include "protocol/interface.h"

#define M_CYRF MODULE_CYRF6936
#define M_A7105 MODULE_A7105
#define M_CC2500 MODULE_CC2500
#define M_NRF MODULE_NRF24L01
#define M_NONE MODULE_NONE

const u8 EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 6};
const u8 TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 6};
const u8 AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 6};

// The channel counts are the handlers' fixed answers; where a handler computes its maximum at run
// time (CFlie in CPPM mode, iNAV, PPM) the row holds the largest value it can report. A handler not
// written yet is NULL (its name in the comment): the protocol then gets the "none" answers.
static const struct ProtocolInfo protocols[PROTOCOL_COUNT] = {
    //            name         module    map   max def handler
    /*  0 */ {"None",      M_NONE,   NULL,  16, 16, NULL},
    /*  1 */ {"DEVO",      M_CYRF,   EATRG, 12,  8, DEVO_Cmds},
    /*  2 */ {"WK2801",    M_CYRF,   EATRG,  8,  8, WK2x01_Cmds},
    /*  3 */ {"WK2601",    M_CYRF,   EATRG,  7,  6, WK2x01_Cmds},
    /*  4 */ {"WK2401",    M_CYRF,   EATRG,  4,  4, WK2x01_Cmds},
    /*  5 */ {"DSM2",      M_CYRF,   TAERG, 12,  7, DSM2_Cmds},
    /*  6 */ {"DSMX",      M_CYRF,   TAERG, 12,  7, DSM2_Cmds},
    /*  7 */ {"J6Pro",     M_CYRF,   AETRG, 12,  6, J6PRO_Cmds},
    /*  8 */ {"WFLY",      M_CYRF,   AETRG,  9,  9, WFLY_Cmds},
    /*  9 */ {"Flysky",    M_A7105,  AETRG, 12,  8, FLYSKY_Cmds},
    /* 10 */ {"AFHDS-2A",  M_A7105,  AETRG, 14,  8, AFHDS2A_Cmds},
    /* 11 */ {"Hubsan4",   M_A7105,  AETRG, 13, 13, NULL},  // HUBSAN_Cmds
    /* 12 */ {"Joysway",   M_A7105,  AETRG,  4,  4, NULL},  // JOYSWAY_Cmds
    /* 13 */ {"Bugs3",     M_A7105,  AETRG, 10, 10, NULL},  // BUGS3_Cmds
    /* 14 */ {"Frsky",     M_CC2500, AETRG,  8,  8, FRSKY2WAY_Cmds},
    /* 15 */ {"Frsky-V8",  M_CC2500, AETRG,  8,  8, FRSKY1WAY_Cmds},
    /* 16 */ {"FrskyX",    M_CC2500, AETRG, 16,  8, FRSKYX_Cmds},
    /* 17 */ {"Skyartec",  M_CC2500, AETRG,  7,  7, NULL},  // SKYARTEC_Cmds
    /* 18 */ {"S-FHSS",    M_CC2500, AETRG,  8,  8, NULL},  // SFHSS_Cmds
    /* 19 */ {"Corona",    M_CC2500, AETRG,  8,  8, NULL},  // Corona_Cmds
    /* 20 */ {"Hitec",     M_CC2500, AETRG,  8,  8, NULL},  // Hitec_Cmds
    /* 21 */ {"E010",      M_CC2500, AETRG,  8,  8, NULL},  // E010_Cmds
    /* 22 */ {"V202",      M_NRF,    AETRG, 12,  6, V202_Cmds},
    /* 23 */ {"SLT",       M_NRF,    AETRG, 13, 13, SLT_Cmds},
    /* 24 */ {"HiSky",     M_NRF,    AETRG,  7,  6, HiSky_Cmds},
    /* 25 */ {"YD717",     M_NRF,    AETRG,  9,  5, YD717_Cmds},
    /* 26 */ {"SymaX",     M_NRF,    AETRG,  9,  6, SYMAX_Cmds},
    /* 27 */ {"CFlie",     M_NRF,    AETRG, 12,  5, CFlie_Cmds},
    /* 28 */ {"H377",      M_NRF,    AETRG,  6,  6, H377_Cmds},
    /* 29 */ {"HM830",     M_NRF,    TAERG,  5,  5, HM830_Cmds},
    /* 30 */ {"KN",        M_NRF,    TAERG, 11, 11, KN_Cmds},
    /* 31 */ {"ESky150",   M_NRF,    TAERG,  7,  4, ESKY150_Cmds},
    /* 32 */ {"ESky",      M_NRF,    AETRG,  6,  6, ESKY_Cmds},
    /* 33 */ {"BlueFly",   M_NRF,    AETRG,  6,  6, BlueFly_Cmds},
    /* 34 */ {"CX10",      M_NRF,    AETRG, 12,  5, CX10_Cmds},
    /* 35 */ {"CG023",     M_NRF,    AETRG,  9,  9, CG023_Cmds},
    /* 36 */ {"HonTai",    M_NRF,    AETRG, 11, 11, HonTai_Cmds},
    /* 37 */ {"FY326",     M_NRF,    AETRG, 11, 11, FY326_Cmds},
    /* 38 */ {"Bayang",    M_NRF,    AETRG, 14, 14, Bayang_Cmds},
    /* 39 */ {"H8-3D",     M_NRF,    AETRG, 11, 11, H8_3D_Cmds},
    /* 40 */ {"MJXq",      M_NRF,    AETRG, 12, 12, MJXq_Cmds},
    /* 41 */ {"MT99XX",    M_NRF,    AETRG,  9,  9, MT99XX_Cmds},
    /* 42 */ {"ASSAN",     M_NRF,    AETRG,  8,  8, ASSAN_Cmds},
    /* 43 */ {"FQ777",     M_NRF,    AETRG, 10, 10, FQ777_Cmds},
    /* 44 */ {"iNAV",      M_NRF,    AETRG, 16, 16, INAV_Cmds},
    /* 45 */ {"Q303",      M_NRF,    AETRG, 11, 11, Q303_Cmds},
    /* 46 */ {"GW008",     M_NRF,    AETRG,  6,  6, GW008_Cmds},
    /* 47 */ {"DM002",     M_NRF,    AETRG, 10, 10, DM002_Cmds},
    /* 48 */ {"Bugs3Mini", M_NRF,    AETRG, 10, 10, BUGS3MINI_Cmds},
    /* 49 */ {"E012",      M_NRF,    AETRG, 10, 10, E012_Cmds},
    /* 50 */ {"E015",      M_NRF,    AETRG, 10, 10, E015_Cmds},
    /* 51 */ {"NCC1701",   M_NRF,    AETRG,  5,  5, NCC1701_Cmds},
    /* 52 */ {"V911S",     M_NRF,    AETRG,  5,  5, V911S_Cmds},
    /* 53 */ {"GD00X",     M_NRF,    AETRG,  5,  5, GD00X_Cmds},
    /* 54 */ {"LOLI",      M_NRF,    AETRG,  8,  8, LOLI_Cmds},
    /* 55 */ {"E016H",     M_NRF,    AETRG,  8,  8, E016H_Cmds},
    /* 56 */ {"V761",      M_NRF,    AETRG,  5,  5, V761_Cmds},
    /* 57 */ {"PPM",       M_NONE,   NULL,  16,  6, PPMOUT_Cmds},
    /* 58 */ {"USBHID",    M_NONE,   NULL,  12,  6, USBHID_Cmds},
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

const struct ProtocolInfo *PROTOCOL_Info(unsigned proto)
{
    return proto < PROTOCOL_COUNT ? &protocols[proto] : NULL;
}

unsigned PROTOCOL_GetModule(unsigned proto)
{
    return proto < PROTOCOL_COUNT ? protocols[proto].module : (unsigned)MODULE_NONE;
}

const u8 *PROTOCOL_ChannelMap(unsigned proto)
{
    return proto < PROTOCOL_COUNT ? protocols[proto].map : NULL;
}

int PROTOCOL_FindByName(const char *name)
{
    for (unsigned i = 0; i < PROTOCOL_COUNT; i++)
        if (strcasecmp(name, protocols[i].name) == 0)
            return (int)i;
    return -1;
}
