#pragma once

#include <string>

#include "catalog/catalog_file.h"
#include "catalog/unheld_question.h"

// One catalogue, several VESK at once: the lock beside it, read-only sessions, and the check at
// every save that the file is still the one that was read.

// The lock file beside the catalogue, and the text file that keeps this session's version of
// drawings that another user changed as well.
inline constexpr const char* CatalogLockName = "VESK.LCK";
inline constexpr const char* KeptEntriesFileName = "vesk.kept";

enum class TShareChoice { ReadOnly, GoOn, TakeOver };
// Asked when another VESK holds the catalogue; who says which (user, host, since when).
using TShareQuestion = TShareChoice (*)(const std::string& who);
// Asked when the lock file is there but cannot be read as a lock (damaged, or made by another
// program): besides read-only and go on, the session may take the lock over.
using TUnreadableLockQuestion = TShareChoice (*)();

// The questions as dialogs on the desktop: read-only (also for Esc), go on, or take over.
TShareChoice AskHowToShare(const std::string& who);
TShareChoice AskAboutUnreadableLock();

// Takes the catalogue's lock and then loads it. When another session holds the lock, ask
// decides whether this one is read-only; either way the user learns who has it. A file holding
// more drawings than a catalogue takes is read-only unless askUnheld says go on. A lock file
// that cannot be read is asked about once, with askUnreadable: taken over, it is this session's
// lock from then on, so that the next start finds a lock it can read (or none) instead of asking
// again. Files that ended runs of VESK on this host left half-made beside the catalogue are
// removed first.
TLoadReport OpenCatalogue(TShareQuestion ask = AskHowToShare,
                          TUnheldQuestion askUnheld = AskAboutUnheld,
                          TUnreadableLockQuestion askUnreadable = AskAboutUnreadableLock);

// The session opened the catalogue read-only: nothing is changed or saved.
bool CatalogueIsReadOnly() noexcept;
// The message for a change refused in a read-only session.
std::string ReadOnlyRefusal();

// What the last save did that the user must know though it succeeded (a merge with another
// user's file, a save under another name); empty when nothing. A merge is told only once the
// file that holds it is written, so the text says what the file holds. Taking it clears it.
std::string TakeSaveNotice();

// For the catalogue's load and save.
namespace catalogue_sharing {
void Reset();
void ReleaseLock();
// Just before the file is read: what it is now.
void NoteRead();
// Before the first change of the catalogue since it was read or saved: what it held.
void NoteFirstChange();
// Before a write of the catalogue file: when someone else saved it since it was read, puts
// this session's changes onto theirs and makes that the catalogue. False with the message when
// the file must not be replaced.
bool BringUpToDate(std::string& failure);
// Whether the catalogue file is still the one last read or brought up to date with.
bool StillAsRead();
// After the catalogue file was written whole: what the file is now, and the merge it holds to
// tell.
void NoteWritten();
void AddNotice(const std::string& notice);
}  // namespace catalogue_sharing
