// The installer page: finding the game data, testing the destination,
// joining a split archive disk by disk, unpacking or copying, and making the
// menu entry.
#include "setup/SetupDialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Translation.h"
#include "setup/PlayerProgram.h"
#include "setup/SetupTexts.h"
#include "setup/VolumeLabel.h"

namespace setup {

namespace {

// Fills the "%s" and "%d" of a CP932 format in order ('%' is never a trail
// byte). Values are put in as they are: a '%' in a file name stays.
// Formats a text of the page in the player's language.
std::string Format(std::string_view untranslated, std::initializer_list<std::string_view> values) {
  const std::string format = platform::Tr(untranslated);
  std::string out;
  auto next = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}
std::string Format(std::string_view format, std::string_view value) {
  return Format(format, {value});
}
std::string Format(std::string_view format, int value) {
  const std::string number = std::to_string(value);
  return Format(format, {std::string_view(number)});
}

// A CP932 name as a native (UTF-8) name; names that came from disk without a
// CP932 form are already native bytes.
std::string NativeName(const std::string& cp932) {
  return platform::Cp932ToUtf8Strict(cp932).value_or(cp932);
}
std::string IniPath(const std::string& native) {
  return platform::Utf8ToCp932Strict(native).value_or(native);
}

// The file on disk for a CP932 name that a folder listing gave or that is
// made from one. The native spelling is tried first: a name may hold a
// backslash, which the case-insensitive lookup takes for a separator.
std::optional<std::string> FindFile(const std::string& folder, const std::string& cp932Name) {
  for (const std::string& name : {NativeName(cp932Name), cp932Name}) {
    const std::string path = platform::JoinPath(folder, name);
    if (name.find('/') == std::string::npos && platform::FileExists(path)) return path;
  }
  return platform::ResolveInFolder(folder, cp932Name);
}

// The number a disk label gives: "3" for "3" or "END3", nullopt for labels
// that number no disk (a hard disk's or a stick's own name).
std::optional<std::string> LabelNumber(const std::string& label) {
  size_t b = label.find_first_not_of(' ');
  size_t e = label.find_last_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  std::string text = label.substr(b, e - b + 1);
  const size_t end = text.find("END");
  if (end != std::string::npos) text = text.substr(end + 3);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return text;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Copies everything from one open file to the end of another.
bool CopyData(int in, int out) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Copies one file through a temporary file beside the target, so that a
// failed copy never leaves half a file under the real name. The copy gets
// plain read-write permissions whatever the source had (a CD is read-only).
bool CopyFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string tmp = to + ".kvtmpXXXXXX";
  const int out = mkstemp(tmp.data());
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = CopyData(in, out);
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(out, 0666 & ~mask) != 0) ok = false;
  if (close(out) != 0) ok = false;
  close(in);
  if (ok && rename(tmp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

// A CD audio track file as the player looks for them: "track" and a track
// number, with a sound file's extension ("track02.ogg", "Track03.FLAC").
bool IsTrackFile(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (n.rfind("track", 0) != 0) return false;
  size_t i = 5;
  int number = 0;
  while (i < n.size() && i < 8 && n[i] >= '0' && n[i] <= '9') number = number * 10 + (n[i++] - '0');
  if (i == 5 || number < 1 || number > 99) return false;
  const std::string ext = n.substr(i);
  return ext == ".ogg" || ext == ".flac" || ext == ".wav" || ext == ".mp3";
}

// The names of the game's "cd" folders (any case) in folder.
std::vector<std::string> CdFolders(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() == 2 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'd' &&
          platform::IsDirectory(platform::JoinPath(folder, name)))
        found.push_back(name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  return found;
}

uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Appends a whole file to another; on any error the target is cut back to
// its old length, so a half-read part never ends up in the joined archive.
bool AppendFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  const off_t start = lseek(out, 0, SEEK_END);
  bool ok = start >= 0 && CopyData(in, out);
  if (!ok && start >= 0 && ftruncate(out, start) != 0) ok = false;
  if (close(out) != 0) ok = false;
  close(in);
  return ok;
}

}  // namespace

SetupEnvironment DefaultEnvironment() {
  SetupEnvironment env;
  env.sourceFolder = platform::ProgramFolder();
  env.dataHome = platform::UserDataFolder();
  env.configHome = platform::UserConfigFolder();
  env.tempFolder = platform::TempFolder();
  const char* path = std::getenv("PATH");
  env.gameProgram =
      ChooseGameProgram(path ? path : "", platform::ProgramFolder(), IsOnRemovableMedium);
  return env;
}

std::string SetupIniPath(const SetupEnvironment& env) {
  return platform::JoinPath(platform::JoinPath(env.configHome, "Kivora"), "SETUP.INI");
}

MenuLocations MenuLocationsFor(const SetupEnvironment& env) {
  MenuLocations where;
  where.applications = platform::JoinPath(env.dataHome, "applications");
  where.directories = platform::JoinPath(env.dataHome, "desktop-directories");
  where.mergedMenus = platform::JoinPath(env.configHome, "menus/applications-merged");
  where.gameProgram = env.gameProgram;
  return where;
}

std::string JoinPath(std::string_view path, std::string_view name) {
  std::string out(path);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  out += name;
  return out;
}

std::string DescribeDamage(const platform::ArchiveCheck& check,
                           const std::vector<ArchivePart>& parts, bool split) {
  std::string lines;
  auto add = [&](const std::string& line) {
    if (!lines.empty()) lines += '\n';
    lines += line;
  };
  for (const ArchivePart& p : parts)
    if (p.size == 0) add(Format(text::kPartUnreadable, p.name));
  // The part that holds all of the damaged bytes, when one does; a fault in
  // a file's data may lie anywhere in it, so a file over two parts names none.
  const ArchivePart* holder = nullptr;
  const ArchivePart* last = nullptr;
  const ArchivePart* endMark = nullptr;
  std::vector<uint64_t> starts;
  uint64_t start = 0;
  for (const ArchivePart& p : parts) {
    const uint64_t end = start + p.size;
    starts.push_back(start);
    if (p.size > 0) last = &p;
    if (!holder && p.size > 0 && check.damageFrom >= start && check.damageFrom < end &&
        check.damageTo <= end)
      holder = &p;
    if (!endMark && p.size > 0 && check.endMarkAt >= start && check.endMarkAt < end) endMark = &p;
    start = end;
  }
  // Parts that seem to be out of place: those that begin between the last
  // header that read well and the fault, for a fault reached only by
  // reading on from one part into the next; around the end mark, for an
  // archive that ends before the joined data do.
  std::vector<const ArchivePart*> suspects;
  if (split && check.endsBeforeData && endMark) {
    suspects.push_back(endMark);
    if (endMark + 1 < parts.data() + parts.size()) suspects.push_back(endMark + 1);
  } else if (split && !check.endsEarly && !check.unsupported) {
    const uint64_t faultEnd =
        check.damagedEntry.empty() || check.damageTo == 0 ? check.damageFrom : check.damageTo - 1;
    for (size_t i = 0; i < parts.size(); ++i)
      if (parts[i].size > 0 && static_cast<int64_t>(starts[i]) > check.readFrom &&
          starts[i] <= faultEnd)
        suspects.push_back(&parts[i]);
  }
  if (check.endsBeforeData) {
    add(endMark ? Format(text::kArchiveEndsIn, endMark->name)
                : platform::Tr(text::kArchiveDamaged));
  } else if (check.endsEarly) {
    add(last ? Format(text::kArchiveCutShort, last->name) : platform::Tr(text::kArchiveDamaged));
    if (split) add(platform::Tr(text::kDiskMissing));
  } else if (check.unsupported && !check.damagedEntry.empty()) {
    add(Format(text::kUnsupportedMethod, check.damagedEntry));
  } else if (!check.damagedEntry.empty()) {
    add(holder ? Format(text::kEntryDamagedIn, {holder->name, check.damagedEntry})
               : Format(text::kEntryDamaged, check.damagedEntry));
  } else {
    add(holder ? Format(text::kFileDamaged, holder->name) : platform::Tr(text::kArchiveDamaged));
  }
  if (!suspects.empty()) {
    std::string names;
    for (const ArchivePart* p : suspects) {
      if (!names.empty()) names += platform::Tr(text::kListSeparator);
      names += p->name;
    }
    add(Format(text::kDiskSeemsWrong, names));
  }
  return lines;
}

SetupDialog::SetupDialog(SetupEnvironment env, SetupHost& host)
    : env_(std::move(env)), host_(host) {
  controls_[kMessageLine] = {};
  controls_[kDestLabel] = {platform::Tr(text::kDestLabel)};
  controls_[kDestBox] = {};
  controls_[kBrowseButton] = {platform::Tr(text::kBrowse)};
  controls_[kRegisterOnlyBox] = {platform::Tr(text::kRegisterOnly)};
  controls_[kBackButton] = {platform::Tr(text::kBack), true, false};
  controls_[kNextButton] = {platform::Tr(text::kNext)};
  controls_[kCancelButton] = {platform::Tr(text::kCancel)};
  controls_[kStatusLine] = {platform::Tr(text::kStatusResource), false};
  controls_[kOkButton] = {platform::Tr(text::kOk), false};
  controls_[kFolderLine] = {"", false};
  controls_[kNoticeLine] = {"", false};
}

// A run that ends before the game is in place takes back the folders it
// made for it (those still empty: nothing of the user's is removed).
SetupDialog::~SetupDialog() {
  RemoveJoinFolder();
  RemoveCreatedFolders();
}

void SetupDialog::RemoveCreatedFolders() {
  for (const std::string& folder : createdFolders_) rmdir(folder.c_str());
  createdFolders_.clear();
}

const ControlState& SetupDialog::Control(int id) const {
  static const ControlState none{};
  const auto it = controls_.find(id);
  return it == controls_.end() ? none : it->second;
}

void SetupDialog::Set(int id, const std::function<void(ControlState&)>& change) {
  change(controls_[id]);
  host_.ControlChanged(id);
}
void SetupDialog::SetText(int id, std::string text) {
  // Texts are put on the page in the player's language (a text already
  // translated, or made of translated pieces, stays as it is).
  Set(id, [&](ControlState& c) { c.text = platform::Tr(text); });
}
void SetupDialog::Show(int id, bool visible) {
  Set(id, [&](ControlState& c) { c.visible = visible; });
}
void SetupDialog::Enable(int id, bool enabled) {
  Set(id, [&](ControlState& c) { c.enabled = enabled; });
}

void SetupDialog::SetDestinationText(const std::string& nativePath) {
  SetText(kDestBox, nativePath);
}

void SetupDialog::SetRegisterOnly(bool ticked) {
  if (!Control(kRegisterOnlyBox).enabled) return;
  Set(kRegisterOnlyBox, [&](ControlState& c) { c.checked = ticked; });
}

DiskInDrive SetupDialog::CurrentDisk() const {
  if (env_.currentDisk) return env_.currentDisk();
  return {env_.sourceFolder, ReadVolumeLabel(env_.sourceFolder)};
}

std::string SetupDialog::PartName(int disk) const {
  char ext[16];
  std::snprintf(ext, sizeof ext, ".%03d", disk);
  return partBase_ + ext;
}

std::string SetupDialog::JoinedArchivePath() const {
  return joinFolder_.empty() ? std::string() : platform::JoinPath(joinFolder_, "RPGTMP.LZH");
}

void SetupDialog::RemoveJoinFolder() {
  if (joinFolder_.empty()) return;
  platform::RemoveFile(JoinedArchivePath());
  rmdir(joinFolder_.c_str());
  joinFolder_.clear();
}

bool SetupDialog::FindSourceData() {
  struct Pattern {
    const char* pattern;
    SourceKind kind;
  };
  static constexpr Pattern kPatterns[] = {{"*.001", SourceKind::SplitArchive},
                                          {"*.RPG", SourceKind::PlainFiles},
                                          {"*.LZH", SourceKind::SingleArchive}};
  gameName_.clear();
  sourceFile_.clear();
  for (const Pattern& p : kPatterns) {
    const std::vector<std::string> names = platform::ListFolder(env_.sourceFolder, p.pattern);
    if (names.empty()) continue;
    sourceFile_ = names.front();
    kind_ = p.kind;
    break;
  }
  if (sourceFile_.empty()) {
    host_.ShowMessage(platform::Tr(text::kNoData), text::kAppName, platform::MB_OK);
    return false;
  }
  gameName_ = sourceFile_.substr(0, platform::FindFirstSingleByte(sourceFile_, '.'));
  // The parts are named after the file found, so "my.game.001" goes on
  // with "my.game.002" although the game is called "my".
  partBase_ = sourceFile_.substr(0, sourceFile_.size() - 4);
  if (kind_ != SourceKind::PlainFiles) {
    Set(kRegisterOnlyBox, [](ControlState& c) {
      c.checked = false;
      c.enabled = false;
    });
  }
  filesReady_ = kind_ != SourceKind::SplitArchive;
  SetText(kDestBox,
          platform::JoinPath(platform::JoinPath(env_.dataHome, "Kivora"), NativeName(gameName_)));
  SetText(kMessageLine, Format(text::kWillInstall, gameName_));
  Enable(kBackButton, false);
  Enable(kNextButton, true);
  return true;
}

bool SetupDialog::TestDestination() {
  std::string path = Control(kDestBox).text;
  if (path == "~" || path.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home && *home) path = std::string(home) + path.substr(1);
  }
  if (path.empty()) {
    lastError_ = platform::TrUtf8("no destination folder given");
    return false;
  }
  if (path.front() != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    path = platform::JoinPath(cwd, path);
  }
  path = WithSlash(path);
  // The folders this run makes, deepest first, to be taken back should the
  // run end before the game is in place.
  std::vector<std::string> missing;
  for (std::string folder = path.substr(0, path.size() - 1);
       folder.size() > 1 && !platform::IsDirectory(folder) && !platform::FileExists(folder);
       folder = folder.substr(0, folder.rfind('/')))
    missing.push_back(folder);
  const bool made = platform::MakeDirectories(path.substr(0, path.size() - 1));
  for (const std::string& folder : missing)
    if (platform::IsDirectory(folder)) createdFolders_.push_back(folder);
  if (!made && !platform::IsDirectory(path)) {
    lastError_ = platform::FillIn(platform::TrUtf8("cannot create %s"), {path});
    RemoveCreatedFolders();
    return false;
  }
  // A probe file of a unique name: a file of the user's that happens to be
  // called like our probe is never overwritten or deleted.
  std::string probe = path + ".kivora-setup-XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    lastError_ = platform::FillIn(platform::TrUtf8("cannot write to %s"), {path});
    RemoveCreatedFolders();
    return false;
  }
  const bool wrote = write(fd, "K", 1) == 1;
  close(fd);
  unlink(probe.c_str());
  if (!wrote) {
    lastError_ = platform::FillIn(platform::TrUtf8("cannot write to %s"), {path});
    RemoveCreatedFolders();
    return false;
  }
  destination_ = path;
  destinationVerified_ = true;
  return true;
}

