// Game-folder file access: confined, case-insensitive name lookup of CP932
// names against the UTF-8 names on disk, whole-file reads and atomic writes,
// and the user's folders.
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Cp932.h"

namespace platform {

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII-case-insensitive comparison of two UTF-8 names (multi-byte UTF-8
// sequences never contain ASCII bytes, so byte-wise folding is safe).
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The same for two CP932 names: only single-byte characters fold, so the
// trail byte of a double-byte character ('A'..'Z' range) is compared exactly.
bool EqualsIgnoreCaseCp932(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t n = Cp932CharLength(a, i);
    if (n != Cp932CharLength(b, i)) return false;
    if (n == 1) {
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    } else if (a.substr(i, n) != b.substr(i, n)) {
      return false;
    }
    i += n;
  }
  return true;
}

std::vector<std::string> DirectoryEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Safe form: a game-data name never leaves its folder (no "..", drive or stream).
// One component of a game-data name, checked: anything that could name
// another folder than the one it is looked up in is refused.
bool ComponentAcceptable(std::string_view c) {
  if (c.empty() || c == "." || c == "..") return false;
  for (char ch : c)
    if (ch == '\0' || ch == ':') return false;  // drive names ("C:") and streams
  return true;
}

// Finds the directory entry for one component: an exact name first, then a
// name that differs only in ASCII case (the first in byte order wins).
std::optional<std::string> MatchComponent(const std::string& folder, const std::string& rawCp932,
                                          const std::optional<std::string>& utf8) {
  struct stat st {};
  if (utf8 && lstat(JoinPath(folder, *utf8).c_str(), &st) == 0) return *utf8;
  if (lstat(JoinPath(folder, rawCp932).c_str(), &st) == 0) return rawCp932;
  for (const std::string& entry : DirectoryEntries(folder)) {
    if (utf8 && EqualsIgnoreAsciiCase(entry, *utf8)) return entry;
    if (EqualsIgnoreCaseCp932(entry, rawCp932)) return entry;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ResolveInFolder(const std::string& folder, std::string_view cp932Name,
                                           bool mustExist) {
  // Split at single-byte separators only: the trail byte of "表" is 0x5C.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0;; i += Cp932CharLength(cp932Name, i)) {
    if (i >= cp932Name.size() || cp932Name[i] == '\\' || cp932Name[i] == '/') {
      parts.emplace_back(cp932Name.substr(start, i - start));
      if (i >= cp932Name.size()) break;
      start = i + 1;
    }
  }
  for (const std::string& p : parts)
    if (!ComponentAcceptable(p)) return std::nullopt;

  std::string path = folder;
  for (size_t k = 0; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    std::optional<std::string> utf8 = Cp932ToUtf8Strict(parts[k]);
    // A converted name must still be one plain component.
    if (utf8 && (utf8->find('/') != std::string::npos || !ComponentAcceptable(*utf8)))
      return std::nullopt;
    std::optional<std::string> entry = MatchComponent(path, parts[k], utf8);
    if (!entry) {
      if (!last || mustExist) return std::nullopt;
      entry = utf8 ? *utf8 : Cp932ToUtf8(parts[k]);
      if (entry->find('/') != std::string::npos) return std::nullopt;
    }
    path = JoinPath(path, *entry);
    if (!last && !IsDirectory(path)) return std::nullopt;
  }
  return path;
}

std::optional<Bytes> ReadWholeFile(const std::string& path, size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return std::nullopt;
  }
  Bytes data;
  data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    if (data.size() + static_cast<size_t>(n) > maxBytes) {  // grew while we read
      close(fd);
      return std::nullopt;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  close(fd);
  return data;
}

bool WriteWholeFile(const std::string& path, const Bytes& data) {
  // Safe form: files are replaced whole (temporary, sync, rename), never rewritten in place.
  // Write beside the target and rename over it: a full disk or a crash
  // leaves the old file (a save game) intact instead of half a new one.
  std::string tmp = path + ".tmpXXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  mode_t mode = 0644;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  size_t done = 0;
  bool ok = true;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // The rename is only durable once the folder's entry is on the disk.
  const int dir = open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

PathState FolderState(const std::string& path, std::string* problem) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return PathState::Missing;
    if (problem) *problem = std::strerror(errno);
    return PathState::Unreadable;
  }
  return S_ISDIR(st.st_mode) ? PathState::Folder : PathState::NotAFolder;
}

bool IsReadableFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return path;
  std::string result = absolute.lexically_normal().string();
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty() || IsDirectory(partial)) continue;
    if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsDirectory(path);
}

