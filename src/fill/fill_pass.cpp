#include "fill/fill_pass.h"

#include <sys/stat.h>

#include <optional>
#include <unordered_map>

#include "catalogue/catalogue.h"
#include "platform/dos/host_path.h"
#include "platform/dos/names.h"

namespace {

// Finds the entries' files. Each directory is resolved once for all the entries it holds, not
// once for each: at 16,000 entries that spares a stat of every directory above every file, a
// third of the pass. A file not found the quick way (a name spelt in other capitals, one gone)
// is looked for the whole way, which also says why it cannot be read.
class TDrawingFiles {
  public:
    properties::PropertiesResult Read(const TDrawing& drawing) {
        const std::string dosPath = drawing.FullPath();
        const size_t slash = dosPath.rfind('\\');
        const std::string_view name = std::string_view(dosPath).substr(slash + 1);
        if (const std::string* dir = HostDir(dosPath.substr(0, slash + 1));
            dir && PlainName(name)) {
            const std::string path = dos::JoinHost(*dir, dos::DosNameToHost(name));
            struct stat st {};
            // Opening a pipe waits for a writer: only a regular file is opened.
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return properties::ReadDrawingPropertiesFile(path);
        }
        return ReadPropertiesAt(dosPath);
    }

  private:
    // A name that stays one name on the host.
    static bool PlainName(std::string_view name) noexcept {
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
    }
    // The host directory of a DOS one that ends in a backslash, or none.
    const std::string* HostDir(const std::string& dosDir) {
        auto [it, added] = hosts_.try_emplace(dosDir);
        if (added) {
            dos::FileSystem::Resolved resolved;
            if (dos::FileSystem::Instance().Resolve(dosDir, dos::FileSystem::Want::Directory,
                                                    resolved) == dos::Error::None)
                it->second = std::move(resolved.host);
        }
        return it->second ? &*it->second : nullptr;
    }
    std::unordered_map<std::string, std::optional<std::string>> hosts_;  // by DOS directory
};

// Reads the entry's properties into data's empty fields; answers what it could not read.
std::optional<std::string> FillFromItsFile(const TDrawing& drawing, TDrawingData& data,
                                           TDrawingFiles& files, TFillResult& result) {
    const properties::PropertiesResult read = files.Read(drawing);
    switch (read.Status) {
        case properties::ReadStatus::Read:
            result.Counts += FillFromProperties(read.Properties, data);
            return std::nullopt;
        case properties::ReadStatus::NoProperties:
            ++result.WithoutProperties;
            return std::nullopt;
        default:
            return read.Reason;
    }
}

}  // namespace

TFillResult FillFromDrawings(const TPathRule& rule, std::string_view top,
                             const TFillProgress& progress) {
    TFillResult result;
    TCatalogue& catalogue = TCatalogue::Instance();
    TDrawingCollection* drawings = catalogue.Drawings();
    if (drawings == nullptr)
        return result;
    result.Total = drawings->Count();
    TDrawingFiles files;
    for (int i = 0; i < result.Total; ++i) {
        TDrawing& drawing = *drawings->At(i);
        TDrawingData data;
        drawing.FillData(data);
        if (const std::optional<std::string_view> below = DirBelow(drawing.Dir(), top);
            below && !rule.Empty())
            result.Counts += FillFromRule(rule, *below, data);
        if (EmptyFields(data) > 0) {
            if (std::optional<std::string> why = FillFromItsFile(drawing, data, files, result))
                result.Unread.push_back({drawing.FullPath(), std::move(*why)});
        }
        if (TakeTexts(data, drawing)) {
            ++result.Changed;
            catalogue.AddNames(drawing);
        }
        ++result.LookedAt;
        catalogue.TellWorkStep();
        if (progress && !progress(result)) {
            result.Stopped = true;
            break;
        }
    }
    return result;
}
