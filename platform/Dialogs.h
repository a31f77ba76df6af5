// Message boxes and file dialogs. Texts are CP932, as the game has them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Window;

// MessageBox types and results (Win32 values).
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
constexpr unsigned MB_ICONSTOP = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal message box and returns the button chosen. Every box is also
// recorded (caption and text in UTF-8) for the state dump and the log. The
// box is drawn by the player itself over its picture (with our Japanese
// font, in either screen mode) and waits for a key, a click or the
// controller; in a headless run the input script's answer ("answer yes")
// presses its button, and without a scripted answer the first one.
int MessageBox(Window* owner, std::string_view cp932Text, std::string_view cp932Caption,
               unsigned type);

struct MessageBoxRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};
const std::vector<MessageBoxRecord>& MessageBoxLog();

// File dialogs: the result is a native path, nullopt on cancel.
struct FileDialogRequest {
  bool save = false;          // save dialog (else open)
  bool folder = false;        // choose a folder
  std::string initialFolder;  // native path
  std::string pattern;        // "*.sav"
  std::string title;          // CP932
  // A short line about a file listed (CP932, "" for none), given its native
  // path; each file row shows it after the file's date and time.
  std::function<std::string(const std::string& path)> describe;
  // The list starts on the newest file of the folder (a load dialog).
  bool startOnNewest = false;
};
std::optional<std::string> FileDialog(Window* owner, const FileDialogRequest& request);

}  // namespace platform
