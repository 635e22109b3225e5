#include <cstdio>
#include <cstring>

#include "app/main_menu.h"
#include "app/version.h"
#include "console/terminal/terminal_backend.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        PrintVersion(stdout);
        return 0;
    }
    UseBackend(TerminalBackend);
    RunMainMenu();
}
