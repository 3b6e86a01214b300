#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/file_facts_lookup.h"
#include "controls/file_picker.h"
#include "drawings/chooser.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "fill/entry_fill.h"
#include "platform/dos/names.h"
#include "platform/dos/text_file.h"
#include "settings_store/settings_file.h"

namespace {

constexpr size_t kMaxPath = 79;
// Another program may leave the path of a drawing to suggest in its first line.
constexpr const char* kHandOffFile = "c:\\vesk.$$$";

std::string HandOffSuggestion() {
    std::string line;
    if (dos::ReadFirstLine(kHandOffFile, line) != dos::Error::None)
        return {};
    return line.substr(0, kMaxPath);
}

}  // namespace

void AddDrawing() {
    TDrawingCollection* drawings = TCatalogue::Instance().Drawings();
    if (drawings == nullptr)
        return;
    const std::string pattern = SettingText(FileTypeSetting).substr(0, kMaxPath);
    const std::string path = PickFile(pattern, HandOffSuggestion()).substr(0, kMaxPath);
    if (path.empty())
        return;
    // The entry spelt as the file first; one in other capitals only when it names this file.
    TDrawing* drawing =
        drawings->FirstThat([&](const TDrawing& d) { return d.FullPath() == path; });
    if (drawing == nullptr)
        drawing = drawings->FirstThat([&](const TDrawing& d) {
            return dos::EqualIgnoringCase(d.FullPath(), path) &&
                   SameDrawingFile(d.FullPath(), path);
        });
    TDrawingData data;
    if (drawing != nullptr)
        drawing->FillData(data);
    else
        FillFromDrawingFile(path, data);  // the user confirms or changes what its file says
    RunDrawingDialog(path, data, drawing);
}

void EditDrawing() {
    const int16_t index = ChooseDrawing(0);
    if (index < 0)
        return;
    TDrawing* drawing = TCatalogue::Instance().Drawings()->At(index);
    TDrawingData data;
    drawing->FillData(data);
    RunDrawingDialog(drawing->FullPath(), data, drawing);
}
