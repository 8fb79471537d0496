// The PCX menu's commands.
#include "app_state.h"

void PcxCommand(UINT) {}
