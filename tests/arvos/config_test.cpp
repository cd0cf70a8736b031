#include "arvos/config.h"

#include <gtest/gtest.h>

namespace {

TEST(Config, DefaultTextGivesDefaults) {
  arvos::HostConfig config = arvos::ParseConfig(arvos::DefaultConfigText(), "/r", "arvos.conf");
  EXPECT_EQ(config.versionMajor, 20u);
  EXPECT_EQ(config.versionMinor, 45u);
  EXPECT_EQ(config.libpath, std::vector<std::string>{"C:\\ARVOS\\DLL"});
  EXPECT_EQ(config.drives.at('C'), "/r/drive_c");
  EXPECT_EQ(config.drives.at('Z'), "/");
}

TEST(Config, ReadsDrivesVersionAndLibpathAndSkipsBadLines) {
  testing::internal::CaptureStderr();
  arvos::HostConfig config = arvos::ParseConfig(
      "version = 21.3\nlibpath = C:\\A; D:\\B ;\ndrive d = data\ndrive E = /srv/e\nnonsense\ndrive 7 = /x\n", "/r",
      "arvos.conf");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(config.versionMajor, 21u);
  EXPECT_EQ(config.versionMinor, 3u);
  EXPECT_EQ(config.libpath, (std::vector<std::string>{"C:\\A", "D:\\B"}));
  EXPECT_EQ(config.drives.at('D'), "/r/data");
  EXPECT_EQ(config.drives.at('E'), "/srv/e");
  EXPECT_EQ(config.drives.count('7'), 0u);
  EXPECT_NE(errors.find("arvos.conf:5"), std::string::npos) << errors;
  EXPECT_NE(errors.find("arvos.conf:6"), std::string::npos) << errors;
}

}  // namespace
