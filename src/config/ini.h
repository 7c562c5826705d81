// The one INI reader: hands every name = value pair, with its section, to a handler.
// Also the safe-save helpers every writer of a settings file uses.
#pragma once
#include <stdio.h>

// handler(user, section, name, value): 1 accepts the pair, -1 stops reading, anything else is faulty.
typedef int (*ini_handler)(void *user, const char *section, const char *name, const char *value);

int CONFIG_IniParse(const char *filename, ini_handler handler, void *user); // same as ini_parse
int ini_parse(const char *filename, ini_handler handler, void *user);  // -1 if unreadable, else as below
int ini_parse_file(FILE *file, ini_handler handler, void *user);       // 0, or the first faulty line

char *rstrip(char *s);                          // removes trailing white space in place; returns s
char *lskip(const char *s);                     // returns a pointer past leading white space
// Returns the first c in s, or the first ';' preceded by white space, or the terminating NUL.
char *find_char_or_comment(const char *s, char c);

// Saving a file without ever losing the old one: write into the temporary file that CONFIG_SaveBegin
// opens beside `path`, then CONFIG_SaveEnd renames it over `path`.
FILE *CONFIG_SaveBegin(const char *path);       // opens the temporary file for writing; NULL if it cannot
int CONFIG_SaveEnd(FILE *fh, const char *path); // closes and renames over path; 1 on success, 0 on any
                                                // write, close or rename error (path is then untouched)
void CONFIG_SaveTempName(char *buf, unsigned size, const char *path); // the temporary file's name of path
// Test hook: while set, CONFIG_SaveEnd closes the temporary file and returns 0 without renaming,
// as if the process had died between writing and renaming.
void CONFIG_SetSaveInterrupt(int stop);
