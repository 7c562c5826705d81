// The radio capture of the emulated boards: every transfer on the radio bus, and what the emulated
// chips did on air. Tests and kestrelix-run read it; the firmware does not.
//
// Transfers. A transfer is everything between a module's chip select and its release: the time
// (board clock in µs at the select), the module number (0 CYRF6936, 1 A7105, 2 CC2500, 3 nRF24L01),
// the bytes sent and the bytes the chip answered, one of each per bus byte. A 3-wire read (A7105)
// shows 0x00 as the byte sent. The latest EMURADIO_MAX_TRANSFERS transfers are kept, each up to
// EMURADIO_MAX_XFER_BYTES bytes (longer ones keep their first bytes).
//
// Air events. Each chip is emulated register by register (docs/radio.md lists what answers as the
// real chip does). When a protocol starts a transmission, a packet event records the time, chip, RF
// channel, the chip's power setting and the payload as written to the transmit FIFO (for the
// nRF24L01 also the transmit address); switching the chip between idle, transmit and receive records
// a mode event; a chip reset records a reset event. The latest EMURADIO_MAX_EVENTS are kept.
//
// Receiving. EMURADIO_Receive puts a packet on the air for a chip: the next time the chip receives,
// its status, length and receive FIFO reads answer as the real chip would with that packet waiting.
// Packets queue, and each is delivered to one reception.
#pragma once
#include <stdio.h>
#include <string>
#include <vector>
#include "common.h"

enum { EMURADIO_CYRF6936 = 0, EMURADIO_A7105, EMURADIO_CC2500, EMURADIO_NRF24L01, EMURADIO_CHIPS };
#define EMURADIO_MAX_TRANSFERS 16384
#define EMURADIO_MAX_XFER_BYTES 80
#define EMURADIO_MAX_EVENTS 8192
#define EMURADIO_MAX_PAYLOAD 64
#define EMURADIO_RX_QUEUE 8

struct EmuRadioTransfer {
    u32 t_us;                   // board clock at the chip select, µs
    u8 module;                  // 0-3
    std::vector<u8> out;        // bytes sent
    std::vector<u8> in;         // bytes answered
};

enum EmuRadioEventKind { EMURADIO_PACKET, EMURADIO_MODE, EMURADIO_RESET };
struct EmuRadioEvent {
    EmuRadioEventKind kind;
    u32 t_us;                   // time of the transfer that caused it
    u8 chip;                    // EMURADIO_CYRF6936 ...
    u8 channel;                 // packet: the RF channel register
    u8 power;                   // packet: the chip's power setting (docs/radio.md)
    u8 mode;                    // mode event: RF_MODE_IDLE, RF_MODE_TX or RF_MODE_RX
    std::vector<u8> payload;    // packet: as written to the transmit FIFO
    std::vector<u8> addr;       // nRF24L01 packet: the transmit address, as written to TX_ADDR
};

void EMURADIO_Reset(void);      // chips to power-on state; logs, receive queues and capture file closed
std::vector<EmuRadioTransfer> EMURADIO_Transfers(void);     // returns the kept transfers, oldest first
std::vector<EmuRadioTransfer> EMURADIO_TakeTransfers(void); // returns the transfers since the last take
std::vector<EmuRadioEvent> EMURADIO_Events(void);           // returns the kept air events, oldest first
std::vector<EmuRadioEvent> EMURADIO_TakePackets(void);      // returns the packets sent since the last take
// Puts a packet on the air for a chip; returns 1, or 0 for an unknown chip, a length outside
// 1..EMURADIO_MaxReceive(chip) or a full queue.
int EMURADIO_Receive(int chip, const u8 *data, int length);
int EMURADIO_MaxReceive(int chip);
// Faults for tests of a protocol's recovery, kept until EMURADIO_Reset: TX_STUCK, a transmission
// that was started never reports complete (the transmit-go bit stays set); RX_ERROR, packets arrive
// with the receive error flag. Returns 1, or 0 when the chip does not emulate the fault (only the
// CYRF6936 does).
enum EmuRadioFault { EMURADIO_FAULT_TX_STUCK = 0, EMURADIO_FAULT_RX_ERROR };
int EMURADIO_SetFault(int chip, int fault, int on);  // returns the longest packet a chip takes (0 for an unknown chip)
int EMURADIO_Register(int chip, u8 reg); // returns a register as the chip holds it, -1 when unknown
const char *EMURADIO_ChipName(int chip);    // "CYRF6936", "A7105", "CC2500", "NRF24L01"; "" if unknown
int EMURADIO_ChipByName(const char *name);  // chip of a name (any case); -1 if none
std::string EMURADIO_Hex(const std::vector<u8> &bytes);     // "A0FF": upper case, no blanks
std::string EMURADIO_FormatTransfer(const EmuRadioTransfer &t);  // "T_US MODULE OUT-HEX IN-HEX"
std::string EMURADIO_FormatPacket(const EmuRadioEvent &p);       // "T_US CHIP ch=N pwr=N len=N HEX"

// The capture file: from EMURADIO_CaptureTo on, every transfer is appended to the file as one
// EMURADIO_FormatTransfer line whenever EMURADIO_FlushCapture runs (the headless runner does after
// each step). Returns 1, or 0 when the file cannot be opened.
int EMURADIO_CaptureTo(const char *path);
void EMURADIO_FlushCapture(void);   // writes the transfers recorded since the last flush

// kestrelix-run's radio commands: `capture FILE`, `print packets`, `receive CHIP HEX...`.
// Parse returns -1 when the words are no radio command, 0 when malformed (message in *why), 1 when
// good. Run returns 1, or 0 with a message; relative paths are taken from dir.
int EMURADIO_ParseCommand(const std::vector<std::string> &words, std::string *why);
int EMURADIO_RunCommand(const std::vector<std::string> &words, const std::string &dir, FILE *out,
                        std::string *why);
