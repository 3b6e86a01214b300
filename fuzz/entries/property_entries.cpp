/*
 * Reads the properties of a drawing held in memory and tests what the reader promises: no read
 * past the end, a status that agrees with its reason and properties, valid UTF-8, and the same
 * answer twice. The properties then go to SuggestFields, and the suggested fields are measured
 * against their rooms. The steps run in that order, and the first broken promise ends the run.
 */
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "properties/drawing_properties.h"
#include "properties/suggest_fields.h"
#include "properties/text_decoding.h"

namespace fuzz {

namespace {

// Reads from memory and remembers whether anything was asked for beyond the end: the reader
// checks every place against the file's size before it reads.
class BoundedSource : public dos::MemorySource {
  public:
    using MemorySource::MemorySource;
    std::optional<std::string> Read(uint64_t offset, size_t size) override {
        auto bytes = MemorySource::Read(offset, size);
        // The flag is set by a refused read and not cleared again, so a single one is remembered
        // even if the reader recovers and returns a result.
        if (!bytes)
            pastTheEnd = true;
        return bytes;
    }
    bool pastTheEnd = false;
};

std::string CheckTexts(const properties::DrawingProperties& p) {
    for (const std::string* text :
         {&p.Title, &p.Subject, &p.Author, &p.Keywords, &p.Comments, &p.LastSavedBy}) {
        // A text passes when ValidUtf8 gives it back unchanged.
        if (properties::ValidUtf8(*text) != *text)
            return "a property is not UTF-8";
    }
    for (const auto& [name, value] : p.Custom) {
        // Only the name must be filled; a custom property with an empty value is accepted.
        if (name.empty())
            return "a custom property has no name";
        if (properties::ValidUtf8(name) != name || properties::ValidUtf8(value) != value)
            return "a custom property is not UTF-8";
    }
    return {};
}

std::string CheckField(const std::string& field, size_t room) {
    if (field.size() > room)
        return "a suggested field is longer than its room";
    // The test for empty comes first because front and back are undefined on an empty string.
    if (!field.empty() && (field.front() == ' ' || field.back() == ' '))
        return "a suggested field has a blank at an end";
    for (const char c : field) {
        // Where char is signed, a CP437 letter such as 0x82 would be negative and count as below
        // 0x20; as uint8_t it is 130 and passes.
        const auto code = static_cast<uint8_t>(c);
        if (code < 0x20 || code == 0x7F)
            return "a suggested field holds a control code";
    }
    return {};
}

}  // namespace

std::string ReadPropertyBytes(std::span<const uint8_t> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    BoundedSource source(view);
    const properties::PropertiesResult result = properties::ReadDrawingProperties(source);
    if (source.pastTheEnd)
        return "the reader asked for bytes past the end of the file";
    if (result.Status == properties::ReadStatus::CannotRead)
        return "a file in memory could not be read";
    // CannotRead has been ruled out, so any status but Read is a refusal, which must carry a
    // reason and leave the properties at their defaults.
    if (result.Status != properties::ReadStatus::Read) {
        if (result.Reason.empty())
            return "a file not read has no reason";
        if (result.Properties != properties::DrawingProperties{})
            return "a file not read gave properties";
    } else if (!result.Reason.empty()) {
        return "a file read has a reason";
    }
    if (std::string problem = CheckTexts(result.Properties); !problem.empty())
        return problem;
    // A fresh source is used so that nothing kept in the first one can influence the second
    // result.
    BoundedSource again(view);
    const properties::PropertiesResult second = properties::ReadDrawingProperties(again);
    if (second.Status != result.Status || second.Reason != result.Reason ||
        second.Properties != result.Properties)
        return "a second reading gives another result";

    const properties::FieldRooms rooms;
    const properties::SuggestedFields fields = properties::SuggestFields(result.Properties, rooms);
    for (const auto& [field, room] : {std::pair{&fields.Client, rooms.Client},
                                      {&fields.Product, rooms.Product},
                                      {&fields.Salesman, rooms.Salesman},
                                      {&fields.Comments, rooms.Comments}}) {
        if (std::string problem = CheckField(*field, room); !problem.empty())
            return problem;
    }
    const size_t total = fields.Client.size() + fields.Product.size() + fields.Salesman.size() +
                         fields.Comments.size();
    // Unknown counts characters that ended up in the fields, so it cannot exceed their summed
    // sizes: with 5 + 4 + 0 + 2 the bound is 11.
    if (fields.Unknown < 0 || static_cast<size_t>(fields.Unknown) > total)
        return "more characters counted as unknown than the fields hold";
    if (fields.Cuts < 0 || fields.Cuts > 4)
        return "more cuts counted than there are fields";
    return {};
}

}  // namespace fuzz
