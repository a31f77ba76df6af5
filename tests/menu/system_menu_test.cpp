// The system menu's commands over a field world, with the headless back end
// answering the file dialogs from its script: save, a cancelled save, a save
// that cannot be written, load, quit and the screen-mode switch; and the
// version box drawn over the game window.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "game/menu/SystemMenu.h"
#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/backends/DialogLoop.h"
#include "tests/field/FieldWorld.h"
#include "tests/platform/window_fake_backend.h"
#include "tests/ui/ToolkitFixture.h"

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
      // Asked to replace the file: yes; anything else: cancel.
      platform::detail::PostPanelClick(panel.Question() ? panel.Question()->buttons[0].rect
                                                        : panel.GetLayout().cancel);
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

namespace {

class VersionBoxTest : public uitest::ToolkitTest {
 protected:
  // The pixels of the box's client area as the display shows them.
  static bool AnyPixel(const menu::VersionBox& box, const platform::Rect& r,
                       platform::CanvasPixel p) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (box.GetCanvas().At(x, y) == p) return true;
    return false;
  }
  static int Inked(const menu::VersionBox& box, const platform::Rect& r) {
    const platform::CanvasPixel face =
        platform::RgbPixel(platform::GetSysColor(platform::SysColor::Menu));
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += box.GetCanvas().At(x, y) != face;
    return n;
  }
};

}  // namespace

TEST_F(VersionBoxTest, ACaptionlessPopupThatOkCloses) {
  World w;
  w.AddMap(1, 20, 20);
  ASSERT_TRUE(w.Start(1, 4, 4));
  RecordingMenuServices services;
  std::unique_ptr<menu::VersionBox> box;
  menu::SystemMenuParts parts{w.state, w.data, game_.get(), services, w.field.get()};
  parts.toolkit = toolkit_.get();
  parts.versionBox = &box;
  const size_t boxes = platform::MessageBoxLog().size();

  menu::SystemMenu(parts).OnSystemCommand(menu::kSystemVersion);
  Pump();
  EXPECT_EQ(services.ended, 1);
  EXPECT_EQ(platform::MessageBoxLog().size(), boxes);  // no message box
  ASSERT_TRUE(box);
  EXPECT_TRUE(w.state.run.scriptRunning);  // the field stands still
  // A popup of the game window with a dialog frame and no caption bar.
  EXPECT_EQ(box->Parent(), game_.get());
  EXPECT_TRUE(box->IsVisible());
  EXPECT_NE(box->Style() & platform::WS_POPUP, 0u);
  EXPECT_NE(box->Style() & platform::WS_DLGFRAME, 0u);
  EXPECT_NE(box->Style() & platform::WS_CAPTION, platform::WS_CAPTION);
  EXPECT_EQ(box->ClientRect().Width(), menu::VersionBox::kWidth);
  EXPECT_EQ(box->ClientRect().Height(), menu::VersionBox::kHeight);
  EXPECT_EQ(box->Label(), "Version");
  EXPECT_EQ(box->ProductText(), std::string("Kivora ") + KIVORA_VERSION);
  EXPECT_FALSE(box->AboutText().empty());
  ASSERT_NE(box->OkButton(), nullptr);
  EXPECT_EQ(box->OkButton()->Caption(), "OK");
  // Drawn: the icon's night blue and gold, and ink in each text's place.
  EXPECT_TRUE(AnyPixel(*box, menu::VersionBox::kIconRect, 0xFF1A2A6Cu));
  EXPECT_TRUE(AnyPixel(*box, menu::VersionBox::kIconRect, 0xFFE0B040u));
  EXPECT_GT(Inked(*box, menu::VersionBox::kLabelRect), 20);
  EXPECT_GT(Inked(*box, menu::VersionBox::kProductRect), 20);
  EXPECT_GT(Inked(*box, menu::VersionBox::kAboutRect), 20);
  // The label stands in the middle, clear of the icon beside it.
  const platform::Rect left{menu::VersionBox::kIconRect.right + 4, menu::VersionBox::kLabelRect.top,
                            menu::VersionBox::kWidth / 3, menu::VersionBox::kLabelRect.bottom};
  EXPECT_EQ(Inked(*box, left), 0);

  // A second request keeps the one box.
  menu::VersionBox* first = box.get();
  menu::SystemMenu(parts).ShowVersionBox();
  EXPECT_EQ(box.get(), first);

  // "OK" posts the close request to the game window, which closes the box.
  Click(box->OkButton()->ClientToDisplay({10, 10}));
  ASSERT_EQ(game_->Take(menu::kVersionBoxCloseMessage).size(), 1u);
  EXPECT_EQ(game_->Take(menu::kVersionBoxCloseMessage)[0].wparam, menu::kVersionBoxClose);
  EXPECT_TRUE(box);  // the box stays until the game window closes it
  menu::SystemMenu(parts).CloseVersionBox();
  EXPECT_FALSE(box);
  EXPECT_FALSE(w.state.run.scriptRunning);
  EXPECT_TRUE(game_->HasFocus());

  // With the keyboard: Enter while the box is up asks to close it too.
  game_->received.clear();
  menu::SystemMenu(parts).ShowVersionBox();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->HasFocus());
  platform::detail::InputKey(platform::VK_RETURN, true);
  platform::detail::InputKey(platform::VK_RETURN, false);
  Pump();
  EXPECT_EQ(game_->Take(menu::kVersionBoxCloseMessage).size(), 1u);
  menu::SystemMenu(parts).CloseVersionBox();
  EXPECT_FALSE(box);
}
