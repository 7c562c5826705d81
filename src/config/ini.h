// The one INI reader: hands every name = value pair, with its section, to a handler.
// Also the safe-save helpers every writer of a settings file uses.
#pragma once
#include <stdio.h>

// handler(user, section, name, value): 1 accepts the pair, -1 stops reading, anything else is faulty.
typedef int (*ini_handler)(void *user, const char *section, const char *name, const char *value);

#define INI_MISSING -1                  // the file does not exist
#define INI_UNREADABLE -2               // the file exists but could not be read (open or read error)
int CONFIG_IniParse(const char *filename, ini_handler handler, void *user); // same as ini_parse
// INI_MISSING or INI_UNREADABLE when the file cannot be read (pairs before a read error were
// handed over), else as below.
int ini_parse(const char *filename, ini_handler handler, void *user);
int ini_parse_file(FILE *file, ini_handler handler, void *user);       // 0, or the first faulty line

char *rstrip(char *s);                          // removes trailing white space in place; returns s
char *lskip(const char *s);                     // returns a pointer past leading white space
// Returns the first c in s, or the first ';' preceded by white space, or the terminating NUL.
char *find_char_or_comment(const char *s, char c);

// Saving a file without ever losing the old one: write into the temporary file that CONFIG_SaveBegin
// opens beside `path`, then CONFIG_SaveEnd renames it over `path`.
FILE *CONFIG_SaveBegin(const char *path);       // opens the temporary file for writing; NULL if it cannot
// Flushes the temporary file to the disk, closes it, renames it over path and flushes the directory;
// 1 on success, 0 on any write, sync, close or rename error (path is then untouched).
int CONFIG_SaveEnd(FILE *fh, const char *path);
void CONFIG_SaveTempName(char *buf, unsigned size, const char *path); // the temporary file's name of path
// Test hook: reading `path` fails with INI_UNREADABLE until another path (or NULL) is set.
void CONFIG_SetReadFault(const char *path);
// Test hook: while set, CONFIG_SaveEnd closes the temporary file and returns 0 without renaming,
// as if the process had died between writing and renaming.
void CONFIG_SetSaveInterrupt(int stop);
