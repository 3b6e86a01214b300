#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/file_facts_lookup.h"
#include "controls/message_box.h"
#include "controls/progress_window.h"
#include "drawings/chooser.h"
#include "drawings/drawing_dialog.h"
#include "drawings/drawings_menu.h"
#include "drawings/question_box.h"
#include "drawings/weed.h"
#include "platform/dos/names.h"
#include "platform/tv/button.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/program.h"
#include "program/commands.h"

namespace {

constexpr uint16_t kQuestion = mfConfirmation | mfYesButton | mfNoButton;
constexpr uint16_t kNotice = mfInformation | mfOKButton;

std::string CheckedText(int count, int total) {
    return FormatStr(
        "\x03"
        "Checked %d of %d",
        {count, total});
}

// Whether dir is place or lies below it, without regard to case.
bool WithinPlace(std::string_view dir, std::string_view place) {
    if (dir.size() < place.size() || !dos::EqualIgnoringCase(dir.substr(0, place.size()), place))
        return false;
    return dir.size() == place.size() || dir[place.size()] == '\\';
}

// The weed over some entries: files found are refreshed; a file that has gone is asked about
// (a whole directory that has gone once, for all of its entries); an entry whose file could not
// be looked at is kept, and the places and reasons are told at the end.
class TWeedPass {
  public:
    // Whether the entry was taken out.
    bool Weed(TDrawing& drawing) {
        catalogue_.TellWorkStep();
        if (catalogue_.Drawings() == nullptr)
            return false;
        int32_t size = drawing.Size;
        TDateText date = drawing.Updated;
        if (FindOwnFile(drawing, size, date)) {
            if (size != drawing.Size || date.Str() != drawing.Updated.Str()) {
                catalogue_.NoteChange();
                drawing.Size = size;
                drawing.Updated = date;
                ++refreshed_;
            }
            return false;
        }
        const TFileAbsence absence = lookup_.WhyNotFound(drawing.Name(), drawing.Dir());
        std::string place;
        switch (absence.Kind) {
            case TFileAbsence::TKind::Unchecked:
                NoteUnchecked(absence);
                return false;
            case TFileAbsence::TKind::DirGone:
                place = absence.Place;
                break;
            case TFileAbsence::TKind::FileGone:
                place = drawing.Dir();
                break;
        }
        // A directory that is there but holds none of its drawings, or that holds the one that
        // has gone, is most likely where a drive or share is not mounted: asked about as a whole.
        const std::string there = absence.Kind == TFileAbsence::TKind::FileGone
                                      ? place
                                      : place.substr(0, place.rfind('\\'));
        const bool hollow = Hollow(there);
        if (hollow)
            place = there;
        if ((hollow || absence.Kind == TFileAbsence::TKind::DirGone) &&
            AskedDirectory(drawing, place, hollow))
            return DirectoryAnswer(place) && TakeOut(drawing);
        return AskAboutFile(drawing);
    }

    // Takes out the entries of every directory the user let go that are still there (those the
    // pass did not reach, or, for a single entry's step, all the others). Each is found by its
    // name: a save after a removal may have put a merged catalogue in place.
    void TakeOutGoneDirectories() {
        for (const TGoneDir& dir : goneDirs_) {
            if (!dir.Delete || catalogue_.Drawings() == nullptr)
                continue;
            std::vector<std::string> names;
            catalogue_.Drawings()->ForEach([&](const TDrawing& d) {
                if (WithinPlace(d.Dir(), dir.Place))
                    names.emplace_back(d.Name());
            });
            for (const std::string& name : names) {
                int index = 0;
                if (Drawings().Search(name, index) &&
                    WithinPlace(Drawings().At(index)->Dir(), dir.Place))
                    TakeOut(*Drawings().At(index));
            }
        }
    }

    // What the user must still be told: the entries that could not be checked.
    void TellUnchecked() const {
        if (unchecked_.empty())
            return;
        std::string places;
        int count = 0;
        for (size_t i = 0; i < unchecked_.size(); ++i) {
            count += unchecked_[i].Count;
            if (i < kPlacesTold)
                places +=
                    (i > 0 ? "; " : "") + unchecked_[i].Place + " (" + unchecked_[i].Reason + ")";
        }
        if (unchecked_.size() > kPlacesTold)
            places += FormatStr("; %d more places",
                                {static_cast<int32_t>(unchecked_.size() - kPlacesTold)});
        MessageBox(count == 1 ? "%d drawing could not be checked and is kept: %s."
                              : "%d drawings could not be checked and are kept: %s.",
                   {count, places}, kNotice);
    }