bool SetupDialog::IsRightDisk(const DiskInDrive& disk) const {
  if (disk.label) {
    if (const std::optional<std::string> number = LabelNumber(*disk.label))
      return *number == std::to_string(diskNumber_);
  }
  // No disk label to go by (a folder on a hard disk, a stick, a medium
  // whose label cannot be read): the right disk holds the part we want.
  return FindFile(disk.folder, PartName(diskNumber_)).has_value();
}

bool SetupDialog::JoinPart(const DiskInDrive& disk) {
  if (diskNumber_ == 1 || joinFolder_.empty()) {
    RemoveJoinFolder();
    // Safe form: the joined archive is made in a private folder, not under a known name.
    // A private folder of our own: nobody else can plant or read the
    // joined archive under a name known in advance.
    std::string folder = platform::JoinPath(env_.tempFolder, "kivora-setup-XXXXXX");
    if (!mkdtemp(folder.data())) {
      lastError_ = platform::FillIn(platform::TrUtf8("cannot create a temporary folder in %s"),
                                    {env_.tempFolder});
      return false;
    }
    joinFolder_ = folder;
    parts_.clear();
    const int fd =
        open(JoinedArchivePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  const std::optional<std::string> part = FindFile(disk.folder, PartName(diskNumber_));
  const uint64_t before = FileSize(JoinedArchivePath());
  const bool joined = part && AppendFile(*part, JoinedArchivePath());
  parts_.push_back({PartName(diskNumber_), joined ? FileSize(JoinedArchivePath()) - before : 0});
  if (!joined) {
    lastError_ =
        platform::FillIn(platform::TrUtf8("cannot read %s"), {NativeName(PartName(diskNumber_))});
    return false;
  }
  return true;
}

bool SetupDialog::IsLastDisk(const DiskInDrive& disk) const {
  if (disk.label && LabelNumber(*disk.label)) return disk.label->substr(0, 8).rfind("END", 0) == 0;
  // Without a disk label the medium shows whether more follows: the next
  // part lies beside this one. Whether the joined data read as a whole
  // archive says nothing: a part may end just where a file ends.
  return !FindFile(disk.folder, PartName(diskNumber_ + 1)).has_value();
}

bool SetupDialog::ExtractArchive() {
  damage_.clear();
  const bool split = kind_ == SourceKind::SplitArchive;
  std::string archive;
  if (split) {
    archive = JoinedArchivePath();
  } else {
    archive = FindFile(env_.sourceFolder, sourceFile_).value_or(std::string());
  }
  if (archive.empty()) {
    lastError_ = platform::TrUtf8("the archive is missing");
    return false;
  }
  // The whole archive is read before anything is written, so a damaged one
  // leaves no half game behind and the user learns what is damaged. A
  // joined archive must also reach its end mark: its last part may end just
  // where a file ends.
  // The joined parts must read as one archive that ends where the last part
  // ends: parts in the wrong order, or from another set, read otherwise.
  const platform::ArchiveCheck check = platform::CheckArchiveFile(archive, split);
  auto refuse = [&](std::string damage, std::string error) {
    damage_ = std::move(damage);
    lastError_ = std::move(error);
    if (split) RemoveJoinFolder();
    return false;
  };
  if (!check.ok) {
    const std::vector<ArchivePart> parts =
        split ? parts_ : std::vector<ArchivePart>{{sourceFile_, check.size}};
    return refuse(DescribeDamage(check, parts, split), check.error);
  }
  // Every name and link is checked before the first file is written.
  for (const platform::ArchiveEntry& entry : check.entries)
    if (!entry.refusal.empty())
      return refuse(Format(text::kUnsafeEntry, entry.rawName),
                    platform::Cp932ToUtf8(entry.rawName) + ": " + entry.refusal);
  // What unpacks without a project file is no game the player could start.
  const bool hasProject = std::any_of(
      check.entries.begin(), check.entries.end(), [](const platform::ArchiveEntry& entry) {
        return entry.kind == platform::ArchiveEntryKind::File &&
               platform::WildcardMatch("*.RPG", platform::FileNameOf(entry.name));
      });
  if (!hasProject)
    return refuse(platform::Tr(text::kNoProjectFile), "the archive holds no project file");
  const platform::ArchiveReport report = platform::ExtractArchive(archive, destination_);
  if (kind_ == SourceKind::SplitArchive) RemoveJoinFolder();
  if (!report.ok) lastError_ = report.error;
  return report.ok;
}

void SetupDialog::CopyGameFiles() {
  // Copies one file of the medium; a failed copy asks Retry or Cancel, and
  // Cancel skips the file.
  auto copy = [&](const std::string& folder, const std::string& name, const std::string& into) {
    SetText(kStatusLine, Format(text::kCopyingFile, name));
    for (;;) {
      const std::optional<std::string> from = FindFile(folder, name);
      if (from && CopyFile(*from, into + platform::FileNameOf(*from))) return;
      const int answer = host_.ShowMessage(Format(text::kCopyFailed, name), text::kKivora,
                                           platform::MB_RETRYCANCEL | platform::MB_ICONEXCLAMATION);
      if (answer != platform::IDRETRY) return;
    }
  };
  // The game's MIDI music and movies are copied as well: a game installed
  // without them has no music.
  static constexpr const char* kPatterns[] = {"*.EXE", "*.DAT", "*.ATR", "*.BMP",
                                              "*.WAV", "*.RPG", "*.MID", "*.AVI"};
  for (const char* pattern : kPatterns) {
    for (const std::string& name : platform::ListFolder(env_.sourceFolder, pattern)) {
      if (platform::WildcardMatch("SETUP.EXE", name))
        continue;  // no wildcard: a plain caseless compare
      copy(env_.sourceFolder, name, destination_);
    }
  }
  // So are the CD audio tracks, beside the game and in its "cd" folder,
  // which keeps its place: the player looks in both.
  auto copyTracks = [&](const std::string& from, const std::string& into) {
    for (const std::string& name : platform::ListFolder(from, "track*"))
      if (IsTrackFile(name) && !platform::WildcardMatch("*.WAV", name)) copy(from, name, into);
  };
  copyTracks(env_.sourceFolder, destination_);
  for (const std::string& cd : CdFolders(env_.sourceFolder)) {
    const std::string from = platform::JoinPath(env_.sourceFolder, cd);
    const std::string into = WithSlash(destination_ + cd);
    bool any = false;
    for (const std::string& name : platform::ListFolder(from, "track*")) any |= IsTrackFile(name);
    if (!any) continue;
    if (!platform::MakeDirectories(into.substr(0, into.size() - 1))) {
      lastError_ = platform::FillIn(platform::TrUtf8("cannot create %s"), {into});
      continue;
    }
    for (const std::string& name : platform::ListFolder(from, "track*"))
      if (IsTrackFile(name)) copy(from, name, into);
  }
}

bool SetupDialog::RegisterStartMenu(const std::string& targetFolder) {
  menuEntryPath_.clear();
  // An entry that names no player starts nothing when clicked: none is made.
  playerMissing_ = env_.gameProgram.empty() || env_.gameProgram.front() != '/' ||
                   !IsExecutableFile(env_.gameProgram);
  if (playerMissing_) {
    lastError_ = platform::TrUtf8("the player kivora was not found, so no menu entry was made");
    return false;
  }
  MenuItem item;
  item.group = text::kGroupName;
  item.title = gameName_;
  item.program = IniPath(JoinPath(targetFolder, "GAME.EXE"));
  item.folder = IniPath(targetFolder);
  const std::string ini = SetupIniPath(env_);
  const std::string content = SetupIniText(item);
  if (!platform::MakeDirectories(platform::ParentFolder(ini)) ||
      !platform::WriteWholeFile(ini, platform::Bytes(content.begin(), content.end()))) {
    lastError_ = platform::FillIn(platform::TrUtf8("cannot write %s"), {ini});
    return false;
  }
  return ConvertGroups(ini, MenuLocationsFor(env_), &menuEntryPath_, &lastError_);
}

void SetupDialog::Finish(const char* status, const std::string& folderLine) {
  SetText(kMessageLine, "");
  for (int id :
       {kMessageLine, kDestLabel, kNextButton, kBackButton, kBrowseButton, kDestBox, kCancelButton})
    Show(id, false);
  SetText(kStatusLine, status);
  Show(kStatusLine, true);
  if (!folderLine.empty()) {
    SetText(kFolderLine, folderLine);
    Show(kFolderLine, true);
  }
  Show(kOkButton, true);
}

NextResult SetupDialog::OnNext() {
  Enable(kNextButton, false);
  Show(kRegisterOnlyBox, false);
  const bool registerOnly = Control(kRegisterOnlyBox).checked;
  lastError_.clear();
  if (registerOnly) {
    filesReady_ = true;
  } else {
    for (int id : {kBrowseButton, kDestBox, kMessageLine, kDestLabel}) Show(id, false);
    SetText(kStatusLine, text::kCopyingStart);
    Show(kStatusLine, true);
    if (!destinationVerified_ && !TestDestination()) {
      SetText(kMessageLine, "");
      // The destination box comes back, so another folder can be chosen.
      Show(kStatusLine, false);
      for (int id : {kDestLabel, kDestBox, kBrowseButton, kMessageLine}) Show(id, true);
      Enable(kNextButton, true);
      Enable(kBackButton, true);
      return NextResult::DestinationFailed;
    }
    if (!filesReady_) {
      DiskInDrive disk = CurrentDisk();
      while (!IsRightDisk(disk)) {
        const int answer =
            host_.ShowMessage(Format(text::kInsertDiskPrompt, diskNumber_), text::kKivora,
                              platform::MB_OKCANCEL | platform::MB_ICONEXCLAMATION);
        if (answer == platform::IDCANCEL) {
          SetText(kStatusLine, Format(text::kInsertDiskStatus, diskNumber_));
          Enable(kNextButton, true);
          return NextResult::DiskCancelled;
        }
        disk = CurrentDisk();
      }
      host_.SetWaitCursor(true);
      SetText(kStatusLine, text::kJoining);
      JoinPart(disk);
      host_.SetWaitCursor(false);
      if (IsLastDisk(disk)) {
        filesReady_ = true;
      } else {
        ++diskNumber_;
        SetText(kStatusLine, Format(text::kInsertDiskStatus, diskNumber_));
        Enable(kNextButton, true);
        return NextResult::NextDisk;
      }
    }
  }

  if (registerOnly) {
    SetText(kMessageLine, text::kMakingShortcut);
    Enable(kDestLabel, false);
    Enable(kBackButton, false);
    destination_ = WithSlash(env_.sourceFolder);
    RegisterStartMenu(destination_);
  } else {
    if (kind_ == SourceKind::PlainFiles) {
      for (int id : {kDestLabel, kDestBox, kBrowseButton}) Show(id, false);
      SetText(kStatusLine, text::kCopying);
      CopyGameFiles();
    } else {
      SetText(kStatusLine, text::kExtracting);
      if (!ExtractArchive()) {
        // An archive that does not unpack is said so; the game is not
        // registered as if it had been installed.
        // What is damaged in Japanese; the library's own words only as a
        // detail line below.
        std::string message = platform::Tr(text::kExtractFailed);
        if (!damage_.empty()) message += "\n" + damage_;
        if (!lastError_.empty()) message += "\n(" + platform::Utf8ToCp932(lastError_) + ")";
        host_.ShowMessage(message, text::kKivora, platform::MB_OK | platform::MB_ICONSTOP);
        RemoveCreatedFolders();
        Finish(text::kAborted);
        return NextResult::Failed;
      }
    }
    SetText(kStatusLine, text::kMakingShortcut);
    Enable(kDestLabel, false);
    Enable(kBackButton, false);
    RegisterStartMenu(destination_);
  }
  createdFolders_.clear();  // the game is in place: its folder stays
  host_.WaitHandlingMessages(5000);
  Finish(text::kFinished, Format(registerOnly ? text::kRegisteredIn : text::kInstalledIn,
                                 platform::Utf8ToCp932(destination_)));
  if (playerMissing_) {
    SetText(kNoticeLine, text::kNoPlayer);
    Show(kNoticeLine, true);
  }
  return NextResult::Finished;
}

void SetupDialog::OnBack() {
  // The box is shown as well as enabled: after a failed test it is the
  // only way to choose another folder.
  for (int id : {kDestBox, kBrowseButton}) {
    Show(id, true);
    Enable(id, true);
  }
  Show(kDestLabel, true);
  Enable(kNextButton, true);
}

void SetupDialog::OnBrowse() {
  if (const std::optional<std::string> folder = host_.PickFolder(Control(kDestBox).text))
    SetText(kDestBox, *folder);
}

void SetupDialog::OnOk() { host_.ClosePage(); }
void SetupDialog::OnCancel() { host_.ClosePage(); }

}  // namespace setup
