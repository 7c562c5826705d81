// The INI line parser and the safe-save helpers.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include "config/ini.h"
#include "misc.h"

#define INI_MAX_LINE 200
#define INI_MAX_SECTION 50

static int save_interrupt;
static char read_fault[64];     // test hook: reading this path fails as an I/O error

static int is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char *rstrip(char *s)
{
    char *p = s + strlen(s);
    while (p > s && is_space(p[-1]))
        *--p = '\0';
    return s;
}

char *lskip(const char *s)
{
    while (*s && is_space(*s))
        s++;
    return (char *)s;
}

char *find_char_or_comment(const char *s, char c)
{
    // A ';' starts a comment only after white space, so "a;b" stays whole; the character before
    // the first one examined does not count as white space.
    int was_space = 0;
    while (*s && *s != c && !(was_space && *s == ';')) {
        was_space = is_space(*s);
        s++;
    }
    return (char *)s;
}

int ini_parse_file(FILE *file, ini_handler handler, void *user)
{
    char line[INI_MAX_LINE];
    char section[INI_MAX_SECTION] = "";
    int lineno = 0;
    int error = 0;

    // fgets returns at most INI_MAX_LINE - 1 characters: a longer physical line arrives in
    // pieces, each parsed and counted as a line of its own.
    while (fgets(line, sizeof(line), file)) {
        lineno++;
        char *start = line;
        if (lineno == 1 && (u8)start[0] == 0xEF && (u8)start[1] == 0xBB && (u8)start[2] == 0xBF)
            start += 3;
        start = lskip(rstrip(start));

        if (*start == ';' || *start == '#')
            continue;
        if (*start == '[') {
            char *end = find_char_or_comment(start + 1, ']');
            if (*end == ']') {
                *end = '\0';
                strlcpy(section, start + 1, sizeof(section));
            } else if (!error) {
                error = lineno;
            }
            continue;
        }
        if (!*start)
            continue;

        char *end = find_char_or_comment(start, '=');
        if (*end != '=')
            end = find_char_or_comment(start, ':');
        if (*end != '=' && *end != ':') {
            if (!error)
                error = lineno;
            continue;
        }
        *end = '\0';
        char *name = rstrip(start);
        char *value = lskip(end + 1);
        end = find_char_or_comment(value, '\0');
        if (*end == ';')
            *end = '\0';
        rstrip(value);

        int r = handler(user, section, name, value);
        if (r != 1 && !error)
            error = lineno;
        if (r == -1)
            break;
    }
    return error;
}

int ini_parse(const char *filename, ini_handler handler, void *user)
{
    if (read_fault[0] && strcmp(filename, read_fault) == 0)
        return INI_UNREADABLE;
    FILE *f = fopen(filename, "r");
    if (!f)
        return errno == ENOENT || errno == ENOTDIR ? INI_MISSING : INI_UNREADABLE;
    int r = ini_parse_file(f, handler, user);
    if (ferror(f))
        r = INI_UNREADABLE;
    fclose(f);
    return r;
}

int CONFIG_IniParse(const char *filename, ini_handler handler, void *user)
{
    return ini_parse(filename, handler, user);
}

void CONFIG_SaveTempName(char *buf, unsigned size, const char *path)
{
    // "models/model3.ini" saves through "models/model3.tmp": same directory (so the rename stays
    // on one file system), still an 8.3 name, and not an ".ini" that a directory listing would offer.
    const char *slash = strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    const char *dot = strrchr(base, '.');
    size_t stem = dot ? (size_t)(dot - path) : strlen(path);
    if (size == 0)
        return;
    if (stem > size - 1)
        stem = size - 1;
    memcpy(buf, path, stem);
    buf[stem] = '\0';
    strlcpy(buf + stem, ".tmp", size - stem);
}

// Flushes the directory entry of a renamed file (best effort: some file systems refuse it).
static void sync_directory(const char *path)
{
    char dir[100];
    const char *slash = strrchr(path, '/');
    if (slash)
        strlcpy(dir, path, (size_t)(slash - path) + 1 < sizeof(dir) ? (size_t)(slash - path) + 1 : sizeof(dir));
    else
        strlcpy(dir, ".", sizeof(dir));
    int fd = open(dir[0] ? dir : "/", O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

FILE *CONFIG_SaveBegin(const char *path)
{
    char tmp[100];
    CONFIG_SaveTempName(tmp, sizeof(tmp), path);
    return fopen(tmp, "w");
}

int CONFIG_SaveEnd(FILE *fh, const char *path)
{
    char tmp[100];
    CONFIG_SaveTempName(tmp, sizeof(tmp), path);
    // The new contents reach the disk before the rename, and the rename before success is
    // reported: a host crash then leaves either the old file or the new one, never an empty one.
    int ok = fflush(fh) == 0 && !ferror(fh) && fsync(fileno(fh)) == 0;
    if (fclose(fh) != 0)
        ok = 0;
    if (save_interrupt)
        return 0;
    if (!ok || rename(tmp, path) != 0) {
        remove(tmp);
        return 0;
    }
    sync_directory(path);
    return 1;
}

void CONFIG_SetReadFault(const char *path)
{
    strlcpy(read_fault, path ? path : "", sizeof(read_fault));
}

void CONFIG_SetSaveInterrupt(int stop)
{
    save_interrupt = stop;
}
