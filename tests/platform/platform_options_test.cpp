// The options of the test interface, parsed in one place for the player and
// the installer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/System.h"

namespace platform {
namespace {

// An option that takes a value must also move i past it: otherwise "in.txt" or "1000" would come
// round again as an argument of its own. Only the words answered with NotOurs are collected, in
// their order.
TEST(PlatformOptions, TakesItsOwnOptionsAndLeavesTheOthers) {
  const std::vector<std::string> args{
      "--headless",   "--input", "in.txt",          "--until",   "1000", "--seed",       "7",
      "--dump-state", "d.json",  "--window",        "--backend", "sdl",  "--screenshot", "s.png",
      "--log",        "l.txt",   "--audio-capture", "a.wav",     "GAME"};
  Options o;
  std::vector<std::string> left;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    const OptionResult r = ParsePlatformOption(args, i, o, &error);
    ASSERT_NE(r, OptionResult::Bad) << error;
    if (r == OptionResult::NotOurs) left.push_back(args[i]);
  }
  EXPECT_EQ(left, (std::vector<std::string>{"--window", "GAME"}));
  EXPECT_EQ(o.backend, "sdl");  // the later choice wins
  EXPECT_EQ(o.inputScript, "in.txt");
  EXPECT_EQ(o.untilMs, 1000);
  EXPECT_TRUE(o.haveSeed);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.dumpState, "d.json");
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.logFile, "l.txt");
  EXPECT_EQ(o.audioCapture, "a.wav");
  // The seed, the input script and the end time are all set by now, yet with the SDL back end the
  // run does not count as reproducible; changing nothing but the back end turns the answer.
  EXPECT_FALSE(RunsReproducibly(o));
  o.backend = BackendKind::Headless;
  EXPECT_TRUE(RunsReproducibly(o));
}

// 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number holds, so it has to
// be refused and not wrap round to 0. The expected texts are searched for anywhere in the message,
// which may say more around them.
TEST(PlatformOptions, BadValuesSayWhich) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--until"}, "--until needs a value"},
      {{"--until", "soon"}, "--until needs a time"},
      {{"--until", "-5"}, "--until needs a time"},
      {{"--until", "4294967296"}, "--until needs a time"},
      {{"--seed", "x"}, "--seed needs a non-negative number"},
      {{"--backend", "x11"}, "no back end named x11 (there are sdl, headless)"},
      {{"--log"}, "--log needs a value"},
  };
  for (const auto& c : cases) {
    Options o;
    size_t i = 0;
    std::string error;
    EXPECT_EQ(ParsePlatformOption(c.args, i, o, &error), OptionResult::Bad) << c.args[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace platform
