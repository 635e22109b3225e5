#include <cstdio>
#include <cstring>

#include "app/main_menu.h"
#include "app/version.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        PrintVersion(stdout);
        return 0;
    }
    RunMainMenu();
}
