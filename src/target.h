// The board interface: every operation of the transmitter's hardware that the portable firmware uses.
// Two boards implement it: the desktop board (FLTK window, real-time clock thread, PortAudio) and the
// headless board (the same screen memory and inputs, a virtual clock, recorded sound).
// Files shared by both live in src/emu/; board-specific ones in src/emu/desktop* and src/emu/headless/.
#pragma once
#include <stdio.h>
#include "common.h"

struct mcu_pin;

// ---- Clock and scheduler (emu/clock.cpp, with the board's time source) ----
#define MEDIUM_PRIORITY 0x01
#define LOW_PRIORITY 0x02
#define TIMER_ENABLE_PROTO 0x04
extern volatile u8 priority_ready;      // flags raised by the timer handler, cleared by the main loop
extern volatile u32 msec_cbtime[3];     // ms deadlines: 0 the 5 ms callback, 1 the 100 ms one, 2 unused (the
                                        // protocol timer keeps a microsecond deadline of its own)
extern volatile u8 timer_enable;        // bit (1 << index) enables deadline index

void CLOCK_Init(void);                          // starts the board's 1 ms tick; exits(1) when it cannot
u32 CLOCK_getms(void);                          // returns the millisecond clock (wraps modulo 2^32)
u32 CLOCK_getus(void);                          // returns the same clock in microseconds (wraps modulo 2^32)
void CLOCK_SetMsecCallback(int cb, u32 msec);   // arms periodic callback 0 (5 ms) or 1 (100 ms) msec from now
void CLOCK_ClearMsecCallback(int cb);           // disables periodic callback cb
// Arms the protocol timer: cb runs `us` microseconds from now. Each nonzero delay cb returns (µs) is added
// to the previous deadline, so the period does not drift; a return of 0 runs cb again 1000 µs later.
void CLOCK_StartTimer(unsigned us, u16 (*cb)(void));
void CLOCK_StopTimer(void);                     // disables the protocol timer; the callback stays stored
void CLOCK_StartWatchdog(void);                 // emulated boards: places the sticks at rest (no watchdog)
void CLOCK_ResetWatchdog(void);                 // called every main-loop pass; first call places the sticks
void CLOCK_Spin(void);                          // one pass of a busy wait: nothing in real time, 1 ms in virtual time
void ALARMhandler(void);                        // the 1 ms tick's handler body: the 5 ms and 100 ms callbacks
void CLOCK_ProtocolHandler(void);               // the protocol timer's handler: runs the callback when due
void medium_priority_cb(void);                  // the 5 ms work: one mixer run

// ---- Power ----
void PWR_Init(void);                    // nothing
u16 PWR_ReadVoltage(void);              // returns the supply voltage in mV (5100 unless a headless run sets it)
int PWR_CheckPowerSwitch(void);         // processes pending window events; returns nonzero once powered off
void PWR_Shutdown(void);                // ends the process (status 0); does not return
void PWR_Sleep(void);                   // lets the board wait up to 0.1 s for events, then returns

// ---- Screen memory and pixel sink (emu/lcd.cpp) ----
#define LCD_WIDTH 128
#define LCD_HEIGHT 64
void LCD_Init(void);                                    // creates the screen (and window on the desktop)
void LCD_Clear(unsigned color);                         // fills the screen memory with the background grey
void LCD_DrawStart(unsigned x0, unsigned y0, unsigned x1, unsigned y1, int dir); // opens a drawing window
void LCD_DrawPixel(unsigned color);                     // writes the next pixel of the window (0 dark, else ink)
void LCD_DrawPixelXY(unsigned x, unsigned y, unsigned color); // writes one pixel
void LCD_DrawStop(void);                                // marks the screen changed
void LCD_ForceUpdate(void);                             // shows a changed screen in the window
void LCD_Contrast(unsigned contrast);                   // nothing
void BACKLIGHT_Init(void);                              // nothing
void BACKLIGHT_Brightness(unsigned brightness);         // records the level (nothing to see)

// ---- Buttons, sticks and switches (emu/channels.cpp) ----
u32 ScanButtons(void);                  // returns one bit per held button (bit n-1 = button code n)
void Initialize_ButtonMatrix(void);     // nothing
void CHAN_Init(void);                   // nothing
enum { EMU_SW_HOLD = 0, EMU_SW_FMODE, EMU_SW_A, EMU_SW_B, EMU_SW_SPARE0 };
s32 EMU_ReadAnalog(int axis);           // returns emulated analog position 0..10 (5 centre) of axis 0..9
                                        // (the nearest step when the axis holds a finer value)
