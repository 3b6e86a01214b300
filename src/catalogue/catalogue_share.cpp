/*
 * Lets several sessions work on one catalogue file. Opening takes a lock that tells users of each
 * other and lets them choose between reading only and sharing; it does not by itself keep a second
 * session from saving. A save first compares the file's identity with the one noted at reading,
 * and if someone replaced the file, merges that version with this session's before writing.
 * Versions that lose a conflict wait in sharing_ until they are appended to the kept file, and a
 * save onto the catalogue's own name does not go on while they cannot be written there.
 */
#include "catalogue/catalogue_share.h"

#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_merge.h"
#include "platform/dos/file.h"
#include "platform/dos/file_identity.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/temporary_names.h"
#include "platform/dos/text_file.h"
#include "storage/stream_file.h"

namespace {

constexpr size_t kNamesTold = 5;

std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    // Seven names give the first five and then ", ..."; exactly five are listed without the dots.
    for (size_t i = 0; i < names.size() && i < kNamesTold; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamesTold)
        text += ", ...";
    return text;
}

std::string Counted(size_t count, const char* what) {
    return std::to_string(count) + " " + what;
}

std::string NowText() {
    const time_t now = std::time(nullptr);
    // The question mark stays as the text when the local time cannot be worked out.
    char text[32] = "?";
    tm local{};
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%d/%m/%y %H:%M", &local);
    return text;
}

void WriteEntry(dos::TextWriter& out, const TDrawing& d) {
    out.WriteLine(std::string(d.Dir()) + "\\" + std::string(d.Name()));
    out.WriteLine("  Number    " + std::to_string(d.Number));
    out.WriteLine("  Client    " + std::string(d.Client()));
    out.WriteLine("  Product   " + std::string(d.Product()));
    out.WriteLine("  Salesman  " + std::string(d.Salesman()));
    out.WriteLine("  Comments  " + std::string(d.Comments()));
    out.WriteLine(std::string("  Kind      ") +
                  (d.Kind == TDrawing::KindBlock ? "block" : "drawing"));
    out.WriteLine("  Size      " + std::to_string(d.Size) + "   Created " +
                  std::string(d.Created.Str()) + "   Updated " + std::string(d.Updated.Str()));
}

// Copies what the kept file holds to out as it is, a piece at a time however large it is, ending
// it with a line end where its last line has none; false with the reason when it cannot be read.
bool CopyKeptSoFar(dos::TextWriter& out, std::string& reason) {
    // Having no kept file yet is the normal first case, not a failure.
    if (!DosFileExists(KeptEntriesFileName))
        return true;
    dos::File old;
    dos::Error error = old.Open(KeptEntriesFileName, dos::OpenMode::Read);
    std::vector<char> buffer(64 * 1024);
    // Starting with a line end means that an empty file gets no blank line added.
    char last = '\n';
    while (error == dos::Error::None) {
        size_t got = 0;
        error = old.Read(buffer.data(), buffer.size(), got);
        if (error != dos::Error::None || got == 0)
            break;
        last = buffer[got - 1];
        out.Write(std::string_view(buffer.data(), got));
    }
    if (error != dos::Error::None) {
        reason = old.Reason();
        return false;
    }
    if (last != '\n')
        out.WriteLine();
    return true;
}

std::string NotKept(const std::string& why) {
    return "This session's version of drawings another user changed as well could not be kept: " +
           why + ". " + CatalogueFileName + " is not replaced.";
}

