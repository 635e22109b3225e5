#pragma once

// "Press eNTER to continue!" on row 23 with its running lower-case letter;
// returns when a key byte has been read and discarded.
void PressEnterPrompt();

// Called each time a prompt comes up: this one, the menu bar's and each
// field's (the netmail that waits for a busy mailer tries again there);
// null: nothing.
void SetPromptHook(void (*hook)());
// What the menu bar and the fields call as they begin to read keys.
void PromptComesUp();
