#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct TDateText;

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
    bool Find(std::string_view name, std::string_view dir, int32_t& size, TDateText& date);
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
