/*
 * Lets several sessions work on one catalogue file. OpenCatalogue takes the lock, settles whether
 * this session may write, and only then loads. From there the state at the top of the file carries
 * the session: the identity of the file as read, and a base of what the catalogue held before its
 * first change. A save calls BringUpToDate before writing, which compares identities and, when
 * they differ, merges this session's changes onto the newer file, then NoteWritten afterwards,
 * which starts a new round. Messages for the user gather along the way until TakeSaveNotice hands
 * them over.
 */
#include "catalog/catalog_share.h"

#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/catalog_merge.h"
#include "platform/dos/file.h"
#include "platform/dos/file_identity.h"
#include "platform/dos/file_lock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/temporary_names.h"
#include "platform/dos/text_file.h"
#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"
#include "storage/stream_file.h"

namespace {

// A merge can touch many drawings; messages name this many and then trail off.
constexpr size_t kNamesTold = 5;

// Exists from OpenCatalogue until ReleaseLock. It may exist without being held, when another
// session has the lock or it could not be made, so BringUpToDate tests both the pointer and
// IsHeld.
std::unique_ptr<dos::FileLock> lock;
// Settled in OpenCatalogue by the answers to its questions. Once true it also stops BringUpToDate
// from trying for the lock later.
bool readOnly = false;
std::string holderText;
std::string readOnlyWhy;  // for the refusal's message
// What the file was when it was read or last written; none while it was never read.
std::optional<dos::FileIdentity> readIdentity;
// The common ancestor for a merge: comparing it with the catalogue in memory tells this session's
// changes, and comparing it with the newer file tells the other's. Taken lazily by NoteFirstChange
// and cleared by NoteRead.
TCatalogueBase base;
// This session's versions of drawings both changed, not yet in the kept file.
std::vector<std::unique_ptr<TDrawing>> unkept;
// Joined by AddNotice with single spaces and emptied by TakeSaveNotice, so several events of one
// save reach the user as one text.
std::string notices;
// What the last merge put together, told once a save has written it.
std::string mergeNotice;

// Joins the names with commas and cuts a long list short: five names are all shown, while seven
// give the first five followed by ", ...".
std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamesTold; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamesTold)
        text += ", ...";
    return text;
}

std::string Counted(size_t count, const char* what) {
    return std::to_string(count) + " " + what;
}

