#include "appfile/save_command.h"

void SaveApplication() {}
