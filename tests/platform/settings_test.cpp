// The settings file, the command line over it, and the picture's place for
// each scaling mode.
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/app/CommandLine.h"
#include "platform/Keys.h"
#include "platform/backends/sdl/SdlInput.h"

namespace platform {
namespace {
using namespace platform::detail;

TEST(Settings, BadLinesAreReportedByNumberAndTheRestIsUsed) {
  const std::string text =
      "# comment\n"
      "scale = 3\n"
      "volume = 5\n"          // 3: unknown key
      "music_volume = 140\n"  // 4: out of range
      "effect_volume = 40\n"
      "key.confirm = Z Nowhere\n"  // 6: names no key
      "key.up = W, Up\n"
      "just words\n"  // 8: no '='
      "text = sm\xff"
      "oth\n"  // 9: not UTF-8
      "filter = smooth\n"
      "pad.cancel = b, start\n"
      "key.jump = Space\n"  // 12: no such action
      "language = fr\n"     // 13: no such catalogue
      "language = en\n";
  Options o;
  const std::vector<std::string> problems = ApplySettingsText(o, text, "Game", "kivora.ini");
  ASSERT_EQ(problems.size(), 7u);
  const char* expected[] = {"kivora.ini line 3: unknown setting \"volume\"",
                            "kivora.ini line 4: music_volume",
                            "kivora.ini line 6: no key named \"Nowhere\"",
                            "kivora.ini line 8: expected key = value",
                            "kivora.ini line 9: not UTF-8",
                            "kivora.ini line 12: no action named \"jump\"",
                            "kivora.ini line 13: language needs ja or en"};
  // rfind from position 0 tests for a prefix: the file name, the line number and the start of the
  // message are fixed, the rest of its wording is free.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(problems[i].rfind(expected[i], 0), 0u) << problems[i];
  EXPECT_EQ(o.comforts.language, "en");
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.comforts.musicVolume, 100);
  EXPECT_EQ(o.comforts.effectVolume, 40);
  EXPECT_EQ(o.comforts.filter, ScalingFilter::Smooth);
  EXPECT_EQ(o.comforts.text, TextLook::Solid);
  const auto& up = o.comforts.keys[static_cast<size_t>(PlayerAction::Up)];
  EXPECT_EQ(up, (std::vector<int>{'W', VK_UP}));
  // Z alone would be a valid key, but Nowhere on the same line makes the whole binding fail, so Z
  // is not taken either.
  const auto& confirm = o.comforts.keys[static_cast<size_t>(PlayerAction::Confirm)];
  EXPECT_EQ(confirm, (std::vector<int>{VK_RETURN, VK_SPACE})) << "a bad binding changes nothing";
  EXPECT_EQ(o.comforts.pad[static_cast<size_t>(PlayerAction::Cancel)],
            (std::vector<int>{PadButtonFromName("b"), PadButtonFromName("start")}));
}

// Lines before the first header apply to every game, and those of the game's own section go over
// them: My Game keeps scale 2, Other Game ends at 5. A section may come in several parts: Other
// Game gets its scale from the first and its speed of 9 from the second.
TEST(Settings, OnlyTheLinesForEveryGameAndThisGamesSectionApply) {
  const std::string text =
      "scale = 2\n"
      "[Other Game]\n"
      "scale = 5\n"
      "scaling = stretch\n"
      "[My Game]\n"
      "scaling = fit\n"
      "bogus = 1\n"
      "[Other Game]\n"
      "fast_forward_speed = 9\n";
  Options mine, other;
  const auto minePx = ApplySettingsText(mine, text, "My Game", "f");
  const auto otherPx = ApplySettingsText(other, text, "Other Game", "f");
  EXPECT_EQ(mine.scale, 2);
  EXPECT_EQ(mine.comforts.scaling, ScalingMode::Fit);
  EXPECT_EQ(mine.comforts.fastForwardSpeed, 4);
  ASSERT_EQ(minePx.size(), 1u) << "only problems of the lines that apply";
  EXPECT_TRUE(otherPx.empty());
  EXPECT_EQ(other.scale, 5);
  EXPECT_EQ(other.comforts.scaling, ScalingMode::Stretch);
  EXPECT_EQ(other.comforts.fastForwardSpeed, 9);
}

// The command line is parsed before the file is read, so ApplySettings has to end with the command
// line's values although the file comes later: the file says scale 2, --scale says 4, and 4 stays.
// The last part of the game folder, demo, names both the section to read and the window title.
TEST(Settings, TheCommandLineWinsOverTheFile) {
  const std::string dir = ::testing::TempDir() + "/settings_cli";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/kivora.ini";
  std::ofstream(file) << "scale = 2\nfast_forward_speed = 8\nkey.confirm = Z\n[demo]\n"
                         "scaling = stretch\ntext = smooth\n";
  app::CommandLine cl = app::ParseCommandLine(
      {"/games/demo", "--scale", "4", "--text", "solid", "--key", "confirm=X"});
  ASSERT_EQ(cl.error, "");
  const std::vector<std::string> problems = app::ApplySettings(cl, "/games/demo", file);
  EXPECT_TRUE(problems.empty());
  const Comforts& c = cl.options.comforts;
  EXPECT_EQ(cl.options.scale, 4);
  EXPECT_EQ(c.text, TextLook::Solid);
  EXPECT_EQ(c.keys[static_cast<size_t>(PlayerAction::Confirm)], std::vector<int>{'X'});
  EXPECT_EQ(c.fastForwardSpeed, 8) << "the file where the command line is silent";
  EXPECT_EQ(c.scaling, ScalingMode::Stretch) << "from the game's own section";
  EXPECT_EQ(c.settingsSection, "demo");
  EXPECT_EQ(cl.options.windowTitle, "demo - Kivora");
}

// The three calls show three ways a value gets written: window replaces the line already in
// [demo], fullscreen is added at the end of that section ahead of [x], and the missing [new] is
// appended after a blank line. Each call returns the whole text, so its result has to be passed on
// to the next.
TEST(Settings, RememberedValuesKeepTheUsersLinesAndStayInTheirSection) {
  const std::string before =
      "# mine\nscale = 2\n\n[demo]\n# the demo\nwindow = 1,2,3,4\n[x]\na = b\n";
  std::string after = UpdateSettingsText(before, "demo", "window", "10,20,1280,960");
  after = UpdateSettingsText(after, "demo", "fullscreen", "no");
  after = UpdateSettingsText(after, "new", "fullscreen", "yes");
  EXPECT_EQ(after,
            "# mine\nscale = 2\n\n[demo]\n# the demo\nwindow = 10,20,1280,960\nfullscreen = no\n"
            "[x]\na = b\n\n[new]\nfullscreen = yes\n");
  // A key the user wrote twice, or in a second part of the section, reads
  // back as remembered.
  const std::string twice = "[demo]\nwindow = 1,1,9,9\n[x]\n[demo]\nWINDOW = 2,2,9,9\n";
  // The second [demo] part is read after the first, so a leftover WINDOW = 2,2,9,9 could win over
  // the new value. Reading back 5 and 500, the first and last of the four numbers, shows that
  // neither old line does.
  Options back;
  ApplySettingsText(back, UpdateSettingsText(twice, "demo", "window", "5,6,700,500"), "demo", "f");
  EXPECT_EQ(back.comforts.windowX, 5);
  EXPECT_EQ(back.comforts.windowHeight, 500);
  // A new file starts with comments on every key, which read as nothing.
  const std::string fresh = UpdateSettingsText("", "demo", "fullscreen", "yes");
  EXPECT_EQ(fresh.rfind("# Kivora settings", 0), 0u);
  Options o;
  EXPECT_TRUE(ApplySettingsText(o, fresh, "demo", "f").empty());
  EXPECT_TRUE(o.forceFullscreen);
}

// Square brackets, line breaks and bytes that are not UTF-8 become one underscore each: the three
// characters between a and b in "a]\n[b" give a___b. A path without a last part, "/", still gives
// a name that can stand in a header.
TEST(Settings, AFolderNameCannotWriteOtherLinesOrSections) {
  EXPECT_EQ(GameSectionName("/games/My Game/"), "My Game");
  EXPECT_EQ(GameSectionName("/games/ Spaced  "), "Spaced") << "as a header line reads";
  EXPECT_EQ(GameSectionName("/g/a]\n[b"), "a___b");
  EXPECT_EQ(GameSectionName("/g/\xff\xfe"), "__");
  EXPECT_EQ(GameSectionName("/"), "_");
  const std::string text = UpdateSettingsText("", GameSectionName("/g/x]\nscale=9"), "a", "b");
  Options o;
  ApplySettingsText(o, text, "other", "f");
  EXPECT_EQ(o.scale, 0);
}

TEST(Settings, ScreenshotsAndSettingsGoToTheUsersFolders) {
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  setenv("XDG_PICTURES_DIR", "/home/u/Bilder", 1);
  EXPECT_EQ(SettingsFilePath(), "/home/u/.cfg/Kivora/kivora.ini");
  EXPECT_EQ(ScreenshotFolder(), "/home/u/Bilder/Kivora");
  setenv("XDG_PICTURES_DIR", "relative/x", 1);  // not a folder of the desktop
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(ScreenshotFolder(), "/home/u/Pictures/Kivora");
  unsetenv("XDG_PICTURES_DIR");

  // The desktop's own list names the folder under $HOME.
  const std::string config = ::testing::TempDir() + "/settings_user_dirs";
  std::filesystem::create_directories(config);
  std::ofstream(config + "/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  // The list is looked for under XDG_CONFIG_HOME, so the variable has to point at the temporary
  // folder before the call. $HOME in the list becomes /home/u, from the setenv above.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(ScreenshotFolder(), "/home/u/Bilder/Kivora");
  unsetenv("XDG_CONFIG_HOME");
}

// The picture is 640x480. Integer takes the smaller whole quotient of the two sides: 1280x720
// gives min(2, 1) = 1, with margins of (1280 - 640) / 2 = 320 and (720 - 480) / 2 = 120. Where
// that is below 1, the picture is fitted: 600x400 is limited by its height, 640 * 400 / 480 is cut
// to 533, and (600 - 533) / 2 to 33.
TEST(Scaling, EachModePlacesThePictureAsExpected) {
  struct Case {
    ScalingMode mode;
    int w, h;
    SDL_Rect want;
  } cases[] = {
      {ScalingMode::Integer, 1280, 720, {320, 120, 640, 480}},
      {ScalingMode::Integer, 1920, 1080, {320, 60, 1280, 960}},
      {ScalingMode::Integer, 800, 600, {80, 60, 640, 480}},
      {ScalingMode::Integer, 600, 400, {33, 0, 533, 400}},  // not even 1: as fit
      {ScalingMode::Fit, 1280, 720, {160, 0, 960, 720}},
      {ScalingMode::Fit, 1920, 1080, {240, 0, 1440, 1080}},
      {ScalingMode::Fit, 800, 600, {0, 0, 800, 600}},
      {ScalingMode::Stretch, 1280, 720, {0, 0, 1280, 720}},
      {ScalingMode::Stretch, 1920, 1080, {0, 0, 1920, 1080}},
      {ScalingMode::Stretch, 800, 600, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = PictureRect(c.mode, c.w, c.h);
    EXPECT_TRUE(r.x == c.want.x && r.y == c.want.y && r.w == c.want.w && r.h == c.want.h)
        << static_cast<int>(c.mode) << " " << c.w << "x" << c.h << ": " << r.x << "," << r.y << " "
        << r.w << "x" << r.h;
  }
  // 1440x1080 is 2.25 times the picture on both axes, and the expected factors are that rounded up
  // to 3.
  int kx = 0, ky = 0;
  SharpUpscale({240, 0, 1440, 1080}, kx, ky);
  EXPECT_EQ(kx, 3);
  EXPECT_EQ(ky, 3);
  // Pointer positions map through the same rectangle.
  EXPECT_EQ(
      WindowToDisplayIn(320 + 2 * 639, 60 + 2 * 479, PictureRect(ScalingMode::Integer, 1920, 1080)),
      (Point{639, 479}));
}

}  // namespace
}  // namespace platform

// Folders come out in the order of the file, a repeated one once, and the key matches in capitals
// too, so GAME=/g/two counts. The game line inside [x] is no launcher entry.
TEST(Settings, TheLaunchersFoldersAreTheGameLinesBeforeAnySection) {
  const std::string text =
      "# mine\nscale = 2\ngame = /g/one\nGAME=/g/two\ngame = /g/one\n\n[x]\ngame = /g/in-section\n";
  EXPECT_EQ(platform::LauncherFolders(text), (std::vector<std::string>{"/g/one", "/g/two"}));
  // The game lines are no setting of a game, and no problem either.
  platform::Options o;
  EXPECT_TRUE(platform::ApplySettingsText(o, text, "x", "kivora.ini").empty());

  struct Case {
    const char* before;
    std::vector<std::string> folders;
    const char* after;
  };
  const Case cases[] = {
      // In place of the old lines, the user's comments and other keys kept.
      {"# mine\ngame = /a\nscale = 2\ngame = /b\n[x]\ngame = /keep\n",
       {"/b", "/c"},
       "# mine\ngame = /b\ngame = /c\nscale = 2\n[x]\ngame = /keep\n"},
      // None yet: before the first section, a blank line between.
      {"scale = 2\n[x]\nscale = 1\n", {"/a"}, "scale = 2\ngame = /a\n\n[x]\nscale = 1\n"},
      {"scale = 2\n", {"/a"}, "scale = 2\ngame = /a\n"},
      // Emptied, and a name that would write a line of its own is left out.
      {"game = /a\nscale = 2\n", {}, "scale = 2\n"},
      {"", {"/a\n[x]", "/b"}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string out = platform::UpdateLauncherFolders(c.before, c.folders);
    // The case with a line break in a folder name has no exact text to compare, so after is null
    // there; reading the folders back checks it, and of "/a\n[x]" and "/b" only "/b" may return.
    if (c.after) {
      EXPECT_EQ(out, c.after) << c.before;
    }
    std::vector<std::string> kept;
    for (const std::string& f : c.folders)
      if (f.find('\n') == std::string::npos) kept.push_back(f);
    EXPECT_EQ(platform::LauncherFolders(out), kept) << out;
  }
}
