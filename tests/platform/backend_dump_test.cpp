// State dumps (always every standard field) and PNG screenshots, read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/backends/PngWriter.h"
#include "platform/backends/StateDump.h"
#include "tests/e2e/PngPixels.h"

namespace platform {
namespace {

// Checks state dumps and screenshots by reading them back, JSON through Json::Parse and PNG
// through the end-to-end tests' decoder. Both are tried first on data made in memory, then through
// a running headless platform that writes files. HeadlessRun starts and stops that platform around
// each of its tests, while the last test calls Initialize itself because it needs a start that
// fails. The order of this list matters: a dump without a provider must have exactly these keys in
// this sequence.
const char* const kStandardFields[] = {
    "time_ms",      "ticks",         "exit_code", "screen_state", "map",      "leader",
    "riding",       "party",         "gold",      "items",        "flags",    "movement_lock",
    "save_allowed", "music",         "in_battle", "events",       "vehicles", "windows",
    "messages",     "message_boxes", "music_log", "sound_log"};

Json RoundTrip(const Json& j) {
  bool ok = false;
  Json back = Json::Parse(j.Dump(2), &ok);
  // EXPECT, not ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(ok);
  return back;
}

// Keeps the order of the object. Anything but an object gives an empty list, so a wrong type shows
// up as a mismatch in the caller.
std::vector<std::string> Keys(const Json& j) {
  std::vector<std::string> keys;
  if (const Json::Object* o = j.AsObject())
    for (const auto& [k, v] : *o) keys.push_back(k);
  return keys;
}

TEST(StateDump, WithoutAProviderEveryFieldHasItsNeutralValue) {
  const Json state = RoundTrip(detail::ComposeStateDump(1234, nullptr, {}));
  ASSERT_TRUE(state.IsObject());
  EXPECT_EQ(Keys(state),
            std::vector<std::string>(std::begin(kStandardFields), std::end(kStandardFields)));
  struct IntCase {
    const char* key;
    int64_t value;
  };
  // The first element names IntCase so that the list's type can be deduced; the plain braces after
  // it then convert to it.
  for (IntCase c : {IntCase{"time_ms", 1234},
                    {"ticks", 0},
                    {"exit_code", 0},
                    {"screen_state", -1},
                    {"map", -1},
                    {"gold", 0},
                    {"movement_lock", 0}}) {
    const Json* v = state.Find(c.key);
    ASSERT_NE(v, nullptr) << c.key;
    // AsInt gives a pointer, null for a value of another type, so it is checked before it is read.
    ASSERT_NE(v->AsInt(), nullptr) << c.key;
    EXPECT_EQ(*v->AsInt(), c.value) << c.key;
  }
  const Json* leader = state.Find("leader");
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(Keys(*leader), (std::vector<std::string>{"x", "y", "facing", "vehicle"}));
  for (const char* key : {"party", "flags", "events", "vehicles", "windows", "messages",
                          "message_boxes", "music_log", "sound_log"}) {
    ASSERT_NE(state.Find(key), nullptr) << key;
    ASSERT_TRUE(state.Find(key)->IsArray()) << key;
    EXPECT_TRUE(state.Find(key)->AsArray()->empty()) << key;
  }
  EXPECT_TRUE(state.Find("items")->IsObject());
  ASSERT_NE(state.Find("music")->AsString(), nullptr);
  EXPECT_EQ(*state.Find("music")->AsString(), "");
  // Comparing the printed form also rejects 0 or null where a boolean belongs.
  EXPECT_EQ(state.Find("riding")->Dump(0), "false");
  EXPECT_EQ(state.Find("save_allowed")->Dump(0), "false");
  EXPECT_EQ(state.Find("in_battle")->Dump(0), "false");
}

TEST(StateDump, ProviderFieldsWinAndComeFirstAfterTime) {
  std::vector<MessageBoxRecord> boxes = {{"Kivora", "\xe3\x81\xaf\xe3\x81\x84"}};  // はい
  auto provider = [](Json& s) {
    s.Set("map", 7);
    s.Set("gold", 120);
    s.Set("custom", "extra");
  };
  const Json state = RoundTrip(detail::ComposeStateDump(5, provider, boxes));
  const std::vector<std::string> keys = Keys(state);
  // The next check takes the first four keys by iterator, which needs at least four to exist.
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 4)),
            (std::vector<std::string>{"time_ms", "map", "gold", "custom"}));
  EXPECT_EQ(*state.Find("map")->AsInt(), 7);
  EXPECT_EQ(*state.Find("gold")->AsInt(), 120);
  // The provider set just two of the standard fields; the rest must still be filled in.
  for (const char* key : kStandardFields) EXPECT_NE(state.Find(key), nullptr) << key;
  const Json::Array* list = state.Find("message_boxes")->AsArray();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(*(*list)[0].Find("caption")->AsString(), "Kivora");
  EXPECT_EQ(*(*list)[0].Find("text")->AsString(), "\xe3\x81\xaf\xe3\x81\x84");
}

std::string TempPath(const std::string& name) {
  return JoinPath(TempFolder(), "kivora_backend_" + name);
}

