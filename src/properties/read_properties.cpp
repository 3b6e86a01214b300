#include <cerrno>
#include <cstring>

#include "properties/drawing_properties.h"
#include "properties/dxf_groups.h"
#include "properties/format_readers.h"

namespace properties {
namespace {

constexpr std::string_view kBinaryDxf = "AutoCAD Binary DXF";

// A text whose first line (after a UTF-8 mark) is a group code: 0, or 999 for a comment.
bool LooksLikeDxfText(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    const std::string_view first = TrimBlanks(head.substr(0, head.find('\n')));
    return first == "0" || first == "999";
}

}  // namespace

PropertiesResult ReadDrawingProperties(dos::ByteSource& source) {
    if (source.Size() == 0)
        return {ReadStatus::Damaged, "the file is empty", "", {}};
    // The file header of a .dwg, read once for all who look at it.
    const auto head = source.ReadSome(0, 0x100);
    if (!head)
        return {ReadStatus::CannotRead, "the file cannot be read", "", {}};
    if (head->starts_with("AC"))
        return ReadDwgProperties(source, *head);
    if (head->starts_with(kBinaryDxf))
        return {ReadStatus::Unsupported, "binary .dxf files are not read", "", {}};
    if (LooksLikeDxfText(*head))
        return ReadDxfProperties(source);
    return {ReadStatus::Unsupported, "not a .dwg or .dxf drawing", "", {}};
}

PropertiesResult ReadDrawingPropertiesFile(const std::string& hostPath) {
    errno = 0;
    const auto source = dos::FileSource::Open(hostPath);
    if (!source) {
        // A device or a pipe is refused without a reason of the system's own.
        const std::string why = errno != 0 ? std::strerror(errno) : "it is not a regular file";
        return {ReadStatus::CannotRead, "the file cannot be opened: " + why, "", {}};
    }
    return ReadDrawingProperties(*source);
}

}  // namespace properties
