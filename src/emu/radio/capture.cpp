// The radio bus of the emulated boards: chip selects, transfers and their record, the air events of
// the emulated chips, packets put on the air for them, and kestrelix-run's radio commands.
// The bus functions run in the timer handler: they only touch the fixed arrays below.
#include <string.h>
#include <strings.h>
#include <stdlib.h>
#include "target.h"
#include "emu/radio/capture.h"
#include "emu/radio/chips.h"

namespace {

// Bytes clocked on the bus go to the selected chip model, and each answer is recorded beside the
// byte sent. A select opens a record, transfers fill it and the release counts it, so readers see
// finished transfers. While running, chip models call back to log events or take queued packets.
// Transfers and events lie in rings indexed by counts that grow until a reset, and each reader
// keeps its own position in those counts. The control functions copy from the rings into vectors
// and text, and queue packets for the chips.
const struct EmuChip *const chips[EMURADIO_CHIPS] = {&emu_cyrf6936, &emu_a7105, &emu_cc2500, &emu_nrf24l01};
// Same order as chips and the chip numbers, since one index serves both arrays.
const char *const chip_names[EMURADIO_CHIPS] = {"CYRF6936", "A7105", "CC2500", "NRF24L01"};

struct XferRec {
    u32 t_us;
    u8 module;
    u8 length;
    u8 out[EMURADIO_MAX_XFER_BYTES];
    u8 in[EMURADIO_MAX_XFER_BYTES];
};

struct EventRec {
    u8 kind, chip, channel, power, mode, addr_length;
    u8 length;
    u32 t_us;
    u8 payload[EMURADIO_MAX_PAYLOAD];
    u8 addr[5];
};

struct AirQueue {
    u8 count, head;
    u8 length[EMURADIO_RX_QUEUE];
    u8 data[EMURADIO_RX_QUEUE][EMURADIO_MAX_PAYLOAD];
};

XferRec xfers[EMURADIO_MAX_TRANSFERS];
// Taking and flushing are separate readers: a transfer returned by EMURADIO_TakeTransfers is still
// written to the capture file.
u32 xfer_total, xfer_taken, xfer_flushed;      // counts since the reset; a record's slot is count % size
EventRec events[EMURADIO_MAX_EVENTS];
// packets_taken is a position in event_total, not a number of packets; mode and reset events move
// it too.
u32 event_total, packets_taken;
AirQueue air[EMURADIO_CHIPS];
int last_mode[EMURADIO_CHIPS];
int selected = -1;                              // module whose chip select is active
// Non-null exactly while selected is 0 or more; record_byte relies on this.
XferRec *current;
FILE *capture_file;
bool powered;                                   // the chips have had their power-on values

void power_on_all(void)
{
    for (int c = 0; c < EMURADIO_CHIPS; c++) {
        chips[c]->power_on();
        last_mode[c] = 0;
    }
    powered = true;
}

u32 now_us(void)
{
    return CLOCK_getus();
}

// Claims the next slot, overwriting the oldest event once the ring is full. Clearing it first
// keeps an old payload or address out of events that don't set those fields. Inside a transfer the
// event takes the select time, otherwise the clock.
EventRec *new_event(int kind, int chip)
{
    EventRec *e = &events[event_total++ % EMURADIO_MAX_EVENTS];
    memset(e, 0, sizeof(*e));
    e->kind = (u8)kind;
    e->chip = (u8)chip;
    e->t_us = current ? current->t_us : now_us();
    return e;
}

void record_byte(u8 out, u8 in)
{
    // A full record only stops the recording; the chip has already handled the byte.
    if (current->length < EMURADIO_MAX_XFER_BYTES) {
        current->out[current->length] = out;
        current->in[current->length] = in;
        current->length++;
    }
}

EmuRadioTransfer to_transfer(const XferRec &r)
{
    EmuRadioTransfer t;
    t.t_us = r.t_us;
    t.module = r.module;
    t.out.assign(r.out, r.out + r.length);
    t.in.assign(r.in, r.in + r.length);
    return t;
}

EmuRadioEvent to_event(const EventRec &r)
{
    EmuRadioEvent e;
    e.kind = (EmuRadioEventKind)r.kind;
    e.t_us = r.t_us;
    e.chip = r.chip;
    e.channel = r.channel;
    e.power = r.power;
    e.mode = r.mode;
    e.payload.assign(r.payload, r.payload + r.length);
    e.addr.assign(r.addr, r.addr + r.addr_length);
    return e;
}

// The first record still kept of those counted from `from`.
u32 oldest(u32 from, u32 total, u32 size)
{
    // With 20000 transfers counted, a reader at 1000 and 16384 slots, 19000 are pending, so
    // reading starts at 20000 - 16384 = 3616. A reader at 10000 has lost nothing and starts there.
    return total - from > size ? total - size : from;
}

std::vector<EmuRadioTransfer> transfers_from(u32 from)
{
    std::vector<EmuRadioTransfer> v;
    for (u32 i = oldest(from, xfer_total, EMURADIO_MAX_TRANSFERS); i < xfer_total; i++)
        v.push_back(to_transfer(xfers[i % EMURADIO_MAX_TRANSFERS]));
    return v;
}

// The words are joined before pairing, so blanks may fall anywhere: "1 2F 3" gives 0x12 0xF3. No
// digits or an odd number of them fails. After a bad digit, bytes keeps the pairs already
// converted.
bool parse_hex(const std::vector<std::string> &words, size_t first, std::vector<u8> *bytes)
{
    std::string all;
    for (size_t i = first; i < words.size(); i++)
        all += words[i];
    if (all.empty() || all.size() % 2)
        return false;
    for (size_t i = 0; i < all.size(); i += 2) {
        char pair[3] = {all[i], all[i + 1], 0};
        char *end;
        // strtoul alone would accept a leading blank or sign, such as "+5", so both characters are
        // checked first.
        if (!isxdigit((unsigned char)pair[0]) || !isxdigit((unsigned char)pair[1]))
            return false;
        bytes->push_back((u8)strtoul(pair, &end, 16));
    }
    return true;
}

} // namespace