std::vector<std::string> ListFolder(const std::string& folder, std::string_view cp932Pattern) {
  std::vector<std::string> names;
  for (const std::string& entry : DirectoryEntries(folder)) {
    if (!FileExists(JoinPath(folder, entry))) continue;
    // Names that have no CP932 form are handed on as their raw bytes, which
    // ResolveInFolder finds again.
    std::string name = Utf8ToCp932Strict(entry).value_or(entry);
    if (WildcardMatch(cp932Pattern, name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> ListSubfolders(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& entry : DirectoryEntries(folder))
    if (!entry.empty() && entry[0] != '.' && IsDirectory(JoinPath(folder, entry)))
      names.push_back(entry);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::string ParentFolder(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string ProgramFolder() {
  std::string buffer(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) {
    char* cwd = getcwd(nullptr, 0);
    std::string here = cwd ? cwd : ".";
    std::free(cwd);
    return here;
  }
  buffer.resize(static_cast<size_t>(n));
  return ParentFolder(buffer);
}

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return TempFolder();
}

// XDG variables count only when they hold an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* v = std::getenv(variable);
  if (v && v[0] == '/') return v;
  return JoinPath(HomeFolder(), fallbackUnderHome);
}

}  // namespace

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  if (t && t[0] == '/' && IsDirectory(t)) return t;
  return "/tmp";
}

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::string UserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

namespace {

// A directory, not a link, owned by this user.
bool OwnDirectory(const std::string& path, struct stat* out = nullptr) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if (out) *out = st;
  return true;
}

// A plain name of one folder: nothing that could reach another one.
std::string FolderNameFor(const std::string& name) {
  std::string n = name;
  for (char& c : n)
    if (c == '/' || c == '\0') c = '_';
  if (n.empty() || n == "." || n == "..") n = "game";
  return n;
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    const std::string partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return OwnDirectory(path);
}

std::optional<std::string> UserSaveFolder(const std::string& gameName) {
  const std::string base = JoinPath(UserDataFolder(), "Kivora");
  if (!MakePrivateFolder(base)) return std::nullopt;
  const std::string folder = JoinPath(JoinPath(base, "saves"), FolderNameFor(gameName));
  if (!MakePrivateFolder(folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> PrivateTempFolder() {
  // The session's runtime folder counts only when it is ours and private.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && runtime[0] == '/' && OwnDirectory(runtime, &st) && (st.st_mode & 077) == 0) {
    const std::string folder = JoinPath(runtime, "kivora");
    if (MakePrivateFolder(folder)) return folder;
  }
  const std::string folder = JoinPath(JoinPath(UserCacheFolder(), "Kivora"), "tmp");
  if (!MakePrivateFolder(folder)) return std::nullopt;
  // The cache folder may have been made by someone else's rules: ours is
  // private whatever its parents are.
  if (!OwnDirectory(folder, &st)) return std::nullopt;
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

std::string PrivateTempPath(const std::string& stem, const std::string& ext) {
  const std::optional<std::string> folder = PrivateTempFolder();
  if (!folder) return {};
  return JoinPath(*folder, stem + "-" + std::to_string(getpid()) + ext);
}

bool FolderWritable(const std::string& path) {
  return IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string CurrentDirectory() {
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd ? cwd : "";
  std::free(cwd);
  return here;
}

bool SetCurrentDirectory(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" means every name, with or without a dot, as it always did.
  if (pattern == "*.*") pattern = "*";
  // Character-wise (double-byte characters are one unit), iterative with
  // backtracking to the last '*'.
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  auto unitEqual = [&](size_t pi, size_t ni) {
    const size_t pl = Cp932CharLength(pattern, pi), nl = Cp932CharLength(name, ni);
    if (pl != nl) return false;
    if (pl == 1) return AsciiLower(pattern[pi]) == AsciiLower(name[ni]);
    return pattern.substr(pi, pl) == name.substr(ni, nl);
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || unitEqual(p, n))) {
      const bool any = pattern[p] == '?';
      n += Cp932CharLength(name, n);
      p += any ? 1 : Cp932CharLength(pattern, p);
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starN += Cp932CharLength(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace platform