// The names of the conflicts come separately because their entries have already been moved out of
// the result into the waiting list. An empty keptFailure means that they reached the kept file.
std::string DescribeMerge(const TMergeResult& result, const std::vector<std::string>& conflicts,
                          const std::string& keptFailure) {
    std::string text = std::string(CatalogueFileName) +
                       " was saved by someone else since it was read. Their changes are kept and "
                       "this session's are put in: " +
                       Counted(result.Added.size(), "added") + ", " +
                       Counted(result.Changed.size(), "changed") + ", " +
                       Counted(result.Removed.size(), "removed") + ".";
    if (!result.Added.empty())
        text += " New drawings take numbers after the other's.";
    if (!conflicts.empty()) {
        text += " Changed by both: " + NameList(conflicts) + "; the catalogue keeps the other's ";
        text += keptFailure.empty()
                    ? "version, yours is in " + std::string(KeptEntriesFileName) + "."
                    : "version; yours could not be kept aside (" + keptFailure + ").";
    }
    if (!result.KeptTheirs.empty())
        text +=
            " Removed here but changed by the other, so kept: " + NameList(result.KeptTheirs) + ".";
    if (!result.Restored.empty())
        text += " " + Counted(result.Restored.size(), "drawings") +
                " missing from the damaged file are kept as this session had them.";
    if (!result.KeptOurs.empty())
        text +=
            " Removed by the other but changed here, so kept: " + NameList(result.KeptOurs) + ".";
    return text;
}

// Removes what ended runs of this host left half-made beside the catalogue.
void RemoveLeftovers() {
    if (std::string dir; dos::FileSystem::Instance().ToHostPath(".", dir) == dos::Error::None)
        dos::RemoveStaleTemporaries(dir);
}

}  // namespace

// Adds the waiting entries to the end of the kept file, which is rewritten whole and safely;
// the message when that failed, the entries then still waiting.
std::string TCatalogue::WriteUnkept() {
    std::vector<std::unique_ptr<TDrawing>>& unkept = sharing_.Unkept;
    if (unkept.empty())
        return {};
    dos::TextWriter out;
    // The old file is read after this call, so the code relies on the writer leaving it in place
    // under its name until Close.
    if (out.Create(KeptEntriesFileName) != dos::Error::None)
        return std::string(KeptEntriesFileName) + " could not be written (" + out.Reason() + ")";
    if (std::string reason; !CopyKeptSoFar(out, reason))
        return std::string(KeptEntriesFileName) + " could not be read (" + reason + ")";
    const dos::LockHolder self = dos::ThisProcess();
    out.WriteLine("Kept " + NowText() + " by " + self.User + " on " + self.Host +
                  ": another user changed these drawings of " + CatalogueFileName +
                  " as well. The catalogue holds the other's version; this is the one of that "
                  "session.");
    for (const auto& entry : unkept)
        WriteEntry(out, *entry);
    out.WriteLine();
    if (out.Close() != dos::Error::None)
        return std::string(KeptEntriesFileName) + " could not be written (" + out.Reason() + ")";
    // Reached only after a successful Close. The earlier returns leave the entries waiting, and
    // the next save onto the catalogue's own name tries them again before anything else is merged.
    unkept.clear();
    return {};
}

std::string UnheldReadOnlyNotice(const std::string& told) {
    return told +
           " It is open read-only, so that no save drops them: nothing can be changed or "
           "saved.";
}

void TCatalogueSharing::AddNotice(const std::string& notice) {
    // Callers may pass an empty notice, as a save without a merge does, and no stray space is
    // added.
    if (notice.empty())
        return;
    if (!Notices.empty())
        Notices += ' ';
    Notices += notice;
}

// Gives back the message for the user, empty when the lock was taken without trouble. A question
// that has no handler is answered with read-only, so a caller that cannot ask never shares by
// accident.
std::string TCatalogue::TakeLock(const TOpenQuestions& ask) {
    sharing_.Lock = std::make_unique<dos::FileLock>();
    sharing_.ReadOnly = false;
    sharing_.ReadOnlyWhy.clear();
    dos::LockHolder holder;
    dos::LockOutcome outcome = sharing_.Lock->Acquire(CatalogueLockName, holder);
    // The lock is held but its holder cannot be read. Taking over replaces the outcome, and the
    // switch below then judges the new one: if a known holder turns up at that point, the question
    // about sharing is still asked.
    if (outcome == dos::LockOutcome::Held && !holder.Known) {
        const TShareChoice choice =
            ask.UnreadableLock ? ask.UnreadableLock() : TShareChoice::ReadOnly;
        if (choice == TShareChoice::TakeOver)
            outcome = sharing_.Lock->TakeOverUnreadable(holder);
        else
            sharing_.ReadOnly = choice == TShareChoice::ReadOnly;
    }
    switch (outcome) {
        case dos::LockOutcome::Taken:
            return {};
        case dos::LockOutcome::Held: {
            const std::string who = dos::DescribeHolder(holder);
            // Asked once: a lock that could not be read was asked about above.
            if (holder.Known)
                sharing_.ReadOnly = !ask.Share || ask.Share(who) == TShareChoice::ReadOnly;
            sharing_.ReadOnlyWhy = who + " has it";
            return sharing_.ReadOnly
                       ? std::string(CatalogueFileName) + " is in use by " + who +
                             ": it is open read-only, nothing can be changed or saved."
                       : std::string(CatalogueFileName) + " is in use by " + who +
                             " as well: each save puts both sessions' changes together.";
        }
        // The session stays writable without a lock, and BringUpToDate tries to take it again at a
        // later save.
        case dos::LockOutcome::Failed:
            return std::string(CatalogueLockName) + " could not be made (" +
                   sharing_.Lock->Reason() +
                   "): others who open the catalogue are not told that you have it.";
    }
    return {};
}

