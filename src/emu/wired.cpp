// The wired outputs of the emulated board: the PPM port and the USB joystick record what they were
// last given, for tests and kestrelix-run's "print ppm" and "print usb". The firmware calls these
// from the timer handler, so they only copy into fixed records.
#include <stdio.h>
#include "target.h"
#include "emu/emu.h"

struct EmuWired emu_wired;

void PWM_Initialize(void) { emu_wired.pwm_on = 1; }
void PWM_Stop(void) { emu_wired.pwm_on = 0; }

void PPM_Enable(unsigned low_time, volatile u16 *pulses)
{
    u8 n = 0;
    if (pulses)
        for (; n < EMU_PPM_MAX_PULSES && pulses[n]; n++)
            emu_wired.ppm_pulses[n] = pulses[n];
    emu_wired.ppm_count = n;
    emu_wired.ppm_notch = (u16)low_time;
    emu_wired.ppm_frames++;
}

void HID_Enable(void) { emu_wired.hid_on = 1; }
void HID_Disable(void) { emu_wired.hid_on = 0; }

void HID_Write(s8 *packet, u8 num_channels)
{
    u8 n = num_channels > EMU_HID_REPORT_MAX ? EMU_HID_REPORT_MAX : num_channels;
    for (u8 i = 0; i < n; i++)
        emu_wired.hid_report[i] = packet ? packet[i] : 0;
    emu_wired.hid_len = n;
    emu_wired.hid_reports++;
}

void EMU_PrintWired(FILE *out, int usb)
{
    if (!usb) {
        if (!emu_wired.ppm_frames) {
            fprintf(out, "ppm none\n");
            return;
        }
        fprintf(out, "ppm notch=%u", (unsigned)emu_wired.ppm_notch);
        for (unsigned i = 0; i < emu_wired.ppm_count; i++)
            fprintf(out, " %u", (unsigned)emu_wired.ppm_pulses[i]);
        fprintf(out, "\n");
        return;
    }
    if (!emu_wired.hid_reports) {
        fprintf(out, "usb none\n");
        return;
    }
    fprintf(out, "usb");
    for (unsigned i = 0; i < emu_wired.hid_len; i++)
        fprintf(out, " %02X", (unsigned)(u8)emu_wired.hid_report[i]);
    fprintf(out, "\n");
}
