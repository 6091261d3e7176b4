// The command line: what each option sets, and the options that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosts/host.h"
#include "platform/hosts/host_options.h"

namespace {

platform::ParsedOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quillbox");
  return platform::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, NoOptionsMeansTheWindowWithDefaults) {
  const auto p = Parse({});
  EXPECT_TRUE(p.error.empty());
  EXPECT_FALSE(p.config.headless);
  EXPECT_EQ(p.config.scale, 2);
  EXPECT_EQ(p.config.driveC, ".");
  EXPECT_EQ(p.config.sbModel, platform::SbModel::kSb16);
  EXPECT_EQ(p.config.sbPort, 0x220);
  EXPECT_EQ(p.config.gusModel, platform::GusModel::kGus);
}

TEST(Options, EveryOptionReachesTheConfig) {
  const auto p = Parse({"--headless",
                        "--keys",
                        "k.txt",
                        "--max-frames=120",
                        "--drive-c",
                        "/tmp/d",
                        "--env",
                        "COMSPEC=/bin/sh",
                        "--env=A=b=c",
                        "--windows-al",
                        "3",
                        "--seed",
                        "42",
                        "--scale",
                        "3",
                        "--aspect",
                        "4:3",
                        "--fullscreen",
                        "--io-log",
                        "io.txt",
                        "--io-log-ports",
                        "220-22F,3DA",
                        "--audio-out",
                        "o.wav",
                        "--sb-card",
                        "sbpro",
                        "--sb-port",
                        "240",
                        "--sb-irq",
                        "7",
                        "--sb-out",
                        "sb.wav",
                        "--gus-card",
                        "none",
                        "--gus-port",
                        "0x260",
                        "--gus-ram",
                        "512",
                        "--gus-out",
                        "g.wav"});
  ASSERT_TRUE(p.error.empty()) << p.error;
  const auto& c = p.config;
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.keysFile, "k.txt");
  EXPECT_EQ(c.maxFrames, 120u);
  EXPECT_EQ(c.driveC, "/tmp/d");
  ASSERT_EQ(c.env.size(), 2u);
  EXPECT_EQ(c.env[1].first, "A");
  EXPECT_EQ(c.env[1].second, "b=c");
  EXPECT_EQ(c.windowsAl, 3);
  EXPECT_EQ(c.seed, 42u);
  EXPECT_EQ(c.scale, 3);
  EXPECT_TRUE(c.aspect);
  EXPECT_TRUE(c.fullscreen);
  EXPECT_EQ(c.ioLog, "io.txt");
  ASSERT_EQ(c.ioLogPorts.size(), 2u);
  EXPECT_EQ(c.ioLogPorts[0].low, 0x220);
  EXPECT_EQ(c.ioLogPorts[0].high, 0x22F);
  EXPECT_EQ(c.ioLogPorts[1].high, 0x3DA);
  EXPECT_EQ(c.audioOut, "o.wav");
  EXPECT_EQ(c.sbModel, platform::SbModel::kSbPro);
  EXPECT_EQ(c.sbPort, 0x240);
  EXPECT_EQ(c.sbIrq, 7);
  EXPECT_EQ(c.sbOut, "sb.wav");
  EXPECT_EQ(c.gusModel, platform::GusModel::kNone);
  EXPECT_EQ(c.gusPort, 0x260);
  EXPECT_EQ(c.gusRamKb, 512u);
  EXPECT_EQ(c.gusOut, "g.wav");
}

TEST(Options, LevelsAndWidthReachTheConfig) {
  const auto p =
      Parse({"--volume", "+6", "--sb-gain=-12.5", "--gus-gain", "24", "--stereo-width", "40",
             "--card-level", "as-card"});
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_EQ(p.config.cardLevel, platform::CardLevel::kAsCard);
  EXPECT_EQ(p.config.volumeDb, 6.0);
  EXPECT_EQ(p.config.sbGainDb, -12.5);
  EXPECT_EQ(p.config.gusGainDb, 24.0);
  EXPECT_EQ(p.config.stereoWidth, 40);
  const auto defaults = Parse({});
  EXPECT_EQ(defaults.config.volumeDb, 0.0);
  EXPECT_EQ(defaults.config.stereoWidth, 100);
  EXPECT_EQ(defaults.config.cardLevel, platform::CardLevel::kMatched);
}

TEST(Options, BadOptionsAreRefused) {
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},
      {"--scale", "0"},
      {"--scale", "x"},
      {"--sb-irq", "4"},
      {"--sb-card", "sb32"},
      {"--gus-ram", "300"},
      {"--sb-port", "ZZZ"},
      {"--sb-port", "225"},
      {"--sb-port", "300"},
      {"--gus-port", "2A0"},  // ULTRASND names the port by one decimal digit
      {"--sb-port", "240", "--gus-port", "240"},
      {"--windows-al", "100"},
      {"--env", "NOVALUE"},
      {"--keys"},
      {"--headless", "--max-frames", "-1"},
      {"--max-frames", "10"},  // headless only
      {"--headless", "--io-log-ports", "300-200"},
      {"--aspect=16:9"},
      {"--volume", "25"},
      {"--volume", "-60.5"},
      {"--volume", "loud"},
      {"--volume", "++3"},
      {"--sb-gain", ""},
      {"--gus-gain", "nan"},
      {"--stereo-width", "101"},
      {"--stereo-width", "-1"},
      {"--card-level", "loud"},
  };
  for (const auto& args : cases) {
    const auto p = Parse(args);
    EXPECT_FALSE(p.error.empty()) << args[0];
  }
}

int g_runs = 0;

TEST(Options, HostExitsWithTwoOnABadOptionWithoutRunningTheProgram) {
  const char* argv[] = {"quillbox", "--headless", "--nonsense"};
  EXPECT_EQ(platform::RunHost(3, const_cast<char**>(argv), [] { ++g_runs; }), 2);
  EXPECT_EQ(g_runs, 0);
}

}  // namespace
