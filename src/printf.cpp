// The firmware's small formatter: %d %u %x %X %c %s %%, zero fill, width, an ignored 'l'.
#include <string.h>
#include "misc.h"

// Formats text through a character callback, with tfp_format as the one parser behind the string,
// file and counting calls. A character passes emit, which enforces the limit, and then the
// callback. For strings and files that is put_counting, which counts it before handing it to
// put_string or put_file.
#define MAX_WIDTH 100000

struct limited_sink {
    void *ctx;
    putcf put;
    int left;       // characters still allowed; -1 = no limit
};

static void emit(struct limited_sink *s, char c)
{
    if (s->left == 0)
        return;
    if (s->left > 0)
        s->left--;
    s->put(s->ctx, c);
}

// Digits come out lowest first, so they collect in tmp and are copied back reversed: 42 yields
// '2', '4' and then "42". The do loop runs once even for 0, which gives "0".
static int utoa_buf(u32 num, unsigned base, int upper, char *buf)
{
    char tmp[12];
    int n = 0;
    do {
        unsigned d = num % base;
        tmp[n++] = (char)(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        num /= base;
    } while (num);
    for (int i = 0; i < n; i++)
        buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return n;
}

static void put_field(struct limited_sink *s, const char *text, int width, char fill)
{
    int len = (int)strlen(text);
    // Once the limit is reached nothing more can be delivered, however wide the field.
    for (int i = len; i < width && s->left != 0; i++)
        emit(s, fill);
    while (*text && s->left != 0)
        emit(s, *text++);
}

void tfp_format(void *putp, putcf putf, int limit, const char *fmt, va_list va)
{
    // One place is kept for the terminator: a limit of 10 lets 9 characters through, and 0 lifts
    // the limit.
    struct limited_sink s = {putp, putf, limit > 0 ? limit - 1 : -1};
    // Twelve bytes just hold the longest number, "-2147483648": a sign, ten digits and the
    // terminator.
    char buf[12];
    char ch;
    while ((ch = *fmt++)) {
        if (ch != '%') {
            emit(&s, ch);
            continue;
        }
        char fill = ' ';
        int width = 0;
        ch = *fmt++;
        if (ch == '0') {
            fill = '0';
            ch = *fmt++;
        }
        while (ch >= '0' && ch <= '9') {
            // Absurd widths saturate instead of overflowing.
            if (width < MAX_WIDTH)
                width = width * 10 + (ch - '0');
            ch = *fmt++;
        }
        if (ch == 'l')
            ch = *fmt++;
        switch (ch) {
        // The format ended inside a specifier, and fmt is already past its terminator, so the loop
        // must not read on.
        case 0:
            return;
        case 'u':
            utoa_buf(va_arg(va, unsigned), 10, 0, buf);
            put_field(&s, buf, width, fill);
            break;
        case 'd': {
            int v = va_arg(va, int);
            // Negating as unsigned keeps the lowest int from overflowing; its magnitude becomes
            // 2147483648.
            u32 mag = v < 0 ? 0u - (u32)v : (u32)v;
            buf[0] = '-';
            utoa_buf(mag, 10, 0, v < 0 ? buf + 1 : buf);
            put_field(&s, buf, width, fill);
            break;
        }
        case 'x':
        case 'X':
            utoa_buf(va_arg(va, unsigned), 16, ch == 'X', buf);
            put_field(&s, buf, width, fill);
            break;
        case 'c':
            emit(&s, (char)va_arg(va, int));
            break;
        case 's': {
            const char *str = va_arg(va, const char *);
            // A null string prints as an empty one, still padded to width, and always with spaces
            // even if zero fill was asked for.
            put_field(&s, str ? str : "", width, ' ');
            break;
        }
        case '%':
            emit(&s, '%');
            break;
        default:
            break;
        }
    }
}

// Moves the caller's pointer on and rewrites the terminator after each character, so the text
// stays a valid string even when the limit cuts it short.
static void put_string(void *ctx, char c)
{
    char **p = (char **)ctx;
    *(*p)++ = c;
    **p = 0;
}

static void put_file(void *ctx, char c)
{
    fputc(c, (FILE *)ctx);
}

static void put_count(void *ctx, char c)
{
    (void)c;
    (*(int *)ctx)++;
}

struct counting_ctx {
    void *inner;
    putcf put;
    int count;
};

static void put_counting(void *ctx, char c)
{
    struct counting_ctx *cc = (struct counting_ctx *)ctx;
    cc->count++;
    cc->put(cc->inner, c);
}

// Counts only characters that got past the limit, so a shortened text returns its stored length,
// not the length it would have had.
static int format_counted(void *ctx, putcf put, int limit, const char *fmt, va_list va)
{
    struct counting_ctx cc = {ctx, put, 0};
    tfp_format(&cc, put_counting, limit, fmt, va);
    return cc.count;
}

int tfp_sprintf(char *s, const char *fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    *s = 0;
    char *p = s;
    int n = format_counted(&p, put_string, 0, fmt, va);
    va_end(va);
    return n;
}

int tfp_snprintf(char *s, int size, const char *fmt, ...)
{
    if (size <= 0)
        return 0;
    va_list va;
    va_start(va, fmt);
    *s = 0;
    char *p = s;
    int n = format_counted(&p, put_string, size, fmt, va);
    va_end(va);
    return n;
}

int tfp_fprintf(FILE *fh, const char *fmt, ...)
{
    va_list va;
    va_start(va, fmt);
    int n = format_counted(fh, put_file, 0, fmt, va);
    va_end(va);
    return n;
}

// put_count discards the characters, so this returns the formatted length and outputs nothing.
int tfp_printf(const char *fmt, ...)
{
    int n = 0;
    va_list va;
    va_start(va, fmt);
    tfp_format(&n, put_count, 0, fmt, va);
    va_end(va);
    return n;
}
