// The model file: round trips, the bundled files, change detection, saving, templates, layouts,
// reset and icons.
#include <string.h>
#include <filesystem>
#include <string>
#include "support/fixture.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

namespace {

// A model that sets every section and key the writer knows, in the writer's order and form.
const char *const FULL_MODEL = R"(name=Everything Model
permanent_timer=123456
mixermode=Advanced
icon=plane.bmp
type=plane
[radio]
protocol=DEVO
num_channels=10
fixed_id=123456
tx_power=150mW

[protocol_opts]
Telemetry=X350

[channel1]
reverse=1
safetysw=!HOLD1
safetyval=-50
max=120
speed=20
scalar=90
scalar-=80
subtrim=-15
failsafe=-30
min=-110
template=expo_dr
[mixer]
src=ELE
dest=Ch1
switch=FMODE1
scalar=80
offset=-5
curvetype=expo
points=20,-30
smooth=1
[mixer]
src=!AIL
dest=Ch1
curvetype=7point
points=-100,-60,-20,0,20,60,100

[channel2]
template=complex
[mixer]
src=SW A1
dest=Ch2
usetrim=0
muxtype=multiply
curvetype=13point
points=-100,-90,-70,-50,-30,-10,0,10,30,50,70,90,100
[mixer]
src=Ch1
dest=Ch2
muxtype=max
curvetype=fixed
[mixer]
src=PPM1
dest=Ch2
muxtype=min
curvetype=deadband
points=10,15
[mixer]
src=Virt1
dest=Ch2
muxtype=delay
curvetype=min/max
points=5
[mixer]
src=THR
dest=Ch2
switch=!SW B2
muxtype=beep
curvetype=3point
points=-50,0,50

[channel3]
template=simple
[mixer]
src=THR
dest=Ch3
curvetype=zero/max
points=-20
[mixer]
src=RUD
dest=Ch3
muxtype=add
curvetype=greater-than-0
points=0
[mixer]
src=HOLD0
dest=Ch3
muxtype=add
curvetype=less-than-0
points=0

[channel4]
template=cyclic1

[channel16]
max=100
min=-100
template=simple
[mixer]
src=Virt10
dest=Ch16
curvetype=5point
points=-100,-50,0,50,100
[mixer]
src=ELE
dest=Ch16
muxtype=add
curvetype=9point
points=-100,-75,-50,-25,0,25,50,75,100
[mixer]
src=AIL
dest=Ch16
muxtype=add
curvetype=11point
points=-100,-80,-60,-40,-20,0,20,40,60,80,100

[virtchan1]
name=Collect
template=simple
[mixer]
src=THR
dest=Virt1
curvetype=absval
points=5

[virtchan2]
name=Spare
[virtchan10]
template=complex
[mixer]
src=SW B1
dest=Virt10
offset=25

[ppm-in]
mode=channel
num_channels=6
switch=SW B0
centerpw=1520
deltapw=420
map1=Ch5
map3=Ch8

[trim1]
src=LEFT_V
pos=TRIMLV+
neg=TRIMLV-
step=5
switch=FMODE
value=3,-4,0,0,0,0
[trim2]
src=RIGHT_H
pos=Left
neg=Right
step=192
[trim5]
src=Ch3
pos=Up
neg=Down
[trim6]
src=!RUD
pos=Enter
neg=Exit
step=10
[swash]
type=120X
ele_inv=1
col_inv=1
ail_mix=70
ele_mix=80
col_mix=90
[timer1]
type=countdown
src=THR
resetsrc=!HOLD1
time=300
[timer2]
type=permanent
val=3600000
[timer3]
type=cntdn-prop
src=Ch3
time=90
[timer4]
type=stop-prop
src=RUD
[telemalarm1]
source=Volt1
above=1
value=105
[telemalarm6]
source=RPM2
value=30000
[datalog]
switch=SW A0
rate=10 sec
source=Timer1
source=TelemV1
source=AIL
source=GPS Time
[safety]
Auto=min
RUD=zero
Ch5=max
[gui-128x64]
Big-box=1,2,Timer1
Small-box=10,20,TelemV2
Small-box=10,30,Ch3
Small-box=10,40,Virt1
Toggle=60,1,1,2,3,SW A
Toggle=70,1,4,5,0,FMODE
Bargraph=80,10,Ch2
Bargraph=85,10,Virt3
Bargraph=90,10,PPM2
V-trim=2,9,1
H-trim=8,59,3
Model=30,20
Battery=100,1
TxPower=72,1
quickpage1=Timers
quickpage4=Mixer
)";

