/*
 * Keeps the records of catalogued drawing files and the sorted collection that holds them, and
 * moves both to and from a stream. A record made for a file takes its number from the TCatalogue
 * singleton, splits its path into directory and name, and gets size and dates from the file system
 * or from the caller. Edits through ApplyData and removals through DeleteAt call NoteChange before
 * they alter anything, so a merge can still know the earlier state. Loading bypasses both
 * numbering and NoteChange, since it restores records that already exist.
 */
#include "catalogue/drawing.h"

#include <cstdio>
#include <functional>

#include "catalogue/catalogue.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/tv/collection_stream.h"

namespace {

constexpr size_t kMaxPathLength = 79;
constexpr size_t kMaxFullPath = 255;
constexpr size_t kDateLength = 8;

std::string OrNone(std::string text) {
    return text.empty() ? std::string(NoneText) : text;
}

constexpr size_t kMaxText = 255;

std::string Cut(std::string_view text) {
    return std::string(text.substr(0, kMaxText));
}

}  // namespace

void TDateText::Assign(std::string_view text) noexcept {
    text = text.substr(0, kDateLength);
    Length = static_cast<uint8_t>(text.size());
    // Clears what a longer earlier date left behind. A full eight-character date leaves no room
    // for a terminator, so readers must go by Length.
    std::fill(std::begin(Text), std::end(Text), '\0');
    text.copy(Text, text.size());
}

std::string DateText(int day, int month, int year) {
    // Each part is reduced to two digits, so 5, 3, 1996 gives "05/03/96" and the century is lost.
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", day % 100, month % 100, year % 100);
    return text;
}

bool GetFileFacts(std::string_view name, std::string_view dir, int32_t& size, TDateText& date,
                  std::string* spelt) {
    std::string path(dir);
    path += '\\';
    path += name;
    dos::DirEntry entry;
    // Returning before any assignment leaves the caller's size, date and spelling untouched when
    // the look-up fails.
    if (dos::FileSystem::Instance().Stat(path, entry) != dos::Error::None)
        return false;
    const dos::DateTime stamp = dos::UnpackTime(entry.time);
    size = entry.size;
    date.Assign(DateText(stamp.day, stamp.month, stamp.year));
    if (spelt != nullptr)
        *spelt = entry.name;
    return true;
}

// "C:\DWG\A.DWG" gives the directory "C:\DWG" and the name "A.DWG"; a file in the root gives just
// "C:", and GetFileFacts and AppendFullPath put the backslash back. The cut comes before the
// split, so an overlong path loses the end of its name.
void TDrawing::AssignPath(std::string_view path) {
    path = path.substr(0, kMaxPathLength);
    const size_t slash = path.rfind('\\');
    const std::string_view dir = slash == std::string_view::npos ? "" : path.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name_ = name;
    dir_ = dir;
    client_ = product_ = salesman_ = comments_ = NoneText;
}

// Unlike ApplyData, the four setters keep an empty text empty and do not call NoteChange.
void TDrawing::SetClient(std::string_view text) {
    client_ = Cut(text);
}

void TDrawing::SetProduct(std::string_view text) {
    product_ = Cut(text);
}

void TDrawing::SetSalesman(std::string_view text) {
    salesman_ = Cut(text);
}

void TDrawing::SetComments(std::string_view text) {
    comments_ = Cut(text);
}

TDrawing::TDrawing(const TDrawingData& data, std::string_view path) {
    Number = TCatalogue::Instance().NextNumber();
    AssignPath(path);
    // Needs the name and directory set by AssignPath. Created is filled here and Updated by the
    // second look-up in ApplyData, which leaves Created alone from then on.
    GetFileFacts(Name(), Dir(), Size, Created);
    ApplyData(data);
}

TDrawing::TDrawing(std::string_view path, int32_t size, const TDateText& date) {
    TCatalogue& catalogue = TCatalogue::Instance();
    // Before it joins: a merge must know the catalogue as it was without it.
    catalogue.NoteChange();
    Number = catalogue.NextNumber();
    AssignPath(path);
    Size = size;
    Created = date;
    Updated = date;
}

std::string TDrawing::FullPath() const {
    std::string path;
    AppendFullPath(path);
    return path;
}

