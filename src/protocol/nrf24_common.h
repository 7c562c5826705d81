// The shape shared by the nRF24L01 protocols: identifiers from the seeded shift register, the chip
// set-up for each air format (native nRF24L01, XN297, XN297 enhanced, HS6200), sending on a hop
// channel, following the transmit power, and one cycle of bind packets on a fixed address and
// channel followed by data packets on the model's own address hopping over its channels, with an
// optional reply window for telemetry. A member describes itself once (Nrf24Member) and builds only
// its packets; at every start it fills the link parameters (Nrf24Link) from its options.
// The cycle runs in the timer handler, as do the members' packet builders and reply readers: no
// allocation, no locks, no printing.
#pragma once
#include "common.h"
#include "protocol/protocol.h"

enum { NRF24_AIR_NRF = 0, NRF24_AIR_XN297, NRF24_AIR_XN297E, NRF24_AIR_HS6200 };

#define NRF24_MAX_HOPS 20
#define NRF24_MAX_PACKET 32
#define NRF24_SEED 0xB2C54A2F       // start of the identifier shift register

// What a member sets at every start; the shared cycle reads it. Start values: CONFIG 0x0E, one
// packet per hop channel, one callback per packet, 500 µs to the first callback.
struct Nrf24Link {
    u8 air;                 // NRF24_AIR_*
    u8 rate;                // NRF24L01_BR_*
    u8 addr_len;            // 3-5 bytes (HS6200: 4-5)
    u8 len;                 // data payload bytes handed to the chip or layer
    u8 bind_addr[5];
    u8 bind_chan;
    u8 addr[5];             // the model's own address
    u8 hops[NRF24_MAX_HOPS];
    u8 num_hops;            // 0 counts as one channel, hops[0]
    u8 per_hop;             // consecutive packets on one hop channel
    u8 steps;               // callbacks per packet (the packet goes at the first)
    u16 bind_packets;       // bind packets of a bind start
    u16 bind_period;        // µs from one bind packet to the next
    u16 data_period;        // µs from one data packet to the next
    u16 first_delay;        // µs from the start to the first callback
    u16 listen_after;       // reply window: µs after a data packet until the chip listens (0: none)
    u8 reply_len;           // bytes read from a reply
    u8 config;              // CONFIG while transmitting (chip or layer CRC bits)
    u8 en_aa;               // EN_AA: auto-acknowledge pipes
    u16 crc_xor;            // enhanced XN297 frames: the CRC's final XOR
    u8 data_rate;           // bit rate of the data phase when data_rate_set (else `rate`)
    u8 data_rate_set;
};

// A member of the family: its protocol number (its channel counts are its table row's), its
// answers, its options and its packet builders (each returns the packet length, 0 for none).
struct Nrf24Member {
    u8 proto;
    u8 autobind;                            // binds at every start (PROTO_CMD_AUTOBIND_ENABLED)
    s8 rebind_opt;                          // option whose value 1 binds at every start; -1 none
    u8 telem_kind;                          // TELEMKIND_*
    const char *const *opts;                // option table, NULL for none
    int (*telemetry)(void);                 // PROTO_CMD_GET_TELEMETRY_STATE; NULL: -1
    void (*setup)(struct Nrf24Link *l);     // addresses, hops and link parameters of this start
    u8 (*bind_packet)(u8 *pkt);
    u8 (*data_packet)(u8 *pkt);
    void (*reply)(const u8 *pkt, u8 len);   // reads a reply; NULL: no reply window
};

// The handler body of a member: starts, binds, stops and answers the queries. Returns as a
// handler does (0 for a command it does not know).
intptr_t NRF24_Cmds(const struct Nrf24Member *m, enum ProtoCmds cmd);
// The link of the running member (read-only outside its setup); NULL when none runs.
const struct Nrf24Link *NRF24_Link(void);
// 1 while the running member is in its bind phase.
u8 NRF24_Binding(void);

// ---- Helpers for every member ----
// The identifier shift register: NRF24_SEED stirred with Model.fixed_id's four bytes, lowest
// first, when it is set, then `stirs` more stirs with 0. Returns the state.
u32 NRF24_Seed(unsigned stirs);
u32 NRF24_Stir(u32 *s, unsigned times);    // stirs *s with 0 `times` times; returns it
// The own address from the identifier register: NRF24_Seed(4), then each of the five bytes the low
// byte of the state, stirred once after each. Fills l->addr and returns the state (for the hops).
u32 NRF24_OwnAddress(struct Nrf24Link *l);
// Channel k (from 1) limited to the channel scale, mapped linearly onto low..high (low > high for a
// reversed direction).
s32 NRF24_Scale(unsigned k, s32 low, s32 high);
u8 NRF24_On(unsigned k);                    // 1 when channel k (from 1) is above 0 %
u8 NRF24_Sum(const u8 *p, unsigned n);      // 8-bit sum of n bytes
u8 NRF24_Xor(const u8 *p, unsigned n);      // XOR of n bytes
u16 NRF24_Crc16(u16 crc, const u8 *p, unsigned n);   // CRC-16, polynomial 0x1021, MSB first, from crc
// Sets the chip up for a link: transmitter, the address given (bind or own), no auto-retransmit,
// receive pipe 0 of the payload width, bit rate, Model.tx_power; XN297 formats switch the feature
// registers on and take CONFIG through their layer.
void NRF24_SetupChip(const struct Nrf24Link *l, const u8 *addr);
void NRF24_SetAddress(const struct Nrf24Link *l, const u8 *addr);  // transmit (and receive) address
// Sends one packet on channel ch in the link's air format: RF_CH, STATUS cleared, transmit FIFO
// flushed, the payload written.
void NRF24_Send(const struct Nrf24Link *l, u8 ch, const u8 *pkt, u8 len);
// The common-shape packets of members whose receiver layout is not known. Bind (len bytes): 0xB1,
// the own address (5), the hop channels (as many as fit), zeros, the 8-bit sum of the rest last.
// Data: 0xD1, channels 1-4 as bytes 0..255, one byte of switch bits per eight of the channels 5 to
// `channels` (bit i: channel 5 + 8 n + i above 0 %), the own address bytes as filler, the 8-bit sum
// last. Both return len.
u8 NRF24_ShapeBind(u8 *pkt, u8 len);
u8 NRF24_ShapeBindPacket(u8 *pkt);        // NRF24_ShapeBind of the running link's length: a bind_packet
u8 NRF24_ShapeData(u8 *pkt, u8 len, unsigned channels);
// Fills hops[0..n-1] with channels lo..hi-1 taken from the stirred state, no channel twice.
void NRF24_Hops(struct Nrf24Link *l, u32 *s, u8 n, u8 lo, u8 hi);
// Sets the chip power when Model.tx_power differs from *level, and remembers it.
void NRF24_FollowPower(u32 *level);