    // Each removal counts as it is made; the refreshed sizes and dates are told and count once.
    void CountRefreshed() const {
        if (refreshed_ == 0)
            return;
        catalogue_.TellChanged();
        CountTowardsAutoSave();
    }

    // A whole pass that found every file there and as catalogued says so: it would otherwise
    // end without a word.
    void TellNothingChanged(int total) const {
        if (refreshed_ > 0 || removed_ > 0 || askedAny_ || !unchecked_.empty())
            return;
        if (total == 0)
            MessageBox(
                "\x03"
                "The catalogue holds no drawings: there is nothing to update.",
                kNotice);
        else
            MessageBox(
                "\x03"
                "All %d drawings were checked: every file is there and as catalogued, "
                "so nothing was changed.",
                {total}, kNotice);
    }

    // Whether a question was asked since this was last asked: the user may have typed on.
    bool TakeAsked() noexcept { return std::exchange(asked_, false); }

  private:
    static constexpr size_t kPlacesTold = 3;

    // The entry's file: spelt as the entry is, else in other capitals unless another entry of the
    // directory is spelt so (of A.DWG and a.dwg, a.dwg is never A.DWG's file).
    bool FindOwnFile(const TDrawing& drawing, int32_t& size, TDateText& date) {
        if (!lookup_.Find(drawing.Name(), drawing.Dir(), size, date, &spelt_))
            return false;
        if (spelt_ == drawing.Name())
            return true;
        int index = 0;
        return !Drawings().Search(spelt_, index) ||
               !dos::EqualIgnoringCase(Drawings().At(index)->Dir(), drawing.Dir());
    }

    struct TUnchecked {
        std::string Place;
        std::string Reason;
        int Count = 0;
    };
    struct TGoneDir {
        std::string Place;
        bool Delete = false;
    };

    bool Ask(std::string_view message, std::initializer_list<TFormatParam> params,
             uint16_t options) {
        asked_ = true;
        askedAny_ = true;
        return MessageBox(message, params, options) == cmYes;
    }

    bool AskAboutFile(TDrawing& drawing) {
        const std::string path = drawing.FullPath();
        if (!Ask("%s no longer exists! Do you want to delete it from the database?", {path},
                 kQuestion))
            return false;
        return TakeOut(drawing);
    }

    // A directory gone (or hollow, there but holding none of its drawings) with more than one
    // entry in it is asked about once; false when the entry is to be asked about on its own.
    bool AskedDirectory(const TDrawing& drawing, const std::string& place, bool hollow) {
        for (const TGoneDir& dir : goneDirs_) {
            if (dos::EqualIgnoringCase(dir.Place, place))
                return true;
        }
        int32_t entries = 0;
        Drawings().ForEach([&](const TDrawing& d) { entries += WithinPlace(d.Dir(), place); });
        if (entries <= 1 && WithinPlace(drawing.Dir(), place))
            return false;
        const bool yes =
            hollow ? Ask("%s holds none of its %d drawings: is a drive or share that belongs there "
                         "not mounted? Do you want to delete them from the database?",
                         {place, entries}, kQuestion | mfNoIsDefault)
                   : Ask("%s no longer exists! Do you want to delete its %d drawings from the "
                         "database?",
                         {place, entries}, kQuestion | mfNoIsDefault);
        goneDirs_.push_back({place, yes});
        return true;
    }

    // Whether a directory that is there, below a drive's root (the root is the drive's own
    // check), holds none of the files of the entries within it.
    bool Hollow(const std::string& dir) {
        if (dir.size() <= 2)
            return false;
        for (const auto& [place, hollow] : hollow_) {
            if (dos::EqualIgnoringCase(place, dir))
                return hollow;
        }
        bool anyFound = false;
        for (int i = 0; i < Drawings().Count() && !anyFound; ++i) {
            const TDrawing& d = *Drawings().At(i);
            int32_t size = 0;
            TDateText date;
            anyFound = WithinPlace(d.Dir(), dir) && FindOwnFile(d, size, date);
        }
        hollow_.emplace_back(dir, !anyFound);
        return !anyFound;
    }

    bool DirectoryAnswer(const std::string& place) const {
        for (const TGoneDir& dir : goneDirs_) {
            if (dos::EqualIgnoringCase(dir.Place, place))
                return dir.Delete;
        }
        return false;
    }

