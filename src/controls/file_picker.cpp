#include "controls/file_picker.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/message_box.h"
#include "controls/pick_from_list.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"
#include "platform/tv/collection.h"
#include "program/commands.h"

namespace {

constexpr size_t kMaxPath = 79;
constexpr int kMinWidth = 15;
constexpr int kMaxWidth = 255;

std::string Cut(std::string_view text) {
    return std::string(text.substr(0, kMaxPath));
}

std::string WithBackslash(std::string_view dir) {
    std::string path(dir);
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

// The pattern split at its last backslash; no directory when it has none.
struct TPatternParts {
    bool HasDir = false;
    std::string Dir;
    std::string Mask;
};

TPatternParts SplitPattern(std::string_view pattern) {
    const size_t slash = pattern.rfind('\\');
    if (slash == std::string_view::npos)
        return {false, "", std::string(pattern)};
    return {true, std::string(pattern.substr(0, slash)), std::string(pattern.substr(slash + 1))};
}

// Makes dir current; a bare drive ("c:") names its root. Answers the failure, if any.
dos::Error EnterDirectory(dos::FileSystem& fs, std::string_view dir) {
    if (dir.empty())
        return dos::Error::PathNotFound;
    std::string target(dir);
    if (target.back() == ':')
        target += '\\';
    return fs.ChDir(target);
}

// Every entry of the current directory matching mask, by name, but those named with dots; a
// list holds at most MaxCollectionSize of them, the first by name, and found tells how many
// there were.
std::unique_ptr<TStringCollection> ListNames(dos::FileSystem& fs, std::string_view mask,
                                             size_t& found) {
    std::vector<std::string> all;
    dos::SearchRec rec;
    for (dos::Error error = fs.FindFirst(mask, dos::kAnyFile, rec); error == dos::Error::None;
         error = fs.FindNext(rec)) {
        if (!rec.name.empty() && rec.name.front() != '.')
            all.push_back(rec.name);
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    found = all.size();
    auto names = std::make_unique<TStringCollection>(50, 20);
    for (size_t i = 0; i < all.size() && i < static_cast<size_t>(MaxCollectionSize); ++i)
        names->AtInsert(names->Count(), std::move(all[i]));
    return names;
}

// The entry to focus first: the suggested file's place when the suggestion lies in the
// directory listed, else the first entry. Both are compared without regard to case, so a path
// written in DOS capitals finds the file the host spells in lower case.
int16_t StartIndex(const TStringCollection& names, std::string_view suggestion,
                   const std::string& currentDir) {
    const size_t slash = suggestion.rfind('\\');
    // A drive's root is "C:\\" as the current directory but "C:" before a name in it.
    std::string_view dir = currentDir;
    if (dir.ends_with('\\'))
        dir.remove_suffix(1);
    if (slash == std::string_view::npos ||
        !dos::EqualIgnoringCase(suggestion.substr(0, slash), dir))
        return 0;
    const std::string name(suggestion.substr(slash + 1));
    int index = 0;
    if (names.Search(name, index))
        return static_cast<int16_t>(index);
    for (int i = 0; i < names.Count(); ++i) {
        if (dos::EqualIgnoringCase(names.At(i), name))
            return static_cast<int16_t>(i);
    }
    return static_cast<int16_t>(index);
}

// The directory a mask without a backslash lists: that of its drive when it names one
// ("d:*.dwg"), else the current one.
std::string BaseDirOf(dos::FileSystem& fs, std::string_view mask, const std::string& saved) {
    if (mask.size() >= 2 && mask[1] == ':') {
        std::string dir;
        if (fs.GetDir(mask[0], dir) == dos::Error::None)
            return dir;
    }
    return saved;
}

// The user looked for files and found none: where it looked, for what, and where else to look.
void TellNothingMatches(std::string_view mask, const std::string& dir) {
    MessageBox(
        "No file in %s matches %s. Add many drawings (Alt-D M) looks into the "
        "subdirectories too; General > Configure sets the file type.",
        {dir, Cut(mask)}, mfInformation | mfOKButton);
}

}  // namespace

std::string PickFile(std::string_view pattern, std::string_view suggestion) {
    dos::FileSystem& fs = dos::FileSystem::Instance();
    // Kept whole, however deep, so the same directory is current again at the end.
    const std::string saved = fs.CurrentDir();
    TPatternParts parts = SplitPattern(Cut(pattern));

    if (parts.HasDir) {
        if (const dos::Error error = EnterDirectory(fs, parts.Dir); error != dos::Error::None) {
            MessageBox("Cannot list the directory of %s: %s.",
                       {Cut(pattern), std::string(dos::ErrorText(error))}, mfError | mfOKButton);
            return {};
        }
        if (parts.Dir.back() == '\\')
            parts.Dir.pop_back();
    }

    std::string chosen;
    {
        size_t found = 0;
        auto names = ListNames(fs, parts.Mask, found);
        if (found > static_cast<size_t>(names->Count())) {
            MessageBox(
                "%d entries match %s; the list can show the first %d of them by name. A "
                "narrower file pattern lists the others.",
                {static_cast<int32_t>(found), Cut(pattern), names->Count()},
                mfInformation | mfOKButton);
        }
        int16_t index = StartIndex(*names, Cut(suggestion), fs.CurrentDir());
        const int width = std::clamp(static_cast<int>(parts.Dir.size()) + 5, kMinWidth, kMaxWidth);
        if (names->Count() > 0)
            chosen =
                PickFromList(*names, static_cast<uint8_t>(width), hcChooseList, parts.Dir, index);
        else
            TellNothingMatches(parts.Mask,
                               parts.HasDir ? fs.CurrentDir() : BaseDirOf(fs, parts.Mask, saved));
    }

    std::string result;
    if (!chosen.empty()) {
        const std::string base = parts.Dir.empty() ? BaseDirOf(fs, parts.Mask, saved) : parts.Dir;
        result = WithBackslash(base) + chosen;
    }
    static_cast<void>(fs.ChDir(saved));  // back to where it was, a directory that exists
    // A path cut to fit would name another file, or none.
    if (result.size() > kMaxPath) {
        MessageBox("%s cannot be taken: a path may have at most %d characters.",
                   {result, static_cast<int>(kMaxPath)}, mfError | mfOKButton);
        return {};
    }
    return result;
}
