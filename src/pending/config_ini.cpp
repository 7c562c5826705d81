// Pending: src/config/ini.cpp
#include "config/ini.h"

// Opens a file for reading, passes it to the parser and closes it again; a failed open returns -1.
// ini_parse_file returns 0 without reading anything or calling handler.
int ini_parse_file(FILE *file, ini_handler handler, void *user) { (void)file; (void)handler; (void)user; return 0; }
int ini_parse(const char *filename, ini_handler handler, void *user)
{
    FILE *f = fopen(filename, "r");
    if (!f)
        return -1;
    int r = ini_parse_file(f, handler, user);
    fclose(f);
    return r;
}
int CONFIG_IniParse(const char *filename, ini_handler handler, void *user) { return ini_parse(filename, handler, user); }
