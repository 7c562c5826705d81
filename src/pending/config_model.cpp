// Pending: src/config/model.cpp
#include <string.h>
#include "config/model.h"
#include "config/tx.h"

struct Model Model;
u8 CONFIG_GetCurrentModel(void) { return Transmitter.current_model; }
u8 CONFIG_ReadModel(u8 model_num) { (void)model_num; return 1; }
u8 CONFIG_SaveModelIfNeeded(void) { return 0; }
