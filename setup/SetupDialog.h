// The installer's one page and all of its work. The page's controls are kept
// here as plain state (text, shown, enabled, ticked); a front end (the window
// or the batch runner) shows them and answers the questions the page asks
// through SetupHost. Everything the installer does happens in OnNext.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Archive.h"
#include "setup/MenuEntry.h"

namespace setup {

// Control ids of the page.
enum ControlId : int {
  kCancelButton = 2,
  kDestBox = 101,
  kBackButton = 102,
  kNextButton = 103,
  kBrowseButton = 104,
  kOkButton = 105,
  kRegisterOnlyBox = 106,
  kMessageLine = 110,
  kDestLabel = 111,
  kStatusLine = 112,
  kFolderLine = 113,  // where the game went, on the finished page (ours)
  kNoticeLine = 114,  // what is left to do, on the finished page (ours)
};

struct ControlState {
  std::string text;  // CP932; the destination box holds a native (UTF-8) path
  bool visible = true;
  bool enabled = true;
  bool checked = false;
};

enum class SourceKind : int32_t { PlainFiles = 0, SplitArchive = 1, SingleArchive = 2 };

// What is in the drive: the folder the medium shows and its volume label.
struct DiskInDrive {
  std::string folder;
  std::optional<std::string> label;
};

// Where the installer reads and writes. DefaultEnvironment() gives the real
// places; tests point them at temporary folders and swap disks through
// currentDisk.
struct SetupEnvironment {
  std::string sourceFolder;  // the folder of kivora-setup: the medium
  std::string dataHome;      // $XDG_DATA_HOME
  std::string configHome;    // $XDG_CONFIG_HOME
  std::string tempFolder;    // where the private folder for a joined archive is made
  std::string gameProgram;   // the player the menu entry starts, full path; "" = none found
  // The medium in the drive now; unset = sourceFolder with its volume label.
  std::function<DiskInDrive()> currentDisk;
};
SetupEnvironment DefaultEnvironment();

class SetupHost {
 public:
  virtual ~SetupHost() = default;
  // A message box; returns the platform's IDOK, IDCANCEL, IDRETRY ...
  virtual int ShowMessage(std::string_view cp932Text, std::string_view cp932Caption,
                          unsigned type) = 0;
  virtual void ControlChanged(int /*id*/) {}
  virtual void SetWaitCursor(bool /*wait*/) {}
  // Lets time pass while window messages are handled.
  virtual void WaitHandlingMessages(uint32_t /*ms*/) {}
  // The folder picker; nullopt when cancelled or not available.
  virtual std::optional<std::string> PickFolder(const std::string& /*initial*/) {
    return std::nullopt;
  }
  // Closes the page: Setup ends.
  virtual void ClosePage() {}
};

// How one press of "Next>" ended.
enum class NextResult {
  DestinationFailed,  // the destination could not be written; the page waits for another try
  DiskCancelled,      // the disk prompt was cancelled
  NextDisk,           // a part was joined; the next disk is wanted
  Finished,           // installed (or registered); only "OK" is left
  Failed,             // the archive could not be unpacked; only "OK" is left
};

// The place SETUP.INI is written (our stand-in for the Windows folder).
std::string SetupIniPath(const SetupEnvironment& env);
MenuLocations MenuLocationsFor(const SetupEnvironment& env);

// Appends name to path with one separator between them.
std::string JoinPath(std::string_view path, std::string_view name);

// One file of an archive as it was read: a part of a split archive in disk
// order, or the one archive.
struct ArchivePart {
  std::string name;   // CP932, as on the medium
  uint64_t size = 0;  // bytes it added; 0 when it could not be read
};

// The Japanese lines (CP932) that say what of an archive that did not read
// is damaged: the part that holds the fault when that is known, the file of
// the archive it hit, or where the data stop.
std::string DescribeDamage(const platform::ArchiveCheck& check,
                           const std::vector<ArchivePart>& parts, bool split);

class SetupDialog {
 public:
  SetupDialog(SetupEnvironment env, SetupHost& host);
  ~SetupDialog();  // removes the private folder of a joined archive
  SetupDialog(const SetupDialog&) = delete;
  SetupDialog& operator=(const SetupDialog&) = delete;

  // Page set-up. False when no game data lies next to Setup: the message was
  // shown and Setup must end.
  bool FindSourceData();
  NextResult OnNext();
  void OnBack();
  void OnBrowse();
  void OnOk();
  void OnCancel();

  // The user's edits.
  void SetDestinationText(const std::string& nativePath);
  void SetRegisterOnly(bool ticked);

  const ControlState& Control(int id) const;
  const std::string& GameName() const { return gameName_; }
  SourceKind Kind() const { return kind_; }
  int DiskNumber() const { return diskNumber_; }
  bool FilesReady() const { return filesReady_; }
  bool DestinationVerified() const { return destinationVerified_; }
  const std::string& Destination() const { return destination_; }
  // The .desktop file written by the last registration ("" when none).
  const std::string& MenuEntryPath() const { return menuEntryPath_; }
  const std::string& LastError() const { return lastError_; }
  // True when no menu entry was made because no player was found.
  bool PlayerMissing() const { return playerMissing_; }
  // The parts joined so far, in disk order.
  const std::vector<ArchivePart>& JoinedParts() const { return parts_; }

  // True when the disk in the drive now is the one the next press wants.
  bool RightDiskInDrive() const { return IsRightDisk(CurrentDisk()); }

  // The steps of a press, reachable for tests.
  bool TestDestination();
  bool IsRightDisk(const DiskInDrive& disk) const;
  bool JoinPart(const DiskInDrive& disk);
  bool IsLastDisk(const DiskInDrive& disk) const;
  bool ExtractArchive();
  void CopyGameFiles();
  bool RegisterStartMenu(const std::string& targetFolder);

 private:
  DiskInDrive CurrentDisk() const;
  std::string PartName(int disk) const;
  std::string JoinedArchivePath() const;
  void RemoveJoinFolder();
  void RemoveCreatedFolders();
  void Set(int id, const std::function<void(ControlState&)>& change);
  void SetText(int id, std::string text);
  void Show(int id, bool visible);
  void Enable(int id, bool enabled);
  void Finish(const char* status, const std::string& folderLine = {});

  SetupEnvironment env_;
  SetupHost& host_;
  std::map<int, ControlState> controls_;
  std::string gameName_;
  std::string sourceFile_;  // the data file found (CP932 name)
  std::string partBase_;    // the split archive's name without ".001"
  SourceKind kind_ = SourceKind::PlainFiles;
  int diskNumber_ = 1;
  bool filesReady_ = false;
  bool destinationVerified_ = false;
  std::string destination_;                  // verified destination, native, ending in '/'
  std::string joinFolder_;                   // private folder holding the joined archive
  std::vector<std::string> createdFolders_;  // made for the destination, deepest first
  std::vector<ArchivePart> parts_;
  std::string damage_;  // CP932 lines on what of the archive is damaged
  std::string menuEntryPath_;
  std::string lastError_;
  bool playerMissing_ = false;
};

}  // namespace setup
