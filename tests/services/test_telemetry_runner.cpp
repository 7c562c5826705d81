// kestrelix-run's telemetry lines: a value set as a protocol would set it, and the list of values.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "support/fixture.h"
#include "emu/headless/headless.h"
#include "services/telemetry.h"

namespace {

struct Result {
    int status;
    std::string out, err;
};

// With devo_telemetry false, the bundled model's DEVO telemetry is off, so only the script's values
// show (its made-up readings would fill the record); extra is added to the end of its model file.
Result run(const std::string &script, bool devo_telemetry = false, const std::string &extra = "")
{
    TempRoot root;
    root.copy_image();
    std::string model = root.read("models/model1.ini");
    size_t at = model.find("Telemetry=On");
    if (at != std::string::npos && !devo_telemetry)
        model.replace(at, 12, "Telemetry=Off");
    root.write("models/model1.ini", model + extra);
    TELEMETRY_Init();           // a fresh program's record: no protocol has set another kind
    Result r;
    r.status = kx_run(root, script, &r.out, &r.err);
    return r;
}

TEST(TelemetryRunner, SetsAndPrintsValues)
{
    // 2019-08-26 13:05:09 packed: year 19 << 26 | month 8 << 22 | day 26 << 17 | 13 << 12 | 5 << 6 | 9.
    u32 time = 19u << 26 | 8u << 22 | 26u << 17 | 13u << 12 | 5u << 6 | 9u;
    Result r = run("wait 300\nprint telemetry\n"
                   "telemetry TelemV1 123\ntelemetry temp 2 45\ntelemetry VOLT3 0\n"
                   "telemetry Latitude -123456789\ntelemetry Time " + std::to_string(time) + "\n"
                   "wait 100\nprint telemetry\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("TelemV1 12.3V\nTelemV3 0V\nTelemT2 25C\nLatitude S  34\xc2\xb0 17' 36.789\"\n"
              "Time 13:05:09 2019-08-26\n", r.out)
        << "nothing before the first value; a value set to 0 counts while it is fresh";
}

TEST(TelemetryRunner, BadLines)
{
    struct Case {
        const char *script;
        const char *err;
    } cases[] = {
        {"telemetry TelemV1\n", "line 1: usage: telemetry NAME VALUE: telemetry TelemV1\n"},
        {"telemetry TelemV1 high\n", "line 1: usage: telemetry NAME VALUE: telemetry TelemV1 high\n"},
        {"telemetry TelemV1 4294967296\n", "line 1: usage: telemetry NAME VALUE: telemetry TelemV1 4294967296\n"},
        {"print telemetry x\n", "line 1: usage: print inputs | print channels | print tones | print telemetry | print ppm | print usb: "
                                "print telemetry x\n"},
        {"wait 10\ntelemetry Amps 5\n", "line 2: unknown telemetry value 'Amps'\n"},   // a DSM value
    };
    for (const Case &c : cases) {
        Result r = run(c.script);
        EXPECT_EQ(1, r.status) << c.script;
        EXPECT_EQ(c.err, r.err) << c.script;
    }
}

// The first line of "print tones" output from the alarm (its tone is silent: a quiet alarm).
std::string first_alarm(const std::string &tones)
{
    size_t at = tones.find(" 0 Hz");
    if (at == std::string::npos)
        return "";
    size_t from = tones.rfind('\n', at);
    return tones.substr(from == std::string::npos ? 0 : from + 1, at - (from == std::string::npos ? 0 : from + 1));
}

TEST(TelemetryRunner, RestartStartsTheAlarmsAfresh)
{
    // DEVO's made-up voltage is always above 5.0 V, so the alarm sounds soon after every start-up;
    // a restart is a power-on, so its alarm comes as soon after it as after the first start.
    const std::string alarm = "\n[telemalarm1]\nsource=Volt1\nvalue=5\n";
    Result first = run("wait 3000\nprint tones\n", true, alarm);
    Result again = run("wait 20000\nrestart\nwait 3000\nprint tones\n", true, alarm);
    EXPECT_EQ(0, first.status) << first.err;
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_NE("", first_alarm(first.out)) << first.out;
    EXPECT_EQ(first_alarm(first.out), first_alarm(again.out)) << again.out;
}

} // namespace
