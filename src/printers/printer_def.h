#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tv/collection.h"
#include "platform/tv/objstream.h"
#include "platform/tv/pstring.h"

inline constexpr uint16_t PrinterDefStreamType = 23650;
inline constexpr uint16_t PrinterCollectionStreamType = 99;
// The longest text each field of the "Add a printer" dialog takes.
inline constexpr size_t PrinterTextLength = 20;

// What the "Add a printer" dialog exchanges with its five controls, in their order: 88 bytes.
// The control sequences hold the typed hexadecimal text, or, in CurrentPrinter, the bytes.
struct TPrinterData {
    PString<PrinterTextLength> Name;
    PString<PrinterTextLength> Normal;
    PString<PrinterTextLength> Compressed;
    PString<PrinterTextLength> Eject;
    LE32 LinesPerPage;
};
static_assert(sizeof(TPrinterData) == 88 && alignof(TPrinterData) == 1);

// One stored printer: its name, its three control sequences as typed, and its page length.
class TPrinterDef : public TStreamable {
  public:
    // Takes the record's texts and the low 16 bits of its LinesPerPage.
    explicit TPrinterDef(const TPrinterData& data);
    // Only Load makes definitions this way.
    struct LoadKey {};
    explicit TPrinterDef(LoadKey) {}

    static std::unique_ptr<TStreamable> Load(TStream& s);
    uint16_t StreamType() const noexcept override { return PrinterDefStreamType; }
    void Store(TStream& s) const override;

    // Texts cut to what the dialog takes; LinesPerPage widened with its sign.
    void GetData(TPrinterData& data) const;
    // Replaces every field in place. A definition in a list is renamed through
    // TPrinterCollection::Update, which keeps the list in order.
    void SetData(const TPrinterData& data);

    const std::string& Name() const noexcept { return name_; }
    const std::string& Normal() const noexcept { return normal_; }
    const std::string& Compressed() const noexcept { return compressed_; }
    const std::string& Eject() const noexcept { return eject_; }
    int16_t LinesPerPage() const noexcept { return linesPerPage_; }

  private:
    std::string name_;
    std::string normal_;
    std::string compressed_;
    std::string eject_;
    int16_t linesPerPage_ = 0;
};

// Why a definition was not added or changed.
enum class PrinterEditResult {
    Ok,
    NameTaken,  // another definition has that name
    ListFull,   // the list cannot grow
    NotInList,  // the definition to change is not in this list
};

// The text for the user when an add or an edit was refused; empty for Ok.
std::string PrinterEditMessage(PrinterEditResult result, std::string_view name);

// The printer definitions in byte-wise order of their names, each name once; owns its items.
class TPrinterCollection : public TSortedCollection<TPrinterDef>, public TStreamable {
  public:
    TPrinterCollection() : TPrinterCollection(20, 20) {}
    TPrinterCollection(int limit, int delta) : TSortedCollection(limit, delta) {}

    int Compare(const std::string_view& a, const std::string_view& b) const override;
    std::string_view KeyOf(const TPrinterDef& item) const override { return item.Name(); }
    std::string ItemText(int index) const override;

    // A new definition from the record, at its place; refused when the name is defined.
    [[nodiscard]] PrinterEditResult Add(const TPrinterData& data);
    // Gives def the record's values and moves it to the place of its (new) name; refused, with
    // def unchanged, when another definition has that name. def stays valid either way.
    [[nodiscard]] PrinterEditResult Update(TPrinterDef& def, const TPrinterData& data);
    // The definition with that name, or null.
    TPrinterDef* FindByName(std::string_view name) const;

    static std::unique_ptr<TStreamable> Load(TStream& s);
    uint16_t StreamType() const noexcept override { return PrinterCollectionStreamType; }
    void Store(TStream& s) const override;

  private:
    bool NameTakenByOther(std::string_view name, const TPrinterDef* self) const;
    // Puts the items back in name order (a stable sort): files written before renames kept the
    // order can hold them out of place.
    void Reorder();
};
