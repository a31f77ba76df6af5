/*
 * Shows the launcher in a window and pumps messages until a game is chosen, the player quits or
 * the run ends. RunLauncher owns a LauncherPage, which turns keys, clicks and polled controller
 * readings into calls on its Launcher; Act carries out the Action that comes back, while the wheel
 * only scrolls. The page is a child filling a Frame, which passes its keys on and turns closing
 * into Quit. Painting, hit testing and scrolling share top_, the first row shown, and done_ and
 * chosen_ carry the outcome back to the loop.
 */
#include "game/app/LauncherWindow.h"

#include <algorithm>
#include <memory>

#include "game/app/Launcher.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Keys.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Window.h"

namespace app {

namespace {

using platform::Rect;
using platform::Rgb;

constexpr int kListTop = 72;
// The height includes a gap of 4 below each box, so 36 are filled. OnPaint and RowAt both rely on
// this split and must change together.
constexpr int kRowHeight = 40;
// Launcher::Key pages by the same number, so PageUp and PageDown move by one screenful.
constexpr int kVisibleRows = 8;
constexpr uintptr_t kJoystickTimer = 1;
constexpr int kListLeft = 40;
constexpr int kListRight = platform::kDisplayWidth - 40;

const Rgb kBackground{24, 32, 52};
const Rgb kRowFill{36, 46, 72};
const Rgb kChosenFill{58, 96, 200};
const Rgb kInk{240, 240, 240};
const Rgb kDim{150, 160, 185};
const Rgb kWarn{255, 190, 120};

// "ゲームを選んでください"
constexpr char kLauncherChoose[] =
    "\x83\x51\x81\x5b\x83\x80\x82\xf0\x91\x49\x82\xf1\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2";
// "+  ゲームのフォルダを追加..."
constexpr char kLauncherAdd[] =
    "+  "
    "\x83\x51\x81\x5b\x83\x80\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0\x92\xc7\x89\xc1...";
// "Enter かクリック: 遊ぶ     Delete: 一覧から外す     Esc: 終わる"
constexpr char kLauncherHint[] =
    "Enter \x82\xa9\x83\x4e\x83\x8a\x83\x62\x83\x4e: \x97\x56\x82\xd4     Delete: "
    "\x88\xea\x97\x97\x82\xa9\x82\xe7\x8a\x4f\x82\xb7     Esc: \x8f\x49\x82\xed\x82\xe9";
// "ゲームがまだありません。kivora-setup でインストールするか、ゲームのフォルダを追加してください。"
constexpr char kLauncherEmpty[] =
    "\x83\x51\x81\x5b\x83\x80\x82\xaa\x82\xdc\x82\xbe\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\x81\x42kivora-setup \x82\xc5\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xb7\x82\xe9"
    "\x82\xa9\x81\x41\x83\x51\x81\x5b\x83\x80\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xf0"
    "\x92\xc7\x89\xc1\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// "ゲームフォルダの選択"
constexpr char kLauncherPickTitle[] =
    "\x83\x51\x81\x5b\x83\x80\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xcc\x91\x49\x91\xf0";

// The tail of a long path, shown as "...tail" so that it fits.
std::string FitLeft(const platform::Font& font, const std::string& cp932, int width) {
  if (font.MeasureWidth(cp932) <= width) return cp932;
  size_t pos = 0;
  while (pos < cp932.size()) {
    // Advancing by whole CP932 characters keeps a two-byte character from being cut in half, and
    // the minimum of 1 makes sure the loop moves on. With room for six equally wide characters,
    // "/home/abc" becomes "...abc".
    pos += std::max<size_t>(1, platform::Cp932CharLength(cp932, pos));
    std::string shown = "..." + cp932.substr(pos);
    if (font.MeasureWidth(shown) <= width) return shown;
  }
  // Reached when not even the dots fit.
  return "...";
}

class LauncherPage : public platform::Window {
 public:
  explicit LauncherPage(const std::string& settingsFile)
      : launcher_(settingsFile, InstalledGamesFolder(), MenuEntriesFolder()) {
    nameFont_ = platform::Font::Create(platform::FontSpec{-16, 700, ""});
    smallFont_ = platform::Font::Create(platform::FontSpec{-12, 400, ""});
    titleFont_ = platform::Font::Create(platform::FontSpec{-24, 700, ""});
  }
  ~LauncherPage() override {
    // The provider's lambda holds this page, so it is cleared before anything is torn down. The
    // child window then goes before the frame that contains it.
    platform::SetStateProvider(nullptr);
    if (IsCreated()) Destroy();
    frame_.Destroy();
  }

