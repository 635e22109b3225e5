#include "appfile/settings.h"

#if !defined(VORNAPP_HUB_BBS_NAME) || !defined(VORNAPP_HUB_ADDRESS) || !defined(VORNAPP_FEED_ADDRESS) || \
    !defined(VORNAPP_HUB_SYSOP)
#error "the hub settings come from cmake/settings.cmake"
#endif

const std::string_view HubBbsName = VORNAPP_HUB_BBS_NAME;
const std::string_view HubAddress = VORNAPP_HUB_ADDRESS;
const std::string_view FeedAddress = VORNAPP_FEED_ADDRESS;
const std::string_view HubSysop = VORNAPP_HUB_SYSOP;
