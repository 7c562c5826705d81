// The constant protocol table: one row per protocol number with its name, radio module, channel
// order, channel counts and handler. The rows hold no pointers, so that they stay constant data in a
// position-independent build too: the names are fixed-size texts inside the rows, the channel order
// is a small index, and the handlers alone sit in an array of their own.
#include <strings.h>
#include "protocol/protocol.h"
#include "protocol/interface.h"

// A single macro list, PROTOCOL_TABLE, is expanded twice to fill two constant arrays, one of
// descriptive rows and one of handlers, so both share the protocol number as index. The lookup
// functions below read those arrays and keep no state, so they need no setup and can be called in
// any order. The manager asks here for a protocol's module, handler and channel order while it
// loads and checks the protocol. Numbers outside the table get a neutral answer from the lookups
// that test their argument; the name operator does not test.
#define M_CYRF MODULE_CYRF6936
#define M_A7105 MODULE_A7105
#define M_CC2500 MODULE_CC2500
#define M_NRF MODULE_NRF24L01
#define M_NONE MODULE_NONE

// The position is the channel and the value the input number. PROTOCOL_MapChannel searches for the
// value: throttle, 3, sits at index 2 here and gives 14 + 2 = 16, while in TAERG it sits at index
// 0 and gives 14.
const u8 EATRG[PROTO_MAP_LEN] = {2, 1, 3, 4, 6};
const u8 TAERG[PROTO_MAP_LEN] = {3, 1, 2, 4, 6};
const u8 AETRG[PROTO_MAP_LEN] = {1, 2, 3, 4, 6};

