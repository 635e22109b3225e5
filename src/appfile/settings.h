// The hub the application goes to and the feed address for echomail, fixed
// when the program is built (VORNAPP_HUB_BBS_NAME, VORNAPP_HUB_ADDRESS and
// VORNAPP_FEED_ADDRESS in the CMake cache), and the hub sysop's name, to
// whom the application goes as netmail (VORNAPP_HUB_SYSOP).
#pragma once

#include <string_view>

extern const std::string_view HubBbsName;
extern const std::string_view HubAddress;   // zone:net/node
extern const std::string_view FeedAddress;  // zone:net/node
extern const std::string_view HubSysop;