// Local time as day/month/year hour:minute; the text stays "?" when the time cannot be converted.
std::string NowText() {
    const time_t now = std::time(nullptr);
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
    // No kept file yet is no failure: the new one simply starts with nothing in front of it.
    if (!DosFileExists(KeptEntriesFileName))
        return true;
    dos::File old;
    dos::Error error = old.Open(KeptEntriesFileName, dos::OpenMode::Read);
    std::vector<char> buffer(64 * 1024);
    // Starting as a line end means that an empty kept file gets no stray blank line at its top.
    char last = '\n';
    while (error == dos::Error::None) {
        // A read that succeeds with zero bytes marks the end of the file; it leaves last at the
        // final byte actually copied.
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

// Adds the waiting entries to the end of the kept file, which is rewritten whole and safely;
// the message when that failed, the entries then still waiting.
std::string WriteUnkept() {
    if (unkept.empty())
        return {};
    // The old contents go in first and the new entries after them, so entries kept by earlier
    // merges survive the rewrite. If the old file cannot be read, the function returns before
    // Close and unkept is left as it was.
    dos::TextWriter out;
    if (out.Create(KeptEntriesFileName) != dos::Error::None)
        return std::string(KeptEntriesFileName) + " could not be written (" + out.Reason() + ")";
    if (std::string reason; !CopyKeptSoFar(out, reason))
        return std::string(KeptEntriesFileName) + " could not be read (" + reason + ")";
    const dos::LockHolder self = dos::ThisProcess();
    out.WriteLine("Kept " + NowText() + " by " + self.User + " on " + self.Host +
                  ": another user changed these drawings of " + CatalogFileName +
                  " as well. The catalogue holds the other's version; this is the one of that "
                  "session.");
    // One heading serves all waiting entries, even when they were gathered by different merges.
    for (const auto& entry : unkept)
        WriteEntry(out, *entry);
    out.WriteLine();
    if (out.Close() != dos::Error::None)
        return std::string(KeptEntriesFileName) + " could not be written (" + out.Reason() + ")";
    // Cleared only after Close has succeeded. On each earlier return the entries stay, and the
    // next save tries them again before anything else.
    unkept.clear();
    return {};
}

std::string NotKept(const std::string& why) {
    return "This session's version of drawings another user changed as well could not be kept: " +
           why + ". " + CatalogFileName + " is not replaced.";
}

// Builds the text from the merge's own lists. The three counts are told even when zero; the
// sentences after them appear only when their list has entries. keptFailure decides whether the
// user is pointed to the kept file or told why it was not written.
std::string DescribeMerge(const TMergeResult& result, const std::vector<std::string>& conflicts,
                          const std::string& keptFailure) {
    std::string text = std::string(CatalogFileName) +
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

// Only cmYes lets the session write, and read-only is the default button, so pressing Enter picks
// the choice that changes nothing.
std::unique_ptr<TDialog> MakeShareDialog(const std::string& who) {
    auto dialog = std::make_unique<TDialog>(TRect(8, 5, 72, 17), "Catalogue in use");
    dialog->Insert(std::make_unique<TStaticText>(
        TRect(2, 2, 62, 8), std::string(CatalogFileName) + " is in use by " + who +
                                ".\r\rRead only: look, but change and save nothing. Go on: "
                                "work on it as well; each save puts both sessions' changes "
                                "together."));
    dialog->Insert(std::make_unique<TButton>(TRect(12, 9, 28, 11), "~R~ead only", cmNo, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(36, 9, 50, 11), "~G~o on", cmYes, bfNormal));
    return dialog;
}

// Three answers are told apart by their commands: cmNo, cmYes and cmOK. AskAboutUnreadableLock
// turns them into choices, so a change to a button here needs the same change there.
std::unique_ptr<TDialog> MakeUnreadableLockDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(6, 5, 74, 17), "Catalogue in use?");
    dialog->Insert(std::make_unique<TStaticText>(
        TRect(2, 2, 66, 8),
        std::string(CatalogLockName) + " beside " + CatalogFileName +
            " cannot be read as a lock: it may be damaged, or made by another program.\r\r"
            "Take over: this session holds the catalogue, and the file becomes its lock. Read "
            "only: look, but change and save nothing. Go on: work on it as well."));
    dialog->Insert(std::make_unique<TButton>(TRect(6, 9, 22, 11), "~R~ead only", cmNo, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(26, 9, 40, 11), "~G~o on", cmYes, bfNormal));
    dialog->Insert(std::make_unique<TButton>(TRect(44, 9, 60, 11), "~T~ake over", cmOK, bfNormal));
    return dialog;
}

// Removes what ended runs of this host left half-made beside the catalogue.
void RemoveLeftovers() {
    // When the current directory has no host path, nothing is removed and the start goes on.
    if (std::string dir; dos::FileSystem::Instance().ToHostPath(".", dir) == dos::Error::None)
        dos::RemoveStaleTemporaries(dir);
}

}  // namespace

TShareChoice AskHowToShare(const std::string& who) {
    // Without a desktop nobody can be asked, so the session takes the choice that cannot overwrite
    // another's work.
    if (TProgram::DeskTop == nullptr)
        return TShareChoice::ReadOnly;
    auto dialog = MakeShareDialog(who);
    return TProgram::DeskTop->ExecView(dialog.get()) == cmYes ? TShareChoice::GoOn
                                                              : TShareChoice::ReadOnly;
}

TShareChoice AskAboutUnreadableLock() {
    if (TProgram::DeskTop == nullptr)
        return TShareChoice::ReadOnly;
    auto dialog = MakeUnreadableLockDialog();
    switch (TProgram::DeskTop->ExecView(dialog.get())) {
        case cmOK:
            return TShareChoice::TakeOver;
        case cmYes:
            return TShareChoice::GoOn;
        // Covers the read-only button and also a dialog closed without an answer.
        default:
            return TShareChoice::ReadOnly;
    }
}

