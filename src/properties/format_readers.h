#pragma once

#include <string_view>

#include "platform/dos/byte_source.h"
#include "properties/drawing_properties.h"

namespace properties {

// A .dwg; head: its first bytes (0x100 of them, fewer only when the file is shorter), which begin
// with its version string.
PropertiesResult ReadDwgProperties(dos::ByteSource& source, std::string_view head);
// A .dxf in text.
PropertiesResult ReadDxfProperties(dos::ByteSource& source);

}  // namespace properties
