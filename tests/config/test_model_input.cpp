// Hand-edited model files: letter case, spellings of names, aliases, unknown keys, out-of-range
// values and integer lists with junk, each read through the model handler from a cleared model.
#include <string.h>
#include <functional>
#include <string>
#include "support/fixture.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

// Runs short model texts through the ini parser with the model handler and judges each by two
// results: the number of the first faulty line and the state left in the global Model. The table
// drives a parameterised test, and each row brings its own check, called only after its text has
// been parsed. Setup first returns Transmitter and Model to a known state, so a row can also prove
// that a key changed nothing. Separate tests cover a model with one mixer too many, read through
// the full model load, and the name comparison.
struct InputCase {
    const char *what;
    const char *text;
    int faulty;                         // first faulty line, 0 for none
    std::function<bool()> check;        // what the model holds afterwards
};

// Refers into the global Model instead of copying, so a check sees the mixer as it stands after
// the parse.
const struct Mixer &mix(int i) { return Model.mixers[i]; }

const InputCase CASES[] = {
    {"keys and sections in any case", "NAME=Upper\n[RADIO]\nProtocol=dsmx\nTX_POWER=10MW\n", 0,
     [] { return !strcmp(Model.name, "Upper") && Model.protocol == 6 && Model.tx_power == 4; }},
    {"source names in any case, underscore for space", "[mixer]\nsrc=sw_a0\ndest=CH1\nswitch=Sw B2\n", 0,
     [] { return mix(0).src == 9 && mix(0).dest == 0 && mix(0).sw == 14; }},
    {"aliases of other transmitters", "[mixer]\nsrc=RUD DR1\n[mixer]\nsrc=GEAR0\n[mixer]\nsrc=mix2\n[mixer]\nsrc=!FMODE2\n", 0,
     [] { return mix(0).src == 6 && mix(1).src == 5 && mix(2).src == 8 && mix(3).src == 0x88; }},
    {"stick positions name trim sources", "[trim1]\nsrc=left_v\n[trim2]\nsrc=!RIGHT_H\n", 0,
     [] { return Model.trims[0].src == 2 && Model.trims[1].src == 0x81; }},
    {"virtual channel destination", "[mixer]\nsrc=AIL\ndest=Virt3\n", 0, [] { return mix(0).dest == 18; }},
    {"unknown top-level key is faulty", "name=A\ncolour=red\nname=B\n", 2, [] { return !strcmp(Model.name, "B"); }},
    {"unknown section is faulty", "[wings]\nspan=3\n", 2, [] { return true; }},
    {"unknown channel key is faulty", "[channel1]\nmax=90\nwobble=1\n", 3, [] { return Model.limits[0].max == 90; }},
    {"bad model type is faulty", "type=jet\n", 1, [] { return Model.type == 0; }},
    {"unknown enumerated names are ignored",
     "[mixer]\nsrc=AIL\nmuxtype=add\nmuxtype=sum\ncurvetype=wiggly\n[radio]\nprotocol=Nonesuch\ntx_power=1W\nmixermode=Odd\n", 9,
     [] { return (mix(0).flags & MIXER_MUX_MASK) == MUX_ADD && Model.protocol == 0 && Model.tx_power == 0; }},
    {"numbers keep the low bits of the field", "[channel1]\nmax=300\n[mixer]\nsrc=AIL\nscalar=200\n", 0,
     [] { return Model.limits[0].max == 44 && mix(0).scalar == -56; }},
    {"points: a space ends the list", "[mixer]\nsrc=AIL\ncurvetype=3point\npoints=10,20, 30\n", 0,
     [] { auto &p = mix(0).curve.points; return p[0] == 10 && p[1] == 20 && p[2] == 0; }},
    {"points: empty items are 0, values clamp", "[mixer]\nsrc=AIL\npoints=1,,-3,500,-500,7x,9\n", 0,
     [] { auto &p = mix(0).curve.points;
          // Out-of-range points clamp to 127 and -127 instead of wrapping as a limit does. The
          // item 7x yields 7 but ends the list, so the 9 after it is not stored and p[6] stays 0.
          return p[0] == 1 && p[1] == 0 && p[2] == -3 && p[3] == 127 && p[4] == -127 && p[5] == 7 && p[6] == 0; }},
    {"points: at most 13 items", "[mixer]\nsrc=AIL\npoints=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n[mixer]\nsrc=ELE\n", 0,
     [] { return mix(0).curve.points[12] == 13 && mix(1).src == 2 && mix(1).curve.points[0] == 0; }},
    {"trim values: at most six", "[trim1]\nsrc=LEFT_V\nvalue=1,2,3,4,5,6,7,8\nstep=3\n", 0,
     [] { return Model.trims[0].value[5] == 6 && Model.trims[0].step == 3 && Model.trims[1].src == 0; }},
    {"section numbers: 0 faulty, beyond the count ignored",
     "[channel0]\nmax=1\n[channel17]\nmax=1\n[trim7]\nsrc=AIL\n[timer5]\ntype=countdown\n[virtchan11]\nname=X\n[telemalarm7]\nvalue=1\n", 2,
     [] { return Model.limits[15].max == 150 && Model.trims[5].src == 0 && Model.timer[3].type == 0; }},
    {"sections numbered beyond the count are skipped whatever their keys",
     "[channel17]\nwobble=1\n[virtchan11]\ncolour=red\n[trim7]\nfoo=1\n[timer5]\nbar=2\n[telemalarm7]\nbaz=3\n[channel0]\nwobble=1\n", 12,
     [] { return true; }},
    {"huge section numbers are beyond the count", "[channel99999999999999999999]\nmax=1\n[trim-99999999999999999999]\nstep=2\n", 4,
     [] { return Model.limits[15].max == 150 && Model.trims[0].step == 1; }},
    {"timer0 and telemalarm0 are faulty", "[timer0]\ntype=countdown\n[telemalarm0]\nvalue=1\n", 2,
     [] { return Model.timer[0].type == 0; }},
    {"a destination that is not a channel is faulty and drops the mixer",
     "[mixer]\nsrc=AIL\ndest=Ch2\ndest=THR\ndest=PPM1\n", 4,
     [] { return mix(0).src == 0 && mix(0).dest == 0 && mix(0).scalar == 100; }},
    {"an inverted destination names its channel", "[mixer]\nsrc=AIL\ndest=!Virt2\n", 0,
     [] { return mix(0).src == 1 && mix(0).dest == 17; }},
    {"a mixer section without src edits the previous mixer", "[mixer]\nsrc=AIL\n[mixer]\nscalar=50\n", 0,
     [] { return mix(0).scalar == 50 && mix(1).src == 0; }},
    {"mixer keys before any src change nothing", "[mixer]\nscalar=50\ndest=Ch3\n", 0,
     [] { return mix(0).src == 0 && mix(0).scalar == 100 && mix(0).dest == 0; }},
    {"keys after an unknown src do not reach the previous mixer", "[mixer]\nsrc=AIL\n[mixer]\nsrc=Bogus\nscalar=10\n", 0,
     [] { return mix(0).scalar == 100 && mix(1).src == 0; }},
    {"failsafe off, min negated", "[channel2]\nfailsafe=40\nfailsafe=OFF\nmin=-100\n", 0,
     [] { auto &l = Model.limits[1]; return l.failsafe == 40 && !(l.flags & CH_FAILSAFE_EN) && l.min == 100; }},
    {"safety entries", "[safety]\nauto=max\nTHR=min\n!RUD=min\nBogus=zero\nAIL=half\n", 4,
     [] { return Model.safety[0] == 3 && Model.safety[3] == 1 && Model.safety[4] == 0 && Model.safety[1] == 0; }},
    {"telemetry alarm with an unknown value is faulty", "[telemalarm1]\nsource=volt2\nsource=Wind\nabove=1\n", 3,
     [] { return Model.telem_alarm[0] == 2 && Model.telem_flags == 1; }},
    {"datalog accepts every key", "[datalog]\nrate=30_SEC\nsource=timer2\nsource=Nothing\nfoo=bar\n", 0,
     [] { return Model.datalog_rate == 3 && Model.datalog_source[0] == 0x02; }},
    {"ppm maps use the mode read so far", "[ppm-in]\nmode=Channel\nmap1=Ch3\nmap2=AIL\nmap9=Ch1\nnum_channels=70\n", 0,
     [] { return Model.ppmin_mode == 1 && Model.ppm_map[0] == 2 && Model.ppm_map[1] == -1 &&
                 Model.num_ppmin_channels == 6; }},
    {"trim switch by its abbreviated name", "[trim1]\nsrc=LEFT_V\nswitch=sw_b\nswitch=Bogus\n", 0,
     [] { return Model.trims[0].sw == 12; }},
    {"name and virtual name are cut", "name=abcdefghijklmnopqrstuvwxyz\n[virtchan1]\nname=0123456789AB\n", 0,
     [] { return !strcmp(Model.name, "abcdefghijklmnopqrstuv") && !strcmp(Model.virtname[0], "012345678"); }},
    {"numeric protocol options store the number", "[radio]\nprotocol=ppm\n[protocol_opts]\nCenter PW=1200\nframe_size=30000\nBogus=1\n", 6,
     [] { return Model.protocol == 57 && Model.proto_opts[0] == 1200 && Model.proto_opts[3] == 30000; }},
    {"list protocol options store the label index", "[radio]\nprotocol=DEVO\n[protocol_opts]\ntelemetry=off\ntelemetry=Maybe\n", 0,
     [] { return Model.proto_opts[0] == 2; }},
    {"options of a protocol without options are ignored", "[protocol_opts]\nBogus=1\n", 0,
     [] { return Model.proto_opts[0] == 0; }},
    {"an empty icon name means the type's icon", "icon=heli.bmp\nicon=\n", 0, [] { return Model.icon[0] == 0; }},
    {"swash inversion bits are only set", "[swash]\ntype=90\nele_inv=1\nele_inv=0\ncol_inv=2\nail_mix=40\n", 0,
     [] { return Model.swash_type == 4 && Model.swash_invert == 5 && Model.swashmix[0] == 40; }},
    {"layout: boxes, toggles and trims by their number counts",
     "[gui-128x64]\nsmall-BOX=1,2,timer1\nToggle=3,4,1,2,SW A\nToggle=5,6,1,2,3,fmode\nV-trim=7,8,9\n"
     "Bargraph=9,10,AIL\nBig-box=11,12,13,Ch1\nwidget=1,2\nquickpage9=Mixer\nquickpage2=channel_monitor\n", 0,
     [] { auto *e = Model.elem;
          // Slots fill in order, so the positions show which lines were dropped. Slot 1 has x 5,
          // so the Toggle line starting 3,4 took no slot; slot 2 is the bar, so the V-trim
          // numbered 9 took none. The bar keeps its slot although AIL leaves its source 0, and the
          // empty slot 3 shows that Big-box and widget added nothing.
          return e[0].src == 1 && e[1].type == ELEM_TOGGLE && e[1].x == 5 && e[1].src == 7 &&
                 e[2].type == ELEM_BAR && e[2].src == 0 && e[3].x == 0 && Model.quickpage[1] == 12; }},
    {"layout: an inverted name still names its channel, a trim bar without a number shows none",
     "[gui-128x64]\nSmall-box=1,2,!Ch1\nBargraph=3,4,!Virt1\nH-trim=5,6\nV-trim=7,8,2\n", 0,
     [] { auto *e = Model.elem;
          // The H-trim line without a number still takes a slot, with source 0, whereas the
          // out-of-range trim number in the row above takes none.
          return e[0].src == 33 && e[1].src == 17 && e[2].type == ELEM_HTRIM && e[2].x == 5 && e[2].src == 0 &&
                 e[3].type == ELEM_VTRIM && e[3].src == 2; }},
    {"layout lines of other screens are ignored, quick pages are not",
     "[gui-320x240]\nBattery=1,1\nquickpage1=Trims\n", 0,
     [] { return Model.elem[0].x == 0 && Model.quickpage[0] == 7; }},
};