// A fresh transmitter with both three-position switches and the CYRF6936 fitted.
void reset_transmitter()
{
    // Zero also clears ignore_src, so no switch source is left out; that is what makes both
    // three-position switches count as fitted.
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.mode = 2;
    // Port 0 is what None in hardware.ini gives, so a non-zero value is enough to stand for a
    // fitted chip.
    Transmitter.module_enable[MODULE_CYRF6936].port = 1;
}

int faulty_line(const std::string &path)
{
    // Returns 0, the first faulty line, or -1 for a missing file. The handler stores straight into
    // Model without clearing it first, so a caller that wants a clean start clears the model
    // itself.
    return CONFIG_IniParse(path.c_str(), CONFIG_ModelIniHandler, NULL);
}

class ModelFile : public ::testing::Test {
protected:
    void SetUp() override { reset_transmitter(); }
    // The save interrupt and the read fault are global. They are reset here and not just in the
    // tests, because a failed ASSERT leaves a test early but still comes through TearDown.
    void TearDown() override
    {
        CONFIG_SetSaveInterrupt(0);
        CONFIG_SetReadFault(NULL);
    }
    // GoogleTest builds a new fixture object for each test, so each one starts with its own file
    // tree and sees no models from the test before.
    TempRoot root;
};

TEST_F(ModelFile, FullModelRoundTripIsByteIdentical)
{
    root.write("models/model5.ini", FULL_MODEL);
    CONFIG_ClearModel();
    // Checked apart from the load below, which gives back no line number.
    ASSERT_EQ(0, faulty_line("models/model5.ini"));

    CONFIG_ReadModel(5);
    // The text holds a name, so nothing had to be filled in after loading and the checksum taken
    // by the load still fits.
    EXPECT_FALSE(CONFIG_IsModelChanged());
    u32 crc = CONFIG_ModelChecksum();
    ASSERT_EQ(1, CONFIG_WriteModel(6));
    // Compares bytes, not meaning: a change to the writer's order, spacing or omitted defaults has
    // to be made in FULL_MODEL too.
    EXPECT_EQ(FULL_MODEL, root.read("models/model6.ini"));

    // Loaded over the record of model 5. An equal checksum shows that nothing was added to what
    // was there, such as a second set of mixers.
    CONFIG_ReadModel(6);
    EXPECT_EQ(crc, CONFIG_ModelChecksum());
    ASSERT_EQ(1, CONFIG_WriteModel(7));
    EXPECT_EQ(root.read("models/model6.ini"), root.read("models/model7.ini"));
}

