#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct TDateText;
class TDrawing;
class TDrawingCollection;

// Letter case: the exact spelling comes first, and letter case is overlooked only where no file
// is spelt so (a catalogue made under DOS in capitals names its files so). Of A.DWG and a.dwg in
// one folder, each is a file of its own, and each can be catalogued.

// Whether the DOS paths a and b name one file: spelt alike, or alike but for letter case and
// reaching one host file.
bool SameDrawingFile(std::string_view a, std::string_view b);

// The entry that keeps the file at path (a full DOS path) from joining the catalogue under its
// name: one of that name exactly, else one whose name differs only in letter case and that is not
// another file of the same directory; null when the file may join.
const TDrawing* NameHolder(const TDrawingCollection& drawings, std::string_view path);

// Why a catalogued file was not found: it has gone, its directory has gone as a whole, or
// it could not be looked at, so whether it is there is not known.
struct TFileAbsence {
    enum class TKind { FileGone, DirGone, Unchecked };
    TKind Kind = TKind::FileGone;
    // DirGone: the highest directory of the path that has gone; Unchecked: the directory or
    // drive that could not be looked at.
    std::string Place;
    std::string Reason;  // Unchecked: why, for a message ("access denied", ...)
};

// Looks catalogued files up exactly as GetFileFacts does, but resolves each directory only
// once: a pass over the whole catalogue then costs about one look-up per entry rather than one
// per part of its path.
class TFileFactsLookup {
  public:
    // spelt, when given, takes the file's name as the host spells it.
    bool Find(std::string_view name, std::string_view dir, int32_t& size, TDateText& date,
              std::string* spelt = nullptr);
    // For a file that Find did not find.
    TFileAbsence WhyNotFound(std::string_view name, std::string_view dir);

  private:
    // The host directory of a catalogued directory; none when it cannot be entered.
    const std::optional<std::string>& HostDir(std::string_view dir);

    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::optional<std::string>, THash, std::equal_to<>> dirs_;
    std::string path_;  // the host path looked at last, kept to save an allocation per entry
};
