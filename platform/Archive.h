// LHA archives for the installer: listing, checking and unpacking into a
// folder. Names in the archive are CP932 bytes (DOS and Windows archivers
// wrote them so); they are turned into UTF-8 names on disk here, and a name
// that would land outside the destination folder is refused, never written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace platform {

enum class ArchiveEntryKind { File, Directory, Symlink };

struct ArchiveEntry {
  std::string rawName;  // as stored, '/' between folders (CP932 bytes as a rule)
  std::string name;     // UTF-8 relative path as stored; empty when refused
  ArchiveEntryKind kind = ArchiveEntryKind::File;
  std::string linkTarget;  // UTF-8, symlinks only
  uint64_t size = 0;       // unpacked size of a file
  std::string refusal;     // why the entry would not be written ("" when acceptable)
};

struct ArchiveReport {
  bool ok = false;                   // every entry read and written
  std::string error;                 // UTF-8, the first problem met ("" when ok)
  std::vector<std::string> written;  // UTF-8 names of the files and links left in the folder
  std::vector<std::string> refused;  // "name: reason" for entries refused as unsafe
};

// Turns an archive name into a relative UTF-8 path: folders split at '/' and
// at single-byte '\\' (a 0x5C trail byte belongs to its character), each part
// converted from CP932. nullopt with a reason for absolute names, drive
// letters, "..", NUL bytes and names without any part.
std::optional<std::string> ArchiveNameToPath(std::string_view rawName,
                                             std::string* reason = nullptr);

// True when a symlink stored at the relative path linkPath with this target
// would stay inside the extraction folder: the target is relative, ".." only
// leads it and climbs no higher than linkPath's own folder.
bool LinkStaysInside(std::string_view linkPath, std::string_view target);

// Reads the headers and every entry's data of an archive in memory, writing
// nothing: the entries with their names checked, or nullopt with a message
// for truncated, corrupt or unsupported archives.
[[nodiscard]] std::optional<std::vector<ArchiveEntry>> ScanArchive(const Bytes& data,
                                                                   std::string* error);
[[nodiscard]] std::optional<std::vector<ArchiveEntry>> ScanArchiveFile(const std::string& path,
                                                                       std::string* error);

// What a full read of an archive found, and where the damage lies.
struct ArchiveCheck {
  bool ok = false;              // every header and every file's data read
  bool endsEarly = false;       // the data stop inside a header, a file or before the end mark
  bool endsBeforeData = false;  // the end mark comes before the last byte: more data follow it
  bool unsupported = false;     // the file is packed with a method the reader lacks (lh1 to lh4)
  std::string error;            // UTF-8, the library's words ("" when ok)
  std::string damagedEntry;     // stored name (CP932 bytes) of the file whose data is bad
  uint64_t damageFrom = 0;      // the bytes of the archive that hold the damage
  uint64_t damageTo = 0;
  // Where the last header that read well starts: the damaged file's own for
  // a fault in its data, the one before for a bad header; -1 for none.
  int64_t readFrom = -1;
  uint64_t endMarkAt = 0;  // where the end mark stands (endsBeforeData)
  uint64_t size = 0;       // of the archive file
  // Every entry read, with its name and link checked (refusal set for the
  // unsafe ones); complete only when ok.
  std::vector<ArchiveEntry> entries;
};

// Reads every header and every file's data, writing nothing. With
// exactEnd the archive must end with the zero byte that closes it, and
// nothing may follow that byte: a split archive joined only up to a file
// boundary, or joined in the wrong order, reads as whole otherwise.
ArchiveCheck CheckArchiveFile(const std::string& path, bool exactEnd);

// Unpacks every file of the archive into destFolder itself (which must
// exist): stored folder names are dropped, as the game finds its files by
// name in its folder, and of two entries with the same name (ASCII case
// ignored) the later one wins. Files are written with normal, writable
// permissions. The whole archive is read and every name and link checked
// before anything is written: an archive with an unsafe entry, a damaged
// one, or one whose files would meet a folder in the way writes nothing.
// Files are unpacked into a private folder inside destFolder and moved into
// place only when all of them are complete, so a failed run leaves neither
// new files nor holes where old ones were. Writing never follows a symlink,
// so nothing lands outside destFolder.
ArchiveReport ExtractArchive(const std::string& archivePath, const std::string& destFolder);

}  // namespace platform
