// The one INI reader: hands every name = value pair, with its section, to a handler.
#pragma once
#include <stdio.h>

// handler(user, section, name, value): 1 accepts the pair, -1 stops reading, anything else is faulty.
typedef int (*ini_handler)(void *user, const char *section, const char *name, const char *value);

int CONFIG_IniParse(const char *filename, ini_handler handler, void *user); // same as ini_parse
int ini_parse(const char *filename, ini_handler handler, void *user);  // -1 if unreadable, else as below
int ini_parse_file(FILE *file, ini_handler handler, void *user);       // 0, or the first faulty line
