#pragma once

#include <string_view>

#include "previews/byte_source.h"
#include "properties/drawing_properties.h"

namespace properties {

// A .dwg, whose first bytes are its version string.
PropertiesResult ReadDwgProperties(previews::ByteSource& source, std::string_view version);
// A .dxf in text.
PropertiesResult ReadDxfProperties(previews::ByteSource& source);

}  // namespace properties