  bool Open() {
    const Rect all{0, 0, platform::kDisplayWidth, platform::kDisplayHeight};
    const uint32_t frameStyle = platform::WS_PICTURE | platform::WS_CAPTION | platform::WS_SYSMENU |
                                platform::WS_MINIMIZEBOX | platform::WS_CLIPCHILDREN |
                                platform::WS_VISIBLE;
    // The frame must exist first, as it is the page's parent. After a failure the destructor
    // cleans up whatever was created.
    if (!frame_.Create(nullptr, all, frameStyle, "Kivora")) return false;
    if (!Create(&frame_, all, platform::WS_CHILD | platform::WS_VISIBLE)) return false;
    SetFocus();
    // The controller is read as the game reads it, by polling.
    SetTimer(kJoystickTimer, 50);
    platform::SetStateProvider([this](platform::Json& state) { Describe(state); });
    return true;
  }

  bool Done() const { return done_; }
  const std::optional<std::string>& Chosen() const { return chosen_; }
  void Quit() { done_ = true; }

  intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
    switch (msg) {
      case platform::WM_KEYDOWN:
        // Act is called even for Action::None, because the key may have moved the selection, and
        // Act scrolls and repaints.
        Act(launcher_.Key(static_cast<int>(wparam)));
        return 0;
      case platform::WM_LBUTTONDOWN:
      // The second press of a quick pair arrives as a double click and is treated as a click like
      // the first.
      case platform::WM_LBUTTONDBLCLK:
        Act(launcher_.Click(RowAt(platform::LParamX(lparam), platform::LParamY(lparam))));
        return 0;
      case platform::WM_TIMER: {
        platform::JoystickState state;
        if (wparam == kJoystickTimer && platform::ReadJoystick(state)) {
          const int before = launcher_.Selected();
          const Launcher::Action action = launcher_.Joystick(state);
          // Act runs only when the reading changed something. The timer keeps firing, and calling
          // Act each time would pull top_ back to the selected row and undo scrolling by the
          // wheel.
          if (action != Launcher::Action::None || launcher_.Selected() != before) Act(action);
        }
        return 0;
      }
      case platform::WM_MOUSEWHEEL: {
        // The low 16 bits are signed: 0xFFFF is -1 and scrolls down one row.
        const int notches = static_cast<int16_t>(wparam & 0xFFFF);
        // With 10 games there are 11 rows, so top_ goes up to 3; with 8 rows or fewer it stays 0.
        // The selection does not move and may leave the view.
        top_ = std::clamp(top_ - notches, 0, std::max(0, launcher_.Rows() - kVisibleRows));
        Invalidate();
        return 0;
      }
      default:
        return DefWindowProc(msg, wparam, lparam);
    }
  }