// The lock comes before the reading because TakeLock resets the read-only state; run afterwards,
// it would wipe out the choice made here about drawings that did not fit.
TLoadReport TCatalogue::Open(const TOpenQuestions& ask) {
    RemoveLeftovers();
    const std::string message = TakeLock(ask);
    TLoadReport report = Load();
    if (!message.empty())
        report.Messages.insert(report.Messages.begin(), message);
    if (!report.Unheld.empty()) {
        const bool wasReadOnly = sharing_.ReadOnly;
        // The user is not asked when the session is read-only already, and the reason noted for
        // that stays in place below.
        sharing_.ReadOnly = sharing_.ReadOnly || !ask.Unheld ||
                            ask.Unheld(report.Unheld) == TUnheldChoice::ReadOnly;
        if (sharing_.ReadOnly && !wasReadOnly)
            sharing_.ReadOnlyWhy = UnheldReadOnlyReason;
        if (sharing_.ReadOnly)
            report.Messages.push_back(UnheldReadOnlyNotice(report.Unheld));
    }
    return report;
}

std::string TCatalogue::ReadOnlyRefusal() const {
    return std::string(CatalogueFileName) + " is open read-only (" + sharing_.ReadOnlyWhy +
           "): drawings cannot be added, edited or removed in this session.";
}

std::string TCatalogue::TakeSaveNotice() {
    std::string taken;
    // The swap leaves the stored text empty, so a notice is handed out once.
    taken.swap(sharing_.Notices);
    return taken;
}

// ReadFile calls this before it opens the file. If the file is replaced in between, the noted
// identity is the older one, and the next save sees a difference and merges instead of
// overwriting.
void TCatalogue::NoteRead() {
    dos::FileIdentity identity;
    if (dos::IdentifyFile(CatalogueFileName, identity) == dos::Error::None)
        sharing_.ReadIdentity = identity;
    else
        sharing_.ReadIdentity.reset();
    // The fingerprints describe an earlier reading; a merge against them would take differences
    // already saved for new changes.
    sharing_.Base.Clear();
}

