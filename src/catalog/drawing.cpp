/*
 * Builds, numbers, edits, loads and stores catalogue records, and keeps the sorted collection that
 * holds them. A new record takes a number, splits its path into name and directory, and asks the
 * disk for size and date; a loaded one gets all of these from the stream instead. The texts of a
 * record sit together in one block, so changing some of them means assigning the whole set again.
 * Load and Store must agree field by field on order and widths, since the stream carries no field
 * names.
 */
#include "catalog/drawing.h"

#include <bitset>
#include <cstdio>
#include <functional>
#include <new>

#include "catalog/catalog.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/tv/collection_stream.h"
#include "program/commands.h"

namespace {

constexpr size_t kMaxPathLength = 79;
constexpr size_t kMaxFullPath = 255;
constexpr size_t kDateLength = 8;

// The result may view the argument's own characters, so the string passed in must outlive it.
std::string_view OrNone(std::string_view text) {
    return text.empty() ? NoneText : text;
}

// Puts a name into a list unless it stands for "none" or the list holds it already.
void AddName(TStringCollection& list, std::string_view name) {
    if (name.empty() || name == NoneText)
        return;
    // Search leaves in index the place where a missing name belongs, so inserting there keeps the
    // list sorted.
    int index = 0;
    if (!list.Search(std::string(name), index))
        list.AtInsert(index, std::string(name));
}

// Records read from a file keep their texts in the pool's blocks; an edited record takes
// memory of its own.
TTextPool& LoadedTexts() {
    static TTextPool pool;
    return pool;
}

}  // namespace

void TDateText::Assign(std::string_view text) noexcept {
    text = text.substr(0, kDateLength);
    Length = static_cast<uint8_t>(text.size());
    // The whole field is cleared first, so a shorter date leaves no characters of the previous one
    // behind its end.
    std::fill(std::begin(Text), std::end(Text), '\0');
    text.copy(Text, text.size());
}

// Two digits a part keep the text at eight characters, the length a TDateText holds: 5, 3, 1997
// gives 05/03/97.
std::string DateText(int day, int month, int year) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", day % 100, month % 100, year % 100);
    return text;
}

// On failure size and date keep what the caller had in them, so a record whose file is missing
// retains its earlier facts.
bool GetFileFacts(std::string_view name, std::string_view dir, int32_t& size, TDateText& date) {
    std::string path(dir);
    path += '\\';
    path += name;
    dos::DirEntry entry;
    if (dos::FileSystem::Instance().Stat(path, entry) != dos::Error::None)
        return false;
    const dos::DateTime stamp = dos::UnpackTime(entry.time);
    size = entry.size;
    date.Assign(DateText(stamp.day, stamp.month, stamp.year));
    return true;
}

// Counts up from LastNumber until the 16-bit range is used up, then searches for the lowest number
// no drawing holds: with 1, 2 and 4 taken it answers 3. Zero means that every number is in use.
uint16_t NextDrawingNumber() {
    if (LastNumber < UINT16_MAX)
        return ++LastNumber;
    std::bitset<65536> used;
    if (Drawings)
        Drawings->ForEach([&](const TDrawing& d) { used.set(d.Number); });
    // The counter is wider than the number: a 16-bit one would wrap to 0 after 65535 and never end
    // the loop.
    for (uint32_t number = 1; number <= UINT16_MAX; ++number) {
        if (!used.test(number))
            return static_cast<uint16_t>(number);
    }
    return 0;
}

// Cuts the path before splitting it at the last backslash: C:\ART\A.DAT gives directory C:\ART and
// name A.DAT. A file in a root gets the directory C: alone; the code that joins the parts puts the
// backslash back. Client, product, salesman and comments are reset to "none".
void TDrawing::AssignPath(std::string_view path) {
    path = path.substr(0, kMaxPathLength);
    const size_t slash = path.rfind('\\');
    const std::string_view dir = slash == std::string_view::npos ? "" : path.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    texts_.Assign({name, dir, NoneText, NoneText, NoneText, NoneText});
}