std::string EMURADIO_Hex(const std::vector<u8> &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (u8 b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// ---- The board's radio bus ----

void PROTOSPI_Select(int module)
{
    if (selected >= 0)
        PROTOSPI_Deselect(selected);    // a select without release ends the open transfer
    // An unknown module number still ends the open transfer above, then leaves the bus with no
    // chip selected.
    if (module < 0 || module >= EMURADIO_CHIPS)
        return;
    if (!powered)
        power_on_all();
    selected = module;
    current = &xfers[xfer_total % EMURADIO_MAX_TRANSFERS];
    current->t_us = now_us();
    current->module = (u8)module;
    // Resetting the length is enough to reuse a slot: bytes beyond it are not read.
    current->length = 0;
    chips[module]->begin();
}

void PROTOSPI_Deselect(int module)
{
    if (module != selected || selected < 0)
        return;
    // The chip is told before current is cleared, so an event raised in end() would still carry
    // this transfer's time. Raising xfer_total then makes the record visible to the readers.
    chips[selected]->end();
    xfer_total++;
    selected = -1;
    current = NULL;
}

u8 PROTOSPI_xfer(u8 byte)
{
    if (selected < 0)
        return byte;                    // no chip drives the line: the byte comes back
    u8 in = chips[selected]->xfer(byte);
    record_byte(byte, in);
    return in;
}

u8 PROTOSPI_read3wire(void)
{
    if (selected < 0)
        return 0;
    u8 in = chips[selected]->read3wire();
    record_byte(0x00, in);
    return in;
}

void PROTOSPI_ResetModule(int module)
{
    if (module < 0 || module >= EMURADIO_CHIPS)
        return;
    if (!powered)
        power_on_all();
    chips[module]->power_on();
    emuradio_reset(module);
}

// ---- Called by the chips ----

void emuradio_packet(int chip, u8 channel, u8 power, const u8 *payload, int length, const u8 *addr,
                     int addr_length)
{
    EventRec *e = new_event(EMURADIO_PACKET, chip);
    e->channel = channel;
    e->power = power;
    // Longer payloads are cut to 64 bytes and addresses to 5, the sizes of the record's arrays.
    e->length = (u8)(length > EMURADIO_MAX_PAYLOAD ? EMURADIO_MAX_PAYLOAD : length);
    memcpy(e->payload, payload, e->length);
    e->addr_length = (u8)(addr_length > 5 ? 5 : addr_length);
    if (addr)
        memcpy(e->addr, addr, e->addr_length);
}

void emuradio_mode(int chip, int mode)
{
    // Chips may report their mode at every strobe; repeats stop here.
    if (last_mode[chip] == mode)
        return;
    last_mode[chip] = mode;
    new_event(EMURADIO_MODE, chip)->mode = (u8)mode;
}

void emuradio_reset(int chip)
{
    new_event(EMURADIO_RESET, chip);
    // The mode returns to idle without a mode event, so the next switch to transmit or receive is
    // recorded even if it was the mode before the reset.
    last_mode[chip] = 0;
}

int emuradio_take_air(int chip, u8 *buf)
{
    AirQueue *q = &air[chip];
    if (!q->count)
        return 0;
    // The length can't exceed the chip's max_receive, which EMURADIO_Receive checked when
    // queueing, so buf needs at least that much room.
    int length = q->length[q->head];
    memcpy(buf, q->data[q->head], (size_t)length);
    q->head = (u8)((q->head + 1) % EMURADIO_RX_QUEUE);
    q->count--;
    return length;
}

// ---- The control interface ----

void EMURADIO_Reset(void)
{
    // Must come before the counts are zeroed, or transfers not yet written would be missing from
    // the file.
    EMURADIO_FlushCapture();
    if (capture_file)
        fclose(capture_file);
    capture_file = NULL;
    // A transfer still open is dropped: its chip gets no end() and its record is not counted.
    selected = -1;
    current = NULL;
    xfer_total = xfer_taken = xfer_flushed = 0;
    event_total = packets_taken = 0;
    memset(air, 0, sizeof(air));
    // Faults are cleared one by one because a chip's power_on may keep them, as the CYRF6936's
    // does. Chips without fault support just return 0.
    for (int c = 0; c < EMURADIO_CHIPS; c++)
        for (int f = EMURADIO_FAULT_TX_STUCK; f <= EMURADIO_FAULT_RX_ERROR; f++)
            EMURADIO_SetFault(c, f, 0);
    power_on_all();
}

std::vector<EmuRadioTransfer> EMURADIO_Transfers(void)
{
    return transfers_from(0);
}

std::vector<EmuRadioTransfer> EMURADIO_TakeTransfers(void)
{
    std::vector<EmuRadioTransfer> v = transfers_from(xfer_taken);
    xfer_taken = xfer_total;
    return v;
}

std::vector<EmuRadioEvent> EMURADIO_Events(void)
{
    std::vector<EmuRadioEvent> v;
    for (u32 i = oldest(0, event_total, EMURADIO_MAX_EVENTS); i < event_total; i++)
        v.push_back(to_event(events[i % EMURADIO_MAX_EVENTS]));
    return v;
}

std::vector<EmuRadioEvent> EMURADIO_TakePackets(void)
{
    std::vector<EmuRadioEvent> v;
    // Starts at the oldest event still kept, so packets overwritten since the last take are
    // skipped silently.
    for (u32 i = oldest(packets_taken, event_total, EMURADIO_MAX_EVENTS); i < event_total; i++)
        if (events[i % EMURADIO_MAX_EVENTS].kind == EMURADIO_PACKET)
            v.push_back(to_event(events[i % EMURADIO_MAX_EVENTS]));
    packets_taken = event_total;
    return v;
}

int EMURADIO_MaxReceive(int chip)
{
    return chip >= 0 && chip < EMURADIO_CHIPS ? chips[chip]->max_receive : 0;
}

int EMURADIO_SetFault(int chip, int fault, int on)
{
    if (chip < 0 || chip >= EMURADIO_CHIPS || !chips[chip]->fault)
        return 0;
    return chips[chip]->fault(fault, on);
}

int EMURADIO_Receive(int chip, const u8 *data, int length)
{
    // The order matters: an unknown chip has a maximum of 0, so any length of 1 or more is
    // rejected before air[chip] is indexed.
    if (length < 1 || length > EMURADIO_MaxReceive(chip) || air[chip].count >= EMURADIO_RX_QUEUE)
        return 0;
    if (!powered)
        power_on_all();
    AirQueue *q = &air[chip];
    // The slot after the newest packet: with head 6 and count 3, (6 + 3) % 8 = 1.
    int slot = (q->head + q->count) % EMURADIO_RX_QUEUE;
    memcpy(q->data[slot], data, (size_t)length);
    q->length[slot] = (u8)length;
    q->count++;
    // Called once the packet is counted, because a chip that is already receiving takes it from
    // the queue within this call.
    chips[chip]->air();
    return 1;
}

int EMURADIO_Register(int chip, u8 reg)
{
    if (!powered)
        power_on_all();
    // Reads the model directly, so no transfer is recorded.
    return chip >= 0 && chip < EMURADIO_CHIPS ? chips[chip]->reg(reg) : -1;
}

const char *EMURADIO_ChipName(int chip)
{
    return chip >= 0 && chip < EMURADIO_CHIPS ? chip_names[chip] : "";
}

int EMURADIO_ChipByName(const char *name)
{
    for (int c = 0; c < EMURADIO_CHIPS; c++)
        if (strcasecmp(name, chip_names[c]) == 0)
            return c;
    return -1;
}

std::string EMURADIO_FormatTransfer(const EmuRadioTransfer &t)
{
    return std::to_string(t.t_us) + " " + std::to_string(t.module) + " " + EMURADIO_Hex(t.out) + " " +
           EMURADIO_Hex(t.in);
}

std::string EMURADIO_FormatPacket(const EmuRadioEvent &p)
{
    std::string s = std::to_string(p.t_us) + " " + EMURADIO_ChipName(p.chip) + " ch=" + std::to_string(p.channel) +
                    " pwr=" + std::to_string(p.power) + " len=" + std::to_string(p.payload.size());
    if (p.chip == EMURADIO_NRF24L01)
        s += " addr=" + EMURADIO_Hex(p.addr);
    return s + " " + EMURADIO_Hex(p.payload);
}

int EMURADIO_CaptureTo(const char *path)
{
    // Pending transfers go to the old file, if one is open. The new file starts with transfers
    // finished after this call, and a failed open leaves capturing off.
    EMURADIO_FlushCapture();
    if (capture_file)
        fclose(capture_file);
    capture_file = fopen(path, "a");
    xfer_flushed = xfer_total;
    return capture_file != NULL;
}

void EMURADIO_FlushCapture(void)
{
    if (!capture_file) {
        // Without a file the position still advances, so these transfers don't count as lost
        // later.
        xfer_flushed = xfer_total;
        return;
    }
    // If 20000 transfers finished since the last flush, the file gets a line reporting 3616 lost,
    // then the 16384 still kept.
    u32 first = oldest(xfer_flushed, xfer_total, EMURADIO_MAX_TRANSFERS);
    if (first != xfer_flushed)
        fprintf(capture_file, "# %u transfers lost: more than %d between two flushes\n",
                (unsigned)(first - xfer_flushed), EMURADIO_MAX_TRANSFERS);
    for (u32 i = first; i < xfer_total; i++)
        fprintf(capture_file, "%s\n", EMURADIO_FormatTransfer(to_transfer(xfers[i % EMURADIO_MAX_TRANSFERS])).c_str());
    xfer_flushed = xfer_total;
    fflush(capture_file);
}

int EMURADIO_ParseCommand(const std::vector<std::string> &w, std::string *why)
{
    if (w.empty())
        return -1;
    if (w[0] == "capture") {
        // The comma expression sets the message and returns 0.
        if (w.size() != 2)
            return *why = "usage: capture FILE", 0;
        return 1;
    }
    if (w[0] == "print" && w.size() == 2 && w[1] == "packets")
        return 1;
    if (w[0] == "receive") {
        std::vector<u8> bytes;
        int chip = w.size() >= 2 ? EMURADIO_ChipByName(w[1].c_str()) : -1;
        if (w.size() < 3 || chip < 0)
            return *why = "usage: receive CYRF6936|A7105|CC2500|NRF24L01 HEX...", 0;
        // Checks digits and length here, so EMURADIO_RunCommand can parse the same words again
        // without testing the result.
        if (!parse_hex(w, 2, &bytes))
            return *why = "bad hex bytes", 0;
        if ((int)bytes.size() > EMURADIO_MaxReceive(chip))
            return *why = std::string(EMURADIO_ChipName(chip)) + " takes at most " +
                          std::to_string(EMURADIO_MaxReceive(chip)) + " bytes", 0;
        return 1;
    }
    return -1;
}

// Expects words for which EMURADIO_ParseCommand returned 1: w[1] is read unchecked, and a first
// word other than capture or print is taken as receive.
int EMURADIO_RunCommand(const std::vector<std::string> &w, const std::string &dir, FILE *out, std::string *why)
{
    if (w[0] == "capture") {
        std::string path = w[1][0] == '/' ? w[1] : dir + "/" + w[1];
        if (!EMURADIO_CaptureTo(path.c_str()))
            return *why = "cannot open '" + w[1] + "'", 0;
    } else if (w[0] == "print") {
        EMURADIO_FlushCapture();
        for (const EmuRadioEvent &p : EMURADIO_TakePackets())
            fprintf(out, "%s\n", EMURADIO_FormatPacket(p).c_str());
    } else {
        std::vector<u8> bytes;
        parse_hex(w, 2, &bytes);
        int chip = EMURADIO_ChipByName(w[1].c_str());
        // Chip and length were checked by the parse, which leaves a full queue as the reason for a
        // 0.
        if (!EMURADIO_Receive(chip, bytes.data(), (int)bytes.size()))
            return *why = std::string("the receive queue of ") + EMURADIO_ChipName(chip) + " is full", 0;
    }
    return 1;
}
