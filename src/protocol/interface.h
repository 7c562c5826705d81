// The command handlers of every protocol, one per protocol file. The table (protocol_table.cpp)
// names a handler in its protocol's row; a row whose handler is not written yet holds NULL, so the
// declaration below stays unreferenced and the firmware links without it.
// To add a protocol: write its file with `intptr_t <NAME>_Cmds(enum ProtoCmds cmd)` (its timer
// callbacks run in the timer handler: no allocation, no locks, no printing), then put <NAME>_Cmds in
// place of NULL in its row (and in the rows of any other protocol numbers it serves).
#pragma once
#include "protocol/protocol.h"

// CYRF6936
intptr_t DEVO_Cmds(enum ProtoCmds cmd);
#define DEVO_NUM_SOPCODES 10
extern const u8 DEVO_sopcodes[DEVO_NUM_SOPCODES][8];   // the DEVO receivers' SOP codes (J6Pro shares them)
intptr_t WK2x01_Cmds(enum ProtoCmds cmd);       // WK2801, WK2601, WK2401
intptr_t DSM2_Cmds(enum ProtoCmds cmd);         // DSM2, DSMX
intptr_t J6PRO_Cmds(enum ProtoCmds cmd);
intptr_t WFLY_Cmds(enum ProtoCmds cmd);
// A7105
intptr_t FLYSKY_Cmds(enum ProtoCmds cmd);
intptr_t AFHDS2A_Cmds(enum ProtoCmds cmd);
intptr_t HUBSAN_Cmds(enum ProtoCmds cmd);
intptr_t JOYSWAY_Cmds(enum ProtoCmds cmd);
intptr_t BUGS3_Cmds(enum ProtoCmds cmd);
// CC2500
intptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd);
intptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd);
intptr_t FRSKYX_Cmds(enum ProtoCmds cmd);
intptr_t SKYARTEC_Cmds(enum ProtoCmds cmd);
intptr_t SFHSS_Cmds(enum ProtoCmds cmd);
intptr_t Corona_Cmds(enum ProtoCmds cmd);
intptr_t Hitec_Cmds(enum ProtoCmds cmd);
intptr_t E010_Cmds(enum ProtoCmds cmd);
// nRF24L01
intptr_t V202_Cmds(enum ProtoCmds cmd);
intptr_t SLT_Cmds(enum ProtoCmds cmd);
intptr_t HiSky_Cmds(enum ProtoCmds cmd);
intptr_t YD717_Cmds(enum ProtoCmds cmd);
intptr_t SYMAX_Cmds(enum ProtoCmds cmd);
intptr_t CFlie_Cmds(enum ProtoCmds cmd);
intptr_t H377_Cmds(enum ProtoCmds cmd);
intptr_t HM830_Cmds(enum ProtoCmds cmd);
intptr_t KN_Cmds(enum ProtoCmds cmd);
intptr_t ESKY150_Cmds(enum ProtoCmds cmd);
intptr_t ESKY_Cmds(enum ProtoCmds cmd);
intptr_t BlueFly_Cmds(enum ProtoCmds cmd);
intptr_t CX10_Cmds(enum ProtoCmds cmd);
intptr_t CG023_Cmds(enum ProtoCmds cmd);
intptr_t HonTai_Cmds(enum ProtoCmds cmd);
intptr_t FY326_Cmds(enum ProtoCmds cmd);
intptr_t Bayang_Cmds(enum ProtoCmds cmd);
intptr_t H8_3D_Cmds(enum ProtoCmds cmd);
intptr_t MJXq_Cmds(enum ProtoCmds cmd);
intptr_t MT99XX_Cmds(enum ProtoCmds cmd);
intptr_t ASSAN_Cmds(enum ProtoCmds cmd);
intptr_t FQ777_Cmds(enum ProtoCmds cmd);
intptr_t INAV_Cmds(enum ProtoCmds cmd);
intptr_t Q303_Cmds(enum ProtoCmds cmd);
intptr_t GW008_Cmds(enum ProtoCmds cmd);
intptr_t DM002_Cmds(enum ProtoCmds cmd);
intptr_t BUGS3MINI_Cmds(enum ProtoCmds cmd);
intptr_t E012_Cmds(enum ProtoCmds cmd);
intptr_t E015_Cmds(enum ProtoCmds cmd);
intptr_t NCC1701_Cmds(enum ProtoCmds cmd);
intptr_t V911S_Cmds(enum ProtoCmds cmd);
intptr_t GD00X_Cmds(enum ProtoCmds cmd);
intptr_t LOLI_Cmds(enum ProtoCmds cmd);
intptr_t E016H_Cmds(enum ProtoCmds cmd);
intptr_t V761_Cmds(enum ProtoCmds cmd);
// Wired outputs
intptr_t PPMOUT_Cmds(enum ProtoCmds cmd);       // ppmout.cpp
intptr_t USBHID_Cmds(enum ProtoCmds cmd);       // usbhid.cpp
