#include "catalogue/add_many.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/file_facts_lookup.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"

// Makes dir current for a moment and answers its spelling as the file system gives it, so the
// entries made name their directories the way Add names them.
dos::Error CanonicalDirectory(std::string_view dir, std::string& canonical) {
    dos::FileSystem& fs = dos::FileSystem::Instance();
    canonical.clear();
    std::string target(dir);
    if (!target.empty() && target.back() == ':')
        target += '\\';
    if (target.empty())
        return dos::Error::PathNotFound;
    const std::string saved = fs.CurrentDir();
    const dos::Error error = fs.ChDir(target);
    if (error == dos::Error::None)
        canonical = fs.CurrentDir();
    static_cast<void>(fs.ChDir(saved));  // back to where it was, a directory that exists
    if (!canonical.empty() && canonical.back() == '\\')
        canonical.pop_back();
    return error;
}

namespace {

constexpr size_t kMaxPath = 79;

class TFolderPass {
  public:
    TFolderPass(std::string_view mask, bool subdirs, const TAddManyProgress& progress,
                const TAddManyEntryHook& each)
        : mask_(mask), subdirs_(subdirs), progress_(progress), each_(each) {
        if (Drawings() != nullptr)
            Drawings()->ForEach([&](const TDrawing& d) {
                known_.emplace(dos::FoldCase(d.Name()),
                               TKnown{std::string(d.Name()), std::string(d.Dir())});
            });
    }

    // Walks top and what lies below it.
    void Walk(const std::string& top) {
        top_ = top;
        Directory(top);
    }

    // Answers false once the user has stopped the pass.
    bool Directory(const std::string& dir) {
        dos::SearchRec rec;
        std::vector<std::string> below;
        std::vector<dos::DirEntry> files;
        for (dos::Error error = fs_.FindFirst(dir + "\\*.*", dos::kDirectory, rec);
             error == dos::Error::None; error = fs_.FindNext(rec)) {
            if (rec.name.empty() || rec.name.front() == '.')
                continue;
            if (rec.attr & dos::kDirectory) {
                if (subdirs_)
                    below.push_back(rec.name);
            } else if (dos::MatchesMask(mask_, rec.name)) {
                files.push_back(rec);
            }
        }
        ++result_.Directories;
        for (const dos::DirEntry& file : files) {
            File(dir, file);
            if (!GoOn())
                return false;
        }
        for (const std::string& name : below) {
            const std::string path = dir + '\\' + name;
            // No file below could be catalogued: its path would be too long.
            if (path.size() + 2 > kMaxPath) {
                result_.Refused.push_back(
                    {TRefusal::TooDeep, path,
                     "a directory too deep: its files' paths would pass 79 characters"});
                continue;
            }
            // Told on the way down too, so a tree of other files shows progress and stops.
            if (!GoOn() || !Directory(path))
                return false;
        }
        return true;
    }

    TAddManyResult& Result() { return result_; }

    // Tells the progress; false, and the pass marked stopped, when the user stopped it.
    bool GoOn() {
        if (!progress_ || progress_(result_))
            return true;
        result_.Stopped = true;
        return false;
    }

    // Puts the records waiting into the catalogue, in its order.
    void Merge() {
        const auto byName = [](const std::unique_ptr<TDrawing>& a,
                               const std::unique_ptr<TDrawing>& b) {
            return CompareBytes(a->Name(), b->Name()) < 0;
        };
        std::sort(pending_.begin(), pending_.end(), byName);
        std::vector<std::unique_ptr<TDrawing>> held;
        TDrawingCollection& drawings = *Drawings();
        held.reserve(static_cast<size_t>(drawings.Count()));
        while (drawings.Count() > 0)
            held.push_back(drawings.AtDelete(drawings.Count() - 1));
        std::reverse(held.begin(), held.end());
        std::vector<std::unique_ptr<TDrawing>> merged;
        merged.reserve(held.size() + pending_.size());
        std::merge(std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()),
                   std::make_move_iterator(pending_.begin()),
                   std::make_move_iterator(pending_.end()), std::back_inserter(merged), byName);
        pending_.clear();
        for (auto& drawing : merged)
            drawings.AtInsert(drawings.Count(), std::move(drawing));
    }

  private:
    struct TKnown {
        std::string Name;
        std::string Dir;
    };