TLoadReport OpenCatalogue(TShareQuestion ask, TUnheldQuestion askUnheld,
                          TUnreadableLockQuestion askUnreadable) {
    // Comes before the lock and the load. The session state is then reset, so that a second call
    // does not inherit the holder or reason of the first.
    RemoveLeftovers();
    lock = std::make_unique<dos::FileLock>();
    readOnly = false;
    holderText.clear();
    readOnlyWhy.clear();
    dos::LockHolder holder;
    std::string message;
    dos::LockOutcome outcome = lock->Acquire(CatalogLockName, holder);
    // Held with an unknown holder is how Acquire reports a lock file it cannot read. A takeover
    // replaces outcome, so the switch below treats its result like that of an ordinary Acquire;
    // for the other two answers outcome stays Held and readOnly is already decided.
    if (outcome == dos::LockOutcome::Held && !holder.Known) {
        const TShareChoice choice = askUnreadable();
        if (choice == TShareChoice::TakeOver)
            outcome = lock->TakeOverUnreadable(holder);
        else
            readOnly = choice == TShareChoice::ReadOnly;
    }
    switch (outcome) {
        case dos::LockOutcome::Taken:
            break;
        case dos::LockOutcome::Held:
            holderText = dos::DescribeHolder(holder);
            // Asked once: a lock that could not be read was asked about above.
            if (holder.Known)
                readOnly = ask(holderText) == TShareChoice::ReadOnly;
            // Set even when the user goes on, but shown only by ReadOnlyRefusal.
            readOnlyWhy = holderText + " has it";
            message = readOnly ? std::string(CatalogFileName) + " is in use by " + holderText +
                                     ": it is open read-only, nothing can be changed or saved."
                               : std::string(CatalogFileName) + " is in use by " + holderText +
                                     " as well: each save puts both sessions' changes together.";
            break;
        // Not being able to make a lock does not stop the work: the session stays writable, the
        // user is warned, and BringUpToDate tries for the lock again at each save.
        case dos::LockOutcome::Failed:
            message = std::string(CatalogLockName) + " could not be made (" + lock->Reason() +
                      "): others who open the catalogue are not told that you have it.";
            break;
    }
    KeepSettingsUnwritten(readOnly);
    TLoadReport report = LoadCatalogue();
    // Who has the catalogue is told first, ahead of what the load itself reports.
    if (!message.empty())
        report.Messages.insert(report.Messages.begin(), message);
    if (!report.Unheld.empty()) {
        const bool wasReadOnly = readOnly;
        // A session that is already read-only is not asked, since it cannot save and so cannot
        // drop the drawings left out; it still gets the notice below.
        readOnly = readOnly || askUnheld(report.Unheld) == TUnheldChoice::ReadOnly;
        // The reason changes only when this answer made the session read-only. Otherwise the
        // refusal goes on naming the holder of the lock.
        if (readOnly && !wasReadOnly)
            readOnlyWhy = UnheldReadOnlyReason;
        if (readOnly)
            report.Messages.push_back(UnheldReadOnlyNotice(report.Unheld));
    }
    return report;
}

bool CatalogueIsReadOnly() noexcept {
    return readOnly;
}

std::string ReadOnlyRefusal() {
    return std::string(CatalogFileName) + " is open read-only (" + readOnlyWhy +
           "): drawings cannot be added, edited or removed in this session.";
}

std::string TakeSaveNotice() {
    // Swapping with an empty string hands over the text and clears it in one step, so no notice is
    // told twice.
    std::string taken;
    taken.swap(notices);
    return taken;
}

