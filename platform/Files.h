// Files of the game folder and the user's folders. Game code names files the
// way the game data does: CP932 bytes with '\\' as the separator, relative to a
// folder. Lookup ignores ASCII case and matches CP932 names against the UTF-8
// names on disk, so "CHARA.BMP" finds "chara.bmp" and a Japanese name written
// in Shift-JIS finds the same name stored in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace platform {

// Native paths (std::string, UTF-8) are what the operating system uses.
//
// Resolves a CP932 relative name ("SYS\\SE\\a.wav") inside folder, component by
// component. Empty components, ".", "..", drive prefixes and absolute names are
// refused (nullopt), so a name from game data can never leave the folder.
// With mustExist false the last component may be missing (it is then kept as
// given, converted to UTF-8) so the result can be created.
[[nodiscard]] std::optional<std::string> ResolveInFolder(const std::string& folder,
                                                         std::string_view cp932Name,
                                                         bool mustExist = true);

// Reads a whole file; nullopt when it cannot be opened or is larger than maxBytes.
[[nodiscard]] std::optional<Bytes> ReadWholeFile(const std::string& path,
                                                 size_t maxBytes = 256u << 20);
// Writes through a new file beside the target (an unpredictable name), syncs
// it to the disk and only then renames it over the target: a failed or
// interrupted write (a full disk, a crash, a kill) leaves the old file as it
// was. The folder is synced after the rename so the new name lasts too.
bool WriteWholeFile(const std::string& path, const Bytes& data);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// What stands at a path that should be a folder; problem gets the system's
// reason when it cannot be told.
enum class PathState { Folder, Missing, NotAFolder, Unreadable };
PathState FolderState(const std::string& path, std::string* problem = nullptr);
// A regular file that this process can open for reading.
bool IsReadableFile(const std::string& path);
// Makes the folder the process's current directory.
bool ChangeDirectory(const std::string& path);
bool RemoveFile(const std::string& path);
bool MakeDirectories(const std::string& path);

// Names (CP932) of the regular files in folder whose name matches a pattern
// with '*' and '?', ignoring ASCII case, in a stable order: sorted by their
// byte values. Like FindFirstFile, "*.rpg" matches "x.RPG".
std::vector<std::string> ListFolder(const std::string& folder, std::string_view cp932Pattern);

// Native names of the folders in folder (links to folders included, hidden
// ones left out), sorted by their bytes.
std::vector<std::string> ListSubfolders(const std::string& folder);

// Joins native path parts with '/'.
std::string JoinPath(const std::string& a, const std::string& b);
std::string ParentFolder(const std::string& path);
// The path made absolute against the current directory, with "." and ".."
// steps and trailing slashes removed; the path itself when that fails.
std::string AbsolutePath(const std::string& path);
std::string FileNameOf(const std::string& path);

// The folder of the running program file.
std::string ProgramFolder();
// $TMPDIR or /tmp.
std::string TempFolder();
// $XDG_DATA_HOME or ~/.local/share; $XDG_CONFIG_HOME or ~/.config.
std::string UserDataFolder();
std::string UserConfigFolder();

// $XDG_CACHE_HOME or ~/.cache.
std::string UserCacheFolder();

// Creates a folder (and its missing parents) private to the user: the
// folders made get mode 0700, and the folder itself must end up a real
// directory (not a link) owned by the user. False when it cannot be made so.
bool MakePrivateFolder(const std::string& path);
// The folder for one game's saved games, $XDG_DATA_HOME/Kivora/saves/<game>,
// created on demand; nullopt when it cannot be made safely. `gameName` is a
// plain folder name (the game folder's), never a path.
std::optional<std::string> UserSaveFolder(const std::string& gameName);
// A private folder of this user for temporary files: $XDG_RUNTIME_DIR/kivora
// when the session has one, else $XDG_CACHE_HOME/Kivora/tmp. Never a shared
// folder such as /tmp, where another user could guess and take a name.
std::optional<std::string> PrivateTempFolder();
// A file name of this process in PrivateTempFolder(): "<stem>-<pid><ext>", so
// two players running at once never share one; empty without the folder.
std::string PrivateTempPath(const std::string& stem, const std::string& ext);
// True when files can be created in the folder.
bool FolderWritable(const std::string& path);

// The process's current directory (native path); empty when unknown.
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// True when a wildcard pattern matches a name, ignoring ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform
