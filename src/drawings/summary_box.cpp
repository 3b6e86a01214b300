/*
 * Shows a text in a box sized to its lines and, on request, a list of entries. The box runs
 * modally, and each press of the list button leaves it, opens the list and then runs the same box
 * again.
 */
#include "drawings/summary_box.h"

#include <algorithm>
#include <memory>

#include "controls/pick_from_list.h"
#include "platform/tv/button.h"
#include "platform/tv/collection.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"

namespace {

constexpr uint8_t kListWidth = 74;

void ShowEntries(const std::vector<std::string>& entries, std::string_view title) {
    TStringCollection lines(static_cast<int>(entries.size()), 16);
    for (const std::string& entry : entries)
        lines.Insert(entry);
    // Where the user stood in the list is dropped on return: the list is for reading, and each
    // look starts again at the first entry.
    int16_t index = 0;
    PickFromList(lines, kListWidth, hcChooseList, title, index);
}

}  // namespace

void ShowWorkSummary(std::string_view title, const std::string& text,
                     const std::vector<std::string>& entries, std::string_view listButton,
                     std::string_view listTitle) {
    // Lines are parted by '\r', so two of them make three lines and a height of 9: text on rows 2
    // to 4, buttons on rows 5 and 6.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    const int height = lines + 6;
    auto dialog = std::make_unique<TDialog>(TRect(7, 3, 73, 3 + height), std::string(title));
    dialog->Insert(std::make_unique<TStaticText>(TRect(2, 2, 64, 2 + lines), text));
    // OK alone stands in the middle; beside the list button the pair is centred.
    const int okX = entries.empty() ? 28 : 16;
    dialog->Insert(std::make_unique<TButton>(TRect(okX, height - 4, okX + 10, height - 2), "~O~K",
                                             cmOK, bfDefault));
    if (!entries.empty())
        dialog->Insert(std::make_unique<TButton>(TRect(32, height - 4, 50, height - 2),
                                                 std::string(listButton), cmYes, bfNormal));
    // Only the list button answers cmYes, so OK or closing the box ends the loop.
    while (TProgram::DeskTop->ExecView(dialog.get()) == cmYes)
        ShowEntries(entries, listTitle);
}