TEST_F(ModelFile, FullModelFieldsAreStored)
{
    root.write("models/model5.ini", FULL_MODEL);
    CONFIG_ReadModel(5);
    EXPECT_STREQ("Everything Model", Model.name);
    EXPECT_STREQ("modelico/plane.bmp", Model.icon);
    EXPECT_EQ((u32)PROTOCOL_DEVO, Model.protocol);
    EXPECT_EQ(1, Model.proto_opts[0]);                      // "X350" is the second label
    // There is no key for CH_FAILSAFE_EN; giving a failsafe value is what sets it, so a failsafe
    // of 0 can be told from none.
    EXPECT_EQ(CH_REVERSE | CH_FAILSAFE_EN, Model.limits[0].flags);
    EXPECT_EQ(110, Model.limits[0].min);
    EXPECT_EQ(-30, Model.limits[0].failsafe);
    // 0x80 marks an inverted source, written as '!' in the file; the low bits hold the source
    // number, 6 for HOLD1.
    EXPECT_EQ(0x80 | 6, Model.limits[0].safetysw);
    EXPECT_EQ(0, Model.mixers[0].dest);                     // Ch1
    EXPECT_EQ(0x80 | 1, Model.mixers[1].src);               // !AIL
    // Mixers are numbered through the whole file and not per channel. The first two belong to
    // channel 1, so index 2 is the SW A1 mixer with usetrim=0.
    EXPECT_EQ(0, Model.mixers[2].flags & MIXER_APPLY_TRIM);
    EXPECT_EQ(4, Model.ppm_map[0]);                         // channel mode: Ch5 is output 4
    EXPECT_EQ(7, Model.ppm_map[2]);
    // The text has no map2, so the second input keeps the default -1.
    EXPECT_EQ(-1, Model.ppm_map[1]);
    EXPECT_EQ(2, Model.trims[0].src);                       // LEFT_V
    // The file names the switch without a position; the number of its first position is stored.
    EXPECT_EQ(7, Model.trims[0].sw);                        // FMODE0
    EXPECT_EQ(0x80 | 4, Model.trims[5].src);
    EXPECT_EQ(SWASH_TYPE_120X, Model.swash_type);
    // The two inversions in the text set bits 0 and 2; bit 1 stays clear.
    EXPECT_EQ(0x05, Model.swash_invert);
    // One bit per alarm: the first has above=1, the sixth does not, so just bit 0 is set.
    EXPECT_EQ(0x01, Model.telem_flags);
    EXPECT_EQ(9, Model.telem_alarm[5]);
    // A set of bits in which source n is bit n % 8 of byte n / 8. GPS Time, 83, is byte 10 and bit
    // 3, hence 0x08 two lines down.
    EXPECT_EQ(0x11, Model.datalog_source[0]);               // Timer1 (0) and TelemV1 (4)
    EXPECT_EQ(0x01, Model.datalog_source[4]);               // AIL (32)
    EXPECT_EQ(0x08, Model.datalog_source[10]);              // GPS Time (83)
    // Layout elements are stored in file order: the big box is 0, the small boxes 1 to 3, the
    // toggles 4 and 5, the bar graphs 6 to 8.
    EXPECT_EQ(1, Model.elem[0].src);
    EXPECT_EQ(6, Model.elem[1].src);                        // TelemV2: telemetry id 2
    // Box sources have a numbering of their own: Ch3 is 35, so Ch16 is 48 and Virt1 follows at 49.
    EXPECT_EQ(35, Model.elem[2].src);                       // Ch3
    EXPECT_EQ(49, Model.elem[3].src);                       // Virt1
    EXPECT_EQ(9, Model.elem[4].src);                        // SW A0
    // The three numbers after the position go to extra[0] to extra[2]; the line reads 60,1,1,2,3,
    // so the last of them is 3.
    EXPECT_EQ(3, Model.elem[4].extra[2]);
    EXPECT_EQ(19, Model.elem[7].src);                       // Virt3: source 33 - 14
    EXPECT_EQ(28, Model.elem[8].src);                       // PPM2
    EXPECT_EQ(4, Model.quickpage[0]);
    EXPECT_EQ(2, Model.quickpage[3]);
}

TEST_F(ModelFile, ClearedModelWritesOnlyTheRequiredPairs)
{
    CONFIG_ReadModel(4);                                    // no file, no default layout
    EXPECT_STREQ("Model4", Model.name);
    EXPECT_TRUE(CONFIG_IsModelChanged());                   // the name was filled in after loading
    ASSERT_EQ(1, CONFIG_WriteModel(4));
    // What is left when each value is at its default. The headings of [safety] and [gui-128x64]
    // are written even with nothing below them.
    EXPECT_EQ("name=Model4\nmixermode=Advanced\n[radio]\nprotocol=None\ntx_power=150mW\n\n"
              "[datalog]\nswitch=None\nrate=1 sec\n[safety]\n[gui-128x64]\n",
              root.read("models/model4.ini"));
}

