// Where the captures of a real SyncTERM are kept (see fixtures/syncterm/).
#pragma once

#include <string>

inline std::string SynctermFixturePath(const std::string& name) {
#ifdef SYNCTERM_FIXTURES_DIR
    return std::string(SYNCTERM_FIXTURES_DIR) + "/" + name;
#else
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of("/\\") + 1) + "fixtures/syncterm/" + name;
#endif
}
