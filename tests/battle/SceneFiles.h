// Pictures for the scene tests: a background, monster pictures and an
// animation strip written into a temporary game folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/data/Database.h"
#include "game/data/MonsterPicture.h"
#include "game/graphics/Bitmap.h"
#include "platform/Files.h"

namespace battle::testing {

struct GameFolder {
  std::string path;
  GameFolder() {
    static int serial = 0;
    path = (std::filesystem::temp_directory_path() /
            ("kivora-battle-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
               .string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~GameFolder() { std::filesystem::remove_all(path); }

  // An 8-bit picture: colour 0 (the top-left, transparent) around a block of
  // colour `fill`.
  static graphics::Bitmap Picture(int w, int h, uint8_t fill) {
    graphics::Bitmap b;
    b.width = w;
    b.height = h;
    b.colorCount = 256;
    b.tableEntries = 256;
    for (int i = 0; i < 256; ++i) {
      b.colors[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                          static_cast<uint8_t>(i / 2)};
    }
    b.pixels.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 2; y < h - 2; ++y) {
      for (int x = 2; x < w - 2; ++x) b.pixels[static_cast<size_t>(y) * w + x] = fill;
    }
    return b;
  }
  void WriteBitmap(const std::string& name, const graphics::Bitmap& b) const {
    platform::WriteWholeFile(path + "/" + name, graphics::WriteBitmap(b));
  }
  // MONSTPIC.DAT with `count` pictures of w x h; fills the tables' index.
  void WritePictures(int count, int w, int h, data::DatabaseTables& tables) const {
    data::MonsterPictureFile file;
    for (int i = 0; i < count; ++i) {
      data::MonsterPicture p;
      p.width = static_cast<uint16_t>(w);
      p.height = static_cast<uint16_t>(h);
      p.pixels.assign(static_cast<size_t>(w) * h, static_cast<uint8_t>(40 + i));
      p.pixels[static_cast<size_t>(w) * (h - 1)] = 0;  // top-left: transparent
      for (int c = 0; c < 256; ++c) {
        p.palette[static_cast<size_t>(c) * 4 + 2] = static_cast<uint8_t>(c);
        p.palette[static_cast<size_t>(c) * 4 + 1] = static_cast<uint8_t>(255 - c);
        p.palette[static_cast<size_t>(c) * 4] = static_cast<uint8_t>(c / 2);
      }
      file.pictures.push_back(p);
    }
    const auto bytes = data::WriteMonsterPictureFile(file);
    platform::WriteWholeFile(path + "/MONSTPIC.DAT", bytes);
    tables.pictureIndex = data::IndexMonsterPictures(bytes);
  }
};

}  // namespace battle::testing