TEST_F(ModelFile, BundledFilesReadWithoutFaultsAndModelsAreCanonical)
{
    root.copy_image();
    namespace fs = std::filesystem;
    int models = 0, templates = 0, layouts = 0;
    for (const auto &e : fs::directory_iterator(root.root() + "/models")) {
        std::string name = e.path().filename().string();
        if (e.path().extension() != ".ini")
            continue;
        models++;
        CONFIG_ClearModel();
        EXPECT_EQ(0, faulty_line("models/" + name)) << name;
        // The number starts after the five letters of "model", so model12.ini gives 12. The
        // default model is read as number 0.
        u8 num = name == "default.ini" ? 0 : (u8)atoi(name.c_str() + 5);
        CONFIG_ReadModel(num);
        EXPECT_FALSE(CONFIG_IsModelChanged()) << name;      // a named model loads unchanged
        // Written under another number so that the bundled text stays as it was for the
        // comparison; the copy is removed again at the end of the round.
        ASSERT_EQ(1, CONFIG_WriteModel(200));
        EXPECT_EQ(root.read("models/" + name), root.read("models/model200.ini")) << name;
        fs::remove(root.root() + "/models/model200.ini");
    }
    for (const auto &e : fs::directory_iterator(root.root() + "/template")) {
        if (e.path().extension() != ".ini")
            continue;
        templates++;
        CONFIG_ReadModel(1);
        EXPECT_EQ(1, CONFIG_ReadTemplate(e.path().filename().c_str())) << e.path();
        // Source 0 marks an unused mixer, so this asks that the template brought at least one.
        EXPECT_NE(0, Model.mixers[0].src) << e.path();
    }
    for (const auto &e : fs::directory_iterator(root.root() + "/layout")) {
        if (e.path().extension() != ".ini")
            continue;
        layouts++;
        std::string path = "layout/" + e.path().filename().string();
        EXPECT_EQ(1, CONFIG_ReadLayout(path.c_str())) << path;
        // Position 0,0 marks an empty slot, so the layout has to place at least one element.
        EXPECT_FALSE(Model.elem[0].x == 0 && Model.elem[0].y == 0) << path;
    }
    // Without these counts the loops would pass on empty directories.
    EXPECT_GE(models, 4);
    EXPECT_GE(templates, 3);
    EXPECT_GE(layouts, 2);
    // The paths that the icon functions fall back on when a model names no icon or names one that
    // does not exist.
    for (const char *icon : {"modelico/heli.bmp", "modelico/plane.bmp", "modelico/multi.bmp",
                             "media/noicon.bmp"})
        EXPECT_TRUE(root.exists(icon)) << icon;
}

TEST_F(ModelFile, ModelWithoutLayoutGetsTheDefaultLayout)
{
    root.write("layout/default.ini", "name=Default\n[gui-128x64]\nBattery=100,1\nquickpage2=Mixer\n");
    root.write("models/model2.ini", "name=No layout\n");
    CONFIG_ReadModel(2);
    EXPECT_EQ(ELEM_BATTERY, Model.elem[0].type);
    EXPECT_EQ(100u, Model.elem[0].x);
    EXPECT_EQ(2, Model.quickpage[1]);

    // A layout section of its own keeps the default out altogether: the quick page from
    // layout/default.ini must not be mixed in either.
    root.write("models/model3.ini", "name=Own layout\n[gui-128x64]\nTxPower=5,6\n");
    CONFIG_ReadModel(3);
    EXPECT_EQ(ELEM_TXPOWER, Model.elem[0].type);
    EXPECT_EQ(0, Model.quickpage[1]);
}

// A transmitter without the protocol's radio chip cannot run the model, but loading and saving it
// there must not lose the protocol options or the telemetry alarms its file holds.
TEST_F(ModelFile, ProtocolSettingsSurviveWithoutTheirRadioModule)
{
    // In the writer's own order and form, so the saved file can be compared with it byte for byte.
    const std::string text = "name=Frsky Model\nmixermode=Advanced\n[radio]\nprotocol=FrskyX\nnum_channels=8\n"
                             "tx_power=150mW\n\n[protocol_opts]\nFailsafe=RX\nAD2GAIN=250\nFreq-Fine=-20\n"
                             "Format=EU\nRSSIChan=LastChan\n\n[telemalarm1]\nsource=LQI\nvalue=40\n";
    // The same closing lines that a cleared model writes.
    const std::string tail = "[datalog]\nswitch=None\nrate=1 sec\n[safety]\n[gui-128x64]\n";
    // The test proves something only while the chip is absent, so it checks this before it goes
    // on.
    ASSERT_EQ(0u, Transmitter.module_enable[MODULE_CC2500].port);
    root.write("models/model2.ini", text + tail);
    CONFIG_ReadModel(2);
    EXPECT_EQ(0, faulty_line("models/model2.ini"));
    // An option with labels is stored as the index of its label, counted from 0, so RX is 2; a
    // numeric one such as Freq-Fine=-20 is stored as the number itself.
    EXPECT_EQ(2, Model.proto_opts[0]);
    EXPECT_EQ(-20, Model.proto_opts[2]);
    EXPECT_EQ(TELEMID_FRSKY_LQI, Model.telem_alarm[0]);
    ASSERT_EQ(1, CONFIG_WriteModel(2));
    EXPECT_EQ(text + tail, root.read("models/model2.ini"));
}

