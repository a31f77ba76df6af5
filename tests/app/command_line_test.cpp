/*
 * Checks how app::ParseCommandLine turns a list of arguments into options, a game folder or an
 * error. The tests call it directly and look only at the value it returns. They cover a full valid
 * line, arguments that must be refused, and two options that contradict each other.
 */
#include <gtest/gtest.h>

#include "game/app/CommandLine.h"

namespace {

TEST(CommandLine, ReadsEveryOptionOfTheTestInterface) {
  app::CommandLine cl = app::ParseCommandLine(
      {"--headless", "--input",      "in.txt", "--until",      "1000",  "--seed",
       "7",          "--dump-state", "s.json", "--screenshot", "a.png", "--log",
       "l.txt",      "--scale",      "3",      "--soundfont",  "x.sf2", "--audio-capture",
       "c.wav",      "--window",     "GAME"});
  ASSERT_EQ(cl.error, "");
  EXPECT_EQ(cl.options.backend, platform::BackendKind::Headless);
  EXPECT_EQ(cl.options.inputScript, "in.txt");
  EXPECT_EQ(cl.options.untilMs, 1000);
  EXPECT_TRUE(cl.options.haveSeed);
  EXPECT_EQ(cl.options.seed, 7u);
  EXPECT_EQ(cl.options.dumpState, "s.json");
  EXPECT_EQ(cl.options.screenshot, "a.png");
  EXPECT_EQ(cl.options.logFile, "l.txt");
  EXPECT_EQ(cl.options.scale, 3);
  EXPECT_EQ(cl.options.soundfont, "x.sf2");
  EXPECT_EQ(cl.options.audioCapture, "c.wav");
  EXPECT_TRUE(cl.options.forceWindow);
  EXPECT_EQ(cl.gameFolder, "GAME");
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  // errorPart is just a fragment of the message, so the rest of the wording may change. "-5" and
  // "0" are well-formed numbers and still refused, for their range.
  struct Case {
    std::vector<std::string> args;
    const char* errorPart;
  } cases[] = {
      {{"--until"}, "needs a value"}, {{"--until", "soon"}, "--until"},
      {{"--until", "-5"}, "--until"}, {{"--scale", "0"}, "--scale"},
      {{"--seed", "x"}, "--seed"},    {{"--bogus"}, "unknown option"},
      {{"A", "B"}, "more than one"},
  };
  for (const auto& c : cases) {
    app::CommandLine cl = app::ParseCommandLine(c.args);
    EXPECT_NE(cl.error.find(c.errorPart), std::string::npos) << c.args[0] << ": " << cl.error;
  }
}

TEST(CommandLine, LastScreenModeOptionWins) {
  auto cl = app::ParseCommandLine({"--window", "--fullscreen"});
  EXPECT_TRUE(cl.options.forceFullscreen);
  EXPECT_FALSE(cl.options.forceWindow);
}

}  // namespace
