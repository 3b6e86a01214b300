/*
 * Removes entries from the catalogue, either one the user picks or those whose files cannot be
 * found. The weeding pass walks the catalogue by index, refreshes size and date where the file is
 * there, and asks before deleting where it is not. Deleting destroys the record and shifts the
 * later ones, so the walk depends on being told whether an entry went. Only catalogue entries are
 * removed here; no file on disk is deleted.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "catalog/chooser.h"
#include "catalog/file_facts_lookup.h"
#include "catalog/weed.h"
#include "controls/message_box.h"
#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/formatstr.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "platform/tv/window.h"
#include "program/commands.h"
#include "program/procedures.h"

namespace {

constexpr uint16_t kQuestion = mfConfirmation | mfYesButton | mfNoButton;
constexpr uint16_t kNotice = mfInformation | mfOKButton;

// Either button ends the modal dialog with its own command, which ExecView then returns to
// UpdateWeed.
std::unique_ptr<TDialog> MakeWeedDialog() {
    auto dialog = std::make_unique<TDialog>(TRect(20, 4, 60, 15), "Update database");
    dialog->Insert(std::make_unique<TStaticText>(TRect(3, 2, 38, 7),
                                                 "This option will update all the\r"
                                                 "drawings in the database file, and\r"
                                                 "delete those for which there is no\r"
                                                 "corresponding file. Is this what\r"
                                                 "you want?"));
    // No comes first and is the default: Enter answers no.
    dialog->Insert(std::make_unique<TButton>(TRect(5, 8, 15, 10), "~N~o", cmNo, bfDefault));
    dialog->Insert(std::make_unique<TButton>(TRect(25, 8, 35, 10), "~Y~es", cmYes, bfNormal));
    return dialog;
}

// A small window telling how many entries the weed has looked at, while it runs; nothing
// when there is no desktop.
class TWeedProgress {
  public:
    // The step is at least 1, since Done divides by it: 50 entries give a step of 1, 350 a step of
    // 3.
    explicit TWeedProgress(int total) : total_(total), step_(std::max(1, total / 100)) {
        if (TProgram::DeskTop == nullptr)
            return;
        auto window =
            std::make_unique<TWindow>(TRect(25, 8, 55, 13), "Update database", wnNoNumber);
        // Without flags the window cannot be moved, resized or closed by the user while the pass
        // runs.
        window->Flags = 0;
        text_ = window->Insert(std::make_unique<TStaticText>(TRect(2, 2, 28, 3), ""));
        window_ = TProgram::DeskTop->Insert(std::move(window));
        Show(0);
    }
    ~TWeedProgress() {
        if (window_ != nullptr && TProgram::DeskTop != nullptr)
            TProgram::DeskTop->Delete(window_);
    }
    // The destructor deletes the window, so a copy would delete it a second time.
    TWeedProgress(const TWeedProgress&) = delete;
    TWeedProgress& operator=(const TWeedProgress&) = delete;

    // Shown every hundredth of the way, so a long pass costs little more than its look-ups.
    void Done(int count) {
        // The last count is shown even when it is no multiple of the step: with 350 entries and a
        // step of 3, 348 is followed by 350.
        if (count % step_ == 0 || count == total_)
            Show(count);
    }

  private:
    void Show(int count) {
        if (text_ == nullptr)
            return;
        text_->Text = FormatStr(
            "\x03"
            "Checked %d of %d",
            {count, total_});
        text_->DrawView();
        // The pass does not return to the event loop between entries, so the new text is flushed
        // to the screen here.
        if (TProgram::Application != nullptr)
            TProgram::Application->FlushScreen();
    }

    int total_;
    int step_;
    TWindow* window_ = nullptr;    // owned by the desktop while shown
    TStaticText* text_ = nullptr;  // owned by window_
};

// See WeedOne; facts are looked up through the pass's own look-up.
bool WeedEntry(TDrawing& drawing, TFileFactsLookup& lookup) {
    NotifyApplication(cmIdleRefresh);
    if (!Drawings)
        return false;
    int32_t size = drawing.Size;
    TDateText date = drawing.Updated;
    if (lookup.Find(drawing.Name(), drawing.Dir(), size, date)) {
        // Dates compare as day, month and two-digit year, so a file rewritten on the same day at
        // the same size counts as unchanged. Created is left alone, and the catalogue is noted as
        // changed only when a fact differs.
        if (size != drawing.Size || date.Str() != drawing.Updated.Str()) {
            NoteCatalogueChange();
            drawing.Size = size;
            drawing.Updated = date;
        }
        return false;
    }
    const std::string path = drawing.FullPath();
    if (MessageBox("%s no longer exists! Do you want to delete it from the database?", {path},
                   kQuestion) != cmYes)
        return false;
    // The position is found from the record itself, because WeedOne is given no index. A drawing
    // that is not in the collection gives a negative one and nothing is deleted.
    const int index = Drawings->IndexOf(&drawing);
    if (index < 0)
        return false;
    Drawings->DeleteAt(index);
    NotifyApplication(cmCountChanged);
    return true;
}

}  // namespace

// After a true answer the caller's reference is dead, as the record went with its entry.
bool WeedOne(TDrawing& drawing) {
    TFileFactsLookup lookup;
    return WeedEntry(drawing, lookup);
}

void WeedCatalogue() {
    if (!Drawings)
        return;
    const int total = Drawings->Count();
    TWeedProgress progress(total);
    // One look-up serves the whole pass, so directories are resolved once; a fresh one per pass
    // keeps no answers from an earlier run.
    TFileFactsLookup lookup;
    // An entry taken out moves those after it up one place: the index stays on the next.
    int index = 0;
    // The loop is bounded by the count at the start, while index follows the shrinking list. With
    // A, B, C and B deleted, index goes 0, 1, 1 and C is still visited, while done counts on to 3.
    for (int done = 0; done < total && index < Drawings->Count(); ++done) {
        TDrawing& drawing = *Drawings->At(index);
        if (!WeedEntry(drawing, lookup))
            ++index;
        progress.Done(done + 1);
    }
}

void RemoveDrawing() {
    const int16_t index = ChooseDrawing(0);
    // Covers an empty catalogue as well as a cancelled choice, so an entry exists at index below.
    if (index < 0)
        return;
    // A copy of the path, used by both messages.
    const std::string path = Drawings->At(index)->FullPath();
    if (MessageBox("\x03"
                   "Do you really want to delete %s",
                   {path}, kQuestion) != cmYes)
        return;
    MessageBox("\x03%s is now deleted", {path}, kNotice);
    Drawings->DeleteAt(index);
    NotifyApplication(cmCountChanged);
}

void UpdateWeed() {
    if (TProgram::DeskTop == nullptr)
        return;
    auto dialog = MakeWeedDialog();
    const uint16_t answer = TProgram::DeskTop->ExecView(dialog.get());
    // The dialog is destroyed before the pass begins, so it does not stay in memory behind the
    // progress window.
    dialog.reset();
    // An answer other than yes, closing the dialog included, leaves the catalogue as it was.
    if (answer == cmYes)
        WeedCatalogue();
}
