#include "app/version.h"

#include <string_view>

#include "appfile/settings.h"

#ifndef VORNAPP_VERSION
#define VORNAPP_VERSION "0.0.0"
#endif

namespace {

void PrintSetting(std::FILE* out, const char* label, std::string_view value) {
    std::fprintf(out, "%s%.*s\n", label, static_cast<int>(value.size()), value.data());
}

}  // namespace

void PrintVersion(std::FILE* out) {
    std::fprintf(out, "vornapp %s\n", VORNAPP_VERSION);
    PrintSetting(out, "hub board:    ", HubBbsName);
    PrintSetting(out, "hub address:  ", HubAddress);
    PrintSetting(out, "feed address: ", FeedAddress);
}
