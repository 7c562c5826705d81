// Allocation and print guard of the timer handler. In sanitizer builds the allocator's hooks see every
// malloc family call and every operator new/delete (AddressSanitizer routes them all through its
// allocator), and the stdio output functions are interposed here: the executable's definitions come
// before the C library's, and each forwards to the next definition (the sanitizer's or the library's).
// Outside a handler the guard costs one flag test.
// The C library's headers may define some of these functions inline (when optimising or fortifying),
// which would clash with the definitions below.
#undef _FORTIFY_SOURCE
#ifndef __NO_INLINE__
#define __NO_INLINE__ 1
#endif
#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include "emu/headless/guard.h"

#if defined(__SANITIZE_ADDRESS__)
#define KX_GUARD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_GUARD 1
#endif
#endif

static volatile int handler_depth;

#ifdef KX_GUARD
// The sanitizer runtime's allocator hooks (declared here: not every compiler ships the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" void __sanitizer_print_stack_trace(void);

// Writes the message with write(2) alone (no stdio, no allocation), then where it happened, and aborts.
static void breach(const char *what)
{
    static const char head[] = "\ntimer handler rule broken: ";
    static const char tail[] = " inside the timer handler (it may preempt code that holds the lock)\n";
    handler_depth = 0;
    ssize_t r = write(2, head, sizeof(head) - 1);
    r = write(2, what, strlen(what));
    r = write(2, tail, sizeof(tail) - 1);
    (void)r;
    __sanitizer_print_stack_trace();
    abort();
}

static void malloc_hook(const volatile void *, size_t)
{
    if (handler_depth)
        breach("memory allocated");
}

static void free_hook(const volatile void *)
{
    if (handler_depth)
        breach("memory freed");
}

static void install_hooks(void)
{
    static int installed;
    if (!installed)
        installed = __sanitizer_install_malloc_and_free_hooks(malloc_hook, free_hook) ? 1 : -1;
}

#define CHECK_PRINT(name)                                                                                  \
    do {                                                                                                   \
        if (handler_depth)                                                                                 \
            breach("stdio output (" name ")");                                                             \
    } while (0)

// The next definition of a function, looked up once (outside a handler, since a breach aborts first).
#define NEXT(type, name) static const auto next_fn = reinterpret_cast<type>(dlsym(RTLD_NEXT, name))

extern "C" {

int vfprintf(FILE *f, const char *fmt, va_list ap)
{
    CHECK_PRINT("vfprintf");
    NEXT(int (*)(FILE *, const char *, va_list), "vfprintf");
    return next_fn(f, fmt, ap);
}

int vprintf(const char *fmt, va_list ap)
{
    CHECK_PRINT("vprintf");
    NEXT(int (*)(const char *, va_list), "vprintf");
    return next_fn(fmt, ap);
}

int fprintf(FILE *f, const char *fmt, ...)
{
    CHECK_PRINT("fprintf");
    NEXT(int (*)(FILE *, const char *, va_list), "vfprintf");
    va_list ap;
    va_start(ap, fmt);
    int r = next_fn(f, fmt, ap);
    va_end(ap);
    return r;
}

int printf(const char *fmt, ...)
{
    CHECK_PRINT("printf");
    NEXT(int (*)(const char *, va_list), "vprintf");
    va_list ap;
    va_start(ap, fmt);
    int r = next_fn(fmt, ap);
    va_end(ap);
    return r;
}

// The checked forms that _FORTIFY_SOURCE turns the printf family into.
int __vfprintf_chk(FILE *f, int flag, const char *fmt, va_list ap)
{
    CHECK_PRINT("vfprintf");
    NEXT(int (*)(FILE *, int, const char *, va_list), "__vfprintf_chk");
    return next_fn(f, flag, fmt, ap);
}

int __fprintf_chk(FILE *f, int flag, const char *fmt, ...)
{
    CHECK_PRINT("fprintf");
    NEXT(int (*)(FILE *, int, const char *, va_list), "__vfprintf_chk");
    va_list ap;
    va_start(ap, fmt);
    int r = next_fn(f, flag, fmt, ap);
    va_end(ap);
    return r;
}

int __printf_chk(int flag, const char *fmt, ...)
{
    CHECK_PRINT("printf");
    NEXT(int (*)(FILE *, int, const char *, va_list), "__vfprintf_chk");
    va_list ap;
    va_start(ap, fmt);
    int r = next_fn(stdout, flag, fmt, ap);
    va_end(ap);
    return r;
}

int puts(const char *s)
{
    CHECK_PRINT("puts");
    NEXT(int (*)(const char *), "puts");
    return next_fn(s);
}

int fputs(const char *s, FILE *f)
{
    CHECK_PRINT("fputs");
    NEXT(int (*)(const char *, FILE *), "fputs");
    return next_fn(s, f);
}

int putchar(int c)
{
    CHECK_PRINT("putchar");
    NEXT(int (*)(int), "putchar");
    return next_fn(c);
}

int fputc(int c, FILE *f)
{
    CHECK_PRINT("fputc");
    NEXT(int (*)(int, FILE *), "fputc");
    return next_fn(c, f);
}

int putc(int c, FILE *f)
{
    CHECK_PRINT("putc");
    NEXT(int (*)(int, FILE *), "putc");
    return next_fn(c, f);
}

size_t fwrite(const void *p, size_t size, size_t n, FILE *f)
{
    CHECK_PRINT("fwrite");
    NEXT(size_t (*)(const void *, size_t, size_t, FILE *), "fwrite");
    return next_fn(p, size, n, f);
}

} // extern "C"

void HEADLESS_HandlerEnter(void)
{
    install_hooks();
    handler_depth = handler_depth + 1;
}

int HEADLESS_GuardActive(void) { return 1; }

#else

void HEADLESS_HandlerEnter(void) { handler_depth = handler_depth + 1; }

int HEADLESS_GuardActive(void) { return 0; }

#endif

void HEADLESS_HandlerLeave(void)
{
    if (handler_depth > 0)
        handler_depth = handler_depth - 1;
}

int HEADLESS_InHandler(void) { return handler_depth > 0; }
