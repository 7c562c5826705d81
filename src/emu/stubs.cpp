// Emulated board operations: power, storage, pins, identity, and the file-system root.
#include <dirent.h>
#include <string.h>
#include <strings.h>
#include <stdlib.h>
#include <unistd.h>
#include "target.h"
#include "misc.h"
#include "config/tx.h"
#include "emu/emu.h"

// Stands in for the board with host means: directory calls go to the host file system, the supply
// voltage and the switch result come from variables a test can set, and pins are words written
// into mcu_pin records. FS_Mount changes the working directory, so it has to run before relative
// paths are opened. Many remaining functions are empty because the emulated board has no such
// hardware to set up.
#define FS_ROOT "filesystem/vezi7v"

static DIR *dh;

int FS_Mount(void)
{
    return chdir(FS_ROOT) == 0 ? 1 : 0;
}

int FS_OpenDir(const char *path)
{
    // One directory is open at a time: opening another closes the previous one. After a failed
    // open dh is NULL and FS_ReadDir reports the end.
    if (dh)
        closedir(dh);
    dh = opendir(path);
    return dh ? 1 : 0;
}

int FS_ReadDir(char *name)
{
    if (!dh)
        return 0;
    struct dirent *de = readdir(dh);
    if (!de)
        return 0;
    // At most 12 characters and the terminator are written, so name needs room for 13 bytes;
    // longer host names are cut.
    strlcpy(name, de->d_name, 13);
    return 1;
}

void FS_CloseDir(void)
{
    if (dh)
        closedir(dh);
    // Clearing the handle keeps a second close, or the next open, from closing it twice.
    dh = NULL;
}

void PWR_Init(void) {}
static u16 supply_mv = EMU_SUPPLY_MV;
u16 PWR_ReadVoltage(void) { return supply_mv; }
void EMU_SetSupplyVoltage(u16 mv) { supply_mv = mv; }
void SPIFlash_Init(void) {}
void SPI_FlashBlockWriteEnable(unsigned enable) { (void)enable; }
void UART_Initialize(void) {}

void MCU_InitModules(void)
{
    // The same words MCU_SetPin stores for "B12".
    Transmitter.module_enable[CYRF6936].port = 0xBBBBBBBB;
    Transmitter.module_enable[CYRF6936].pin = 1 << 12;
    Transmitter.module_poweramp = 1;
}

// The result tells whether port is one of the first four module_enable entries, or the name was
// "None"; for another record the pin is stored and 0 is still returned.
int MCU_SetPin(struct mcu_pin *port, const char *name)
{
    switch (name[0]) {
    case 'A': case 'a': port->port = 0xAAAAAAAA; break;
    case 'B': case 'b': port->port = 0xBBBBBBBB; break;
    case 'C': case 'c': port->port = 0xCCCCCCCC; break;
    case 'D': case 'd': port->port = 0xDDDDDDDD; break;
    case 'E': case 'e': port->port = 0xEEEEEEEE; break;
    case 'G': case 'g': port->port = 0xABCDEFAB; break;
    case 'F': case 'f':
    case 'S': case 's': port->port = 0xFFFFFFFF; break;
    default:
        if (strcasecmp(name, "None") == 0) {
            port->port = 0;
            port->pin = 0;
            return 1;
        }
        return 0;
    }
    if (port->port == 0xFFFFFFFF) {
        // F and S names carry a hexadecimal value instead of a bit number: "S1A" stores 0x1A.
        port->pin = (u32)strtoul(name + 1, NULL, 16);
    } else {
        // A bit number above 15 (or a negative one, which would not shift) leaves the pin word as it
        // was; no digits at all read as bit 0.
        long n = strtol(name + 1, NULL, 10);
        if (n < 0 || n > 15)
            return 0;
        port->pin = 1u << n;
    }
    for (int m = 0; m < 4; m++)
        if (port == &Transmitter.module_enable[m])
            return 1;
    return 0;
}

void MCU_SerialNumber(u8 *var, int len)
{
    static const u8 fixed[12] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    u8 serial[12];
    if (Transmitter.txid == 0) {
        memcpy(serial, fixed, 12);
    } else {
        // The generator state is local and starts from a constant; the four id bytes go in lowest
        // first, followed by a zero.
        u32 s = 0x4D3AB5D0;
        u32 id = Transmitter.txid;
        for (int i = 0; i < 4; i++)
            rand32_r(&s, (u8)(id >> (8 * i)));
        rand32_r(&s, 0);
        for (int w = 0; w < 3; w++) {
            u32 v = rand32_r(&s, 0);
            // Each word is stored low byte first: 0x11223344 becomes 44 33 22 11.
            for (int b = 0; b < 4; b++)
                serial[w * 4 + b] = (u8)(v >> (8 * b));
        }
    }
    if (len > 12)
        len = 12;
    if (len > 0)
        memcpy(var, serial, (size_t)len);
}

void fempty(FILE *fh)
{
    fseek(fh, 0, SEEK_END);
    long len = ftell(fh);
    if (len < 0)
        return;         // the length is unknown: cutting the file now would lose it
    // Buffered data has to reach the file before the cut, or a later flush would write it back.
    fflush(fh);
    int fd = fileno(fh);
    // Cutting to 0 and extending again leaves a file of the old length that reads as zeros.
    if (ftruncate(fd, 0) == 0 && len > 0 && ftruncate(fd, len) != 0) {
        // The file keeps length 0: nothing more can be done on a failing host file system.
    }
    fseek(fh, 0, SEEK_SET);
}

void SPI_ProtoInit(void) {}
u8 emu_switch_fails;
int SPI_ConfigSwitch(unsigned csn_high, unsigned csn_low)
{
    (void)csn_high;
    (void)csn_low;
    return emu_switch_fails ? 0 : 1;
}
int SPI_ProtoGetPinConfig(int module, int state) { (void)module; (void)state; return 0; }
void SPI_AVRProgramInit(void) {}
void PPMin_TIM_Init(void) {}
void PPMin_Start(void) {}
void PPMin_Stop(void) {}
void USB_Enable(unsigned type, unsigned use_interrupt) { (void)type; (void)use_interrupt; }
void USB_Disable(void) {}
void VIBRATINGMOTOR_Init(void) {}
void VIBRATINGMOTOR_Start(void) {}
void VIBRATINGMOTOR_Stop(void) {}