TEST(Screenshot, EncodedPixelsDecodeToTheSame) {
  const int w = 7, h = 3;
  std::vector<uint32_t> pixels(w * h);
  // The red term outgrows its byte from i = 7 on (7 * 37 = 259) and spills into the top byte. The
  // last pixel, i = 20, is 0x02E4DCEB. Width and height differ, so swapping them would be noticed.
  for (int i = 0; i < w * h; ++i)
    pixels[i] = (uint32_t(i * 37) << 16) ^ (uint32_t(i * 11) << 8) ^ uint32_t(255 - i);
  Bytes png;
  ASSERT_TRUE(detail::EncodePng(pixels, w, h, png));
  const std::string path = TempPath("encode.png");
  ASSERT_TRUE(WriteWholeFile(path, png));
  std::vector<uint32_t> back;
  int bw = 0, bh = 0;
  ASSERT_TRUE(e2e::DecodePng(path, back, &bw, &bh));
  EXPECT_EQ(bw, w);
  EXPECT_EQ(bh, h);
  // The picture keeps only the low 24 bits, so the top byte goes before comparing: 0x02E4DCEB is
  // read back as 0xE4DCEB.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  EXPECT_EQ(back, pixels);
  RemoveFile(path);
  // There are 21 pixels, but 7 * 4 = 28 are asked for.
  EXPECT_FALSE(detail::EncodePng(pixels, w, h + 1, png)) << "too few pixels for the size";
}

// A fresh start for each test matters: the dump test counts on a clock at zero and an empty
// message box log.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Options options;
    options.backend = BackendKind::Headless;
    std::string error;
    ASSERT_TRUE(Initialize(options, &error)) << error;
  }
  void TearDown() override { Shutdown(); }
};

TEST_F(HeadlessRun, WriteScreenshotShowsThePictureThroughThePalette) {
  Display& display = GetDisplay();
  // The surface holds palette indexes, not colours. Entry 1 is 200, 100, 50, which is 0xC8, 0x64,
  // 0x32 and so 0xC86432 in the picture.
  PaletteEntry entries[2] = {{0, 0, 0, 0}, {200, 100, 50, 0}};
  display.SetPalette(0, 2, entries);
  display.Primary().Fill({0, 0, kDisplayWidth, kDisplayHeight}, 0);
  display.Primary().Fill({10, 20, 30, 25}, 1);
  const std::string path = TempPath("shot.png");
  ASSERT_TRUE(WriteScreenshot(path));
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(e2e::DecodePng(path, pixels, &w, &h));
  ASSERT_EQ(w, kDisplayWidth);
  ASSERT_EQ(h, kDisplayHeight);
  EXPECT_EQ(pixels[20 * w + 10], 0xC86432u);
  // Right and bottom are exclusive: (29, 24) is the last filled pixel of {10, 20, 30, 25}, while
  // row 25 and column 30 keep index 0.
  EXPECT_EQ(pixels[24 * w + 29], 0xC86432u);
  EXPECT_EQ(pixels[25 * w + 10], 0u);
  EXPECT_EQ(pixels[20 * w + 30], 0u);
  RemoveFile(path);
  // The folder does not exist, and writing must fail rather than create it.
  EXPECT_FALSE(WriteScreenshot("/nonexistent-folder/x/shot.png"));
}

TEST_F(HeadlessRun, WriteStateDumpRecordsMessageBoxesAndTheVirtualTime) {
  // Moves the virtual clock only. The message box below takes no time and, with no scripted
  // answer, its first button, so the dump must say exactly 250 and the answer is IDYES.
  BusyWait(250);
  // "ゲームを終了しますか" in CP932, as the game has it.
  EXPECT_EQ(
      MessageBox(nullptr,
                 "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9",
                 "Kivora", MB_YESNO),
      IDYES);
  // Replaces the neutral exit_code of 0. The message boxes are not the provider's business; they
  // come from the platform's own log.
  SetStateProvider([](Json& s) { s.Set("exit_code", 1); });
  const std::string path = TempPath("dump.json");
  ASSERT_TRUE(WriteStateDump(path));
  std::optional<Bytes> bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes.has_value());
  bool ok = false;
  const Json state = Json::Parse(std::string(bytes->begin(), bytes->end()), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*state.Find("time_ms")->AsInt(), 250);
  EXPECT_EQ(*state.Find("exit_code")->AsInt(), 1);
  const Json::Array* boxes = state.Find("message_boxes")->AsArray();
  ASSERT_EQ(boxes->size(), 1u);
  // The same sentence in UTF-8: the dump converts the game's CP932 text.
  EXPECT_EQ(*(*boxes)[0].Find("text")->AsString(),
            "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\xe3\x82\x92\xe7\xb5\x82\xe4\xba\x86\xe3\x81\x97"
            "\xe3\x81\xbe"
            "\xe3\x81\x99\xe3\x81\x8b");
  // Writing the dump must leave the log as it was.
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  RemoveFile(path);
}

TEST(HeadlessInitialize, RelativePathsMeanTheStartFolderAndBadScriptsFail) {
  const std::string script = TempPath("bad_script.txt");
  ASSERT_TRUE(WriteWholeFile(script, Bytes{'1', ' ', 'f', 'l', 'y', '\n'}));
  Options options;
  options.backend = BackendKind::Headless;
  options.inputScript = script;
  std::string error;
  // No Shutdown follows the failed start, so the second Initialize also shows that a failure
  // leaves the platform able to start.
  EXPECT_FALSE(Initialize(options, &error));
  EXPECT_NE(error.find("line 1: unknown action \"fly\""), std::string::npos) << error;
  RemoveFile(script);

  // The script has been deleted, so keeping its path would make the next start fail as well.
  options.inputScript.clear();
  options.dumpState = "relative_dump.json";
  ASSERT_TRUE(Initialize(options, &error)) << error;
  ASSERT_FALSE(CurrentOptions().dumpState.empty());
  // A leading slash shows that the relative path was made absolute during Initialize.
  EXPECT_EQ(CurrentOptions().dumpState[0], '/');
  EXPECT_EQ(FileNameOf(CurrentOptions().dumpState), "relative_dump.json");
  Shutdown();
}

}  // namespace
}  // namespace platform
