// The player's own file and folder dialog, drawn over its picture in the look
// of the classic desktop: a title bar, the current folder, a scrolling list
// of its sub-folders (and of the files that match the pattern), a name box
// when saving, and OK / Cancel. The panel is the whole dialog short of the
// event loop: it lists folders, takes keys, characters, clicks, the wheel
// and the joystick, lays itself out and paints; DialogLoop.h runs the modal
// loop around it for every back end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/System.h"
#include "platform/Types.h"
#include "platform/backends/MessageBoxPanel.h"

namespace platform::detail {

struct FileDialogEntry {
  std::string name;  // UTF-8, as on disk; ".." for the parent folder
  bool folder = false;
  friend bool operator==(const FileDialogEntry&, const FileDialogEntry&) = default;
};

// What the dialog lists in a folder: "..", unless it is the root, then the
// sub-folders, then (withFiles) the regular files whose name matches one of
// the ';'-separated wildcard patterns, ignoring ASCII case. Hidden names
// (a leading '.') are left out. Folders and files are each sorted by name,
// ignoring ASCII case. Nullopt when the folder cannot be read.
[[nodiscard]] std::optional<std::vector<FileDialogEntry>> ListDialogFolder(
    const std::string& folder, std::string_view pattern, bool withFiles);

// The nearest folder that exists at or above path, made absolute against the
// current directory and cleaned of ".", ".." and doubled slashes; "/" at worst.
std::string ExistingFolderFor(const std::string& path);

// Turns joystick readings into the keys they stand for: up and down (held:
// repeated), left and right (Shift+Tab and Tab), confirm (Enter) and cancel
// (Escape). Buttons act when pressed, not while held, so a button still down
// from the game opens nothing.
class JoystickKeys {
 public:
  static constexpr uint32_t kRepeatDelayMs = 400;
  static constexpr uint32_t kRepeatMs = 120;
  // Keys for a reading at a time in ms: virtual-key codes, VK_TAB with
  // shift set for left.
  struct Press {
    int vk = 0;
    bool shift = false;
    friend bool operator==(const Press&, const Press&) = default;
  };
  std::vector<Press> Read(const JoystickState& state, uint32_t now);

 private:
  bool first_ = true;
  int direction_ = 0;  // the key of the held direction, 0 for none
  uint32_t nextRepeat_ = 0;
  bool confirm_ = false;
  bool cancel_ = false;
};

class FileDialogPanel {
 public:
  enum class Focus { List, Name, Ok, Cancel };
  enum class State { Open, Accepted, Cancelled };

  // Lists the starting folder (the nearest existing one for the request's
  // initial folder, the current directory without one).
  explicit FileDialogPanel(const FileDialogRequest& request);

  // ---- input ----
  // Keys: Up/Down/PageUp/PageDown/Home/End move in the list, Enter opens a
  // folder or accepts, Backspace goes up a folder (in the name box: deletes),
  // Escape cancels, Tab and Shift+Tab move between the parts, Left/Right move
  // between the buttons (in the name box: the caret).
  void Key(int vk, bool shift = false);
  // A typed character (a Unicode code point): into the name box when saving;
  // otherwise a letter or digit selects the next entry that starts with it.
  void Char(uint32_t codePoint);
  void MouseDown(Point p, bool doubleClick = false);
  void MouseUp(Point p);
  // Drags the scroll bar's thumb while the button is held on it.
  void MouseMove(Point p);
  // Wheel notches: positive scrolls towards the top.
  void Wheel(int notches);
  // A whole native path given for the dialog (a headless run's "dialog
  // PATH"): the list shows its folder when that can be read, and the next
  // OK takes the path as it stands; a save over an existing file asks first.
  void TypePath(const std::string& path);

  // ---- state ----
  State GetState() const { return state_; }
  // The chosen native path once accepted.
  const std::optional<std::string>& Result() const { return result_; }
  const std::string& Folder() const { return folder_; }
  const std::vector<FileDialogEntry>& Entries() const { return entries_; }
  // For a file entry: its date and time of last change ("2026-12-19 01:14",
  // local time) and the request's line about it (CP932); "" for folders.
  const std::string& When(int index) const;
  const std::string& Detail(int index) const;
  int Selected() const { return selected_; }  // -1 for none
  int TopRow() const { return top_; }
  Focus GetFocus() const { return focus_; }
  // The name box (UTF-8, save mode). It starts with a free name of the
  // folder ("save01.sav"), shown selected: typing replaces it.
  const std::string& Name() const { return name_; }
  bool NameIsSuggestion() const { return suggested_; }
  size_t Caret() const { return caret_; }
  // A question over the dialog (overwrite an existing file?), when one is up.
  const std::optional<MessageBoxPanel>& Question() const { return question_; }
  const std::string& Note() const { return note_; }  // CP932, the status line
  int VisibleRows() const;

  // ---- layout (display coordinates) ----
  struct Layout {
    Rect frame, titleBar;
    Rect folderLabel, folderBox;
    Rect list, scrollBar, scrollUp, scrollDown, scrollTrack, scrollThumb;
    Rect nameLabel, nameBox;  // empty unless saving
    Rect patternLabel;        // empty in folder mode
    Rect note;
    Rect ok, cancel;
  };
  const Layout& GetLayout() const { return layout_; }
  // The list row (index into Entries()) under a point, -1 for none.
  int EntryAt(Point p) const;
  // The scroll bar's thumb; empty while every entry fits.
  Rect Thumb() const;

  // Paints the dialog into a 640x480 frame of 0x00RRGGBB pixels.
  void Paint(std::vector<uint32_t>& frame) const;

  // Re-reads the current folder (keeps the selection by name).
  void Refresh();

 private:
  bool Enter(const std::string& folder);  // lists a folder; false when unreadable
  void Activate();                        // Enter in the list
  void Accept();                          // OK
  void AcceptName();
  void Finish(const std::string& path);
  void Select(int index);
  void ScrollTo(int top);
  void CycleFocus(bool backwards);
  void AnswerQuestion(int id);
  void LayOut();
  std::string DefaultExtension() const;
  void Suggest();  // a free name in the name box, selected

  FileDialogRequest request_;
  std::string title_;  // CP932
  std::string folder_;
  std::vector<FileDialogEntry> entries_;
  struct FileFacts {
    int64_t modified = 0;  // seconds since the epoch; 0 unknown
    std::string when;
    std::string detail;
  };
  std::vector<FileFacts> facts_;  // one per entry
  int selected_ = -1;
  int top_ = 0;
  Focus focus_ = Focus::List;
  std::string name_;
  size_t caret_ = 0;
  bool suggested_ = false;  // the name is our suggestion; typing replaces it
  std::string note_;
  State state_ = State::Open;
  std::optional<std::string> result_;
  std::optional<MessageBoxPanel> question_;
  std::string pendingPath_;  // what the question is about
  std::optional<std::string> typedPath_;
  int pressed_ = -1;     // 0 OK, 1 Cancel held down by the mouse
  int dragOffset_ = -1;  // where the thumb was taken, -1 when not dragged
  int questionPressedIndex_ = -1;
  Layout layout_;
};

}  // namespace platform::detail
