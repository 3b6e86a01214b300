#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/tv/collection.h"
#include "platform/tv/objstream.h"
#include "platform/tv/pstring.h"

inline constexpr uint16_t DrawingStreamType = 100;
inline constexpr uint16_t DrawingCollectionStreamType = 101;

// The text that stands for "none" in a descriptive field the user left empty.
inline constexpr std::string_view NoneText = " ";

// What the drawing dialog exchanges with its controls, in their order: 121 bytes.
struct TDrawingData {
    PString<25> Client;
    PString<25> Product;
    PString<25> Salesman;
    PString<40> Comments;
    LE16 Kind;
};
static_assert(sizeof(TDrawingData) == 121);

// A date as the catalogue stores it: "dd/mm/yy", or empty while the file was never found.
struct TDateText {
    uint8_t Length = 0;
    char Text[8] = {};

    std::string_view Str() const noexcept { return {Text, Length}; }
    void Assign(std::string_view text) noexcept;
};

// One catalogued drawing file.
class TDrawing : public TStreamable {
  public:
    enum Kinds : uint16_t { KindDrawing = 0, KindBlock = 1 };

    // A new record for the file at path (a full DOS path): takes the next number, looks the file
    // up and applies the dialog's data.
    TDrawing(const TDrawingData& data, std::string_view path);
    // A new record for a file whose size and date are already known (a folder being added):
    // takes the next number, no texts, a Drawing.
    TDrawing(std::string_view path, int32_t size, const TDateText& date);
    // Only Load makes records this way.
    struct LoadKey {};
    explicit TDrawing(LoadKey) {}

    static std::unique_ptr<TStreamable> Load(TStream& s);
    uint16_t StreamType() const noexcept override { return DrawingStreamType; }
    void Store(TStream& s) const override;

    // The directory, a backslash and the file name, at most 255 characters.
    std::string FullPath() const;
    // The same at the end of out.
    void AppendFullPath(std::string& out) const;
    // Takes the dialog's texts (an empty one as NoneText) and kind, and refreshes size and
    // Updated from the file when it is found.
    void ApplyData(const TDrawingData& data);
    void FillData(TDrawingData& data) const;

    uint16_t Number = 0;
    int32_t Size = 0;
    TDateText Created;
    TDateText Updated;
    uint16_t Kind = KindDrawing;

    std::string_view Name() const noexcept { return name_; }
    std::string_view Dir() const noexcept { return dir_; }
    std::string_view Client() const noexcept { return client_; }
    std::string_view Product() const noexcept { return product_; }
    std::string_view Salesman() const noexcept { return salesman_; }
    std::string_view Comments() const noexcept { return comments_; }
    // Each text is at most 255 characters, as a stored record holds it; a longer one is cut.
    void SetClient(std::string_view text);
    void SetProduct(std::string_view text);
    void SetSalesman(std::string_view text);
    void SetComments(std::string_view text);

  private:
    // Name and directory from a full path (cut to 79 characters), the other texts none.
    void AssignPath(std::string_view path);

    std::string name_;
    std::string dir_;
    std::string client_;
    std::string product_;
    std::string salesman_;
    std::string comments_;
};

// The catalogue: drawings in byte-wise order of their file names, each name once.
class TDrawingCollection : public TSortedCollection<TDrawing, std::string_view>,
                           public TStreamable {
  public:
    TDrawingCollection(int limit, int delta) : TSortedCollection(limit, delta) {}

    int Compare(const std::string_view& a, const std::string_view& b) const override;
    std::string_view KeyOf(const TDrawing& item) const override { return item.Name(); }

    // Takes the entry out (destroying it) and marks the catalogue changed.
    virtual void DeleteAt(int index);

    static std::unique_ptr<TStreamable> Load(TStream& s);
    // The stored catalogue the stream holds next, type number first, each record shown to each
    // as it is read; null (the stream in error, unless it held a null object) when it holds
    // something else. A file holding more records than a catalogue takes gives the first
    // MaxCollectionSize; unheld is how many whole records followed them.
    static std::unique_ptr<TDrawingCollection> Read(
        TStream& s, const std::function<void(const TDrawing&)>& each, int& unheld);
    uint16_t StreamType() const noexcept override { return DrawingCollectionStreamType; }
    void Store(TStream& s) const override;
};

// Looks for the file name in the directory dir (a bare drive "C:" meaning its root), with any
// attributes. Found: size and date take the file's size and "dd/mm/yy", and spelt, when given,
// the name as the host spells it; otherwise all stay.
bool GetFileFacts(std::string_view name, std::string_view dir, int32_t& size, TDateText& date,
                  std::string* spelt = nullptr);

// "dd/mm/yy" of a day, month and year.
std::string DateText(int day, int month, int year);