namespace catalogue_sharing {

// Forgets entries still waiting for the kept file as well, so it belongs where the session's
// catalogue is given up, not between saves.
void Reset() {
    ReleaseLock();
    readOnly = false;
    holderText.clear();
    readIdentity.reset();
    base.Clear();
    unkept.clear();
    notices.clear();
    mergeNotice.clear();
}

void ReleaseLock() {
    lock.reset();
}

// Records the identity before the contents are read. Should someone save in between, the recorded
// identity is the older one and the next save notices the difference. The base is cleared because
// it described the catalogue before this read.
void NoteRead() {
    dos::FileIdentity identity;
    if (dos::IdentifyFile(CatalogFileName, identity) == dos::Error::None)
        readIdentity = identity;
    else
        readIdentity.reset();
    base.Clear();
}

void NoteFirstChange() {
    // Later calls do nothing until the base is cleared: a second snapshot would contain this
    // session's earlier changes, and a merge would no longer see them as changes.
    if (!base.Taken())
        base.Take(Drawings.get());
}

// The order matters: the lock, entries left from an earlier try, the identity check, then reading
// and merging. Up to the merge a failure leaves Drawings untouched. True means the caller may
// write Drawings over the file.
bool BringUpToDate(std::string& failure) {
    // A session that went on beside another takes the lock once the other has let it go, so that
    // whoever comes next is told.
    if (lock && !lock->IsHeld() && !readOnly) {
        dos::LockHolder holder;
        static_cast<void>(lock->Acquire(CatalogLockName, holder));  // not yet: the next save tries
    }
    // Entries left by a merge whose kept file failed must reach it before the catalogue is
    // replaced, or that version would exist only in memory.
    if (std::string kept = WriteUnkept(); !kept.empty()) {
        failure = NotKept(kept);
        return false;
    }
    // The usual case: nobody else has saved, so there is nothing to merge.
    if (StillAsRead())
        return true;
    dos::FileIdentity now;
    // Unknown after a failed look: the next save then reads the file again.
    static_cast<void>(dos::IdentifyFile(CatalogFileName, now));
    const std::string unchanged = " It is not replaced; the changes are kept for another save.";
    // The size limit is the largest a full catalogue can reach, so an oversized file is refused
    // rather than read.
    TStreamFile file = OpenStoredFile(CatalogFileName, stOpenRead, CatalogueFileMaxBytes);
    if (!file.Opened()) {
        failure = std::string(CatalogFileName) +
                  " was saved by someone else since it was read, and it cannot be read now (" +
                  file.Reason + ")." + unchanged;
        return false;
    }
    std::unique_ptr<TDrawingCollection> theirs = file.Stream->GetAs<TDrawingCollection>();
    // A bad stream status counts as damage even when a collection came back, because it may hold
    // only some of the drawings.
    const bool damaged = file.Stream->Status() != stOk || !theirs;
    // Done with the stream before the file is copied aside below.
    file.Stream.reset();
    // With nothing readable the merge still runs, against an empty collection, and this session's
    // drawings fill it.
    if (!theirs)
        theirs = std::make_unique<TDrawingCollection>(100, 100);
    std::string notice;
    if (damaged) {
        // The coming save replaces the damaged file, so a copy must exist first; without one the
        // save is refused.
        const std::string aside = DamagedCopyName(CatalogFileName);
        std::string reason;
        if (!CopyDosFile(CatalogFileName, aside, reason)) {
            failure = std::string(CatalogFileName) +
                      " was saved by someone else since it was read, and is damaged now; it "
                      "could not be copied aside (" +
                      reason + ")." + unchanged;
            return false;
        }
        notice = std::string(CatalogFileName) +
                 " was damaged: what could be read of it was "
                 "merged, and the file was kept as " +
                 aside + ". ";
    }
    // Makes sure there is a base even when no change was noted; it then equals the catalogue, and
    // the merge finds nothing of this session's to put in.
    NoteFirstChange();
    TCatalogueBase theirBase;
    // Taken before theirs is moved into the merge. It becomes the new base, because the file as
    // the other left it is what the next merge must measure from.
    theirBase.Take(theirs.get());
    // The last argument tells the merge whether the file was whole. In a damaged one a missing
    // drawing does not mean that the other removed it, so such drawings are kept and listed as
    // Restored.
    TMergeResult result = MergeCatalogues(base, std::move(Drawings), std::move(theirs), !damaged);
    Drawings = std::move(result.Merged);
    // The name lists and numbering were made from the catalogue just replaced.
    BuildNameLists();
    base = std::move(theirBase);
    readIdentity = now;
    // The merged catalogue differs from what is on disk, so it counts as unsaved until written.
    CatalogDirty = true;
    std::vector<std::string> conflicts;
    // The merged catalogue holds the other's version of these, so this session's version moves to
    // unkept. The name is read first, while entry still owns the drawing.
    for (auto& entry : result.Conflicts) {
        conflicts.emplace_back(entry->Name());
        unkept.push_back(std::move(entry));
    }
    const std::string keptFailure = WriteUnkept();
    NotifyApplication(cmCountChanged);
    // Told once written; a save that fails after this merge tells nothing of it, and the next
    // merge describes everything since the file it is made on.
    mergeNotice = notice + DescribeMerge(result, conflicts, keptFailure);
    // The merge stands although the save is refused. With readIdentity already moved on, the next
    // save writes the waiting entries first and, if the file has not changed again, goes ahead
    // without a second merge.
    if (!keptFailure.empty()) {
        failure = NotKept(keptFailure);
        return false;
    }
    return true;
}

bool StillAsRead() {
    if (!readIdentity)
        return true;
    dos::FileIdentity now;
    // A file that is gone or cannot be looked at holds nothing to merge, so it counts as unchanged
    // and the save goes ahead. With no identity recorded there is nothing to compare, with the
    // same answer.
    return dos::IdentifyFile(CatalogFileName, now) != dos::Error::None || !now.Exists ||
           dos::SameFile(*readIdentity, now);
}

void NoteWritten() {
    // The file just written is now the one to compare with, and clearing the base lets the next
    // change take a fresh snapshot. Without this, the session's own save would look like someone
    // else's.
    NoteRead();
    AddNotice(mergeNotice);
    mergeNotice.clear();
}

void AddNotice(const std::string& notice) {
    if (notice.empty())
        return;
    if (!notices.empty())
        notices += ' ';
    notices += notice;
}

}  // namespace catalogue_sharing
