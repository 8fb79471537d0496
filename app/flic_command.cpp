// The FLI/FLC menu's commands.
#include "app_state.h"

void FlicCommand(UINT) {}
