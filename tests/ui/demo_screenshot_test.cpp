// Writes pictures of the toolkit's windows over a game picture for people to
// look at (build/screenshots/, or $KIVORA_SCREENSHOT_DIR), and checks that the
// composed display shows them the way they are meant to look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "ToolkitFixture.h"
#include "platform/Cp932.h"
#include "platform/Keys.h"

namespace {

using namespace platform;
// The toolkit's running windows, over the demo's own pictures.
class DemoScreenshotTest : public uitest::ToolkitTest {};

std::string OutputPath(const char* name) {
  const char* dir = std::getenv("KIVORA_SCREENSHOT_DIR");
  std::filesystem::path folder = dir && *dir ? dir : KIVORA_BINARY_DIR "/screenshots";
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

// A field-like picture over a 6x6x6 colour cube and a grey ramp: grass in a
// checker of two greens, a river, a sandy path and a few trees.
void PaintPicture() {
  Display& display = GetDisplay();
  Palette palette{};
  for (int i = 0; i < 216; ++i)
    palette[i] = {uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51), 4};
  for (int i = 0; i < 40; ++i)
    palette[216 + i] = {uint8_t(i * 6), uint8_t(i * 6), uint8_t(i * 6), 4};
  display.SetPalette(0, 256, palette.data());
  auto cube = [](int r, int g, int b) { return uint8_t(r * 36 + g * 6 + b); };
  Surface& picture = display.Primary();
  for (int y = 0; y < kDisplayHeight; ++y) {
    uint8_t* row = picture.Row(y);
    for (int x = 0; x < kDisplayWidth; ++x) {
      const int cx = x / 32, cy = y / 32, fx = x % 32 - 16, fy = y % 32 - 16;
      uint8_t c = (cx + cy) % 2 ? cube(0, 3, 0) : cube(1, 3, 0);
      if (cx == 4 || cx == 5) c = (y / 8 + x / 16) % 5 ? cube(0, 2, 4) : cube(1, 3, 5);
      if (cy == 7 && cx != 4 && cx != 5) c = cube(4, 3, 2);
      if (cy % 4 == 1 && cx % 3 == 0 && cx != 4 && fx * fx + fy * fy < 160) c = cube(0, 1, 0);
      row[x] = c;
    }
  }
  display.MarkAllDirty();
}

uint32_t ComposedAt(int x, int y) {
  std::vector<uint32_t> frame;
  GetDisplay().Compose(frame);
  return frame[size_t(y) * kDisplayWidth + x];
}

int Brightness(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

TEST_F(DemoScreenshotTest, MessageAndChoiceOverAPicture) {
  PaintPicture();
  // The message window is translucent, the choice list opaque.
  toolkit_->TranslucentWindows = true;
  ui::ToolkitWindow* message =
      toolkit_->OpenWindow(ui::kMessageSlot, Rect::FromSize(92, 360, 456, 92));
  ASSERT_NE(message, nullptr);
  message->SetFieldText(1, Utf8ToCp932("ようこそ、旅の人。この町には宿屋と武器屋があります。"
                                       "今夜はゆっくり休んでいってください。\n北の洞窟には"
                                       "恐ろしい魔物が住んでいるそうです。\n気をつけて。"));
  toolkit_->TranslucentWindows = false;
  const std::string choices = Utf8ToCp932("はい\nいいえ\nわからない");
  toolkit_->OpenListWindow(-1, 100, 140, 3, choices, 5, ui::kWrapCentre, ui::kChoiceSlot, 0b100);
  ui::ToolkitWindow* list = toolkit_->SlotWindow(ui::kChoiceSlot);
  ASSERT_NE(list, nullptr);
  list->HandleKey(VK_DOWN);
  Pump();

  const std::string path = OutputPath("ui_message_and_choice.png");
  ASSERT_TRUE(WriteScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  // Inside the message window (right edge, clear of text) the picture shows
  // darker than just above the window.
  const uint32_t outside = ComposedAt(540, 350);
  const uint32_t inside = ComposedAt(540, 440);
  EXPECT_LT(Brightness(inside), Brightness(outside) * 8 / 10);
  // The list stands on the menu colour away from its cursor row.
  const Rect r = list->WindowRect();
  const Rgb menu = GetSysColor(SysColor::Menu);
  EXPECT_EQ(ComposedAt(r.right - 6, r.top + 5) & 0xFFFFFF, RgbPixel(menu) & 0xFFFFFF);
}

std::vector<uint32_t> Composed() {
  std::vector<uint32_t> frame;
  GetDisplay().Compose(frame);
  return frame;
}

// Where the text of a field is drawn: the pixels inside the field that
// differ between a frame with the texts and one without them.
struct Ink {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, pixels = 0;
  int Width() const { return pixels ? right - left + 1 : 0; }
};
Ink InkOf(const ui::ToolkitWindow& w, int field, const std::vector<uint32_t>& with,
          const std::vector<uint32_t>& without) {
  Ink ink;
  const ui::TextField* f = w.Field(field);
  if (f == nullptr) return ink;
  const Point a = w.ClientToDisplay({f->rect.left, f->rect.top});
  const Point b = w.ClientToDisplay({f->rect.right, f->rect.bottom});
  for (int y = std::max(a.y, 0); y < std::min(b.y, kDisplayHeight); ++y) {
    for (int x = std::max(a.x, 0); x < std::min(b.x, kDisplayWidth); ++x) {
      const size_t i = size_t(y) * kDisplayWidth + x;
      if ((with[i] & 0xFFFFFF) == (without[i] & 0xFFFFFF)) continue;
      ++ink.pixels;
      ink.left = std::min(ink.left, x - a.x);
      ink.right = std::max(ink.right, x - a.x);
      ink.top = std::min(ink.top, y - a.y);
      ink.bottom = std::max(ink.bottom, y - a.y);
    }
  }
  return ink;
}

TEST_F(DemoScreenshotTest, PagedShopListAndStatusPanel) {
  PaintPicture();
  toolkit_->TranslucentWindows = true;
  ui::ListStyle style;
  style.rows = 10;
  ui::ToolkitWindow* shop =
      toolkit_->OpenWindow(ui::kShopListSlot, Rect::FromSize(200, 102, 240, 210), &style, 13);
  ASSERT_NE(shop, nullptr);
  const char* names[] = {"やくそう",   "どくけしそう", "せいすい",   "キメラのつばさ",
                         "こんぼう",   "かわのたて",   "ぬののふく", "どうのつるぎ",
                         "てつのやり", "かわのぼうし"};
  for (int r = 0; r < 10; ++r) {
    shop->SetFieldText(r + 1, Utf8ToCp932(names[r]));
    shop->SetFieldFormat(r + 11, ui::kWrapRight);
    shop->SetFieldText(r + 11, std::to_string(8 + r * 35));
  }
  shop->SetFieldText(ui::kPageOpenField, "(");
  shop->SetFieldText(ui::kPageNumberField, "1");
  shop->SetFieldText(ui::kPageCountField, "/2 )");
  shop->HandleKey(VK_DOWN);
  shop->HandleKey(VK_DOWN);

  toolkit_->TranslucentWindows = false;
  ui::ToolkitWindow* lines =
      toolkit_->OpenWindow(ui::kLinePanelSlot, Rect::FromSize(20, 102, 170, 180));
  ASSERT_NE(lines, nullptr);
  const char* texts[] = {"ゴールド 1200", "アレス Lv 12", "HP 120/130", "MP 30/45"};
  for (int k = 0; k < 4; ++k) lines->SetFieldText(40 + k, Utf8ToCp932(texts[k]));
  Pump();
  ASSERT_TRUE(WriteScreenshot(OutputPath("ui_shop_and_panel.png")));
  // The cursor row of the translucent list is black at its right end.
  const Point cell = shop->ClientToDisplay({shop->ItemWidth() - 2, 2 * shop->RowHeight() + 2});
  EXPECT_EQ(ComposedAt(cell.x, cell.y) & 0xFFFFFF, 0u);
  // The panel is opaque: the menu colour where it has no text.
  const Point blank = lines->ClientToDisplay({lines->ClientRect().right - 4, 4});
  EXPECT_EQ(ComposedAt(blank.x, blank.y) & 0xFFFFFF,
            RgbPixel(GetSysColor(SysColor::Menu)) & 0xFFFFFF);

  // Where each text is drawn, against the same windows without their texts.
  const std::vector<uint32_t> with = Composed();
  std::vector<int> fields;
  for (int f = 1; f <= 20; ++f) fields.push_back(f);
  for (int f : {ui::kPageOpenField, ui::kPageNumberField, ui::kPageCountField}) fields.push_back(f);
  std::map<int, std::string> kept;
  for (int f : fields) {
    kept[f] = std::string(shop->FieldText(f));
    shop->SetFieldText(f, "");
  }
  for (int k = 0; k < 4; ++k) lines->SetFieldText(40 + k, "");
  Pump();
  const std::vector<uint32_t> without = Composed();
  ASSERT_NE(with, without);

  // Each row's name, from the left of its cell, as wide as its characters
  // are many; each price against the right of its cell, wider by the digit.
  const int chars[] = {4, 6, 4, 7, 4, 5, 5, 6, 5, 6};
  std::vector<Ink> name, price;
  for (int r = 0; r < 10; ++r) {
    name.push_back(InkOf(*shop, r + 1, with, without));
    price.push_back(InkOf(*shop, r + 11, with, without));
    SCOPED_TRACE(names[r]);
    ASSERT_GT(name[r].pixels, 0) << "row " << r << " has no name";
    ASSERT_GT(price[r].pixels, 0) << "row " << r << " has no price";
    EXPECT_LE(name[r].left, 3) << "row " << r;
    const int cellWidth = shop->Field(r + 11)->rect.Width();
    EXPECT_GE(price[r].right, cellWidth - 5) << "row " << r;
  }
  for (int a = 0; a < 10; ++a) {
    for (int b = 0; b < 10; ++b) {
      if (chars[a] > chars[b]) {
        EXPECT_GT(name[a].Width(), name[b].Width()) << a << " " << b;
      }
      const size_t da = std::to_string(8 + a * 35).size(), db = std::to_string(8 + b * 35).size();
      if (da > db) {
        EXPECT_GT(price[a].Width(), price[b].Width()) << a << " " << b;
      }
    }
  }
  // The rows stand one below the other, a row's height apart.
  for (int r = 1; r < 10; ++r) {
    const int step = shop->Field(r + 1)->rect.top - shop->Field(r)->rect.top;
    EXPECT_EQ(step, shop->RowHeight());
  }
  // The page text: "(", "1" and "/2 )", each in its field, the count the
  // widest.
  const Ink open = InkOf(*shop, ui::kPageOpenField, with, without);
  const Ink number = InkOf(*shop, ui::kPageNumberField, with, without);
  const Ink count = InkOf(*shop, ui::kPageCountField, with, without);
  EXPECT_GT(open.pixels, 0);
  EXPECT_GT(number.pixels, 0);
  EXPECT_GT(count.Width(), std::max(open.Width(), number.Width()));
  // The panel's four lines, each from the left of its line.
  for (int k = 0; k < 4; ++k) {
    const Ink line = InkOf(*lines, 40 + k, with, without);
    EXPECT_GT(line.pixels, 0) << texts[k];
    EXPECT_LE(line.left, 3) << texts[k];
  }
  for (auto& [f, text] : kept) shop->SetFieldText(f, text);
}

}  // namespace