    bool TakeOut(TDrawing& drawing) {
        const int index = Drawings().IndexOf(&drawing);
        if (index < 0)
            return false;
        Drawings().DeleteAt(index);
        ++removed_;
        catalogue_.TellCountChanged();
        CountTowardsAutoSave();
        return true;
    }

    void NoteUnchecked(const TFileAbsence& absence) {
        for (TUnchecked& place : unchecked_) {
            if (dos::EqualIgnoringCase(place.Place, absence.Place) &&
                place.Reason == absence.Reason) {
                ++place.Count;
                return;
            }
        }
        unchecked_.push_back({absence.Place, absence.Reason, 1});
    }

    TDrawingCollection& Drawings() const { return *catalogue_.Drawings(); }

    TCatalogue& catalogue_ = TCatalogue::Instance();
    TFileFactsLookup lookup_;
    std::string spelt_;  // the name of the file found last, kept to save an allocation per entry
    std::vector<TGoneDir> goneDirs_;
    std::vector<std::pair<std::string, bool>> hollow_;  // directories looked at, and whether so
    std::vector<TUnchecked> unchecked_;
    int refreshed_ = 0;
    int removed_ = 0;
    bool asked_ = false;     // since TakeAsked
    bool askedAny_ = false;  // in the whole pass
};

}  // namespace

bool WeedOne(TDrawing& drawing) {
    TWeedPass pass;
    const bool takenOut = pass.Weed(drawing);
    pass.TakeOutGoneDirectories();
    pass.CountRefreshed();
    pass.TellUnchecked();
    return takenOut;
}

void WeedCatalogue() {
    TCatalogue& catalogue = TCatalogue::Instance();
    if (catalogue.Drawings() == nullptr)
        return;
    const int total = catalogue.Drawings()->Count();
    TWeedPass pass;
    int done = 0;
    bool stopped = false;
    {
        TProgressWindow progress(TRect(25, 8, 55, 13), "Update database", CheckedText(0, total),
                                 "\x03"
                                 "Esc stops");
        // Besides the window's own pace, the count is shown every hundredth of the way, and the
        // keyboard looked at after each question.
        const int hundredth = std::max(1, total / 100);
        // The entries in turn, each after the one before by name: a removal moves those after
        // it up a place, and the save it may bring can put a merged catalogue in place.
        std::string last;
        for (int index = 0; done < total; ++done) {
            const TDrawingCollection& drawings = *catalogue.Drawings();
            // Not found (taken out), the place found is the next one's.
            if (done > 0 && drawings.Search(last, index))
                ++index;
            if (index >= drawings.Count())
                break;
            TDrawing& drawing = *drawings.At(index);
            last = drawing.Name();
            pass.Weed(drawing);
            if (pass.TakeAsked() || (done + 1) % hundredth == 0 || done + 1 == total)
                progress.LookAtNextStep();
            if (!progress.Step([&] { return CheckedText(done + 1, total); })) {
                ++done;
                stopped = true;
                break;
            }
        }
    }
    pass.TakeOutGoneDirectories();
    pass.CountRefreshed();
    if (stopped && done < total) {
        MessageBox("The update was stopped after %d of %d drawings; what it did is kept.",
                   {done, total}, kNotice);
    } else {
        pass.TellNothingChanged(total);
    }
    pass.TellUnchecked();
}

void RemoveDrawing() {
    const int16_t index = ChooseDrawing(0);
    if (index < 0)
        return;
    TCatalogue& catalogue = TCatalogue::Instance();
    const std::string path = catalogue.Drawings()->At(index)->FullPath();
    if (MessageBox("\x03"
                   "Do you really want to delete %s",
                   {path}, kQuestion) != cmYes)
        return;
    MessageBox("\x03%s is now deleted", {path}, kNotice);
    catalogue.Drawings()->DeleteAt(index);
    catalogue.TellCountChanged();
    CountTowardsAutoSave();
}

void UpdateWeed() {
    // No comes first and is the default: Enter answers no.
    const uint16_t answer = AskInABox(TRect(20, 4, 60, 15), "Update database", TRect(3, 2, 38, 7),
                                      "This option will update all the\r"
                                      "drawings in the database file, and\r"
                                      "delete those for which there is no\r"
                                      "corresponding file. Is this what\r"
                                      "you want?",
                                      {{TRect(5, 8, 15, 10), "~N~o", cmNo, bfDefault},
                                       {TRect(25, 8, 35, 10), "~Y~es", cmYes, bfNormal}});
    if (answer == cmYes)
        WeedCatalogue();
}
