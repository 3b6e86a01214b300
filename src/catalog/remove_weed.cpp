#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/procedures.h"
#include "catalog/catalog.h"
#include "catalog/chooser.h"
#include "catalog/weed.h"
#include "controls/message_box.h"
#include "platform/dos/clock.h"
#include "platform/dos/file_system.h"
#include "platform/dos/names.h"
#include "platform/tv/button.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"
#include "platform/tv/statictext.h"
#include "platform/tv/window.h"

namespace {

constexpr uint16_t kQuestion = mfConfirmation | mfYesButton | mfNoButton;
constexpr uint16_t kNotice = mfInformation | mfOKButton;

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
    explicit TWeedProgress(int total) : total_(total), step_(std::max(1, total / 100)) {
        if (TProgram::DeskTop == nullptr)
            return;
        auto window =
            std::make_unique<TWindow>(TRect(25, 8, 55, 13), "Update database", wnNoNumber);
        window->Flags = 0;
        text_ = window->Insert(std::make_unique<TStaticText>(TRect(2, 2, 28, 3), ""));
        window_ = TProgram::DeskTop->Insert(std::move(window));
        Show(0);
    }
    ~TWeedProgress() {
        if (window_ != nullptr && TProgram::DeskTop != nullptr)
            TProgram::DeskTop->Delete(window_);
    }
    TWeedProgress(const TWeedProgress&) = delete;
    TWeedProgress& operator=(const TWeedProgress&) = delete;

    // Shown every hundredth of the way, so a long pass costs little more than its look-ups.
    void Done(int count) {
        if (count % step_ == 0 || count == total_)
            Show(count);
    }

  private:
    void Show(int count) {
        if (text_ == nullptr)
            return;
        text_->Text =
            "\x03"
            "Checked " +
            std::to_string(count) + " of " + std::to_string(total_);
        text_->DrawView();
        if (TProgram::Application != nullptr)
            TProgram::Application->FlushScreen();
    }

    int total_;
    int step_;
    TWindow* window_ = nullptr;    // owned by the desktop while shown
    TStaticText* text_ = nullptr;  // owned by window_
};

}  // namespace

const std::optional<std::string>& TFileFactsLookup::HostDir(std::string_view dir) {
    const auto known = dirs_.find(std::string(dir));
    if (known != dirs_.end())
        return known->second;
    dos::FileSystem::Resolved resolved;
    std::optional<std::string> host;
    if (dos::FileSystem::Instance().Resolve(std::string(dir) + '\\',
                                            dos::FileSystem::Want::Directory,
                                            resolved) == dos::Error::None) {
        host = resolved.host;
        if (host->empty() || host->back() != '/')
            *host += '/';
    }
    return dirs_.emplace(std::string(dir), std::move(host)).first->second;
}

bool TFileFactsLookup::Find(std::string_view name, std::string_view dir, int32_t& size,
                            TDateText& date) {
    // A plain name in a directory that exists, spelt as the host spells it: one stat. Anything
    // else (another letter case, a gone file) takes the whole look-up.
    const bool plainName =
        !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    const std::optional<std::string>& hostDir = HostDir(dir);
    struct stat st {};
    if (!plainName || !hostDir || stat((*hostDir + dos::DosNameToHost(name)).c_str(), &st) != 0)
        return GetFileFacts(name, dir, size, date);
    const dos::DateTime stamp = dos::UnpackTime(dos::PackHostTime(st.st_mtim.tv_sec));
    size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    date.Assign(DateText(stamp.day, stamp.month, stamp.year));
    return true;
}

namespace {

// See WeedOne; facts are looked up through the pass's own look-up.
bool WeedEntry(TDrawing& drawing, TFileFactsLookup& lookup) {
    NotifyApplication(cmIdleRefresh);
    int32_t size = drawing.Size;
    TDateText date = drawing.Updated;
    if (lookup.Find(drawing.Name(), drawing.Dir(), size, date)) {
        if (size != drawing.Size || date.Str() != drawing.Updated.Str()) {
            drawing.Size = size;
            drawing.Updated = date;
            CatalogDirty = true;
        }
        return false;
    }
    const std::string path = drawing.FullPath();
    if (MessageBox("%s no longer exists! Do you want to delete it from the database?", {path},
                   kQuestion) != cmYes)
        return false;
    const int index = Drawings->IndexOf(&drawing);
    if (index < 0)
        return false;
    Drawings->DeleteAt(index);
    NotifyApplication(cmCountChanged);
    return true;
}

}  // namespace

bool WeedOne(TDrawing& drawing) {
    TFileFactsLookup lookup;
    return WeedEntry(drawing, lookup);
}

void WeedCatalogue() {
    if (!Drawings)
        return;
    const int total = Drawings->Count();
    TWeedProgress progress(total);
    TFileFactsLookup lookup;
    // An entry taken out moves those after it up one place: the index stays on the next.
    int index = 0;
    for (int done = 0; done < total && index < Drawings->Count(); ++done) {
        TDrawing& drawing = *Drawings->At(index);
        if (!WeedEntry(drawing, lookup))
            ++index;
        progress.Done(done + 1);
    }
}

void RemoveDrawing() {
    const int16_t index = ChooseDrawing(0);
    if (index < 0)
        return;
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
    dialog.reset();
    if (answer == cmYes)
        WeedCatalogue();
}