// The channel counts are the handlers' fixed answers; where a handler computes its maximum at run
// time (CFlie in CPPM mode, iNAV, PPM) the row holds the largest value it can report. A handler not
// written yet is NULL: the protocol then gets the "none" answers.
//          name         module    order  max def handler
#define PROTOCOL_TABLE(X) \
    /*  0 */ X("None",      M_NONE,   NONE,  16, 16, NULL) \
    /*  1 */ X("DEVO",      M_CYRF,   EATRG, 12,  8, DEVO_Cmds) \
    /*  2 */ X("WK2801",    M_CYRF,   EATRG,  8,  8, WK2x01_Cmds) \
    /*  3 */ X("WK2601",    M_CYRF,   EATRG,  7,  6, WK2x01_Cmds) \
    /*  4 */ X("WK2401",    M_CYRF,   EATRG,  4,  4, WK2x01_Cmds) \
    /*  5 */ X("DSM2",      M_CYRF,   TAERG, 12,  7, DSM2_Cmds) \
    /*  6 */ X("DSMX",      M_CYRF,   TAERG, 12,  7, DSM2_Cmds) \
    /*  7 */ X("J6Pro",     M_CYRF,   AETRG, 12,  6, J6PRO_Cmds) \
    /*  8 */ X("WFLY",      M_CYRF,   AETRG,  9,  9, WFLY_Cmds) \
    /*  9 */ X("Flysky",    M_A7105,  AETRG, 12,  8, FLYSKY_Cmds) \
    /* 10 */ X("AFHDS-2A",  M_A7105,  AETRG, 14,  8, AFHDS2A_Cmds) \
    /* 11 */ X("Hubsan4",   M_A7105,  AETRG, 13, 13, HUBSAN_Cmds) \
    /* 12 */ X("Joysway",   M_A7105,  AETRG,  4,  4, JOYSWAY_Cmds) \
    /* 13 */ X("Bugs3",     M_A7105,  AETRG, 10, 10, BUGS3_Cmds) \
    /* 14 */ X("Frsky",     M_CC2500, AETRG,  8,  8, FRSKY2WAY_Cmds) \
    /* 15 */ X("Frsky-V8",  M_CC2500, AETRG,  8,  8, FRSKY1WAY_Cmds) \
    /* 16 */ X("FrskyX",    M_CC2500, AETRG, 16,  8, FRSKYX_Cmds) \
    /* 17 */ X("Skyartec",  M_CC2500, AETRG,  7,  7, SKYARTEC_Cmds) \
    /* 18 */ X("S-FHSS",    M_CC2500, AETRG,  8,  8, SFHSS_Cmds) \
    /* 19 */ X("Corona",    M_CC2500, AETRG,  8,  8, Corona_Cmds) \
    /* 20 */ X("Hitec",     M_CC2500, AETRG,  8,  8, Hitec_Cmds) \
    /* 21 */ X("E010",      M_CC2500, AETRG,  8,  8, E010_Cmds) \
    /* 22 */ X("V202",      M_NRF,    AETRG, 12,  6, V202_Cmds) \
    /* 23 */ X("SLT",       M_NRF,    AETRG, 13, 13, SLT_Cmds) \
    /* 24 */ X("HiSky",     M_NRF,    AETRG,  7,  6, HiSky_Cmds) \
    /* 25 */ X("YD717",     M_NRF,    AETRG,  9,  5, YD717_Cmds) \
    /* 26 */ X("SymaX",     M_NRF,    AETRG,  9,  6, SYMAX_Cmds) \
    /* 27 */ X("CFlie",     M_NRF,    AETRG, 12,  5, CFlie_Cmds) \
    /* 28 */ X("H377",      M_NRF,    AETRG,  6,  6, H377_Cmds) \
    /* 29 */ X("HM830",     M_NRF,    TAERG,  5,  5, HM830_Cmds) \
    /* 30 */ X("KN",        M_NRF,    TAERG, 11, 11, KN_Cmds) \
    /* 31 */ X("ESky150",   M_NRF,    TAERG,  7,  4, ESKY150_Cmds) \
    /* 32 */ X("ESky",      M_NRF,    AETRG,  6,  6, ESKY_Cmds) \
    /* 33 */ X("BlueFly",   M_NRF,    AETRG,  6,  6, BlueFly_Cmds) \
    /* 34 */ X("CX10",      M_NRF,    AETRG, 12,  5, CX10_Cmds) \
    /* 35 */ X("CG023",     M_NRF,    AETRG,  9,  9, CG023_Cmds) \
    /* 36 */ X("HonTai",    M_NRF,    AETRG, 11, 11, HonTai_Cmds) \
    /* 37 */ X("FY326",     M_NRF,    AETRG, 11, 11, FY326_Cmds) \
    /* 38 */ X("Bayang",    M_NRF,    AETRG, 14, 14, Bayang_Cmds) \
    /* 39 */ X("H8-3D",     M_NRF,    AETRG, 11, 11, H8_3D_Cmds) \
    /* 40 */ X("MJXq",      M_NRF,    AETRG, 12, 12, MJXq_Cmds) \
    /* 41 */ X("MT99XX",    M_NRF,    AETRG,  9,  9, MT99XX_Cmds) \
    /* 42 */ X("ASSAN",     M_NRF,    AETRG,  8,  8, ASSAN_Cmds) \
    /* 43 */ X("FQ777",     M_NRF,    AETRG, 10, 10, FQ777_Cmds) \
    /* 44 */ X("iNAV",      M_NRF,    AETRG, 16, 16, INAV_Cmds) \
    /* 45 */ X("Q303",      M_NRF,    AETRG, 11, 11, Q303_Cmds) \
    /* 46 */ X("GW008",     M_NRF,    AETRG,  6,  6, GW008_Cmds) \
    /* 47 */ X("DM002",     M_NRF,    AETRG, 10, 10, DM002_Cmds) \
    /* 48 */ X("Bugs3Mini", M_NRF,    AETRG, 10, 10, BUGS3MINI_Cmds) \
    /* 49 */ X("E012",      M_NRF,    AETRG, 10, 10, E012_Cmds) \
    /* 50 */ X("E015",      M_NRF,    AETRG, 10, 10, E015_Cmds) \
    /* 51 */ X("NCC1701",   M_NRF,    AETRG,  5,  5, NCC1701_Cmds) \
    /* 52 */ X("V911S",     M_NRF,    AETRG,  5,  5, V911S_Cmds) \
    /* 53 */ X("GD00X",     M_NRF,    AETRG,  5,  5, GD00X_Cmds) \
    /* 54 */ X("LOLI",      M_NRF,    AETRG,  8,  8, LOLI_Cmds) \
    /* 55 */ X("E016H",     M_NRF,    AETRG,  8,  8, E016H_Cmds) \
    /* 56 */ X("V761",      M_NRF,    AETRG,  5,  5, V761_Cmds) \
    /* 57 */ X("PPM",       M_NONE,   NONE,  16,  6, PPMOUT_Cmds) \
    /* 58 */ X("USBHID",    M_NONE,   NONE,  12,  6, USBHID_Cmds)

