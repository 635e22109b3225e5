// What "Save Answers" tells the applicant before the file is written: its
// name, where to mail it and where to link his echomail.
#pragma once

// Writes the message from the top of a cleared screen, in white.
void WriteSaveMessage();
