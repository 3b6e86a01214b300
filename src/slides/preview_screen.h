#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/byte_source.h"
#include "platform/vga/image.h"

// The preview inside a drawing's file, as the display shows it when the drawing has no slide.

// Opens a drawing named by a DOS path for reading only; nullptr when it cannot be opened.
using PreviewSourceOpener =
    std::function<std::unique_ptr<dos::ByteSource>(const std::string& dosPath)>;
// Replaces the opener; an empty one puts back the default, which takes the path as a host path.
void SetPreviewSourceOpener(PreviewSourceOpener opener);

// The drawing's preview, for the display to show beside its facts; nothing without a VGA or
// when the file holds no preview that can be shown.
std::optional<vga::RgbImage> DrawingPreview(const std::string& fullPath);
