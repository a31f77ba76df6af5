// The two file operations every media request uses: where a named file of the
// game is, and whether it is there.
#pragma once

#include <string>
#include <string_view>

namespace audio {

// The game folder followed by the name's part after its last backslash (the
// whole name when it has none). The name is CP932: a backslash that is the
// second byte of a double-byte character does not count. Lookup ignores ASCII
// case, as the game's own file system did. The result is a native path; a
// name that could leave the game folder gives an empty path.
std::string ResolveGameFile(const std::string& gameFolder, std::string_view cp932Name);

// True when the file opens for reading (and is a file, not a folder).
bool FileExists(const std::string& path);

}  // namespace audio