 protected:
  void OnPaint(platform::Canvas& c, const Rect&) override {
    c.FillRgb(ClientRect(), kBackground);
    // DT_NOPREFIX keeps an & in a game's name or path as an ordinary character.
    const uint32_t line =
        platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX;
    Rect title{kListLeft, 14, kListRight, 46};
    platform::DrawText(c, *titleFont_, "Kivora", title, line, kInk);
    Rect sub{kListLeft + 110, 20, kListRight, 46};
    platform::DrawText(c, *smallFont_,
                       launcher_.Games().empty() ? std::string() : platform::Tr(kLauncherChoose),
                       sub, line, kDim);

    const auto& games = launcher_.Games();
    for (int r = 0; r < kVisibleRows; ++r) {
      const int row = top_ + r;
      if (row >= launcher_.Rows()) break;
      // The slot r sets the position and row sets the content: slot 1 spans 112 to 148 whatever
      // top_ is.
      const Rect box{kListLeft, kListTop + r * kRowHeight, kListRight,
                     kListTop + (r + 1) * kRowHeight - 4};
      const bool chosen = row == launcher_.Selected();
      c.FillRgb(box, chosen ? kChosenFill : kRowFill);
      const int textLeft = box.left + 12, textRight = box.right - 12;
      // This must be tested before games is indexed, since the add row lies one past its end.
      if (row == launcher_.AddRow()) {
        Rect t{textLeft, box.top, textRight, box.bottom};
        platform::DrawText(c, *nameFont_, platform::Tr(kLauncherAdd), t, line,
                           chosen ? kInk : kDim);
        continue;
      }
      const LauncherGame& g = games[static_cast<size_t>(row)];
      Rect name{textLeft, box.top + 2, textRight, box.top + 20};
      platform::DrawText(c, *nameFont_, g.name, name, line, kInk);
      Rect folder{textLeft, box.top + 20, textRight, box.bottom - 1};
      // The path is cut from the left because its end tells game folders apart. It is converted
      // first, as FitLeft steps through CP932 text.
      const std::string shown =
          FitLeft(*smallFont_, platform::Utf8ToCp932(g.folder), folder.Width());
      platform::DrawText(c, *smallFont_, shown, folder, line, chosen ? kInk : kDim);
    }
    if (launcher_.Rows() > kVisibleRows) {
      // Where the rows shown stand among all of them.
      const int trackTop = kListTop, trackBottom = kListTop + kVisibleRows * kRowHeight - 4;
      // The bar's height is the share of rows shown, but at least 12 so that it stays visible. For
      // 16 rows the track is 316 high and the bar 158; at top_ 8 it starts at 72 + 158 = 230 and
      // ends at 388, the track's bottom.
      const int h = std::max(12, (trackBottom - trackTop) * kVisibleRows / launcher_.Rows());
      const int y = trackTop + (trackBottom - trackTop - h) * top_ /
                                   std::max(1, launcher_.Rows() - kVisibleRows);
      c.FillRgb({kListRight + 8, trackTop, kListRight + 12, trackBottom}, kRowFill);
      c.FillRgb({kListRight + 8, y, kListRight + 12, y + h}, kDim);
    }

    std::string note = launcher_.Note();
    // A note from the Launcher takes precedence; the hint for an empty list fills in only when
    // there is none, and is drawn dim instead of in the warning colour.
    if (note.empty() && games.empty()) note = platform::Tr(kLauncherEmpty);
    if (!note.empty()) {
      // Just under the rows shown.
      const int noteTop = kListTop + std::min(launcher_.Rows(), kVisibleRows) * kRowHeight + 8;
      Rect n{kListLeft, noteTop, kListRight, noteTop + 36};
      platform::DrawText(c, *smallFont_, note, n,
                         platform::DT_LEFT | platform::DT_WORDBREAK | platform::DT_NOPREFIX,
                         launcher_.Note().empty() ? kDim : kWarn);
    }
    Rect hint{kListLeft, platform::kDisplayHeight - 34, kListRight, platform::kDisplayHeight - 10};
    platform::DrawText(c, *smallFont_, platform::Tr(kLauncherHint), hint, line, kDim);
  }

 private:
  // The program window: closing it ends the launcher.
  class Frame : public platform::Window {
   public:
    explicit Frame(LauncherPage& page) : page_(page) {}
    intptr_t WindowProc(uint32_t msg, uintptr_t wparam, intptr_t lparam) override {
      // Keys that reach the frame rather than the page still work the list.
      if (msg == platform::WM_KEYDOWN) return platform::SendMessage(&page_, msg, wparam, lparam);
      return DefWindowProc(msg, wparam, lparam);
    }

   protected:
    bool OnClose() override {
      // Closing only marks the page as done. The loop in RunLauncher then ends, and the page's
      // destructor destroys the frame.
      page_.Quit();
      return false;
    }

   private:
    LauncherPage& page_;
  };