// Pastes ORDER_ onto the order column, so NONE becomes ORDER_NONE, and drops the handler. A name
// has room for nine characters and its NUL; a longer one does not compile.
#define ROW(name, module, order, max, def, handler) {name, module, ORDER_##order, max, def},
// Position alone sets a row's number; the numbers in the list are just comments. A row inserted or
// moved shifts the later ones away from the PROTOCOL_ constants.
static const struct ProtocolInfo protocols[PROTOCOL_COUNT] = {PROTOCOL_TABLE(ROW)};
#undef ROW

#define HANDLER(name, module, order, max, def, handler) handler,
// Some rows share a handler, such as 2 to 4. The call passes a command but no protocol number.
static const ProtoCmdFn handlers[PROTOCOL_COUNT] = {PROTOCOL_TABLE(HANDLER)};
#undef HANDLER

// Indexed by module number, so the order must follow the MODULE_ enum. MODULE_NONE is the array's
// size and has no entry.
const char ModuleNames[MODULE_NONE][PROTO_NAME_LEN] = {"CYRF6936", "A7105", "CC2500", "NRF24l01", "MultiMod"};

// Holds no data; indexing it calls the operator below.
const struct ProtocolNameList ProtocolNames = {};

const char *ProtocolNameList::operator[](unsigned proto) const
{
    // No range test here: the caller must keep proto below PROTOCOL_COUNT.
    return protocols[proto].name;
}

const struct ProtocolInfo *PROTOCOL_Info(unsigned proto)
{
    return proto < PROTOCOL_COUNT ? &protocols[proto] : NULL;
}

ProtoCmdFn PROTOCOL_TableHandler(unsigned proto)
{
    // NULL can mean row 0 as well as a number past the table.
    return proto < PROTOCOL_COUNT ? handlers[proto] : NULL;
}

unsigned PROTOCOL_GetModule(unsigned proto)
{
    // An unknown number counts as needing no chip, so PROTOCOL_HasModule answers 1 for it.
    return proto < PROTOCOL_COUNT ? protocols[proto].module : (unsigned)MODULE_NONE;
}

const u8 *PROTOCOL_ChannelMap(unsigned proto)
{
    if (proto >= PROTOCOL_COUNT)
        return NULL;
    switch (protocols[proto].order) {
    case ORDER_EATRG: return EATRG;
    case ORDER_TAERG: return TAERG;
    case ORDER_AETRG: return AETRG;
    // Reached by the ORDER_NONE rows (None, PPM, USBHID); PROTOCOL_MapChannel then returns its
    // caller's default.
    default: return NULL;
    }
}

int PROTOCOL_FindByName(const char *name)
{
    // Whole names are compared, so "Bugs3" finds 13 and not 48, and "devo" finds 1.
    for (unsigned i = 0; i < PROTOCOL_COUNT; i++)
        if (strcasecmp(name, protocols[i].name) == 0)
            return (int)i;
    // 0 is a valid result, for "None", so callers must test for a negative value.
    return -1;
}
