// LHA archives through libarchive. libarchive is asked to hand names over as
// ISO-8859-1, which maps every byte to one character, so the stored bytes can
// be recovered exactly and converted from CP932 here; its own CP932 handling
// depends on the process locale and loses the 0x5C trail bytes of names like
// "表" when it turns DOS backslashes into slashes.
//
// Safe form: no archive entry or link is written outside the destination.
// Writing goes through file descriptors opened relative to the destination
// folder with O_NOFOLLOW, and every file lands in that folder itself, so no
// entry, however it is named or whatever links the archive made before it,
// can write outside it.
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/Archive.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// libarchive converts names with the calling thread's locale; a UTF-8 locale
// for the duration of one archive operation keeps that conversion lossless
// without touching the rest of the program.
class Utf8LocaleScope {
 public:
  Utf8LocaleScope() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
      locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
      if (locale_) break;
    }
    if (locale_) previous_ = uselocale(locale_);
  }
  ~Utf8LocaleScope() {
    if (locale_) {
      uselocale(previous_);
      freelocale(locale_);
    }
  }
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t locale_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      Reset();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Closes now and reports whether the data reached the file.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  int fd_;
};

ArchivePtr NewReader() {
  ArchivePtr a(archive_read_new());
  if (!a) return a;
  archive_read_support_format_lha(a.get());
  archive_read_support_filter_none(a.get());
  archive_read_set_options(a.get(), "hdrcharset=ISO-8859-1");
  return a;
}

std::string ErrorOf(archive* a, const char* fallback) {
  const char* s = archive_error_string(a);
  return (s && *s) ? std::string(s) : std::string(fallback);
}

// Decodes the UTF-8 that libarchive produced. When every character is below
// U+0100 the name came through ISO-8859-1 and the bytes are the stored ones;
// otherwise the archive declared its own code page and the UTF-8 is final.
bool DecodeLatin1(std::string_view utf8, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() && c <= 0xC3) {
      bytes.push_back(
          static_cast<char>(((c & 0x1F) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3F)));
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

// Level-0 headers use '\\' between folders and libarchive turns every
// backslash into '/', trail bytes included. A '/' can never be a trail byte,
// so one that follows a lead byte was a 0x5C of that character.
void RestoreTrailBackslashes(std::string& raw) {
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    if (IsCp932LeadByte(static_cast<uint8_t>(raw[i]))) {
      if (raw[i + 1] == '/') raw[i + 1] = '\\';
      ++i;
    }
  }
}

// Splits at '/' and at single-byte '\\' (CP932-aware when cp932 is set).
std::vector<std::string> SplitName(std::string_view name, bool cp932) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < name.size();) {
    const size_t n = cp932 ? Cp932CharLength(name, i) : 1;
    if (n == 1 && (name[i] == '/' || name[i] == '\\')) {
      parts.push_back(std::move(current));
      current.clear();
    } else {
      current.append(name.substr(i, n));
    }
    i += n;
  }
  parts.push_back(std::move(current));
  return parts;
}

std::string PartToUtf8(const std::string& part, bool cp932) {
  if (!cp932) return part;
  if (auto u = Cp932ToUtf8Strict(part)) return *u;
  if (IsUtf8(part)) return part;  // an archive made on a UTF-8 system
  return Cp932ToUtf8(part);
}

std::optional<std::string> ConvertName(std::string_view raw, bool cp932, std::string* reason) {
  auto fail = [&](const char* why) -> std::optional<std::string> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (raw.find('\0') != std::string_view::npos) return fail("name holds a NUL byte");
  const std::vector<std::string> parts = SplitName(raw, cp932);
  if (!parts.empty() && parts.front().empty() && raw.size() > 0) return fail("absolute name");
  std::string path;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& p = parts[k];
    if (p.empty() || p == ".") continue;
    if (p == "..") return fail("name leaves the folder (..)");
    if (k == 0 && p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
      return fail("name starts with a drive");
    std::string u = PartToUtf8(p, cp932);
    if (u == "." || u == ".." || u.find('/') != std::string::npos)
      return fail("name leaves the folder (..)");
    if (!path.empty()) path += '/';
    path += u;
  }
  if (path.empty()) return fail("empty name");
  return path;
}

