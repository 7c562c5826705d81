// Moving a model's channel settings when its protocol wants the stick functions on other channels.
#include <string.h>
#include "config/model.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "protocol/protocol.h"
#include "services/datalog.h"

// The order of the first five channels the model's protocol expects; NULL when it has none.
static const u8 *protocol_order(void)
{
    return PROTOCOL_ChannelMap(Model.protocol);
}

// Renumbers a reference to one of the first five channels, given as base + channel (a source
// number, a box code or a bar code). Inverted references and other values stay as they are.
static u8 moved(u8 ref, unsigned base, const u8 *move)
{
    if (SRC_IS_INV(ref) || ref < base || ref >= base + PROTO_MAP_LEN)
        return ref;
    return (u8)(base + move[ref - base]);
}

static int datalog_bit(unsigned value)
{
    return (Model.datalog_source[value / 8] >> (value % 8)) & 1;
}

// The layout codes that name output channels: boxes number Ch1 as 33, bar graphs as 1.
#define BOX_CHANNEL_BASE 33
#define BAR_CHANNEL_BASE 1
// The data logger's value number of Ch1.
#define DATALOG_CHANNEL_BASE 46

void RemapChannelsForProtocol(const u8 *old)
{
    const u8 *now = protocol_order();
    if (!old || !now || old == now || memcmp(old, now, PROTO_MAP_LEN) == 0)
        return;
    u8 move[PROTO_MAP_LEN];
    for (unsigned i = 0; i < PROTO_MAP_LEN; i++) {
        move[i] = (u8)i;
        for (unsigned j = 0; j < PROTO_MAP_LEN; j++)
            if (now[j] == old[i])
                move[i] = (u8)j;
    }

    for (unsigned i = 0; i < NUM_MIXERS && Model.mixers[i].src; i++)
        if (Model.mixers[i].dest < PROTO_MAP_LEN)
            Model.mixers[i].dest = move[Model.mixers[i].dest];

    // Every per-channel setting is read from a copy taken before any is written.
    u8 templates[PROTO_MAP_LEN], safety[PROTO_MAP_LEN];
    int logged[PROTO_MAP_LEN];
    struct Limit limits[PROTO_MAP_LEN];
    for (unsigned i = 0; i < PROTO_MAP_LEN; i++) {
        templates[i] = Model.templates[i];
        limits[i] = Model.limits[i];
        safety[i] = Model.safety[NUM_SOURCE_OUT_START + i];
        logged[i] = datalog_bit(DATALOG_CHANNEL_BASE + i);
    }
    for (unsigned i = 0; i < PROTO_MAP_LEN; i++) {
        Model.templates[move[i]] = templates[i];
        Model.limits[move[i]] = limits[i];
        Model.safety[NUM_SOURCE_OUT_START + move[i]] = safety[i];
        DATALOG_ApplyMask(DATALOG_CHANNEL_BASE + move[i], (unsigned)logged[i]);
    }

    for (unsigned i = 0; i < NUM_TRIMS; i++) {
        Model.trims[i].src = moved(Model.trims[i].src, NUM_SOURCE_OUT_START, move);
        Model.trims[i].sw = moved(Model.trims[i].sw, NUM_SOURCE_OUT_START, move);
    }
    for (unsigned i = 0; i < NUM_TIMERS; i++) {
        Model.timer[i].src = moved(Model.timer[i].src, NUM_SOURCE_OUT_START, move);
        Model.timer[i].resetsrc = moved(Model.timer[i].resetsrc, NUM_SOURCE_OUT_START, move);
    }
    for (unsigned i = 0; i < NUM_ELEMS; i++) {
        struct LayoutElem *e = &Model.elem[i];
        switch (e->type) {
        case ELEM_TOGGLE: e->src = moved(e->src, NUM_SOURCE_OUT_START, move); break;
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX: e->src = moved(e->src, BOX_CHANNEL_BASE, move); break;
        case ELEM_BAR: e->src = moved(e->src, BAR_CHANNEL_BASE, move); break;
        default: break;
        }
    }
    MIXER_SetMixers(NULL, 0);
}