TEST_F(ModelFile, SaveIfNeededWritesOnlyChangedModels)
{
    root.write("models/model1.ini", "name=Saved\n");
    CONFIG_ReadModel(1);
    // One short line, far from what the writer puts out. Any save would add lines such as
    // mixermode, so an equal text shows that nothing was written.
    std::string before = root.read("models/model1.ini");
    EXPECT_EQ(0, CONFIG_SaveModelIfNeeded());
    EXPECT_EQ(before, root.read("models/model1.ini"));

    Model.limits[2].max = 120;
    EXPECT_TRUE(CONFIG_IsModelChanged());
    EXPECT_EQ(1, CONFIG_SaveModelIfNeeded());
    // Just max follows the heading, as the other limits of the channel still have their defaults.
    EXPECT_NE(std::string::npos, root.read("models/model1.ini").find("[channel3]\nmax=120\n"));
    EXPECT_TRUE(CONFIG_IsModelChanged());                   // only a load takes a new checksum
}

TEST_F(ModelFile, InterruptedSaveKeepsThePreviousFile)
{
    root.write("models/model1.ini", "name=Precious\n");
    CONFIG_ReadModel(1);
    std::string before = root.read("models/model1.ini");
    strcpy(Model.name, "Changed");
    CONFIG_SetSaveInterrupt(1);
    EXPECT_EQ(0, CONFIG_WriteModel(1));
    // 0 stands for a failed save here and for "nothing to save" when the model is unchanged; the
    // result alone does not tell them apart.
    EXPECT_EQ(0, CONFIG_SaveModelIfNeeded());
    CONFIG_SetSaveInterrupt(0);
    EXPECT_EQ(before, root.read("models/model1.ini"));
    // Loading takes the old file and pays no attention to the temporary one that the interrupted
    // save left behind.
    CONFIG_ReadModel(1);
    EXPECT_STREQ("Precious", Model.name);
}

// A model file that exists but cannot be read (an I/O error, unlike a missing one) loads as the
// default model and is never written over, by a save when changed or by a direct write; loading
// another model ends that.
TEST_F(ModelFile, UnreadableModelFileIsNeverWrittenOver)
{
    root.write("models/model1.ini", "name=Precious\n");
    root.write("models/model2.ini", "name=Other\n");
    // The fault is tied to this one path, so model 2 can still be read below. It stays set until
    // TearDown.
    CONFIG_SetReadFault("models/model1.ini");
    CONFIG_ReadModel(1);
    EXPECT_TRUE(CONFIG_ModelUnreadable());
    EXPECT_STREQ("Model1", Model.name);
    strcpy(Model.name, "Changed");
    EXPECT_EQ(0, CONFIG_SaveModelIfNeeded());
    EXPECT_EQ(0, CONFIG_WriteModel(1));
    EXPECT_EQ("name=Precious\n", root.read("models/model1.ini"));
    // The write is refused before a temporary file is begun, unlike an interrupted save, which
    // leaves one behind.
    EXPECT_FALSE(root.exists("models/model1.tmp"));
    EXPECT_EQ(1, CONFIG_WriteModel(3));                 // another file may still be written

    CONFIG_ReadModel(2);
    EXPECT_FALSE(CONFIG_ModelUnreadable());
    // A missing file must not count as unreadable, or a new model could never be saved for the
    // first time.
    CONFIG_ReadModel(4);                                // missing: no fault
    EXPECT_FALSE(CONFIG_ModelUnreadable());
    EXPECT_EQ(1, CONFIG_WriteModel(4));
}