// A new fixture object is built for each row, so no row sees a file written by another.
class ModelInput : public ::testing::TestWithParam<InputCase> {
protected:
    void SetUp() override
    {
        // Transmitter is a global that keeps whatever an earlier test left in it, so it is wiped
        // before the one port is set.
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.module_enable[MODULE_CYRF6936].port = 1;
        // Supplies the defaults that many rows compare against, such as scalar 100, limit 150 and
        // trim step 1 where a key must have had no effect.
        CONFIG_ClearModel();
        TELEMETRY_Init();   // the DEVO kind: a case that loads a protocol with telemetry changes it
    }
    TempRoot root;
};

TEST_P(ModelInput, ReadsAsTheFileFormatSays)
{
    const InputCase &c = GetParam();
    root.write("models/in.ini", c.text);
    // An EXPECT rather than an ASSERT, so the model check below still runs and reports when the
    // line number is wrong.
    EXPECT_EQ(c.faulty, CONFIG_IniParse("models/in.ini", CONFIG_ModelIniHandler, NULL)) << c.what;
    EXPECT_TRUE(c.check()) << c.what;
}

// The generated test names carry the row's index, so inserting a row renumbers those after it; the
// text in the failure messages identifies a row reliably.
INSTANTIATE_TEST_SUITE_P(Cases, ModelInput, ::testing::ValuesIn(CASES));

