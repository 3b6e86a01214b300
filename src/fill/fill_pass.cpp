/*
 * Completes the catalogue's entries one at a time, each on a TDrawingData copy that goes back to
 * the entry through TakeTexts at the end of its turn. The path rule works on the copy before the
 * properties do, so the rule wins where both could fill a field. A single TFillResult gathers the
 * counts through all of this, and progress sees it as it stands.
 */
#include "fill/fill_pass.h"

#include <optional>

#include "catalogue/catalogue.h"
#include "fill/drawing_files.h"

namespace {

// Reads the entry's properties into data's empty fields; answers what it could not read.
std::optional<std::string> FillFromItsFile(const TDrawing& drawing, TDrawingData& data,
                                           TDrawingFiles& files, TFillResult& result) {
    const properties::PropertiesResult read = files.ReadProperties(drawing.FullPath());
    switch (read.Status) {
        case properties::ReadStatus::Read:
            result.Counts += FillFromProperties(read.Properties, data);
            return std::nullopt;
        case properties::ReadStatus::NoProperties:
            ++result.WithoutProperties;
            return std::nullopt;
        // Any other status concerns this drawing alone: the reason goes back to be listed in
        // Unread, and the pass goes on.
        default:
            return read.Reason;
    }
}

}  // namespace

TFillResult FillFromDrawings(const TPathRule& rule, std::string_view top,
                             const TFillProgress& progress) {
    TFillResult result;
    TCatalogue& catalogue = TCatalogue::Instance();
    TDrawingCollection* drawings = catalogue.Drawings();
    if (drawings == nullptr)
        return result;
    result.Total = drawings->Count();
    TDrawingFiles files;
    for (int i = 0; i < result.Total; ++i) {
        TDrawing& drawing = *drawings->At(i);
        TDrawingData data;
        drawing.FillData(data);
        if (const std::optional<std::string_view> below = DirBelow(drawing.Dir(), top);
            below && !rule.Empty())
            result.Counts += FillFromRule(rule, *below, data);
        if (EmptyFields(data) > 0) {
            if (std::optional<std::string> why = FillFromItsFile(drawing, data, files, result))
                result.Unread.push_back({drawing.FullPath(), std::move(*why)});
        }
        if (TakeTexts(data, drawing)) {
            ++result.Changed;
            catalogue.AddNames(drawing);
        }
        ++result.LookedAt;
        catalogue.TellWorkStep();
        // Asked once the entry has its texts and is counted, so a stop leaves no entry half done.
        if (progress && !progress(result)) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}