// A read error after the first lines (a directory read as a file fails at once) is unreadable too.
TEST_F(ModelFile, DirectoryInPlaceOfTheModelFileIsUnreadable)
{
    std::filesystem::create_directories(root.root() + "/models/model5.ini");
    CONFIG_ReadModel(5);
    // The path exists, so this is not the missing-file case, although no line can be read from it.
    EXPECT_TRUE(CONFIG_ModelUnreadable());
    EXPECT_EQ(0, CONFIG_WriteModel(5));
    // The refused save must not have replaced the directory or removed it.
    EXPECT_TRUE(std::filesystem::is_directory(root.root() + "/models/model5.ini"));
}

TEST_F(ModelFile, WriteFailsWhenTheFileCannotBeCreated)
{
    // Without the directory the load finds no file and fills in defaults, and the save has nowhere
    // to create its temporary file.
    std::filesystem::remove_all(root.root() + "/models");
    CONFIG_ReadModel(1);
    EXPECT_EQ(0, CONFIG_WriteModel(1));
    // A failed write leaves the model marked as changed, so the unsaved state is not lost from
    // view.
    EXPECT_TRUE(CONFIG_IsModelChanged());
}

TEST_F(ModelFile, ResetLoadsTheDefaultModelUnderTheCurrentNumber)
{
    root.write("models/default.ini", "name=Default\n[channel1]\ntemplate=simple\n[mixer]\nsrc=ELE\ndest=Ch1\n");
    root.write("models/model3.ini", "name=Mine\n[radio]\nprotocol=DSM2\n");
    // Also makes 3 the current number, which the reset then uses.
    CONFIG_ReadModel(3);
    CONFIG_ResetModel();
    EXPECT_EQ(3, CONFIG_GetCurrentModel());
    // Neither "Mine" nor the "Default" in default.ini: the name is made from the model number.
    EXPECT_STREQ("Model3", Model.name);
    EXPECT_EQ((u32)PROTOCOL_NONE, Model.protocol);
    EXPECT_EQ(2, Model.mixers[0].src);
    // A reset changes the record in memory alone; it counts as a change, and this save is what
    // puts it into model3.ini.
    EXPECT_EQ(1, CONFIG_SaveModelIfNeeded());
    EXPECT_EQ(0u, root.read("models/model3.ini").find("name=Model3\n"));
    // The content came from default.ini, but the save must go to the current model's file and
    // leave the default as it is.
    EXPECT_NE(std::string::npos, root.read("models/default.ini").find("name=Default"));
}

