// Joysticks and gamepads (SDL2) as the emulated sticks and switches. The first device connected moves
// the four sticks at full resolution and its buttons move HOLD, FMODE, SW A and SW B on as their keys
// do; "joystick.ini" at the top of the file system maps them (without it a two-stick gamepad in stick
// mode 2, or a plain joystick's first four axes and buttons). Devices may come and go while it runs.
// Reading the device (JOY_Update) and changing the board (JOY_Apply) are apart: the window reads on a
// thread of its own and applies on the main thread, as it does its keys.
#pragma once
#include "common.h"

#define JOY_STICKS 4                    // RIGHT_H, LEFT_V, RIGHT_V, LEFT_H (inputs 1..4)
#define JOY_SWITCHES 4                  // HOLD, FMODE, SW A, SW B (EMU_SW_HOLD ...)

struct JoyAxisMap {
    s8 axis;                            // the joystick's axis number, -1 for none
    s8 pad_axis;                        // or a game-controller axis (SDL_GameControllerAxis), -1 for none
    u8 invert;                          // 1: the axis's positive end is the stick's negative end
    u8 deadzone;                        // percent of travel around the centre that reads as the centre
};

struct JoyMap {
    JoyAxisMap stick[JOY_STICKS];
    s8 button[JOY_SWITCHES];            // the joystick's button number, -1 for none
    s8 pad_button[JOY_SWITCHES];        // or a game-controller button (SDL_GameControllerButton), -1
};

// Reads a mapping file into map; returns 1 when read, 0 when there is none (map: the defaults), -1 when
// it could not be read or held a line it does not know (map: what the good lines gave; why: a message).
int JOY_ReadMap(const char *path, JoyMap *map, char *why, int why_size);
void JOY_DefaultMap(JoyMap *map, int gamepad); // the defaults for a game controller (1) or a plain joystick (0)

int JOY_Init(const char *map_path);     // starts SDL's joystick subsystem, reads the map; 1, or 0 when SDL cannot
int JOY_Update(void);                   // takes the devices' pending events; returns 1 when a stick or switch moved
void JOY_Apply(void);                   // moves the board's sticks and switches as the device did (main thread)
int JOY_Connected(void);                // returns 1 while a device is open
const char *JOY_DevicePath(int *is_virtual); // the open device's path (NULL if none or unknown); is_virtual: SDL's own device
void JOY_Quit(void);                    // closes the device and SDL's joystick subsystem

// The window's reader thread: waits for the device's events (never polling while nothing moves) and
// calls notify (on that thread) when JOY_Apply has something to do.
int JOY_StartThread(const char *map_path, void (*notify)(void)); // 1 when started
void JOY_StopThread(void);              // stops it and quits SDL
