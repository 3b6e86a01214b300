#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/dos/file_system.h"
#include "properties/drawing_properties.h"

// Finds catalogued drawings' files, by their DOS paths, to read their properties, for work over
// many entries (Add many, Fill from the drawings, vesk-export). Each directory is resolved once
// for all the files it holds, not once for each: at 16,000 entries that spares a stat of every
// directory above every file, a third of the time. A file not found that quick way (a name
// spelt in other capitals, one gone, one that cannot be read) is looked for the whole way
// (ReadPropertiesAt), which also says why it cannot be read.
class TDrawingFiles {
  public:
    // Lifetime: fs must outlive the finder.
    explicit TDrawingFiles(dos::FileSystem& fs = dos::FileSystem::Instance()) : fs_(fs) {}

    // The properties of the drawing file at dosPath, as ReadPropertiesAt gives them.
    [[nodiscard]] properties::PropertiesResult ReadProperties(const std::string& dosPath);

  private:
    // The host directory of a DOS one that ends in a backslash, or none.
    const std::string* HostDir(const std::string& dosDir);

    dos::FileSystem& fs_;
    std::unordered_map<std::string, std::optional<std::string>> hosts_;  // by DOS directory
};
