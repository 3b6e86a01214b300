#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_listener.h"
#include "catalogue/catalogue_share.h"
#include "catalogue/drawing.h"
#include "platform/tv/collection.h"

struct TNameListsBuilder;

// The catalogue of the run, its one owner: the drawings, the three name lists, the numbering,
// whether it changed, the changes towards the next automatic save, what is known of its file
// and how it is shared with other sessions. Reached through Instance(), as the file system is;
// a TCatalogueScope puts another in its place (tests). It tells its listener what happened.
class TCatalogue {
  public:
    TCatalogue();
    ~TCatalogue();
    TCatalogue(const TCatalogue&) = delete;
    TCatalogue& operator=(const TCatalogue&) = delete;

    // The innermost scope's catalogue, else the process's own.
    static TCatalogue& Instance();

    // ---- What it holds. Null before the catalogue is read and after Close; dialogs and lists
    // only show them. Drawings are kept in the catalogue's order; Replaced (see the listener)
    // puts another collection in their place.
    TDrawingCollection* Drawings() const noexcept { return drawings_.get(); }
    TStringCollection* Clients() const noexcept { return clients_.get(); }
    TStringCollection* Products() const noexcept { return products_.get(); }
    TStringCollection* Salesmen() const noexcept { return salesmen_.get(); }
    // The highest drawing number in use.
    uint16_t LastNumber() const noexcept { return lastNumber_; }
    // The catalogue has changed since it was read or last saved.
    bool Dirty() const noexcept { return dirty_; }

    // ---- Changing it.
    // Called before each change: marks the catalogue changed, and the first change since it
    // was read or saved keeps what it held before, for a merge with another user's save.
    void NoteChange();
    // The number for a new record: one past the highest in use; once that would pass 65535,
    // the lowest number from 1 that no record holds (0 when none is free).
    uint16_t NextNumber();
    // Adds the record's salesman, client and product to the name lists, unless they are
    // NoneText or already there.
    void AddNames(const TDrawing& drawing);
    // The three name lists and the numbering, made anew from the whole catalogue.
    void BuildNameLists();
    // Counts one confirmed change towards the automatic save every `every` changes (0: never);
    // true when a save is due now, the count then starting again. A batch (a folder added)
    // counts as one change and is due at once.
    [[nodiscard]] bool CountTowardsAutoSave(uint16_t every, bool batch = false) noexcept;
    uint16_t ChangesSinceAutoSave() const noexcept { return changeCount_; }

    // ---- Telling. Lifetime: the listener outlives the catalogue or is set to null first.
    void SetListener(TCatalogueListener* listener) noexcept { listener_ = listener; }
    // The commands that change the catalogue tell what they did once it is done.
    void TellChanged();
    void TellCountChanged();
    void TellWorkStep();

    // ---- Its file, "vesk.dat" in the current directory (catalogue_file.cpp, catalogue_share.cpp).
    // Takes the catalogue's lock and then reads it (Load). When another session holds the
    // lock, the Share question decides whether this one is read-only; either way the user
    // learns who has it. A file holding more drawings than a catalogue takes is read-only
    // unless the Unheld question says go on. A lock file that cannot be read is asked about
    // once: taken over, it is this session's lock from then on. Files that ended runs of VESK
    // on this host left half-made beside the catalogue are removed first.
    [[nodiscard]] TLoadReport Open(const TOpenQuestions& ask = {});
    // Reads the catalogue and builds the name lists and the numbering. A damaged file gives
    // what it held; it is copied aside before anything can overwrite it, and so is a file
    // holding more drawings than were read (see TLoadReport::Unheld).
    [[nodiscard]] TLoadReport Load();
    // Writes the file when the catalogue has changed since it was read or last saved, under the
    // save lock (storage/save_lock.h), first merging another user's save since. The message
    // for the user when writing failed (the old file stays whole and the catalogue in memory as
    // it was); empty when all went well.
    [[nodiscard]] std::string Save();
    // The changes are given up (the user leaves without saving them): nothing is left to save.
    void ForgetChanges() noexcept { dirty_ = false; }
    // Destroys the drawings and the name lists and lets the lock go; nothing is saved.
    void Close();
    // For a catalogue that could not be saved: writes it whole to the first place that takes
    // it, "vesk.dat.unsaved" beside the catalogue, then in the home directory, the XDG state
    // directory, $TMPDIR and /tmp, whether or not a drive shows them, so that a run nobody can
    // be asked about loses nothing. The path written (DOS where a drive shows it), or empty
    // when no place took it.
    [[nodiscard]] std::string Rescue() const;

    // The session may not change the catalogue (another holds it, or the file is over the
    // limit), and the message for a change refused so.
    bool ReadOnly() const noexcept { return sharing_.ReadOnly; }
    std::string ReadOnlyRefusal() const;
    // What the last save did that the user must know though it succeeded (a merge with another
    // user's file, a save under another name); empty when nothing. A merge is told only once
    // the file that holds it is written. Taking it clears it.
    std::string TakeSaveNotice();

    // ---- For tests and tools: these drawings become the catalogue as they are (name lists and
    // numbering untouched); with lists, empty name lists too. The numbering and the count
    // towards the automatic save set as a test needs them.
    void SetDrawings(std::unique_ptr<TDrawingCollection> drawings, bool lists = false);
    std::unique_ptr<TDrawingCollection> TakeDrawings() noexcept { return std::move(drawings_); }
    void SetLastNumber(uint16_t number) noexcept { lastNumber_ = number; }
    void SetChangesSinceAutoSave(uint16_t count) noexcept { changeCount_ = count; }

  private:
    void TakeNameLists(const TNameListsBuilder& names);
    void ReadFile(TLoadReport& report, TNameListsBuilder& names);
    [[nodiscard]] std::string WriteFile();
    std::string FileTarget(std::string& notice);
    const std::string& ElsewhereName();
    // Sharing (catalogue_share.cpp).
    [[nodiscard]] std::string TakeLock(const TOpenQuestions& ask);
    void NoteRead();
    [[nodiscard]] bool BringUpToDate(std::string& failure);
    [[nodiscard]] std::string WriteUnkept();
    bool StillAsRead() const;
    void NoteWritten();

    std::unique_ptr<TDrawingCollection> drawings_;
    std::unique_ptr<TStringCollection> clients_;
    std::unique_ptr<TStringCollection> products_;
    std::unique_ptr<TStringCollection> salesmen_;
    uint16_t lastNumber_ = 0;
    bool dirty_ = false;
    uint16_t changeCount_ = 0;  // confirmed changes since the last automatic save
    // The file was there at start but could not be read whole and has no copy yet: it is
    // copied aside before a save may replace it, so that a file the program could not read is
    // never lost.
    bool unread_ = false;
    std::string elsewhere_;  // where the catalogue is saved while its file cannot be copied
    TCatalogueSharing sharing_;
    TCatalogueListener* listener_ = nullptr;  // lifetime: see SetListener
};

// Puts catalogue in place of the run's for the scope's lifetime (tests of the layers above).
class TCatalogueScope {
  public:
    explicit TCatalogueScope(TCatalogue& catalogue) noexcept;
    ~TCatalogueScope();
    TCatalogueScope(const TCatalogueScope&) = delete;
    TCatalogueScope& operator=(const TCatalogueScope&) = delete;

  private:
    TCatalogue* previous_;  // lifetime: the catalogue before this scope, restored at its end
};

// The stored types of the catalogue, declared to the object streams (once is enough; again
// does no harm).
void RegisterCatalogueTypes();
