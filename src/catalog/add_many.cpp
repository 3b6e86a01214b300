/*
 * Adds the files of a directory that match a mask to the catalogue, and on request those of the
 * directories below it. The directory's spelling is settled first by entering it for a moment; a
 * recursive pass then lists a directory completely, handles its files and goes down. A file ends
 * as added, already there or refused with a reason, in one result that the progress callback sees
 * after each file and the caller gets at the end.
 */
#include "catalog/add_many.h"

#include <memory>

#include "catalog/catalog.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"
#include "program/commands.h"

namespace {

// The longest path, directory and name together, that is accepted; the refusal texts spell the
// number out and must change with it.
constexpr size_t kMaxPath = 79;

// Makes dir current and answers its spelling as the file system gives it ("C:\DWG"), so the
// entries made name their directories the way Add names them.
dos::Error CanonicalDir(dos::FileSystem& fs, std::string_view dir, std::string& canonical) {
    std::string target(dir);
    // In DOS a bare "C:" means the current directory of that drive; the backslash makes it the
    // root.
    if (!target.empty() && target.back() == ':')
        target += '\\';
    if (target.empty())
        return dos::Error::PathNotFound;
    // The old directory is restored whether or not the change worked.
    const std::string saved = fs.CurrentDir();
    const dos::Error error = fs.ChDir(target);
    if (error == dos::Error::None)
        canonical = fs.CurrentDir();
    fs.ChDir(saved);
    // A root comes back as "C:\"; without its backslash, the joins in the pass give "C:\A.DWG" and
    // not a doubled separator.
    if (!canonical.empty() && canonical.back() == '\\')
        canonical.pop_back();
    return error;
}

class TFolderPass {
  public:
    TFolderPass(std::string_view mask, bool subdirs, const TAddManyProgress& progress)
        : mask_(mask), subdirs_(subdirs), progress_(progress) {}

    // Answers false once the user has stopped the pass.
    bool Directory(const std::string& dir) {
        dos::SearchRec rec;
        // Names are gathered first and handled after the search has ended, so no callback or
        // search further down runs in the middle of it.
        std::vector<std::string> below;
        std::vector<dos::DirEntry> files;
        for (dos::Error error = fs_.FindFirst(dir + "\\*.*", dos::kDirectory, rec);
             error == dos::Error::None; error = fs_.FindNext(rec)) {
            // Leaves out "." and "..", which would make the recursion endless, and other names
            // that begin with a dot.
            if (rec.name.empty() || rec.name.front() == '.')
                continue;
            if (rec.attr & dos::kDirectory) {
                if (subdirs_)
                    below.push_back(rec.name);
            } else if (dos::MatchesMask(mask_, rec.name)) {
                files.push_back(rec);
            }
        }
        for (const dos::DirEntry& file : files) {
            File(dir, file);
            if (progress_ && !progress_(result_)) {
                result_.Stopped = true;
                return false;
            }
        }
        for (const std::string& name : below) {
            // The 2 in the test below is a backslash and a one-letter name: a path of 77
            // characters still fits at 79, one of 78 does not.
            const std::string path = dir + '\\' + name;
            // No file below could be catalogued: its path would be too long.
            if (path.size() + 2 > kMaxPath) {
                result_.Refused.push_back(
                    {TRefusal::TooDeep, path,
                     "a directory too deep: its files' paths would pass 79 characters"});
                continue;
            }
            if (!Directory(path))
                return false;
        }
        return true;
    }

    TAddManyResult& Result() { return result_; }

  private:
    void File(const std::string& dir, const dos::DirEntry& file) {
        ++result_.LookedAt;
        NotifyApplication(cmIdleRefresh);
        const std::string path = dir + '\\' + file.name;
        if (path.size() > kMaxPath) {
            result_.Refused.push_back(
                {TRefusal::PathTooLong, path, "its path is longer than 79 characters"});
            return;
        }
        int index = 0;
        // The name alone is the key, whatever the directory. When it is not found, index is the
        // place at which the new drawing is inserted below.
        if (Drawings->Search(file.name, index)) {
            const std::string_view holder = Drawings->At(index)->Dir();
            if (dos::EqualIgnoringCase(holder, dir))
                ++result_.AlreadyThere;
            else
                result_.Refused.push_back(
                    {TRefusal::SameName, path,
                     "the catalogue holds a drawing of that name from " + std::string(holder)});
            return;
        }
        const dos::DateTime stamp = dos::UnpackTime(file.time);
        TDateText date;
        date.Assign(DateText(stamp.day, stamp.month, stamp.year));
        if (Drawings->AtInsert(index, std::make_unique<TDrawing>(path, file.size, date)) !=
            CollectionResult::Ok) {
            result_.Refused.push_back({TRefusal::Full, path, "the catalogue is full"});
            return;
        }
        ++result_.Added;
    }

    dos::FileSystem& fs_ = dos::FileSystem::Instance();
    std::string mask_;
    bool subdirs_;
    // Held by reference, so the callable must outlive the pass; an empty one is not called.
    const TAddManyProgress& progress_;
    TAddManyResult result_;
};

}  // namespace

TAddManyResult AddFolderDrawings(std::string_view dir, std::string_view mask, bool subdirs,
                                 const TAddManyProgress& progress) {
    TFolderPass pass(mask, subdirs, progress);
    if (!Drawings)
        return pass.Result();
    std::string canonical;
    if (const dos::Error error = CanonicalDir(dos::FileSystem::Instance(), dir, canonical);
        error != dos::Error::None) {
        pass.Result().Failure = "The directory " + std::string(dir) + " cannot be entered (" +
                                std::string(dos::ErrorText(error)) + ").";
        return pass.Result();
    }
    pass.Directory(canonical);
    return std::move(pass.Result());
}