    // The name the catalogue holds or will hold that keeps the file at path out (see NameHolder):
    // the same name exactly, or one in other capitals that is not another file of the directory.
    const TKnown* Holder(const std::string& folded, const std::string& name, const std::string& dir,
                         const std::string& path) const {
        const auto [first, last] = known_.equal_range(folded);
        for (auto it = first; it != last; ++it) {
            if (it->second.Name == name)
                return &it->second;
        }
        for (auto it = first; it != last; ++it) {
            const TKnown& known = it->second;
            if (!dos::EqualIgnoringCase(known.Dir, dir) ||
                SameDrawingFile(known.Dir + '\\' + known.Name, path))
                return &known;
        }
        return nullptr;
    }

    TDrawingCollection* Drawings() const { return catalogue_.Drawings(); }

    // How many records the catalogue can hold: it grows by its Delta up to the largest
    // collection, or not at all without one.
    int Capacity() const {
        return Drawings()->Delta() == 0 ? Drawings()->Limit() : MaxCollectionSize;
    }

    void File(const std::string& dir, const dos::DirEntry& file) {
        ++result_.LookedAt;
        catalogue_.TellWorkStep();
        const std::string path = dir + '\\' + file.name;
        if (path.size() > kMaxPath) {
            result_.Refused.push_back(
                {TRefusal::PathTooLong, path, "its path is longer than 79 characters"});
            return;
        }
        const std::string folded = dos::FoldCase(file.name);
        if (const TKnown* holder = Holder(folded, file.name, dir, path)) {
            if (dos::EqualIgnoringCase(holder->Dir, dir))
                ++result_.AlreadyThere;
            else
                result_.Refused.push_back(
                    {TRefusal::SameName, path,
                     "the catalogue holds a drawing of that name from " + holder->Dir});
            return;
        }
        if (Drawings()->Count() + static_cast<int>(pending_.size()) >= Capacity()) {
            result_.Refused.push_back({TRefusal::Full, path, "the catalogue is full"});
            return;
        }
        // Once the numbers have run out, a new one is found among the records in the
        // catalogue: those waiting must be there.
        if (catalogue_.LastNumber() == UINT16_MAX)
            Merge();
        const dos::DateTime stamp = dos::UnpackTime(file.time);
        TDateText date;
        date.Assign(DateText(stamp.day, stamp.month, stamp.year));
        auto drawing = std::make_unique<TDrawing>(path, file.size, date);
        if (each_) {
            each_(*drawing, dir.size() > top_.size() ? std::string_view(dir).substr(top_.size() + 1)
                                                     : std::string_view());
            catalogue_.AddNames(*drawing);
        }
        pending_.push_back(std::move(drawing));
        known_.emplace(folded, TKnown{file.name, dir});
        ++result_.Added;
    }

    TCatalogue& catalogue_ = TCatalogue::Instance();
    dos::FileSystem& fs_ = dos::FileSystem::Instance();
    std::string mask_;
    bool subdirs_;
    const TAddManyProgress& progress_;
    const TAddManyEntryHook& each_;
    std::string top_;  // the directory added, as Walk was given it
    TAddManyResult result_;
    // New records wait here and join the catalogue in one merge: put in one by one, each would
    // move every record after its place, and a tree's names come in no order of the catalogue's.
    std::vector<std::unique_ptr<TDrawing>> pending_;
    // Every name the catalogue holds or will hold, with its directory, by the name in one letter
    // case: names that differ only in case are looked at together, as Add looks at them.
    std::unordered_multimap<std::string, TKnown> known_;
};

}  // namespace

TAddManyResult AddFolderDrawings(std::string_view dir, std::string_view mask, bool subdirs,
                                 const TAddManyProgress& progress, const TAddManyEntryHook& each) {
    TFolderPass pass(mask, subdirs, progress, each);
    if (TCatalogue::Instance().Drawings() == nullptr)
        return pass.Result();
    std::string canonical;
    if (const dos::Error error = CanonicalDirectory(dir, canonical); error != dos::Error::None) {
        pass.Result().Failure = "The directory " + std::string(dir) + " cannot be entered (" +
                                std::string(dos::ErrorText(error)) + ").";
        return pass.Result();
    }
    pass.Walk(canonical);
    pass.Merge();
    return std::move(pass.Result());
}
