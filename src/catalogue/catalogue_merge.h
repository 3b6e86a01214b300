#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/drawing.h"

// Putting one session's changes onto a catalogue that someone else saved meanwhile.
//
// What the session read is kept as a fingerprint of each entry, by name: an entry of the session
// whose fingerprint differs was changed by it, one without a fingerprint was added, a fingerprint
// without an entry stands for a removal. The same comparison against the other's file tells what
// the other did.

// A fingerprint of every stored field of an entry.
uint64_t EntryFingerprint(const TDrawing& drawing, bool withNumber = true);

// The entries as they were read, by name.
class TCatalogueBase {
  public:
    void Take(const TDrawingCollection* drawings);
    void Clear() noexcept;
    bool Taken() const noexcept { return taken_; }
    // The fingerprint of the entry of that name as read; null when none was read.
    const uint64_t* Find(std::string_view name) const;
    const std::unordered_map<std::string, uint64_t>& Entries() const noexcept { return entries_; }

  private:
    std::unordered_map<std::string, uint64_t> entries_;
    bool taken_ = false;
};

struct TMergeResult {
    std::unique_ptr<TDrawingCollection> Merged;
    // This session's changes, now in the merged catalogue.
    std::vector<std::string> Added, Changed, Removed;
    // Entries both changed, each its own way: the other's stays, these are this session's.
    std::vector<std::unique_ptr<TDrawing>> Conflicts;
    // Removed by one side but changed by the other: the changed entry stays.
    std::vector<std::string> KeptTheirs, KeptOurs;
    // Missing from a damaged file of theirs: this session's entry stays.
    std::vector<std::string> Restored;
};

// Puts the changes of ours since base onto theirs. New entries of this session take numbers past
// the highest of theirs; an entry that both changed keeps the other's version and hands this
// session's over as a conflict. Theirs not whole (a damaged file): an entry it lacks may have
// been lost rather than removed, so this session's is kept. Takes both catalogues apart.
TMergeResult MergeCatalogues(const TCatalogueBase& base, std::unique_ptr<TDrawingCollection> ours,
                             std::unique_ptr<TDrawingCollection> theirs, bool theirsWhole = true);
