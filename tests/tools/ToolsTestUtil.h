// Temporary folders and file helpers for the tool tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace toolstest {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kv_tools_XXXXXX";
    path_ = mkdtemp(tmpl) ? tmpl : "";
  }
  // KV_KEEP_TEMP=1 keeps the folders for a look after a failure.
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty() && !std::getenv("KV_KEEP_TEMP")) fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string Sub(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// Every regular file under a folder: relative name -> bytes.
inline std::map<std::string, std::vector<uint8_t>> ReadTree(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      out[fs::relative(e.path(), root).generic_string()] =
          *platform::ReadWholeFile(e.path().string());
  return out;
}

}  // namespace toolstest