// Makes the drawings fit to replace the file as it is now: true when the save may go on, false
// with the reason in failure. WriteFile calls it at each attempt on the catalogue's own name, so
// one save can merge more than once.
bool TCatalogue::BringUpToDate(std::string& failure) {
    // A session that went on beside another takes the lock once the other has let it go, so that
    // whoever comes next is told.
    if (sharing_.Lock && !sharing_.Lock->IsHeld() && !sharing_.ReadOnly) {
        dos::LockHolder holder;
        static_cast<void>(
            sharing_.Lock->Acquire(CatalogueLockName, holder));  // not yet: the next save tries
    }
    // Versions left over from an earlier merge go to disk first; until then they exist only in
    // memory.
    if (std::string kept = WriteUnkept(); !kept.empty()) {
        failure = NotKept(kept);
        return false;
    }
    if (StillAsRead())
        return true;
    // Looked up before the file is read. If it is replaced between the two steps, the identity
    // noted here no longer matches, the check before the rename fails and WriteFile merges again.
    dos::FileIdentity now;
    // Unknown after a failed look: the next save then reads the file again.
    static_cast<void>(dos::IdentifyFile(CatalogueFileName, now));
    const std::string unchanged = " It is not replaced; the changes are kept for another save.";
    TStreamFile file = OpenStoredFile(CatalogueFileName, stOpenRead, CatalogueFileMaxBytes);
    if (!file.Opened()) {
        failure = std::string(CatalogueFileName) +
                  " was saved by someone else since it was read, and it cannot be read now (" +
                  file.Reason + ")." + unchanged;
        return false;
    }
    std::unique_ptr<TDrawingCollection> theirs = file.Stream->GetAs<TDrawingCollection>();
    const bool damaged = file.Stream->Status() != stOk || !theirs;
    file.Stream.reset();
    // The merge needs a collection even when nothing could be read. With the file marked as
    // damaged, entries missing from it are then kept from this session instead of being taken for
    // removals.
    if (!theirs)
        theirs = std::make_unique<TDrawingCollection>(100, 100);
    std::string notice;
    if (damaged) {
        const std::string aside = DamagedCopyName(CatalogueFileName);
        std::string reason;
        // This comes before drawings_ is given to the merge, so giving up here leaves the
        // session's entries as they were.
        if (!CopyDosFile(CatalogueFileName, aside, reason)) {
            failure = std::string(CatalogueFileName) +
                      " was saved by someone else since it was read, and is damaged now; it "
                      "could not be copied aside (" +
                      reason + ")." + unchanged;
            return false;
        }
        notice = std::string(CatalogueFileName) +
                 " was damaged: what could be read of it was "
                 "merged, and the file was kept as " +
                 aside + ". ";
    }
    NoteChange();
    // Taken before the merge, which changes theirs in place. It becomes the new base, so this
    // session's changes still count as changes if the write fails: a drawing added here is missing
    // from it and is found as added again next time.
    TCatalogueBase theirBase;
    theirBase.Take(theirs.get());
    TMergeResult result =
        MergeCatalogues(sharing_.Base, std::move(drawings_), std::move(theirs), !damaged);
    drawings_ = std::move(result.Merged);
    BuildNameLists();
    sharing_.Base = std::move(theirBase);
    sharing_.ReadIdentity = now;
    // The merged catalogue so far exists only in memory, so it has to count as unsaved until a
    // write succeeds.
    dirty_ = true;
    std::vector<std::string> conflicts;
    for (auto& entry : result.Conflicts) {
        // The name is copied before the entry moves to the waiting list, as DescribeMerge needs it
        // afterwards.
        conflicts.emplace_back(entry->Name());
        sharing_.Unkept.push_back(std::move(entry));
    }
    const std::string keptFailure = WriteUnkept();
    // Told before a failure to keep the conflicts can end the save, because the old collection is
    // gone in either case and views must drop their pointers into it.
    if (listener_ != nullptr) {
        listener_->Replaced();
        listener_->CountChanged();
    }
    // Told once written; a save that fails after this merge tells nothing of it, and the next
    // merge describes everything since the file it is made on.
    sharing_.MergeNotice = notice + DescribeMerge(result, conflicts, keptFailure);
    // Stopping here keeps the catalogue file from being replaced while this session's versions are
    // not on disk. The merge itself stands, and the next save starts with the waiting entries.
    if (!keptFailure.empty()) {
        failure = NotKept(keptFailure);
        return false;
    }
    return true;
}

// Asked before a merge and once more by the check that WriteFile hands to the writer. It also
// answers true when no identity was noted, the look fails or the file is gone: only a file seen to
// differ calls for a merge.
bool TCatalogue::StillAsRead() const {
    if (!sharing_.ReadIdentity)
        return true;
    dos::FileIdentity now;
    return dos::IdentifyFile(CatalogueFileName, now) != dos::Error::None || !now.Exists ||
           dos::SameFile(*sharing_.ReadIdentity, now);
}

// Makes the file just written the new starting point; otherwise the next save would take it for
// someone else's. WriteFile still holds the save lock here, and the merge is announced now that it
// is on disk.
void TCatalogue::NoteWritten() {
    NoteRead();
    sharing_.AddNotice(sharing_.MergeNotice);
    sharing_.MergeNotice.clear();
}
