/*
 * Offers the known towns as a paged list and turns a chosen entry index back into its town. Open
 * fills two vectors in the same order, so one index serves both the number and the name. FillPage
 * writes into the window already open in the list's slot, so it does nothing before Open has
 * succeeded.
 */
#include "game/ui/TownList.h"

#include "platform/System.h"

namespace ui {

namespace {

constexpr int kTeleportLocked = 1;
constexpr size_t kNotHere = 96;
constexpr size_t kNowhereToGo = 97;
const platform::Rect kTownListRect = platform::Rect::FromSize(180, 140, 240, 210);

}  // namespace

int TownCount(const game::Places& places) {
  // The first entry that is not positive ends the list: 5, 8, 0, 3 counts as 2.
  int n = 0;
  while (n < game::kTownListSize && places.townList[static_cast<size_t>(n)] > 0) ++n;
  return n;
}

bool TownList::Open(Toolkit& toolkit, const game::Places& places, const data::ProjectFile& project,
                    const data::SystemText& texts, bool riding, int callingSlot) {
  towns_.clear();
  names_.clear();
  ToolkitWindow* calling = toolkit.SlotWindow(callingSlot);
  if (places.teleportLock == kTeleportLocked || riding) {
    toolkit.ShowPopup(calling, texts.Get(kNotHere));
    return false;
  }
  const int count = TownCount(places);
  if (count == 0) {
    toolkit.ShowPopup(calling, texts.Get(kNowhereToGo));
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const int town = places.townList[static_cast<size_t>(i)];
    towns_.push_back(town);
    names_.push_back(project.Map(static_cast<uint32_t>(town)).name.Str());
  }
  ListStyle style;
  style.rows = kRowsPerPage;
  style.format = kLineLeft;
  ToolkitWindow* w = toolkit.OpenWindow(kTownListSlot, kTownListRect, &style, count);
  if (w == nullptr) return false;
  w->SetFieldText(kPageOpenField, "(");
  w->SetFieldText(kPageNumberField, PageNumberText(0));
  // Rounds up to whole pages: with ten rows, 10 towns make 1 page and 11 make 2.
  w->SetFieldText(kPageCountField, "/" + std::to_string((count - 1) / kRowsPerPage + 1) + " )");
  FillPage(toolkit, 0);
  // Done last, so the calling list stays usable when opening fails.
  if (calling != nullptr) platform::SendMessage(calling, WM_TOOLKIT_DEACTIVATE);
  return true;
}

void TownList::FillPage(Toolkit& toolkit, int page) const {
  ToolkitWindow* w = toolkit.SlotWindow(kTownListSlot);
  if (w == nullptr || page < 0 || page > kLastPage) return;
  for (int r = 0; r < kRowsPerPage; ++r) {
    const int i = page * kRowsPerPage + r;
    // Rows past the end are blanked, or the previous page's names would remain.
    w->SetFieldText(r + 1, i < Count() ? names_[static_cast<size_t>(i)] : std::string());
    w->SetFieldText(kRowsPerPage + r + 1, "");
    w->SetFieldDisabled(r + 1, false);
    w->SetFieldDisabled(kRowsPerPage + r + 1, false);
  }
  // With 23 towns, page 1 ends at 20 and page 2 at 30, so page 2 reports the end.
  if ((page + 1) * kRowsPerPage >= Count()) platform::SendMessage(w, WM_TOOLKIT_LAST_PAGE);
}

int TownList::Town(int index) const {
  return index >= 0 && index < Count() ? towns_[static_cast<size_t>(index)] : -1;
}

}  // namespace ui
