#include "game/audio/GameFiles.h"

#include <optional>

#include "platform/Cp932.h"
#include "platform/Files.h"

namespace audio {

std::string ResolveGameFile(const std::string& gameFolder, std::string_view name) {
  // Step over double-byte characters: the trail byte of "表" or "ソ" is 0x5C.
  const size_t slash = platform::FindLastSingleByte(name, '\\');
  const std::string_view tail = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::optional<std::string> path = platform::ResolveInFolder(gameFolder, tail, false);
  if (path) return *path;
  // Safe form: a file name the game folder refuses fails as a missing file would.
  // Refused (empty, "..", a drive name): no path, so the request fails like
  // a missing file.
  return {};
}

bool FileExists(const std::string& path) { return platform::IsReadableFile(path); }

}  // namespace audio
