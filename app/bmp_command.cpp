// The BMP menu's commands.
#include "app_state.h"

void BmpCommand(UINT) {}