// Recovers the stored bytes of a name libarchive handed over.
std::string RecoverName(const char* fromArchive, bool& cp932) {
  std::string raw;
  const std::string_view s = fromArchive ? fromArchive : "";
  cp932 = DecodeLatin1(s, raw);
  if (!cp932) return std::string(s);
  RestoreTrailBackslashes(raw);
  return raw;
}

std::string ConvertLinkTarget(const std::string& raw, bool cp932) {
  std::string out;
  const std::vector<std::string> parts = SplitName(raw, cp932);
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += PartToUtf8(parts[k], cp932);
  }
  return out;
}

ArchiveEntry DescribeEntry(archive_entry* e) {
  ArchiveEntry entry;
  bool cp932 = true;
  entry.rawName = RecoverName(archive_entry_pathname(e), cp932);
  const mode_t type = archive_entry_filetype(e);
  entry.kind = type == AE_IFDIR   ? ArchiveEntryKind::Directory
               : type == AE_IFLNK ? ArchiveEntryKind::Symlink
                                  : ArchiveEntryKind::File;
  if (archive_entry_size_is_set(e) && archive_entry_size(e) > 0)
    entry.size = static_cast<uint64_t>(archive_entry_size(e));
  std::string reason;
  if (auto path = ConvertName(entry.rawName, cp932, &reason)) {
    entry.name = *path;
  } else {
    entry.refusal = reason;
  }
  if (entry.kind == ArchiveEntryKind::Symlink) {
    bool linkCp932 = true;
    const std::string rawTarget = RecoverName(archive_entry_symlink(e), linkCp932);
    entry.linkTarget = ConvertLinkTarget(rawTarget, linkCp932);
    if (entry.refusal.empty() && !LinkStaysInside(entry.name, entry.linkTarget)) {
      entry.refusal = "link leaves the folder";
      entry.name.clear();
    }
  } else if (type != AE_IFDIR && type != AE_IFREG && type != 0 && entry.refusal.empty()) {
    entry.refusal = "not a plain file";
    entry.name.clear();
  }
  return entry;
}

// Reads an entry's data, handing each block to sink; false with a message on
// a data error. The byte count must match the size in the header.
bool ReadData(archive* a, const ArchiveEntry& entry,
              const std::function<bool(const void*, size_t)>& sink, std::string& error,
              bool& fatal) {
  uint64_t total = 0;
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    const int r = archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      error = ErrorOf(a, "damaged data");
      fatal = r <= ARCHIVE_FAILED;
      return false;
    }
    if (size == 0) continue;
    if (!sink(block, size)) {
      error = "cannot write the file";
      return false;
    }
    total += size;
  }
  if (total != entry.size) {
    error = "damaged data (size differs from the header)";
    return false;
  }
  return true;
}

template <typename OnEntry>
bool Walk(archive* a, std::string* error, OnEntry&& onEntry) {
  for (;;) {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) return true;
    if (r < ARCHIVE_WARN) {
      if (error) *error = ErrorOf(a, "damaged archive header");
      return false;
    }
    if (!onEntry(e)) return false;
  }
}

// Where the reader stands in the archive: after an entry's data have been
// skipped to their end, where the next header starts.
uint64_t ReadPosition(archive* a) {
  const la_int64_t at = archive_filter_bytes(a, 0);
  return at > 0 ? static_cast<uint64_t>(at) : 0;
}

// libarchive says "Truncated ..." for every read that runs out of data and
// "Unsupported ..." for the methods it lacks; there are no error codes of
// their own for those.
bool IsTruncation(const std::string& error) {
  return error.find("Truncated") != std::string::npos ||
         error.find("truncated") != std::string::npos;
}