TEST(ModelInputLimits, MixersBeyondTheLastSlotAreDroppedWithTheirKeys)
{
    TempRoot root;
    std::string text;
    // Makes one mixer more than there are slots. The channel section between them makes each mixer
    // start a section of its own.
    for (int i = 0; i < NUM_MIXERS + 1; i++)
        text += "[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n";
    // These keys belong to the mixer that found no slot. If they reached the last stored one
    // instead, its scalar would be 7 and its destination 8.
    text += "scalar=7\ndest=Ch9\n";
    root.write("models/model1.ini", text);
    CONFIG_ReadModel(1);
    EXPECT_NE(0, Model.mixers[NUM_MIXERS - 1].src);
    EXPECT_EQ(100, Model.mixers[NUM_MIXERS - 1].scalar);
    EXPECT_EQ(0, Model.mixers[NUM_MIXERS - 1].dest);
}

TEST(ModelInputLimits, MapStrCaseCmp)
{
    // An underscore equals a space and a prefix sorts before the longer name. The byte 0xE9 sorts
    // below 'e', as it does when taken as signed (-23); as unsigned, 233 would give 1.
    struct { const char *a, *b; int result; } cases[] = {
        {"SW_A0", "SW A0", 0}, {"sw a0", "SW_A0", 0}, {"", "", 0}, {"AIL", "AILX", -1},
        {"b", "A", 1}, {"Ch1", "Ch2", -1}, {"\xe9", "e", -1},
    };
    // Compares the exact value, so the function has to return -1, 0 or 1 and not just any number
    // of the right sign.
    for (auto &c : cases)
        EXPECT_EQ(c.result, mapstrcasecmp(c.a, c.b)) << c.a << " / " << c.b;
}

}  // namespace
