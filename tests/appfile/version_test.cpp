#include "app/version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "appfile/settings.h"

TEST(VersionTest, PrintsTheBuildSettings) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    PrintVersion(out);
    std::rewind(out);
    std::string text;
    for (int ch; (ch = std::fgetc(out)) != EOF;) text += static_cast<char>(ch);
    std::fclose(out);
    EXPECT_EQ(text.rfind("vornapp ", 0), 0u) << text;
    EXPECT_NE(text.find("hub board:    " + std::string(HubBbsName) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("hub address:  " + std::string(HubAddress) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("feed address: " + std::string(FeedAddress) + "\n"), std::string::npos) << text;
}
