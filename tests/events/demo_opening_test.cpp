// The demo storyteller's tale, its event source compiled as the game's own
// would be and its screen commands carried out in order by the picture,
// movie and tint operations: two pictures on black held until a confirm, a
// mosaic erase that brings the town back, the movie to its end, dusk, and
// the day's colours again.
#include <gtest/gtest.h>

#include <filesystem>

#include "PictureHostFixture.h"
#include "game/data/EventFile.h"
#include "tools/pack/Events.h"
#include "tools/pack/SourceText.h"

namespace eventstest {
namespace {

using game::ScreenState;

int32_t Field(const data::EventCommandRecord& r, int at) {
  return static_cast<int32_t>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16) |
                              (uint32_t(r[at + 3]) << 24));
}

class DemoOpening : public PictureHostTest {
 protected:
  void SetUp() override {
    PictureHostTest::SetUp();
    music_ = std::make_unique<audio::Music>(world_.folder, game_.get(), nullptr, nullptr);
    MakeHost(graphics::PlatformScreenDevice(), music_.get());
  }
  void TearDown() override {
    PictureHostTest::TearDown();
    music_.reset();
  }
  std::unique_ptr<audio::Music> music_;
};

TEST_F(DemoOpening, TheStorytellersTaleFromPicturesOnBlackToDusk) {
  const std::string demo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
  for (const char* name : {"SCENE1.bmp", "SCENE2.bmp", "OPENING.AVI"}) {
    if (!std::filesystem::exists(demo + "/" + name)) GTEST_SKIP() << "the demo game is not built";
    std::filesystem::copy_file(demo + "/" + name, world_.folder + "/" + name);
  }
  pack::SourceFile source = pack::SourceFile::Load(
      std::string(KIVORA_SOURCE_DIR) + "/demo/events/e00040.txt", "e00040.txt");
  const pack::CompiledEvent compiled = pack::CompileEventSource(source, 40);
  data::EventFile event;
  ASSERT_EQ(data::ReadEventFile(compiled.bytes, event), data::EventReadResult::Ok);

  // A player who confirms every picture and lets the movie run.
  int confirms = 0;
  std::function<void()> player = [&] {
    if (!host_->movie) {
      toolkit_->ConfirmFlag = true;
      ++confirms;
    }
    game_->SetTimer(7, 400);
  };
  game_->onTimer = [&] { player(); };
  game_->SetTimer(7, 400);

  state_.screenState = ScreenState::FieldShown;
  std::vector<ScreenState> states;
  std::vector<graphics::Tint> tints;
  uint32_t movieTook = 0;
  for (const data::EventCommandRecord& r : event.commands[0]) {
    const int32_t op = Field(r, 0), a = Field(r, 4), b = Field(r, 8);
    auto text = [&] { return event.texts[static_cast<size_t>(a)].value_or(""); };
    if (op == 0x00) break;
    if (op == 0x1A) events::ShowPicture(state_, data_, *host_, text(), static_cast<uint32_t>(b));
    if (op == 0x1F) events::EraseField(state_, data_, *host_, a);
    if (op == 0x01) continue;  // the storyteller's words
    if (op == 0x1D) {
      events::TintScreen(state_, *host_, a, static_cast<uint32_t>(b));
      tints.push_back(screen_->ScreenTint);
    }
    if (op == 0x0E) {
      const uint32_t start = platform::Ticks();
      events::PlayMovie(state_, data_, *host_, text(), static_cast<uint32_t>(b));
      movieTook = platform::Ticks() - start;
    }
    states.push_back(state_.screenState);
  }
  game_->KillTimer(7);
  // The end of the script shows the field.
  host_->ShowField();

  const std::vector<ScreenState> expected = {
      ScreenState::PictureOnBlack, ScreenState::PictureOnBlack, ScreenState::FieldShown,
      ScreenState::FieldShown,     ScreenState::FieldShown,     ScreenState::FieldShown};
  EXPECT_EQ(states, expected);
  ASSERT_EQ(tints.size(), 2u);
  EXPECT_EQ(tints[0], (graphics::Tint{120, 75, 60, 0})) << "dusk";
  EXPECT_EQ(tints[1], (graphics::Tint{100, 100, 100, 0})) << "and the day's colours again";
  EXPECT_GE(confirms, 2) << "the pictures wait for confirms";
  EXPECT_GE(movieTook, 3000u) << "the movie played to its end";
  EXPECT_EQ(host_->movie, nullptr);
  EXPECT_EQ(state_.screenState, ScreenState::FieldShown);
}

}  // namespace
}  // namespace eventstest
