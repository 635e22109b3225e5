#pragma once

// "Save Answers": the save message, then the application file.
void SaveApplication();
