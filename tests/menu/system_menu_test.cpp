// The system menu's commands over a field world, with the headless back end
// answering the file dialogs from its script: save, a cancelled save, a save
// that cannot be written, load, quit and the screen-mode switch.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "game/menu/SystemMenu.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/backends/DialogLoop.h"
#include "tests/field/FieldWorld.h"
#include "tests/platform/window_fake_backend.h"

using namespace fieldtest;

namespace {

struct RecordingMenuServices : menu::SystemMenuServices {
  int ended = 0, switched = 0;
  void EndFieldMenu() override { ++ended; }
  void SwitchScreenMode() override { ++switched; }
};

bool Logged(const std::string& text) {
  for (const platform::MessageBoxRecord& r : platform::MessageBoxLog())
    if (r.text == text) return true;
  return false;
}

// File dialogs that wander into another folder before they answer, as a
// desktop's dialog may.
struct WanderingDialogs : kvtest::FakeBackend {
  std::string wanderTo;
  std::deque<std::string> answers;
  bool AnswerFileDialog(platform::detail::FileDialogPanel& panel, int round) override {
    if (round > 0) {
      platform::detail::PostPanelKey(platform::VK_ESCAPE);
      return true;
    }
    EXPECT_TRUE(platform::SetCurrentDirectory(wanderTo));
    if (answers.empty()) {
      platform::detail::PostPanelClick(panel.GetLayout().cancel);
      return true;
    }
    panel.TypePath(answers.front());
    answers.pop_front();
    platform::detail::PostPanelClick(panel.GetLayout().ok);
    return true;
  }
};

}  // namespace

TEST(SystemMenu, TheDialogsLeaveTheCurrentFolderAsTheyFoundIt) {
  World w;
  w.AddMap(1, 20, 20);
  w.partySize = 1;
  ASSERT_TRUE(w.Start(1, 4, 4));
  const std::string elsewhere = w.folder + "/elsewhere";
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  const std::string saved = w.folder + "/slot1.sav";
  WanderingDialogs dialogs;
  dialogs.wanderTo = elsewhere;
  dialogs.answers = {saved, saved};
  RecordingMenuServices services;
  menu::SystemMenu system(menu::SystemMenuParts{w.state, w.data, nullptr, services, w.field.get()});
  const std::string here = platform::CurrentDirectory();
  ASSERT_NE(here, elsewhere);

  w.gold = 300;
  system.OnSystemCommand(menu::kSystemSave);
  EXPECT_TRUE(platform::FileExists(saved));
  EXPECT_EQ(platform::CurrentDirectory(), here) << "after the save";
  w.gold = 5;
  system.OnSystemCommand(menu::kSystemLoad);
  EXPECT_EQ(w.gold, 300);
  EXPECT_EQ(platform::CurrentDirectory(), here) << "after the load";
  // A cancelled dialog too.
  EXPECT_FALSE(system.LoadGameDialog());
  EXPECT_EQ(platform::CurrentDirectory(), here) << "after a cancel";
  platform::SetCurrentDirectory(here);
}

TEST(SystemMenu, SaveLoadQuitAndSwitch) {
  World w;
  w.AddMap(1, 20, 20);
  w.AddMap(2, 10, 10);
  w.partySize = 2;
  ASSERT_TRUE(w.Start(2, 4, 4));
  w.gold = 300;
  const std::string saved = w.folder + "/slot1.sav";
  const std::string script = w.folder + "/input.txt";
  std::ofstream(script) << "0 dialog " << saved << "\n0 dialog cancel\n"
                        << "0 dialog " << w.folder << "/missing/x.sav\n"
                        << "0 dialog " << saved << "\n";
  platform::Options options;
  options.backend = platform::BackendKind::Headless;
  options.inputScript = script;
  std::string error;
  ASSERT_TRUE(platform::Initialize(options, &error)) << error;

  RecordingMenuServices services;
  menu::SystemMenu system(menu::SystemMenuParts{w.state, w.data, nullptr, services, w.field.get()});
  const std::string here = platform::CurrentDirectory();

  system.OnSystemCommand(menu::kSystemSave);
  EXPECT_EQ(services.ended, 1);
  EXPECT_TRUE(platform::FileExists(saved));
  EXPECT_EQ(platform::CurrentDirectory(), here);

  // Cancelled: nothing is written.
  const auto before = std::distance(std::filesystem::directory_iterator(w.folder), {});
  system.SaveGameDialog();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.folder), {}), before);

  // A file that cannot be made: the message, and the game goes on.
  system.SaveGameDialog();
  EXPECT_TRUE(Logged("データを書き込むことができません"));

  // Loading brings the saved game back on its map.
  w.gold = 5;
  ASSERT_TRUE(w.field->EnterMap(1, 1, 1));
  system.OnSystemCommand(menu::kSystemLoad);
  EXPECT_EQ(w.gold, 300);
  EXPECT_EQ(w.field->CurrentMap(), 2);
  EXPECT_EQ(w.Leader().x, 4);
  EXPECT_EQ(platform::CurrentDirectory(), here);

  // The dialogs are done: a load without an answer is a cancel.
  w.gold = 6;
  EXPECT_FALSE(system.LoadGameDialog());
  EXPECT_EQ(w.gold, 6);

  const size_t boxes = platform::MessageBoxLog().size();
  system.OnSystemCommand(menu::kSystemScreenMode);
  EXPECT_EQ(services.switched, 1);
  system.OnSystemCommand(menu::kSystemQuit);
  EXPECT_EQ(w.state.run.quitRequest, 1);
  EXPECT_EQ(platform::MessageBoxLog().size(), boxes);  // no question
  platform::Shutdown();
}