s32 EMU_ReadStick(int axis);            // returns axis 0..9 on the channel scale -10000..10000 (0 centre)
int EMU_ReadSwitchCounter(int sw);      // returns switch counter 0..5 (0 HOLD, 1 FMODE, 2 SW A, 3 SW B)
void SPITouch_Init(void);               // nothing
void SPITouch_Calibrate(s32 xscale, s32 yscale, s32 xoff, s32 yoff); // sets the touch calibration
int SPITouch_IRQ(void);                 // returns 1 while touching
void SPITouch_GetCoords(u16 *x, u16 *y);// returns the calibrated touch point

// ---- File system (emu/stubs.cpp) ----
int FS_Mount(void);                     // enters "filesystem/vezi7v"; 1 on success, 0 when it cannot
int FS_OpenDir(const char *path);       // opens the one directory listing; 1 when opened
int FS_ReadDir(char *name);             // next entry into name[13] (cut to 12 chars); 1, or 0 at the end
void FS_CloseDir(void);                 // closes the listing
void fempty(FILE *fh);                  // zeroes every byte of an open file, keeps its length, seeks to 0
void SPIFlash_Init(void);               // nothing
void SPI_FlashBlockWriteEnable(unsigned enable); // nothing

// ---- MCU, modules and radio bus (emu/stubs.cpp, emu/radio/) ----
void UART_Initialize(void);                     // nothing
void MCU_InitModules(void);                     // module 0 on B12 with a power amplifier
int MCU_SetPin(struct mcu_pin *pin, const char *name); // parses pin text; 1 for a module 0-3 pin, else 0 (bad text: pin kept)
void MCU_SerialNumber(u8 *var, int len);        // first len (<= 12) bytes of the serial number
void SPI_ProtoInit(void);                       // nothing
// The radio bus. Module numbers: 0 CYRF6936, 1 A7105, 2 CC2500, 3 nRF24L01. A transfer is the bytes
// between a module's select and its release; the chip drivers frame each one with the chip-select hooks.
void PROTOSPI_Select(int module);               // chip select of module 0-3 active: a transfer begins
void PROTOSPI_Deselect(int module);             // chip select released: the transfer ends
u8 PROTOSPI_xfer(u8 byte);                      // clocks a byte to the selected chip; returns the byte clocked back
u8 PROTOSPI_read3wire(void);                    // reads a byte over the shared data line (A7105); 0 with none selected
void PROTOSPI_ResetModule(int module);          // drives the module's reset line: the chip is back at power-on state
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low); // returns 1
int SPI_ProtoGetPinConfig(int module, int state);          // returns 0
void SPI_AVRProgramInit(void);                  // nothing
void PWM_Initialize(void);                      // nothing
void PWM_Stop(void);                            // nothing
void PPM_Enable(unsigned low_time, volatile u16 *pulses); // walks the pulse list, outputs nothing
void PPMin_TIM_Init(void);                      // nothing
void PPMin_Start(void);                         // nothing
void PPMin_Stop(void);                          // nothing
void USB_Enable(unsigned type, unsigned use_interrupt); // nothing
void USB_Disable(void);                         // nothing
void HID_Enable(void);                          // nothing
void HID_Disable(void);                         // nothing
void HID_Write(s8 *packet, u8 num_channels);    // nothing
void _usleep(u32 usec);                         // sleeps the host thread (virtual boards: nothing)

// ---- Buzzer (emu/sound.cpp on the desktop, emu/headless/sound.cpp headless) ----
void SOUND_Init(void);                                  // opens the audio output if one exists
void SOUND_SetFrequency(unsigned freq, unsigned volume);// notes the tone the next SOUND_Start plays; 0 Hz is a rest
void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void)); // plays the tone, then asks cb for more
void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void)); // same as SOUND_Start
void SOUND_Stop(void);                                  // stops the current sound
void VIBRATINGMOTOR_Init(void);                         // nothing
void VIBRATINGMOTOR_Start(void);                        // nothing
void VIBRATINGMOTOR_Stop(void);                         // nothing

// Board-side helpers of the scheduler.
void CLOCK_ClearTimerCallback(void);    // forgets the protocol timer's callback (start-up and tests)
u32 CLOCK_NextDeadline(u32 now);        // returns the earliest enabled ms deadline (0, 1), or now + 100 when none
int CLOCK_NextProtocolDeadline(u32 *us);// 1 and the µs deadline when the protocol timer is armed with a callback