// Reads every header and every file's data. Each header starts where the
// data before it ended; the library's own record of that is gone once it
// has met a fatal error, so it is kept here.
void Examine(archive* a, bool exactEnd, ArchiveCheck& check) {
  uint64_t next = 0;
  for (;;) {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a, &e);
    const uint64_t at =
        r >= ARCHIVE_WARN || r == ARCHIVE_EOF
            ? static_cast<uint64_t>(std::max<la_int64_t>(archive_read_header_position(a), 0))
            : next;
    if (r == ARCHIVE_EOF) {
      // The end mark is the zero byte the reader stopped at; a read that
      // stops at the very end of the data found none.
      if (exactEnd && at >= check.size) {
        check.endsEarly = true;
        check.error = "the archive ends without its end mark";
        check.damageFrom = check.damageTo = check.size;
        return;
      }
      if (exactEnd && at + 1 < check.size) {
        check.endsBeforeData = true;
        check.error = "the archive ends before the data do";
        check.endMarkAt = at;
        check.damageFrom = at;
        check.damageTo = check.size;
        return;
      }
      break;
    }
    if (r < ARCHIVE_WARN) {
      check.error = ErrorOf(a, "damaged archive header");
      check.endsEarly = IsTruncation(check.error);
      check.damageFrom = at;
      check.damageTo = at + 1;
      return;
    }
    check.readFrom = static_cast<int64_t>(at);
    ArchiveEntry entry = DescribeEntry(e);
    if (entry.kind == ArchiveEntryKind::File) {
      bool fatal = false;
      std::string dataError;
      if (!ReadData(
              a, entry, [](const void*, size_t) { return true; }, dataError, fatal)) {
        check.error =
            (entry.name.empty() ? Cp932ToUtf8(entry.rawName) : entry.name) + ": " + dataError;
        check.endsEarly = IsTruncation(dataError);
        check.unsupported = dataError.find("nsupported") != std::string::npos;
        check.damagedEntry = entry.rawName;
        check.damageFrom = at;
        check.damageTo = check.size;
        // After a bad checksum the reader can go on: this file's data end
        // where the next header starts.
        if (!fatal && archive_read_data_skip(a) == ARCHIVE_OK && ReadPosition(a) > at)
          check.damageTo = ReadPosition(a);
        return;
      }
    }
    if (archive_read_data_skip(a) != ARCHIVE_OK) {
      check.error = ErrorOf(a, "damaged data");
      check.endsEarly = IsTruncation(check.error);
      check.damagedEntry = entry.rawName;
      check.damageFrom = at;
      check.damageTo = check.size;
      return;
    }
    next = ReadPosition(a);
    check.entries.push_back(std::move(entry));
  }
  if (check.entries.empty()) {
    check.error = "the archive holds no files";
    return;
  }
  check.ok = true;
}