void TDrawing::AppendFullPath(std::string& out) const {
    // The limit counts only what this call appends, not what out already held. A directory of 252
    // characters leaves room for the backslash and two characters of the name.
    size_t room = kMaxFullPath;
    for (const std::string_view part : {Dir(), std::string_view("\\"), Name()}) {
        const std::string_view cut = part.substr(0, room);
        out += cut;
        room -= cut.size();
    }
}

void TDrawing::ApplyData(const TDrawingData& data) {
    TCatalogue::Instance().NoteChange();
    client_ = OrNone(data.Client.Str());
    product_ = OrNone(data.Product.Str());
    salesman_ = OrNone(data.Salesman.Str());
    comments_ = OrNone(data.Comments.Str());
    Kind = data.Kind;
    // If the file is not found, Size and Updated keep their earlier values while the new texts and
    // kind still apply.
    GetFileFacts(Name(), Dir(), Size, Updated);
}

void TDrawing::FillData(TDrawingData& data) const {
    data.Client.Assign(Client());
    data.Product.Assign(Product());
    data.Salesman.Assign(Salesman());
    data.Comments.Assign(Comments());
    data.Kind = Kind;
}

std::unique_ptr<TStreamable> TDrawing::Load(TStream& s) {
    auto d = std::make_unique<TDrawing>(LoadKey{});
    const auto readDate = [&](TDateText& date) {
        date.Length = static_cast<uint8_t>(s.ReadFixedStr(date.Text));
    };
    // The reads must follow the order and widths of the writes in Store, as nothing in the record
    // names its fields.
    d->Number = s.ReadU16();
    d->name_ = s.ReadStr();
    d->dir_ = s.ReadStr();
    d->Size = s.ReadI32();
    readDate(d->Created);
    readDate(d->Updated);
    d->client_ = s.ReadStr();
    d->product_ = s.ReadStr();
    d->salesman_ = s.ReadStr();
    d->comments_ = s.ReadStr();
    d->Kind = s.ReadU16();
    return d;
}

void TDrawing::Store(TStream& s) const {
    s.WriteU16(Number);
    s.WriteStr(Name());
    s.WriteStr(Dir());
    s.WriteI32(Size);
    s.WriteFixedStr(Created.Str(), kDateLength);
    s.WriteFixedStr(Updated.Str(), kDateLength);
    s.WriteStr(Client());
    s.WriteStr(Product());
    s.WriteStr(Salesman());
    s.WriteStr(Comments());
    s.WriteU16(Kind);
}

int TDrawingCollection::Compare(const std::string_view& a, const std::string_view& b) const {
    // Letter case counts, so "A.DWG" and "a.dwg" are two different keys.
    return CompareBytes(a, b);
}

void TDrawingCollection::DeleteAt(int index) {
    TCatalogue::Instance().NoteChange();
    AtFree(index);
}

namespace {

template <class OnItem>
std::unique_ptr<TDrawingCollection> LoadDrawings(TStream& s, OnItem onItem, int* unheld = nullptr) {
    auto catalogue = std::make_unique<TDrawingCollection>(100, 100);
    LoadSortedCollectionItems(s, *catalogue, std::move(onItem), unheld);
    // A catalogue holds one drawing of a name, whatever its file's flag says.
    catalogue->SetDuplicates(false);
    return catalogue;
}

}  // namespace

std::unique_ptr<TStreamable> TDrawingCollection::Load(TStream& s) {
    return LoadDrawings(s, TIgnoreItems{});
}

std::unique_ptr<TDrawingCollection> TDrawingCollection::Read(
    TStream& s, const std::function<void(const TDrawing&)>& each, int& unheld) {
    // Set first, so that the early returns report no left-out records.
    unheld = 0;
    const uint16_t type = s.ReadU16();
    // Type 0 is a stored null object, which yields null without putting the stream in error;
    // another unexpected type does raise one.
    if (s.Status() != stOk || type == 0)
        return nullptr;
    if (type != DrawingCollectionStreamType) {
        s.Error(stGetError, type);
        return nullptr;
    }
    return LoadDrawings(s, std::cref(each), &unheld);
}

void TDrawingCollection::Store(TStream& s) const {
    StoreSortedCollection(s, *this);
}
