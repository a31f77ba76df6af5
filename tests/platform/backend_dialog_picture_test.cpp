// Writes a picture of the save dialog as the game opens it (title, pattern,
// a folder with saves) over a field-coloured background, for people to look
// at (build/screenshots/, or $KIVORA_SCREENSHOT_DIR), and checks that the
// panel covers the middle of the picture and leaves its edges alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/backends/FileDialogPanel.h"
#include "platform/backends/PngWriter.h"

namespace platform::detail {
namespace {

namespace fs = std::filesystem;

TEST(DialogPicture, SaveDialogAsTheGameOpensIt) {
  char pattern[] = "/tmp/kv-dialog-picture-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  for (const char* f : {"slot1.sav", "slot2.sav", "\xe3\x83\x9c\xe3\x82\xb9\xe5\x89\x8d.sav"})
    std::ofstream(folder + "/" + f) << "x";
  fs::create_directories(folder + "/old saves");

  FileDialogRequest request;
  request.save = true;
  request.initialFolder = folder;
  request.pattern = "*.sav";
  request.title =
      "\x83\x51\x81\x5b\x83\x80\x82\xf0\x95\xdb\x91\xb6\x82\xb7\x82\xe9";  // ゲームを保存する
  FileDialogPanel panel(request);
  const uint32_t grass = 0x3C8C3C;
  std::vector<uint32_t> frame(static_cast<size_t>(kDisplayWidth) * kDisplayHeight, grass);
  panel.Paint(frame);

  const char* dir = std::getenv("KIVORA_SCREENSHOT_DIR");
  const fs::path out = dir && *dir ? dir : KIVORA_BINARY_DIR "/screenshots";
  fs::create_directories(out);
  Bytes png;
  ASSERT_TRUE(EncodePng(frame, kDisplayWidth, kDisplayHeight, png));
  ASSERT_TRUE(WriteWholeFile((out / "save-dialog.png").string(), png));

  EXPECT_EQ(frame[0], grass);
  EXPECT_NE(frame[static_cast<size_t>(240) * kDisplayWidth + 320], grass);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace platform::detail
