/*
 * Builds and shows the statistics box from a single snapshot. TakeStatistics reads the counts and
 * the free memory once, and the text functions and the dialog work from that record alone, so the
 * figures belong together and stay fixed while the box is open. The texts are measured before the
 * box is laid out, because their longest line decides its width.
 */
#include "settings/statistics.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "controls/color_text.h"
#include "platform/dos/free_memory.h"
#include "platform/tv/button.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "program/banner.h"

namespace {

constexpr char kCentre = 3;
constexpr char kLineEnd = 13;
// The plus-minus sign in code page 437.
constexpr char kPlusMinus = '\xF1';
constexpr uint8_t kInputLineTextColor = 19;
// The width of the texts in the box as first laid out; longer lines widen it.
constexpr int kTextWidth = 38;

// A list that does not exist counts as empty, so the box can be shown without a loaded catalogue.
template <typename List>
uint32_t CountOf(const List* list) {
    return list ? static_cast<uint32_t>(list->Count()) : 0;
}

std::string MemoryFiguresLine(const TStatistics& s) {
    return std::to_string(s.FreeMemory) + " bytes memory available, which";
}

// The memory's estimate, unless the catalogue's own limit comes first.
std::string EstimateLine(const TStatistics& s) {
    // The full catalogue is tested first, since "only 0 more drawings" would read oddly.
    if (s.RoomLeft() == 0)
        return "is enough, but the catalogue is full.";
    // With 12100 bytes free, memory would hold 12100 / 121 = 100 drawings. If the catalogue has
    // room for 40, that smaller figure is shown; with room for 100 or more, the memory's estimate
    // is.
    if (s.RoomLeft() < s.MoreDrawings())
        return "is enough, but the catalogue takes only " + std::to_string(s.RoomLeft()) +
               (s.RoomLeft() == 1 ? " more drawing." : " more drawings.");
    return std::string("is enough for ") + kPlusMinus + " " + std::to_string(s.MoreDrawings()) +
           " more drawings.";
}

// How many columns the box must grow so that every line of its texts fits on one row.
int ExtraWidth(const TStatistics& s) {
    const size_t longest = std::max({CatalogueCountsText(s).size(), NameListCountsText(s).size(),
                                     MemoryFiguresLine(s).size(), EstimateLine(s).size()});
    // The length becomes an int before the subtraction so that a short line gives a negative
    // number, which max turns into 0. A longest line of 42 gives 4 extra columns, one of 30 none.
    return std::max(0, static_cast<int>(longest) - kTextWidth);
}

}  // namespace

TStatistics TakeStatistics() {
    TStatistics s;
    const TCatalogue& catalogue = TCatalogue::Instance();
    s.Drawings = CountOf(catalogue.Drawings());
    s.Products = CountOf(catalogue.Products());
    s.Clients = CountOf(catalogue.Clients());
    s.Salesmen = CountOf(catalogue.Salesmen());
    s.FreeMemory = dos::FreeMemory();
    return s;
}

std::string CatalogueCountsText(const TStatistics& s) {
    return std::to_string(s.Drawings) + " drawings,   " + std::to_string(s.Products) + " products,";
}

std::string NameListCountsText(const TStatistics& s) {
    return std::to_string(s.Clients) + " clients,   " + std::to_string(s.Salesmen) + " salesmen.";
}

std::string MemoryText(const TStatistics& s) {
    // Two line ends leave an empty row between the lines, so the text needs the three rows that
    // NewStatisticsDialog gives it.
    return MemoryFiguresLine(s) + kLineEnd + kLineEnd + EstimateLine(s);
}

std::unique_ptr<TDialog> NewStatisticsDialog(const TStatistics& s) {
    const int extra = ExtraWidth(s);
    // Half the growth goes to the left, which keeps the middle in place: with no extra the box
    // spans columns 18 to 62, with 4 extra it spans 16 to 64, both centred on 40.
    const int left = 18 - extra / 2;
    auto dialog =
        std::make_unique<TDialog>(TRect(left, 5, left + 44 + extra, 20), "System statistics");
    dialog->HelpCtx = hcNoContext;
    dialog->Insert(std::make_unique<TColorText>(
        TRect(1, 2, 43 + extra, 3), std::string(1, kCentre) + BannerText, kInputLineTextColor));
    dialog->Insert(
        std::make_unique<TStaticText>(TRect(3, 4, 41 + extra, 5), CatalogueCountsText(s)));
    dialog->Insert(
        std::make_unique<TStaticText>(TRect(3, 6, 41 + extra, 7), NameListCountsText(s)));
    dialog->Insert(std::make_unique<TStaticText>(TRect(3, 8, 41 + extra, 11), MemoryText(s)));
    // Moves by half the growth too, so the button stays in the middle: with 4 extra it covers 19
    // to 29 of 48 columns.
    const int button = 17 + extra / 2;
    dialog->Insert(
        std::make_unique<TButton>(TRect(button, 12, button + 10, 14), "OK", cmOK, bfDefault));
    return dialog;
}

void ShowStatistics() {
    auto dialog = NewStatisticsDialog(TakeStatistics());
    TProgram::DeskTop->ExecView(dialog.get());
}