std::optional<std::vector<ArchiveEntry>> Scan(archive* a, uint64_t size, std::string* error) {
  ArchiveCheck check;
  check.size = size;
  Examine(a, false, check);
  if (!check.ok) {
    if (error) *error = check.error;
    return std::nullopt;
  }
  return std::move(check.entries);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The last part of a relative name: where an entry lands once the stored
// folders are dropped.
std::string LastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FoldAsciiCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

constexpr char kStagePrefix[] = ".kivora-unpack-";

// Removes our own unpacking folders ("kivora-unpack-" and six characters)
// with the files and links directly in them; anything else is left alone.
void RemoveLeftoverStages(int root) {
  const int listFd = openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return;
  }
  std::vector<std::string> stages;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() == sizeof kStagePrefix - 1 + 6 && name.rfind(kStagePrefix, 0) == 0)
      stages.push_back(name);
  }
  closedir(dir);
  for (const std::string& stage : stages) {
    const int fd = openat(root, stage.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (DIR* inner = fdopendir(fd)) {
      std::vector<std::string> files;
      while (const dirent* e = readdir(inner))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          files.emplace_back(e->d_name);
      for (const std::string& f : files) unlinkat(dirfd(inner), f.c_str(), 0);
      closedir(inner);
    } else {
      close(fd);
    }
    unlinkat(root, stage.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace

std::optional<std::string> ArchiveNameToPath(std::string_view rawName, std::string* reason) {
  return ConvertName(rawName, true, reason);
}

bool LinkStaysInside(std::string_view linkPath, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  // Depth of the folder that holds the link.
  int depth = 0;
  for (const std::string& p : SplitName(linkPath, false))
    if (!p.empty() && p != ".") ++depth;
  --depth;
  bool leading = true;
  int climbs = 0;
  for (const std::string& p : SplitName(target, false)) {
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      // A ".." after a named part would be resolved through whatever that
      // part is on disk (possibly another link), so only leading ones count.
      if (!leading) return false;
      ++climbs;
    } else {
      leading = false;
    }
  }
  return climbs <= depth;
}

std::optional<std::vector<ArchiveEntry>> ScanArchive(const Bytes& data, std::string* error) {
  Utf8LocaleScope locale;
  ArchivePtr a = NewReader();
  if (!a || archive_read_open_memory(a.get(), data.data(), data.size()) != ARCHIVE_OK) {
    if (error) *error = a ? ErrorOf(a.get(), "not an LHA archive") : "out of memory";
    return std::nullopt;
  }
  return Scan(a.get(), data.size(), error);
}

std::optional<std::vector<ArchiveEntry>> ScanArchiveFile(const std::string& path,
                                                         std::string* error) {
  Utf8LocaleScope locale;
  ArchivePtr a = NewReader();
  if (!a || archive_read_open_filename(a.get(), path.c_str(), 65536) != ARCHIVE_OK) {
    if (error) *error = a ? ErrorOf(a.get(), "cannot open the archive") : "out of memory";
    return std::nullopt;
  }
  struct stat st {};
  return Scan(a.get(), stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0, error);
}

// Where the data of the entry whose header starts at offset at end, from
// the header's own fields: the packed size at 7 and the header level at 20;
// levels 0 and 1 give the header's size in the first byte (the packed size
// of level 1 counts its extended headers), level 2 in the first two, level 3
// at 24. The reader keeps no record of this once the data fail to decode.
std::optional<uint64_t> EntryDataEnd(const std::string& path, uint64_t at) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  uint8_t h[28] = {};
  if (!fd.Valid() || pread(fd.Get(), h, sizeof h, static_cast<off_t>(at)) != sizeof h)
    return std::nullopt;
  auto le = [&](int from, int n) {
    uint64_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = (v << 8) | h[from + k];
    return v;
  };
  const uint64_t packed = le(7, 4);
  switch (h[20]) {
    case 0:
    case 1:
      return at + 2 + h[0] + packed;
    case 2:
      return at + le(0, 2) + packed;
    case 3:
      return at + le(24, 4) + packed;
    default:
      return std::nullopt;
  }
}

ArchiveCheck CheckArchiveFile(const std::string& path, bool exactEnd) {
  ArchiveCheck check;
  Utf8LocaleScope locale;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    check.error = "cannot open the archive: " + std::string(std::strerror(errno));
    return check;
  }
  check.size = static_cast<uint64_t>(st.st_size);
  ArchivePtr a = NewReader();
  if (!a || archive_read_open_filename(a.get(), path.c_str(), 65536) != ARCHIVE_OK) {
    check.error = a ? ErrorOf(a.get(), "not an LHA archive") : "out of memory";
    // Nothing that reads as an archive header at the start.
    check.endsEarly = check.size == 0;
    check.damageFrom = 0;
    check.damageTo = check.size == 0 ? 0 : 1;
    return check;
  }
  Examine(a.get(), exactEnd, check);
  // A file whose data the decoder gave up on: its data end where its header says.
  if (!check.ok && !check.damagedEntry.empty() && check.damageTo >= check.size &&
      check.readFrom >= 0) {
    if (const std::optional<uint64_t> end =
            EntryDataEnd(path, static_cast<uint64_t>(check.readFrom));
        end && *end > check.damageFrom && *end < check.size)
      check.damageTo = *end;
  }
  return check;
}

