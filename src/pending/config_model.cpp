// Pending: src/config/model.cpp (the model file: reading and saving)
#include "config/model.h"
#include "config/tx.h"
#include "misc.h"

u8 CONFIG_ReadModel(u8 model_num)
{
    Transmitter.current_model = model_num;
    CONFIG_ClearModel();
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
    return 1;
}
u8 CONFIG_SaveModelIfNeeded(void) { return 0; }
