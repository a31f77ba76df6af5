// Helpers of the installer tests: scratch folders, files, archives made
// with jlha, and hand-made LHA archives for names no archiver would write.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace setup_test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvsetup-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Every path below root, relative, sorted.
inline std::vector<std::string> ListTree(std::string root) {
  std::vector<std::string> out;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    out.push_back(e.path().string().substr(root.size() + 1));  // lexical: links stay links
  std::sort(out.begin(), out.end());
  return out;
}

// Text that compresses, so that jlha really uses the method asked for.
inline std::string SampleText(int lines, const std::string& tag) {
  std::ostringstream s;
  for (int i = 0; i < lines; ++i) s << tag << " line " << i << " of the sample text\n";
  return s.str();
}

// Runs jlha in folder; "y" in the command makes it store names as Shift-JIS.
// jlha reads the names on disk in the locale's encoding: ours are UTF-8,
// whatever locale the tests run in.
inline bool RunJlha(const std::string& folder, const std::string& args) {
  const std::string cmd = "cd '" + folder + "' && LC_ALL=C.UTF-8 jlha " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

inline uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k)
      crc =
          (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

struct RawEntry {
  std::string name;  // bytes as stored; "link|target" for a symlink
  std::string data;
  uint16_t unixMode = 0;  // nonzero: a Unix extension with this mode
  std::string method = "-lh0-";
};

// A level-0 archive of stored (-lh0-) entries, ended by a zero byte.
inline std::string Level0Archive(const std::vector<RawEntry>& entries) {
  std::string out;
  for (const RawEntry& e : entries) {
    std::string h;
    const std::string ext = e.unixMode ? std::string("U\0", 2) + std::string(4, '\0') +
                                             std::string{static_cast<char>(e.unixMode & 0xFF),
                                                         static_cast<char>(e.unixMode >> 8)} +
                                             std::string(4, '\0')
                                       : std::string();
    auto le32 = [](uint32_t v) {
      return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                         static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    h += e.method;
    h += le32(static_cast<uint32_t>(e.data.size()));
    h += le32(static_cast<uint32_t>(e.data.size()));
    h += le32(0x21A40000);  // a DOS time and date
    h += '\x20';
    h += '\0';  // level 0
    h += static_cast<char>(e.name.size());
    h += e.name;
    const uint16_t crc = Crc16(e.data);
    h += static_cast<char>(crc & 0xFF);
    h += static_cast<char>(crc >> 8);
    h += ext;
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    out += static_cast<char>(h.size());
    out += static_cast<char>(sum & 0xFF);
    out += h;
    out += e.data;
  }
  out += '\0';
  return out;
}

}  // namespace setup_test
