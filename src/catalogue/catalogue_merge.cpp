/*
 * Joins two versions of a catalogue by comparing fingerprints of their entries with those of the
 * version this session read. The merge first walks this session's entries, settling those the
 * other side also holds and setting aside those to be put in; then it applies this session's
 * removals, and last it numbers and inserts what was set aside. Entries are matched by name
 * throughout, so a renamed one counts as one removed and one added.
 */
#include "catalogue/catalogue_merge.h"

#include <algorithm>
#include <bitset>
#include <unordered_set>

namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

class TFingerprint {
  public:
    void Add(std::string_view text) {
        // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
        // feeds other bytes than "a" then "bc".
        Add(static_cast<uint64_t>(text.size()));
        for (const char c : text)
            Byte(static_cast<unsigned char>(c));
    }
    void Add(uint64_t number) {
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<unsigned char>(number >> (8 * i)));
    }
    uint64_t Value() const noexcept { return value_; }

  private:
    void Byte(unsigned char byte) { value_ = (value_ ^ byte) * kFnvPrime; }
    uint64_t value_ = kFnvOffset;
};

bool SameContent(const TDrawing& a, const TDrawing& b) {
    // Numbers are left out, so the same content under two different numbers is no conflict.
    return EntryFingerprint(a, false) == EntryFingerprint(b, false);
}

// Numbers for the entries that join the other's catalogue: past its highest, and once that runs
// out, the lowest free ones.
class TNumbering {
  public:
    explicit TNumbering(const TDrawingCollection& taken) {
        taken.ForEach([&](const TDrawing& d) {
            used_.set(d.Number);
            highest_ = std::max(highest_, d.Number);
        });
    }
    bool Free(uint16_t number) const { return number != 0 && !used_.test(number); }
    uint16_t Next() {
        // With 7 as the highest number this starts at 8; once 65535 is in use it starts at 1 and
        // looks for a gap. Zero means that none is left, and Free refuses it as a number too.
        uint32_t number = highest_ < UINT16_MAX ? highest_ + 1u : 1u;
        while (number <= UINT16_MAX && used_.test(number))
            ++number;
        if (number > UINT16_MAX)
            return 0;
        Use(static_cast<uint16_t>(number));
        return static_cast<uint16_t>(number);
    }
    void Use(uint16_t number) {
        used_.set(number);
        highest_ = std::max(highest_, number);
    }

  private:
    std::bitset<65536> used_;
    uint16_t highest_ = 0;
};

}  // namespace

uint64_t EntryFingerprint(const TDrawing& drawing, bool withNumber) {
    TFingerprint print;
    if (withNumber)
        print.Add(drawing.Number);
    print.Add(drawing.Name());
    print.Add(drawing.Dir());
    print.Add(static_cast<uint64_t>(static_cast<uint32_t>(drawing.Size)));
    print.Add(drawing.Created.Str());
    print.Add(drawing.Updated.Str());
    print.Add(drawing.Client());
    print.Add(drawing.Product());
    print.Add(drawing.Salesman());
    print.Add(drawing.Comments());
    print.Add(drawing.Kind);
    return print.Value();
}

void TCatalogueBase::Take(const TDrawingCollection* drawings) {
    entries_.clear();
    if (drawings != nullptr) {
        entries_.reserve(static_cast<size_t>(drawings->Count()));
        drawings->ForEach([&](const TDrawing& d) {
            // This fingerprint includes the number, so an entry that is merely renumbered later
            // counts as changed.
            entries_.emplace(std::string(d.Name()), EntryFingerprint(d));
        });
    }
    taken_ = true;
}

void TCatalogueBase::Clear() noexcept {
    entries_.clear();
    taken_ = false;
}

const uint64_t* TCatalogueBase::Find(std::string_view name) const {
    const auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
}

