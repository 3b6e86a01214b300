/*
 * Fills the empty client, product, salesman and comments of a drawing's data, from a path rule or
 * from the properties in its file, and counts what was done. The fillers work on a TDrawingData;
 * TakeTexts carries the result into the catalogue's TDrawing. FillNewEntry joins the steps, the
 * rule before the properties, so what the rule filled is not replaced by a property.
 */
#include "fill/entry_fill.h"

#include <sys/stat.h>

#include <string>

#include "catalogue/catalogue.h"
#include "fill/drawing_files.h"
#include "properties/suggest_fields.h"

namespace {

// The rooms the properties are fitted to are the drawing dialog's own.
constexpr properties::FieldRooms kRooms{};
// Holds the rooms to the capacities of the fields: changing one side alone stops the build, where
// texts would otherwise be cut too early or too late.
static_assert(kRooms.Client == decltype(TDrawingData::Client)::Capacity());
static_assert(kRooms.Product == decltype(TDrawingData::Product)::Capacity());
static_assert(kRooms.Salesman == decltype(TDrawingData::Salesman)::Capacity());
static_assert(kRooms.Comments == decltype(TDrawingData::Comments)::Capacity());

template <size_t N>
size_t RoomOf(const PString<N>& field, size_t room) {
    return FieldIsEmpty(field.Str()) ? room : 0;
}

template <size_t N>
int Put(PString<N>& field, const std::string& text) {
    // A field that already holds a text is left alone. The 1 or 0 returned is added straight to
    // the count of fields filled.
    if (text.empty() || !FieldIsEmpty(field.Str()))
        return 0;
    field.Assign(text);
    return 1;
}

std::string OrNone(const std::string& text) {
    // The catalogue stores an empty text as NoneText, so texts take that form before they are
    // compared or stored.
    return text.empty() ? std::string(NoneText) : text;
}

}  // namespace

TFillCounts& TFillCounts::operator+=(const TFillCounts& other) noexcept {
    Fields += other.Fields;
    Unknown += other.Unknown;
    Cuts += other.Cuts;
    return *this;
}

int EmptyFields(const TDrawingData& data) noexcept {
    // Each test adds 0 or 1, so the result runs from 0 to 4.
    return FieldIsEmpty(data.Client.Str()) + FieldIsEmpty(data.Product.Str()) +
           FieldIsEmpty(data.Salesman.Str()) + FieldIsEmpty(data.Comments.Str());
}

TFillCounts FillFromRule(const TPathRule& rule, std::string_view relativeDir, TDrawingData& data) {
    if (rule.Empty())
        return {};
    // FillFromPath returns only the cuts, so the fields filled are found by difference: 4 empty
    // before and 1 after means 3 filled.
    const int emptyBefore = EmptyFields(data);
    const int cuts = FillFromPath(rule, relativeDir, data);
    return {emptyBefore - EmptyFields(data), 0, cuts};
}

TFillCounts FillFromProperties(const properties::DrawingProperties& given, TDrawingData& data) {
    // A field that holds a text gets no room: nothing is suggested for it, so nothing of what
    // would have gone there is counted as cut or unknown.
    const properties::FieldRooms rooms{
        RoomOf(data.Client, kRooms.Client), RoomOf(data.Product, kRooms.Product),
        RoomOf(data.Salesman, kRooms.Salesman), RoomOf(data.Comments, kRooms.Comments)};
    const properties::SuggestedFields suggested = properties::SuggestFields(given, rooms);
    // Cuts and unknown characters come from the suggestion; the fields are counted below as each
    // text is really put in.
    TFillCounts counts{0, suggested.Unknown, suggested.Cuts};
    counts.Fields += Put(data.Client, suggested.Client);
    counts.Fields += Put(data.Product, suggested.Product);
    counts.Fields += Put(data.Salesman, suggested.Salesman);
    counts.Fields += Put(data.Comments, suggested.Comments);
    return counts;
}

properties::PropertiesResult ReadPropertiesAt(std::string_view dosPath, dos::FileSystem& fs) {
    properties::PropertiesResult refused;  // CannotRead
    dos::FileSystem::Resolved resolved;
    // Want::Existing lets a directory or a device resolve too, so the checks below can name what
    // was found.
    if (const dos::Error error = fs.Resolve(dosPath, dos::FileSystem::Want::Existing, resolved);
        error != dos::Error::None) {
        refused.Reason = "the file cannot be found (" + std::string(dos::ErrorText(error)) + ")";
        return refused;
    }
    // A directory, a pipe or a device is told in words of its own, and a pipe is never opened.
    if (S_ISDIR(resolved.st.st_mode)) {
        refused.Reason = "it is a directory";
        return refused;
    }
    if (!S_ISREG(resolved.st.st_mode)) {
        refused.Reason = "it is a pipe or a device, not a file";
        return refused;
    }
    return properties::ReadDrawingPropertiesFile(resolved.host);
}

TFillCounts FillFromDrawingFile(std::string_view dosPath, TDrawingData& data) {
    // With nothing left to fill the file is not even opened.
    if (EmptyFields(data) == 0)
        return {};
    const properties::PropertiesResult read = ReadPropertiesAt(dosPath);
    // A file that gives no properties leaves data as it was, with zero counts; the reason is not
    // passed on.
    if (read.Status != properties::ReadStatus::Read)
        return {};
    return FillFromProperties(read.Properties, data);
}

bool TakeTexts(const TDrawingData& data, TDrawing& drawing) {
    // Both sides are compared in stored form, so an empty field in data equals a NoneText in the
    // drawing and does not count as a change.
    const std::string client = OrNone(data.Client.Str());
    const std::string product = OrNone(data.Product.Str());
    const std::string salesman = OrNone(data.Salesman.Str());
    const std::string comments = OrNone(data.Comments.Str());
    if (client == drawing.Client() && product == drawing.Product() &&
        salesman == drawing.Salesman() && comments == drawing.Comments())
        return false;
    // Reached only when at least one text differs, so taking over equal texts does not mark the
    // catalogue as changed.
    TCatalogue::Instance().NoteChange();
    drawing.SetClient(client);
    drawing.SetProduct(product);
    drawing.SetSalesman(salesman);
    drawing.SetComments(comments);
    return true;
}

TFillCounts FillNewEntry(TDrawing& entry, const TPathRule& rule, std::string_view below,
                         TDrawingFiles& files) {
    TDrawingData data;
    entry.FillData(data);
    TFillCounts counts = FillFromRule(rule, below, data);
    // Judged after the rule has run: if it filled the last empty field, the drawing's file is not
    // read, which spares time over many entries.
    if (EmptyFields(data) > 0) {
        const properties::PropertiesResult read = files.ReadProperties(entry.FullPath());
        // The counts add up: 2 fields from the rule and 1 from the properties give 3.
        if (read.Status == properties::ReadStatus::Read)
            counts += FillFromProperties(read.Properties, data);
    }
    TakeTexts(data, entry);
    return counts;
}
