// Where saved games go and how they are written: the per-user folders are
// private and refuse links, and a write killed half-way leaves the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Files.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class SaveFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_saves_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
  }
  static int Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
  std::string root_;
};

Bytes Filled(size_t n, uint8_t v) { return Bytes(n, v); }

}  // namespace

TEST_F(SaveFoldersTest, SaveFolderIsMadePrivatePerGame) {
  struct Case {
    const char* game;
    const char* folder;
  };
  for (const Case c :
       {Case{"Demo", "Demo"}, Case{"a/../b", "a_.._b"}, Case{"..", "game"}, Case{"", "game"},
        Case{"\xe5\x86\x92\xe9\x99\xba", "\xe5\x86\x92\xe9\x99\xba"}}) {
    const std::optional<std::string> folder = UserSaveFolder(c.game);
    ASSERT_TRUE(folder) << c.game;
    EXPECT_EQ(*folder, root_ + "/data/Kivora/saves/" + c.folder);
    EXPECT_TRUE(IsDirectory(*folder));
    EXPECT_EQ(Mode(*folder), 0700) << c.game;
  }
  EXPECT_EQ(Mode(root_ + "/data/Kivora"), 0700);
  // Asked again, the same folder.
  EXPECT_EQ(UserSaveFolder("Demo"), root_ + "/data/Kivora/saves/Demo");
}

TEST_F(SaveFoldersTest, ALinkInThePlaceOfAFolderIsRefused) {
  ASSERT_TRUE(MakeDirectories(root_ + "/elsewhere"));
  ASSERT_TRUE(MakeDirectories(root_ + "/data/Kivora/saves"));
  ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), (root_ + "/data/Kivora/saves/Demo").c_str()),
            0);
  EXPECT_FALSE(UserSaveFolder("Demo"));
  ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), (root_ + "/cache-link").c_str()), 0);
  setenv("XDG_CACHE_HOME", (root_ + "/cache-link").c_str(), 1);
  // The link's target folder is a real one; only our own folder must not be a link.
  EXPECT_TRUE(PrivateTempFolder());
  ASSERT_TRUE(MakeDirectories(root_ + "/c2/Kivora"));
  ASSERT_EQ(symlink((root_ + "/elsewhere").c_str(), (root_ + "/c2/Kivora/tmp").c_str()), 0);
  setenv("XDG_CACHE_HOME", (root_ + "/c2").c_str(), 1);
  EXPECT_FALSE(PrivateTempFolder());
}

TEST_F(SaveFoldersTest, TemporaryFilesStayInAPrivateFolder) {
  // Without a session runtime folder: the user's cache.
  EXPECT_EQ(PrivateTempFolder(), root_ + "/cache/Kivora/tmp");
  EXPECT_EQ(Mode(root_ + "/cache/Kivora/tmp"), 0700);
  // A private runtime folder is preferred.
  ASSERT_EQ(mkdir((root_ + "/run").c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  EXPECT_EQ(PrivateTempFolder(), root_ + "/run/kivora");
  EXPECT_EQ(Mode(root_ + "/run/kivora"), 0700);
  // One that others may enter is not.
  ASSERT_EQ(mkdir((root_ + "/open").c_str(), 0777), 0);
  chmod((root_ + "/open").c_str(), 0777);
  setenv("XDG_RUNTIME_DIR", (root_ + "/open").c_str(), 1);
  EXPECT_EQ(PrivateTempFolder(), root_ + "/cache/Kivora/tmp");
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(SaveFoldersTest, CurrentDirectoryAndWritableFolders) {
  const std::string before = CurrentDirectory();
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(SetCurrentDirectory(root_));
  EXPECT_EQ(fs::canonical(CurrentDirectory()), fs::canonical(root_));
  EXPECT_FALSE(SetCurrentDirectory(root_ + "/missing"));
  EXPECT_TRUE(SetCurrentDirectory(before));
  EXPECT_EQ(CurrentDirectory(), before);

  EXPECT_TRUE(FolderWritable(root_));
  EXPECT_FALSE(FolderWritable(root_ + "/missing"));
  ASSERT_TRUE(WriteWholeFile(root_ + "/file", Filled(3, 1)));
  EXPECT_FALSE(FolderWritable(root_ + "/file"));
  if (geteuid() != 0) {  // permissions do not hold root back
    ASSERT_EQ(mkdir((root_ + "/ro").c_str(), 0500), 0);
    EXPECT_FALSE(FolderWritable(root_ + "/ro"));
  }
}

// A process that writes the same file over and over is killed at moments
// spread over its writes: whenever it dies, the file is one whole version.
TEST_F(SaveFoldersTest, AWriteKilledHalfWayLeavesThePreviousFile) {
  const std::string target = root_ + "/game.sav";
  const size_t size = 8u << 20;
  const Bytes previous = Filled(size / 2, 0x11);
  const Bytes first = Filled(size, 0x22), second = Filled(size + 7, 0x33);
  int killedMidWrite = 0;
  // Kills at moments spread over the writes, until a few landed inside one
  // (a loaded machine may need more tries).
  for (int attempt = 0; attempt < 300 && killedMidWrite < 3; ++attempt) {
    ASSERT_TRUE(WriteWholeFile(target, previous));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) WriteWholeFile(target, i % 2 ? second : first);
    }
    usleep(static_cast<useconds_t>(500 + (attempt % 30) * 700));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const std::optional<Bytes> now = ReadWholeFile(target);
    ASSERT_TRUE(now);
    EXPECT_TRUE(*now == previous || *now == first || *now == second)
        << "attempt " << attempt << ": " << now->size() << " bytes";
    // A half-written new file may be left beside it, never in its place.
    for (const auto& e : fs::directory_iterator(root_)) {
      if (e.path().filename() == "game.sav") continue;
      ++killedMidWrite;
      fs::remove(e.path());
    }
  }
  // The kills did land inside writes, so the test saw what it is about.
  EXPECT_GT(killedMidWrite, 0);
}