TDrawing::TDrawing(const TDrawingData& data, std::string_view path) {
    Number = NextDrawingNumber();
    AssignPath(path);
    // Needs the name and directory set just above. Created is filled here and Updated by
    // ApplyData, so both start from the file's present date.
    GetFileFacts(Name(), Dir(), Size, Created);
    ApplyData(data);
}

TDrawing::TDrawing(std::string_view path, int32_t size, const TDateText& date) {
    Number = NextDrawingNumber();
    AssignPath(path);
    Size = size;
    Created = date;
    Updated = date;
    CatalogDirty = true;
}

TDrawing::~TDrawing() {
    NotifyApplication(cmIdleRefresh);
}

std::string TDrawing::FullPath() const {
    std::string path;
    AppendFullPath(path);
    return path;
}

// The limit covers the three parts together, not what out already holds. A directory of 250
// characters leaves 5, the backslash takes one, and the name is cut to 4.
void TDrawing::AppendFullPath(std::string& out) const {
    size_t room = kMaxFullPath;
    for (const std::string_view part : {Dir(), std::string_view("\\"), Name()}) {
        const std::string_view cut = part.substr(0, room);
        out += cut;
        room -= cut.size();
    }
}

void TDrawing::ApplyData(const TDrawingData& data) {
    NoteCatalogueChange();
    // These strings must live until Assign has copied them, as OrNone hands on views of them.
    const std::string client = data.Client.Str();
    const std::string product = data.Product.Str();
    const std::string salesman = data.Salesman.Str();
    const std::string comments = data.Comments.Str();
    // Name and directory are views into the block being replaced; Assign fills the new block
    // before letting the old one go.
    texts_.Assign(
        {Name(), Dir(), OrNone(client), OrNone(product), OrNone(salesman), OrNone(comments)});
    Kind = data.Kind;
    GetFileFacts(Name(), Dir(), Size, Updated);
}

void TDrawing::FillData(TDrawingData& data) const {
    data.Client.Assign(Client());
    data.Product.Assign(Product());
    data.Salesman.Assign(Salesman());
    data.Comments.Assign(Comments());
    data.Kind = Kind;
}

// Texts go straight into pool memory, so they must be read in ascending index order: each one
// starts where the one before ended. The fixed fields read in between do not touch that memory.
std::unique_ptr<TStreamable> TDrawing::Load(TStream& s) {
    auto d = std::make_unique<TDrawing>(LoadKey{});
    decltype(texts_)::TFiller texts(LoadedTexts());
    const auto readText = [&](size_t index) { texts.Took(index, s.ReadStr(texts.Room())); };
    const auto readDate = [&](TDateText& date) {
        date.Length = static_cast<uint8_t>(s.ReadFixedStr(date.Text));
    };
    d->Number = s.ReadU16();
    readText(NameText);
    readText(DirText);
    d->Size = s.ReadI32();
    readDate(d->Created);
    readDate(d->Updated);
    for (size_t index = ClientText; index < TextCount; ++index)
        readText(index);
    d->Kind = s.ReadU16();
    // Only now is the room claimed from the pool, at the length really used; until then another
    // filler on the same pool would get the same bytes.
    texts.Into(d->texts_);
    NotifyApplication(cmIdleRefresh);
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
    NotifyApplication(cmIdleRefresh);
}

int TDrawingCollection::Compare(const std::string_view& a, const std::string_view& b) const {
    return CompareBytes(a, b);
}

// Destroys the drawing as well as taking it out, so references to it end here and later entries
// move down one index.
void TDrawingCollection::DeleteAt(int index) {
    NoteCatalogueChange();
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

// Reads the type number itself instead of leaving it to the stream, so that each can be handed to
// the loader. A type of 0 is a stored null and gives nullptr without an error; another unexpected
// type also sets stGetError on the stream.
std::unique_ptr<TDrawingCollection> TDrawingCollection::Read(
    TStream& s, const std::function<void(const TDrawing&)>& each, int& unheld) {
    // Set first, so the caller has a defined count on the early returns too.
    unheld = 0;
    const uint16_t type = s.ReadU16();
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

void AddNames(const TDrawing& drawing) {
    if (Salesmen)
        AddName(*Salesmen, drawing.Salesman());
    if (Clients)
        AddName(*Clients, drawing.Client());
    if (Products)
        AddName(*Products, drawing.Product());
}
