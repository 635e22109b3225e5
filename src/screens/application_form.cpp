#include "screens/application_form.h"

void RunApplicationForm() {}