TEST_F(ModelFile, TemplateReplacesMixersAndKeepsTheRest)
{
    root.write("models/model1.ini", "name=Kept\n[radio]\nprotocol=DSMX\n[channel7]\nspeed=9\ntemplate=simple\n"
                                    "[mixer]\nsrc=RUD\ndest=Ch7\n[trim1]\nsrc=LEFT_V\n");
    root.write("template/t.ini", "template=Test\n[channel1]\ntemplate=simple\n[mixer]\nsrc=AIL\ndest=Ch1\n"
                                 "[swash]\ntype=140\n");
    // The unknown key comes after a valid mixer, so the fault is met when part of the template has
    // already been stored.
    root.write("template/bad.ini", "template=Bad\n[mixer]\nsrc=THR\ndest=Ch2\ncolour=blue\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(1, CONFIG_ReadTemplate("t.ini"));
    EXPECT_STREQ("Kept", Model.name);
    EXPECT_EQ((u32)PROTOCOL_DSMX, Model.protocol);
    EXPECT_EQ(9, Model.limits[6].speed);                    // the four limit defaults come back, the rest stays
    EXPECT_EQ(1, Model.mixers[0].src);
    // The template has one mixer. The model's old ones are cleared first, so none is left behind
    // it.
    EXPECT_EQ(0, Model.mixers[1].src);                      // the RUD mixer is gone
    EXPECT_EQ(0, Model.templates[6]);
    EXPECT_EQ(0, Model.trims[0].src);
    EXPECT_EQ(SWASH_TYPE_140, Model.swash_type);

    // The name works with or without its directory, while CONFIG_ReadLayout is given the whole
    // path.
    EXPECT_EQ(1, CONFIG_ReadTemplate("template/t.ini"));    // a name that carries the directory
    EXPECT_EQ(0, CONFIG_ReadTemplate("bad.ini"));           // faulty line: false, partly applied
    EXPECT_EQ(3, Model.mixers[0].src);
    EXPECT_EQ(0, CONFIG_ReadTemplate("missing.ini"));
    // The clear comes before the file is opened: a missing template has already removed the mixers
    // by the time 0 is returned. A caller cannot take 0 to mean that the model is unchanged.
    EXPECT_EQ(0, Model.mixers[0].src);
}

TEST_F(ModelFile, LayoutFileReplacesOnlyTheLayout)
{
    // Holds a name and a layout for another screen size as well. Both must be passed over without
    // being counted as faults, so that the read still returns 1.
    root.write("layout/l.ini", "name=L\n[gui-128x64]\nModel=3,4\nquickpage1=Datalog\n[gui-320x240]\nBattery=9,9\n");
    root.write("layout/bad.ini", "[gui-128x64\nModel=3,4\n");
    root.write("models/model1.ini", "name=Kept\n[gui-128x64]\nBattery=1,1\nTxPower=2,2\nquickpage3=Mixer\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(1, CONFIG_ReadLayout("layout/l.ini"));
    EXPECT_STREQ("Kept", Model.name);
    EXPECT_EQ(ELEM_MODELICO, Model.elem[0].type);
    EXPECT_EQ(0u, Model.elem[1].x + Model.elem[1].y);      // the old second element is cleared
    EXPECT_EQ(8, Model.quickpage[0]);
    // The old third quick page goes too: the pages are cleared together with the elements and not
    // merged with the new ones.
    EXPECT_EQ(0, Model.quickpage[2]);
    EXPECT_EQ(0, CONFIG_ReadLayout("layout/bad.ini"));
    EXPECT_EQ(1, CONFIG_ReadLayout("models/model1.ini"));  // any model file is a layout source
    EXPECT_EQ(ELEM_BATTERY, Model.elem[0].type);
}

TEST_F(ModelFile, Icons)
{
    root.write("modelico/mine.bmp", "BM");
    EXPECT_STREQ("modelico/heli.bmp", CONFIG_GetIcon(0));
    EXPECT_STREQ("modelico/multi.bmp", CONFIG_GetIcon(2));
    // A type outside the known range falls back to the icon of type 0.
    EXPECT_STREQ("modelico/heli.bmp", CONFIG_GetIcon(7));
    CONFIG_ClearModel();
    Model.type = MODELTYPE_PLANE;
    // The cleared model names no icon, so the one for its type is used.
    EXPECT_STREQ("modelico/plane.bmp", CONFIG_GetCurrentIcon());
    // The directory is put in front when the name is stored, so files and callers give the bare
    // file name.
    CONFIG_ParseIconName(Model.icon, "mine.bmp");
    EXPECT_STREQ("modelico/mine.bmp", CONFIG_GetCurrentIcon());
    CONFIG_ParseIconName(Model.icon, "gone.bmp");
    // An icon that is named but missing gives the placeholder, not the icon of the model's type.
    EXPECT_STREQ("media/noicon.bmp", CONFIG_GetCurrentIcon());
    CONFIG_ParseIconName(Model.icon, "a_very_long_icon_file_name.bmp");
    // With the directory the name would take 9 + 30 = 39 characters; it is cut to 23.
    EXPECT_EQ(23u, strlen(Model.icon));
    EXPECT_EQ(1u, CONFIG_ParseModelType("PLANE"));
    EXPECT_EQ(2u, CONFIG_ParseModelType("multi"));
    // An unknown word gives 0, the same number as the first type, so a caller cannot detect a
    // misspelt type from the result.
    EXPECT_EQ(0u, CONFIG_ParseModelType("glider"));
}

}  // namespace

// The load screen lists files by their directory entries, which the board cuts to 12 characters (8.3
// names): a bundled file with a longer name could never be chosen.
TEST(BundledImage, EveryListedFileNameFitsADirectoryEntry)
{
    namespace fs = std::filesystem;
    // Walks the source tree itself, so a long name fails here as soon as the file is added. Twelve
    // characters are eight, the dot and three; default.ini has 11.
    for (const char *dir : {"layout", "template", "modelico", "models"})
        for (const auto &e : fs::directory_iterator(kx_source_dir() + "/filesystem/vezi7v/" + dir))
            EXPECT_LE(e.path().filename().string().size(), 12u) << dir << "/" << e.path().filename().string();
}
