// The language setting. Texts are used as compiled: there is no translation table to load or to
// switch off while settings files are written.
#include "config/language.h"

void CONFIG_ReadLang(u8 idx)
{
    (void)idx;
}

void CONFIG_EnableLanguage(int on)
{
    (void)on;
}