ArchiveReport ExtractArchive(const std::string& archivePath, const std::string& destFolder) {
  ArchiveReport report;
  // Everything is read and every name and link checked before a byte is
  // written: an archive refused halfway must not leave its first files.
  const ArchiveCheck check = CheckArchiveFile(archivePath, false);
  if (!check.ok) {
    report.error = check.error;
    return report;
  }
  for (const ArchiveEntry& entry : check.entries) {
    const std::string shown = Cp932ToUtf8(entry.rawName);
    if (!entry.refusal.empty()) {
      report.refused.push_back(shown + ": " + entry.refusal);
    } else if (entry.kind == ArchiveEntryKind::Symlink) {
      // The target goes into the same folder as the link.
      const std::string target = LastPart(entry.linkTarget);
      if (target.empty() || target == "." || target == "..")
        report.refused.push_back(shown + ": link to a folder");
    }
  }
  if (!report.refused.empty()) {
    report.error = "refused " + report.refused.front();
    return report;
  }

  Utf8LocaleScope locale;
  Fd root(open(destFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) {
    report.error = "cannot open the destination folder: " + std::string(std::strerror(errno));
    return report;
  }
  // A folder where a file is to go would stop the move halfway.
  for (const ArchiveEntry& entry : check.entries) {
    if (entry.kind == ArchiveEntryKind::Directory) continue;
    const std::string leaf = LastPart(entry.name);
    struct stat st {};
    if (fstatat(root.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      report.error = leaf + ": a folder of that name is in the way";
      return report;
    }
  }

  // What a run that was killed while unpacking left behind.
  RemoveLeftoverStages(root.Get());
  // The files are unpacked into a private folder beside their places (the
  // same file system, so moving them is a rename) and moved when all are whole.
  std::string stagePath = destFolder;
  if (stagePath.empty() || stagePath.back() != '/') stagePath += '/';
  stagePath += std::string(kStagePrefix) + "XXXXXX";
  if (!mkdtemp(stagePath.data())) {
    report.error = "cannot write into the destination folder: " + std::string(std::strerror(errno));
    return report;
  }
  Fd stage(open(stagePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::vector<std::string> staged;              // in archive order, each name once
  std::map<std::string, std::string> stagedAs;  // caseless form -> name
  auto removeStage = [&] {
    if (stage.Valid())
      for (const std::string& leaf : staged) unlinkat(stage.Get(), leaf.c_str(), 0);
    stage.Reset();
    rmdir(stagePath.c_str());
  };
  auto fail = [&](const std::string& message) {
    removeStage();
    report.error = message;
    return report;
  };
  if (!stage.Valid()) return fail("cannot open " + stagePath + ": " + std::strerror(errno));

  ArchivePtr a = NewReader();
  if (!a || archive_read_open_filename(a.get(), archivePath.c_str(), 65536) != ARCHIVE_OK)
    return fail(a ? ErrorOf(a.get(), "cannot open the archive") : "out of memory");
  // Names by their caseless form: the game looks its files up without
  // case, so "game.rpg" after "GAME.RPG" replaces it.
  auto take = [&](const std::string& leaf) {
    const auto it = stagedAs.find(FoldAsciiCase(leaf));
    if (it != stagedAs.end()) {
      unlinkat(stage.Get(), it->second.c_str(), 0);
      staged.erase(std::remove(staged.begin(), staged.end(), it->second), staged.end());
      stagedAs.erase(it);
    }
    stagedAs[FoldAsciiCase(leaf)] = leaf;
    staged.push_back(leaf);
  };
  std::string error;
  std::string walkError;
  const bool walked = Walk(a.get(), &walkError, [&](archive_entry* e) {
    const ArchiveEntry entry = DescribeEntry(e);
    // The archive was read once already; a file changed under us since.
    if (!entry.refusal.empty()) {
      error = "refused " + Cp932ToUtf8(entry.rawName) + ": " + entry.refusal;
      return false;
    }
    if (entry.kind == ArchiveEntryKind::Directory) return true;
    const std::string leaf = LastPart(entry.name);
    take(leaf);
    if (entry.kind == ArchiveEntryKind::Symlink) {
      if (symlinkat(LastPart(entry.linkTarget).c_str(), stage.Get(), leaf.c_str()) != 0) {
        error = leaf + ": cannot create link: " + std::strerror(errno);
        return false;
      }
      return true;
    }
    Fd out(openat(stage.Get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666));
    if (!out.Valid()) {
      error = leaf + ": cannot create the file: " + std::strerror(errno);
      return false;
    }
    bool fatal = false;
    const bool ok = ReadData(
        a.get(), entry,
        [&](const void* data, size_t size) { return WriteAll(out.Get(), data, size); }, error,
        fatal);
    if (out.Close() && ok) return true;
    error = entry.name + ": " + (error.empty() ? std::string("cannot write the file") : error);
    return false;
  });
  if (!walked || !error.empty())
    return fail(!error.empty() ? error : walkError.empty() ? "damaged archive" : walkError);

  // Into place. Should a move still fail, the files already moved go too:
  // no half game is left behind as if it were installed.
  for (size_t i = 0; i < staged.size(); ++i) {
    if (renameat(stage.Get(), staged[i].c_str(), root.Get(), staged[i].c_str()) == 0) continue;
    const std::string why = staged[i] + ": cannot move into place: " + std::strerror(errno);
    for (size_t k = 0; k < i; ++k) unlinkat(root.Get(), staged[k].c_str(), 0);
    return fail(why);
  }
  report.written = staged;
  staged.clear();
  removeStage();
  report.ok = true;
  return report;
}

}  // namespace platform
