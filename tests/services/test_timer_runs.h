// Whole-firmware runs for the timer and battery tests: a kestrelix-run script against a root, with
// the process state (timers, model) readable after it ends, and a model whose permanent timer
// changes the model every 100 ms while HOLD is on, so that every save shows in its file.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "support/fixture.h"
#include "emu/headless/headless.h"

inline const char *const PERMANENT_MODEL = "name=Perm\n[timer1]\ntype=permanent\nsrc=HOLD1\nval=5000\n";

// Runs a script; returns its exit status and, when err is given, what it printed as errors.
inline int run_script(const TempRoot &root, const std::string &script, std::string *err = nullptr)
{
    char *ebuf = nullptr;
    size_t elen = 0;
    FILE *out = fopen("/dev/null", "w");
    FILE *errf = open_memstream(&ebuf, &elen);
    int status = HEADLESS_Run(script.c_str(), root.top().c_str(), out, errf);
    fclose(out);
    fclose(errf);
    if (err)
        *err = ebuf ? ebuf : "";
    free(ebuf);
    return status;
}

// The value model1.ini holds for timer 1 ("val=" of [timer1]); -1 when there is none.
inline long saved_timer1(const TempRoot &root)
{
    std::string f = root.read("models/model1.ini");
    size_t sec = f.find("[timer1]\n");
    size_t at = sec == std::string::npos ? sec : f.find("\nval=", sec);
    return at == std::string::npos ? -1 : atol(f.c_str() + at + 5);
}
