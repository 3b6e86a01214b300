#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/error.h"

class TDrawing;

// A file (or a directory) the catalogue would not take in, and why.
struct TRefusal {
    enum Kinds { SameName, PathTooLong, TooDeep, Full, KindCount };
    Kinds Kind;
    std::string Path;
    std::string Reason;
};

struct TAddManyResult {
    int Directories = 0;   // directories looked into
    int LookedAt = 0;      // matching files met
    int Added = 0;         // new entries
    int AlreadyThere = 0;  // files the catalogue held already, from the same directory
    std::vector<TRefusal> Refused;
    bool Stopped = false;  // the user stopped the pass; what was added stays
    std::string Failure;   // the directory could not be entered; nothing was done
};

// Told after each matching file and before each subdirectory; answers false to stop the pass
// there.
using TAddManyProgress = std::function<bool(const TAddManyResult& sofar)>;

// Told of each new entry before it joins the catalogue, with the directories its file lies in
// below the one added (joined by backslashes; empty for the added directory itself): it may
// give the entry its texts, which then join the name lists.
using TAddManyEntryHook = std::function<void(TDrawing& entry, std::string_view below)>;

// Adds every file of dir (a DOS directory, "C:" meaning its root) matching mask, and with
// subdirs those of every directory below it, as a Drawing with the file's size and date and
// no texts but those each gives it. A name the catalogue holds from another directory is
// refused as Add refuses it. The catalogue's dirty flag is set when something was added;
// nothing is saved here.
[[nodiscard]] TAddManyResult AddFolderDrawings(std::string_view dir, std::string_view mask,
                                               bool subdirs, const TAddManyProgress& progress,
                                               const TAddManyEntryHook& each = {});

// The directory dir (DOS, "C:" its root) as the file system spells it, without a backslash at
// its end ("C:\DWG", "C:"), as the entries Add many makes name it.
[[nodiscard]] dos::Error CanonicalDirectory(std::string_view dir, std::string& canonical);
