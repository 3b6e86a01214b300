#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_merge.h"
#include "catalogue/drawing.h"
#include "platform/dos/file_identity.h"
#include "platform/dos/file_lock.h"

// One catalogue, several VESK at once: the lock beside it, read-only sessions, and the check at
// every save that the file is still the one that was read.

// The lock file beside the catalogue, and the text file that keeps this session's version of
// drawings that another user changed as well.
inline constexpr const char* CatalogueLockName = "VESK.LCK";
inline constexpr const char* KeptEntriesFileName = "vesk.kept";

enum class TShareChoice { ReadOnly, GoOn, TakeOver };
// Asked when another VESK holds the catalogue; who says which (user, host, since when).
using TShareQuestion = TShareChoice (*)(const std::string& who);
// Asked when the lock file is there but cannot be read as a lock (damaged, or made by another
// program): besides read-only and go on, the session may take the lock over.
using TUnreadableLockQuestion = TShareChoice (*)();

// A catalogue file holding more drawings than a catalogue takes opens read only, so that no
// save drops those that were not read, unless the user, told what would be lost, goes on.
enum class TUnheldChoice { ReadOnly, GoOn };
// told: what was read and what was left out.
using TUnheldQuestion = TUnheldChoice (*)(const std::string& told);

// What opening the catalogue may ask the user. A question not given is answered read-only, as
// when nobody can be asked.
struct TOpenQuestions {
    TShareQuestion Share = nullptr;
    TUnheldQuestion Unheld = nullptr;
    TUnreadableLockQuestion UnreadableLock = nullptr;
};

// What the user reads once the catalogue is open read only because it is over the limit.
std::string UnheldReadOnlyNotice(const std::string& told);
// Why changes are refused in such a session, for the refusal's message.
inline constexpr const char* UnheldReadOnlyReason = "it holds more drawings than a catalogue takes";

// How this session shares the catalogue (kept by TCatalogue, see catalogue.h).
struct TCatalogueSharing {
    std::unique_ptr<dos::FileLock> Lock;
    bool ReadOnly = false;
    std::string ReadOnlyWhy;  // for the refusal's message
    // What the file was when it was read or last written; none while it was never read.
    std::optional<dos::FileIdentity> ReadIdentity;
    // The entries as they were before the first change since then.
    TCatalogueBase Base;
    // This session's versions of drawings both changed, not yet in the kept file.
    std::vector<std::unique_ptr<TDrawing>> Unkept;
    // What the user must be told of the saves so far, and what the last merge put together,
    // told once a save has written it.
    std::string Notices;
    std::string MergeNotice;

    void AddNotice(const std::string& notice);
};