  int RowAt(int x, int y) const {
    // The test against kListTop has to come before the division, which rounds toward zero: y = 60
    // would give -12 / 40 = 0 and hit the first row.
    if (x < kListLeft || x >= kListRight || y < kListTop) return -1;
    const int r = (y - kListTop) / kRowHeight;
    // The gap between boxes belongs to no row: y = 150 is 78 below the top, slot 1 with remainder
    // 38, and gives -1.
    if (r >= kVisibleRows || (y - kListTop) % kRowHeight >= kRowHeight - 4) return -1;
    const int row = top_ + r;
    return row < launcher_.Rows() ? row : -1;
  }

  void Act(Launcher::Action action) {
    switch (action) {
      case Launcher::Action::Start:
        chosen_ = launcher_.Chosen();
        // An empty folder does not end the launcher; the list stays open.
        done_ = !chosen_->empty();
        break;
      case Launcher::Action::PickFolder: {
        platform::FileDialogRequest request;
        request.folder = true;
        request.initialFolder = launcher_.PickerStart();
        request.title = platform::Tr(kLauncherPickTitle);
        // A cancelled dialog changes nothing. The result of AddFolder is not needed, since the
        // note and the selection already show it.
        if (std::optional<std::string> folder = platform::FileDialog(this, request))
          launcher_.AddFolder(*folder);
        break;
      }
      case Launcher::Action::Quit:
        done_ = true;
        break;
      case Launcher::Action::None:
        break;
    }
    // The chosen row stays in view.
    const int sel = launcher_.Selected();
    if (sel < top_) top_ = sel;
    // Scrolls just far enough: with top_ 0 and row 9 selected, top_ becomes 2 and rows 2 to 9
    // show.
    if (sel >= top_ + kVisibleRows) top_ = sel - kVisibleRows + 1;
    Invalidate();
  }

  void Describe(platform::Json& state) const {
    platform::Json launcher = platform::Json::MakeObject();
    platform::Json games = platform::Json::MakeArray();
    for (const LauncherGame& g : launcher_.Games()) {
      platform::Json game = platform::Json::MakeObject();
      // Names and the note are converted from CP932 for the state; the folder is stored as it is,
      // being UTF-8 already.
      game.Set("name", platform::Cp932ToUtf8(g.name));
      game.Set("folder", g.folder);
      game.Set("added", g.added);
      games.Push(std::move(game));
    }
    launcher.Set("games", std::move(games));
    launcher.Set("selected", launcher_.Selected());
    launcher.Set("note", platform::Cp932ToUtf8(launcher_.Note()));
    state.Set("launcher", std::move(launcher));
  }

  // Frame's constructor only stores the reference, so it does not touch page members that are not
  // built yet.
  Frame frame_{*this};
  Launcher launcher_;
  std::shared_ptr<platform::Font> nameFont_, smallFont_, titleFont_;
  int top_ = 0;
  bool done_ = false;
  // Stays unset unless Start was returned, which is how RunLauncher tells quitting from choosing.
  std::optional<std::string> chosen_;
};

}  // namespace

std::optional<std::string> RunLauncher(const std::string& settingsFile) {
  // The launcher shows in the mode the game would start in.
  platform::SetFullscreen(!platform::CurrentOptions().forceWindow);
  LauncherPage page(settingsFile);
  if (!page.Open()) {
    platform::Log("kivora: the launcher window could not be created");
    return std::nullopt;
  }
  platform::Message message;
  while (!page.Done()) {
    // Waiting messages are handled one at a time, and Done is checked again after each, so nothing
    // more is dispatched once a choice is made.
    if (platform::PeekMessage(message, nullptr, 0, 0, true)) {
      // The run ends here (the script's quit, --until): no game follows.
      // Its exit files show the launcher as it was.
      if (message.id == platform::WM_QUIT) {
        platform::FinishRun();
        return std::nullopt;
      }
      platform::DispatchMessage(message);
    } else {
      // Sleeps until something arrives instead of spinning; the controller timer also wakes it.
      platform::WaitMessage();
    }
  }
  // Escape and closing the window end here. No game follows, so the run is finished before
  // returning.
  if (!page.Chosen() || page.Chosen()->empty()) {
    platform::FinishRun();
    return std::nullopt;
  }
  // The folder is copied out before page is destroyed, so the launcher's windows are gone when the
  // caller gets it.
  return page.Chosen();
}

}  // namespace app