// Needs a collection in theirs, even an empty one. A null ours is taken as empty, which makes the
// entries of the base count as removed by this session.
TMergeResult MergeCatalogues(const TCatalogueBase& base, std::unique_ptr<TDrawingCollection> ours,
                             std::unique_ptr<TDrawingCollection> theirs, bool theirsWhole) {
    TMergeResult result;
    result.Merged = std::move(theirs);
    TDrawingCollection& merged = *result.Merged;
    TNumbering numbering(merged);
    std::unordered_set<std::string> ourNames;
    std::vector<std::unique_ptr<TDrawing>> joining;  // entries not in theirs, in our order
    std::vector<bool> keepNumber;

    while (ours && ours->Count() > 0) {
        std::unique_ptr<TDrawing> entry = ours->AtDelete(ours->Count() - 1);
        const std::string name(entry->Name());
        ourNames.insert(name);
        const uint64_t* read = base.Find(name);
        const bool changed = read == nullptr || *read != EntryFingerprint(*entry);
        int index = 0;
        const bool theirsHolds = merged.Search(name, index);
        if (!changed && (theirsHolds || theirsWhole))
            continue;  // theirs stands, whatever they did to it
        // A new entry gets no mention here; it is listed as added once it has really been
        // inserted.
        if (!theirsHolds) {
            if (!changed)
                result.Restored.push_back(name);
            else if (read != nullptr)
                result.KeptOurs.push_back(name);
            keepNumber.push_back(read != nullptr);
            joining.push_back(std::move(entry));
            continue;
        }
        TDrawing& other = *merged.At(index);
        if (SameContent(other, *entry))
            continue;
        // The other side left the entry as it was read, so this session's version takes its place.
        // Where both added the same name with different content there is no fingerprint to match,
        // and it becomes a conflict.
        if (read != nullptr && EntryFingerprint(other) == *read) {
            result.Changed.push_back(name);
            merged.AtPut(index, std::move(entry));
        } else {
            result.Conflicts.push_back(std::move(entry));
        }
    }

    for (const auto& [name, print] : base.Entries()) {
        if (ourNames.contains(name))
            continue;
        int index = 0;
        if (!merged.Search(name, index))
            continue;  // both removed it
        if (EntryFingerprint(*merged.At(index)) == print) {
            result.Removed.push_back(name);
            merged.AtFree(index);
        } else {
            result.KeptTheirs.push_back(name);
        }
    }
    std::sort(result.Removed.begin(), result.Removed.end());
    std::sort(result.KeptTheirs.begin(), result.KeptTheirs.end());

    const auto read = [&](const std::string& name) { return base.Find(name); };
    // Entries kept from this session first keep their numbers where those are free.
    for (size_t i = 0; i < joining.size(); ++i) {
        // Entries claim numbers one after another, so of two that carry the same one the first
        // keeps it. A kept number also raises the highest: if theirs ends at 10 and a kept entry
        // has 12, new ones start at 13.
        if (keepNumber[i] && numbering.Free(joining[i]->Number))
            numbering.Use(joining[i]->Number);
        else
            keepNumber[i] = false;
    }
    std::vector<size_t> order(joining.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Going by the old numbers keeps new entries in their order: 11 and 12 of this session become
    // 14 and 15 when 13 is the highest in use. Sorting positions instead of entries keeps joining
    // and keepNumber in step.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return joining[a]->Number < joining[b]->Number; });
    for (const size_t i : order) {
        std::unique_ptr<TDrawing>& entry = joining[i];
        const std::string name(entry->Name());
        if (!keepNumber[i])
            entry->Number = numbering.Next();
        const bool added = read(name) == nullptr;
        // Kept aside rather than lost when the catalogue has no room or no number left.
        const bool full = merged.Count() >= MaxCollectionSize ||
                          (merged.Count() >= merged.Limit() && merged.Delta() == 0);
        if (entry->Number == 0 || full) {
            result.Conflicts.push_back(std::move(entry));
            continue;
        }
        merged.Insert(std::move(entry));
        if (added)
            result.Added.push_back(name);
    }
    return result;
}
