/*
 * Starts programs for the end-to-end tests, waits for them to end and collects what they leave
 * behind. RunPlayer gives each run a work folder of its own for the input script, the state dump
 * and the error output, reads the last two into a PlayerResult and then removes the folder.
 * MakeTempFolder notes each folder it makes in one list for the whole process, and that list's
 * destructor clears up at exit.
 */
#include "tests/e2e/PlayerRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// posix_spawn takes the environment as an argument; passing this one lets a variable set by a test
// reach the child.
extern char** environ;

namespace e2e {
namespace fs = std::filesystem;

namespace {

// The folders of this test program, removed when it ends (KV_KEEP_TEMP=1
// keeps them for a look after a failure): runs copy whole games, and a
// suite that left them would fill the disk over a few hundred runs.
struct TempFolders {
  std::vector<std::string> made;
  ~TempFolders() {
    if (std::getenv("KV_KEEP_TEMP")) return;
    // The overload with an error code does not throw on a file system error, which a destructor
    // must not let out.
    std::error_code ec;
    for (const std::string& f : made) fs::remove_all(f, ec);
  }
};

// A function's static object is built at the first call and destroyed at normal program exit,
// which is when the folders go.
TempFolders& Folders() {
  static TempFolders folders;
  return folders;
}

}  // namespace

std::string MakeTempFolder(const std::string& tag) {
  fs::path base = fs::temp_directory_path() / "kivora-e2e";
  fs::create_directories(base);
  // mkdtemp overwrites the six X's in place, hence the writable copy with its own terminating zero
  // below.
  std::string pattern = (base / (tag + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  char* made = mkdtemp(buf.data());
  if (made == nullptr) return std::string();
  Folders().made.emplace_back(made);
  return made;
}

// args must hold at least the program's path; PATH is not searched.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

PlayerResult RunPlayer(const std::string& folder, const std::vector<std::string>& args,
                       const std::string& inputScript) {
  PlayerResult result;
  std::string work = MakeTempFolder("run");
  std::string dump = work + "/state.json";
  std::string errPath = work + "/stderr.txt";
  std::vector<std::string> argv = {std::string(KIVORA_BINARY_DIR) + "/game/app/kivora",
                                   "--headless", "--dump-state", dump};
  if (!inputScript.empty()) {
    std::string script = work + "/input.txt";
    std::ofstream(script, std::ios::binary) << inputScript;
    argv.push_back("--input");
    argv.push_back(script);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(folder);

  std::vector<char*> cargv;
  // These pointers lead into the strings of argv, so argv must not change from here until the
  // child is started.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Error output goes to a file, not a pipe, so the child cannot block on a full pipe while this
  // process waits.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      result.exitStatus = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Both files must be read before the work folder is removed below.
  result.stderrText = ReadText(errPath);
  if (fs::exists(dump)) {
    bool ok = false;
    result.state = platform::Json::Parse(ReadText(dump), &ok);
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return result;
}

std::vector<std::string> MessageBoxTexts(const platform::Json& state) {
  std::vector<std::string> texts;
  const platform::Json* boxes = state.Find("message_boxes");
  if (!boxes || !boxes->AsArray()) return texts;
  for (const auto& b : *boxes->AsArray()) {
    const platform::Json* t = b.Find("text");
    if (t && t->AsString()) texts.push_back(*t->AsString());
  }
  return texts;
}

}  // namespace e2e
