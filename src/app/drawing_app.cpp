#include "app/drawing_app.h"

#include <algorithm>

#include "app/hint_status_line.h"
#include "catalogue/catalogue.h"
#include "catalogue/save_check.h"
#include "controls/message_box.h"
#include "controls/progress_window.h"
#include "drawings/catalogue_in_use.h"
#include "drawings/drawings_menu.h"
#include "drawings/open_at_start.h"
#include "drawings/unheld_question.h"
#include "export/export_file.h"
#include "find/find_dialog.h"
#include "help/help_window.h"
#include "open/open_drawing.h"
#include "platform/dos/process.h"
#include "platform/tv/desktop.h"
#include "platform/tv/menuview.h"
#include "platform/tv/screen.h"
#include "platform/tv/statusline.h"
#include "printers/printer_dialogs.h"
#include "program/commands.h"
#include "reports/show_report.h"
#include "settings/config_dialog.h"
#include "settings/launch.h"
#include "settings/statistics.h"
#include "slides/display.h"
#include "storage/save_lock.h"

namespace {

constexpr char kDesktopPattern = '\xB2';

// The commands that change the catalogue.
bool ChangesCatalogue(uint16_t command) {
    return command == cmAddDrawing || command == cmEditDrawing || command == cmRemoveDrawing ||
           command == cmUpdateWeed || command == cmAddManyDrawings || command == cmFillFromDrawings;
}

// A read-only session says so on the status line, whatever it shows.
void MarkReadOnly() {
    if (TProgram::StatusLine == nullptr)
        return;
    // Added to every definition, because the line shows only the one that fits the current help
    // context. Key 0 and command 0 make the item plain text.
    for (TStatusDef& def : TProgram::StatusLine->Defs)
        def.Items.emplace_back("Read only", 0, 0);
    TProgram::StatusLine->DrawView();
}

void ShowSaveOutcome(const std::string& failure) {
    if (const std::string notice = TCatalogue::Instance().TakeSaveNotice(); !notice.empty())
        MessageBox("%s", {notice}, mfInformation | mfOKButton);
    if (!failure.empty())
        MessageBox("%s", {failure}, mfError | mfOKButton);
}

// A notice too long for the line loses the start of its path (the file's name is at the end).
std::string ShortenedNotice(std::string_view notice, size_t room) {
    if (notice.size() <= room)
        return std::string(notice);
    // Keeps the words before the path, three dots and the end. With room 24, "No slide
    // /data/cad/old/PLAN.DWG" has its slash at 9, leaving a tail of 24 - 9 - 3 = 12, and becomes
    // "No slide ...old/PLAN.DWG". Without a slash find gives the largest size_t, so min takes half
    // the room. A late slash is held to that half too, which leaves space for the file's name.
    const size_t path = std::min(notice.find('/'), room / 2);
    const size_t tail = room > path + 3 ? room - path - 3 : 0;
    return std::string(notice.substr(0, path)) + "..." +
           std::string(notice.substr(notice.size() - tail));
}

// Where the catalogue that could not be saved was kept after all, for the message.
std::string RescueNote() {
    const std::string rescued = TCatalogue::Instance().Rescue();
    if (rescued.empty())
        return " No copy of the changed catalogue could be written anywhere.";
    return " The changed catalogue was written to " + rescued + ".";
}

}  // namespace

TDrawingApp::TDrawingApp() {
    Init();
    DeskTop->Background->Pattern = kDesktopPattern;
    DeskTop->Background->DrawView();

    TRect clock = GetExtent();
    clock.a.x = clock.b.x - 9;
    clock.a.y = clock.b.y - 1;
    ClockView = Insert(std::make_unique<TClockView>(clock));
    ClockView->GrowMode = gfGrowAll;

    TCatalogue& catalogue = TCatalogue::Instance();
    catalogue.SetListener(this);
    SetSaveWaitNotifier([this](const std::string& text) { ShowSaveWait(text); });
    const TLoadReport report = OpenCatalogueAndSettings({.Share = AskHowToShare,
                                                         .Unheld = AskAboutUnheld,
                                                         .UnreadableLock = AskAboutUnreadableLock});
    if (catalogue.ReadOnly())
        MarkReadOnly();

    TRect count = GetExtent();
    count.a.x = count.b.x - 20;
    count.b.y = count.a.y + 1;
    CountView = Insert(std::make_unique<TDrawingCountView>(count));
    CountView->GrowMode = gfGrowLoX | gfGrowHiX;
    CountView->Update();
    ShowMessages(report.Messages);
    // Told now, not after an afternoon's work; a file that may not be written was told above.
    if (!report.ReadOnly) {
        if (const std::string problem = CatalogueSaveCheck(); !problem.empty())
            ShowMessages({problem});
    }
}

void TDrawingApp::ShowMessages(const std::vector<std::string>& messages) {
    for (const auto& message : messages)
        MessageBox("%s", {message}, mfWarning | mfOKButton);
}

// The base class is asked first, so nothing is saved when it already refuses. A false answer to
// cmQuit keeps the program running.
bool TDrawingApp::Valid(uint16_t command) {
    if (!TApplication::Valid(command))
        return false;
    return command != cmQuit || SaveBeforeLeaving();
}

TDrawingApp::~TDrawingApp() {
    TCatalogue::Instance().SetListener(nullptr);
}

bool TDrawingApp::SaveBeforeLeaving() {
    for (;;) {
        const std::string failure = TCatalogue::Instance().Save();
        if (failure.empty()) {
            if (LeaveRequested() == TLeaveRequest::None)
                ShowSaveOutcome({});
            leftSaved_ = true;
            return true;
        }
        const uint16_t answer = MessageBox(
            "%s Yes tries again, No leaves without saving the changes, Cancel goes back to VESK.",
            {failure}, mfError | mfYesButton | mfNoButton | mfCancelButton);
        if (answer == cmNo) {
            leftSaved_ = true;  // knowingly
            return true;
        }
        if (answer != cmYes)
            return false;
    }
}

std::string TDrawingApp::Done() {
    TCatalogue& catalogue = TCatalogue::Instance();
    std::string unsaved;
    // Written already, or left unsaved knowingly: the run is over, only the lists go.
    if (!leftSaved_) {
        if (std::string failure = catalogue.Save(); !failure.empty()) {
            failure += RescueNote();
            if (LeaveRequested() == TLeaveRequest::None)
                MessageBox("%s", {failure}, mfError | mfOKButton);
            else
                unsaved = std::move(failure);
        }
    }
    catalogue.ForgetChanges();
    catalogue.Close();
    if (ClockView != nullptr) {
        Delete(ClockView);
        ClockView = nullptr;
    }
    catalogue.SetListener(nullptr);
    SetSaveWaitNotifier({});
    return unsaved;
}

std::unique_ptr<TMenuBar> TDrawingApp::InitMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    TMenu menu{{
        SubMenu("~D~rawings", {MenuItem("~A~dd a drawing", cmAddDrawing),
                               MenuItem("~E~dit a drawing", cmEditDrawing),
                               MenuItem("~D~isplay a drawing", cmDisplayDrawing),
                               MenuItem("~R~emove a drawing", cmRemoveDrawing),
                               MenuItem("Add ~m~any drawings", cmAddManyDrawings),
                               MenuItem("~F~ind drawings", cmFindDrawings),
                               MenuItem("~O~pen a drawing", cmOpenDrawing),
                               MenuItem("F~i~ll from the drawings", cmFillFromDrawings)}),
        SubMenu("~R~eports", {MenuItem("Show by ~C~lient", cmShowByClient),
                              MenuItem("Show by ~P~roduct", cmShowByProduct),
                              MenuItem("Show by ~S~alesman", cmShowBySalesman),
                              MenuItem("Show by ~D~irectory", cmShowByDirectory),
                              MenuItem("~E~xport to a CSV file", cmExportCatalogue)}),
        SubMenu("~G~eneral",
                {MenuItem("~L~aunch", cmLaunch), MenuItem("~U~pdate/weed", cmUpdateWeed),
                 MenuItem("~C~onfigure", cmConfigure), MenuItem("~S~how totals", cmShowTotals)}),
    }};
    return std::make_unique<TMenuBar>(r, std::move(menu));
}

std::unique_ptr<TStatusLine> TDrawingApp::InitStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    std::vector<TStatusDef> defs;
    defs.emplace_back(0, 0,
                      std::vector<TStatusItem>{{"~F10~ Menu", kbF10, cmMenu},
                                               {"~Alt-X~ Quit", kbAltX, cmQuit},
                                               {"~F1~ Help", 0, cmHelp}});
    // The lists of drawings leave room for the focused drawing's path and client.
    defs.emplace_back(hcFindDrawings, hcFindDrawings,
                      std::vector<TStatusItem>{{"~F2~ Edit", kbF2, cmFindEdit},
                                               {"~F3~ Open", kbF3, cmOpenFocused},
                                               {"~Enter~ Display", 0, 0}});
    defs.emplace_back(hcDrawingList, hcReportList,
                      std::vector<TStatusItem>{{"~F3~ Open", kbF3, cmOpenFocused}});
    defs.emplace_back(1, 0xFFFF, std::vector<TStatusItem>{{"VESK V1.2", 0, 0}});
    return std::make_unique<THintStatusLine>(r, std::move(defs));
}

void TDrawingApp::HandleEvent(TEvent& event) {
    TApplication::HandleEvent(event);
    if (event.What != evCommand)
        return;
    Dispatch(event.Message.Command, event.Message.InfoPtr);
    ClearEvent(event);
}

void TDrawingApp::Dispatch(uint16_t command, void* infoPtr) {
    if (const TCatalogue& catalogue = TCatalogue::Instance();
        ChangesCatalogue(command) && catalogue.ReadOnly()) {
        MessageBox("%s", {catalogue.ReadOnlyRefusal()}, mfInformation | mfOKButton);
        return;
    }
    switch (command) {
        case cmAddDrawing:
            AddDrawing();
            break;
        case cmEditDrawing:
            EditDrawing();
            break;
        case cmDisplayDrawing:
            DisplayDrawing();
            break;
        case cmRemoveDrawing:
            RemoveDrawing();
            break;
        case cmShowByClient:
            ShowReport(1);
            break;
        case cmShowByProduct:
            ShowReport(2);
            break;
        case cmShowBySalesman:
            ShowReport(3);
            break;
        case cmShowByDirectory:
            ShowReport(4);
            break;
        case cmAddManyDrawings:
            AddManyDrawings();
            break;
        case cmFillFromDrawings:
            FillFromTheDrawings();
            break;
        case cmFindDrawings:
            FindDrawings();
            break;
        case cmOpenDrawing:
            OpenDrawing();
            break;
        case cmOpenFile:
            if (infoPtr != nullptr)
                OpenDrawingFile(*static_cast<const TDrawing*>(infoPtr));
            break;
        case cmHelp:
            ShowHelpHere();
            break;
        case cmExportCatalogue:
            ExportCatalogue();
            break;
        case cmLaunch:
            LaunchProgram();
            break;
        case cmUpdateWeed:
            UpdateWeed();
            break;
        case cmConfigure:
            ConfigureSettings();
            break;
        case cmShowTotals:
            ShowStatistics();
            break;
        case cmChoosePrinter:
            ChoosePrinter(static_cast<TView*>(infoPtr));
            break;
        default:
            break;
    }
}

void TDrawingApp::Changed() {
    Message(DeskTop, evBroadcast, cmCatalogueChanged, nullptr);
}

void TDrawingApp::CountChanged() {
    if (CountView != nullptr)
        CountView->Update();
}

void TDrawingApp::Replaced() {
    Message(DeskTop, evBroadcast, cmCatalogueReplaced, nullptr);
}

// Reading or writing the catalogue's file: the wait window, shown at once since no events are
// handled meanwhile.
void TDrawingApp::WorkBegins() {
    if (work_++ == 0)
        wait_ = NewWaitWindow();
}

void TDrawingApp::WorkStep() {
    RefreshDuringWork();
}

void TDrawingApp::WorkEnds() {
    if (--work_ == 0)
        wait_.reset();
}

// Long work tells this for every record, thousands a second. Within one second and under the
// same top view the idle work would find nothing to show, so it runs when either has changed;
// no event loop shows the screen meanwhile, so a clock that moved on is shown here.
void TDrawingApp::RefreshDuringWork() {
    if (TopView() == idleTop_ && (ClockView == nullptr || !ClockView->SecondChanged()))
        return;
    // Idle moves LastTime on, so the old second is kept first. If 41 was shown and it is now 42,
    // the two differ and the screen is flushed; if only the top view changed within the second,
    // Idle runs without a flush.
    const uint16_t shownSecond = ClockView != nullptr ? ClockView->LastTime[5] : 0;
    Idle();
    if (ClockView != nullptr && ClockView->LastTime[5] != shownSecond)
        FlushScreen();
}

// The slide's view covers the whole screen and draws nothing on it, so the line is put on the
// screen itself, under the view.
void TDrawingApp::ShowPictureNotice(std::string_view notice) {
    TScreen* screen = TScreen::Instance;
    if (screen == nullptr || StatusLine == nullptr || screen->Size().y <= 0)
        return;
    const int width = screen->Size().x;
    const uint8_t color = StatusLine->MapColor(1);
    const TTimeOfDay now = screen->Driver().TimeOfDay();
    const std::string time = ClockView != nullptr
                                 ? ClockView->FormatTime(now.Hour, now.Minute, now.Second) + " "
                                 : std::string();
    // The 2 stands for the space before the notice and at least one before the clock. On 80
    // columns with a time text of 9, the notice gets 69; the line is then padded to 71 and the
    // time fills it to 80.
    const int room = std::max(0, width - static_cast<int>(time.size()) - 2);
    std::string text = " " + ShortenedNotice(notice, static_cast<size_t>(room));
    text.resize(static_cast<size_t>(std::max(0, width - static_cast<int>(time.size()))), ' ');
    text += time;
    const int y = screen->Size().y - 1;
    for (int x = 0; x < width && x < static_cast<int>(text.size()); ++x)
        screen->Buffer().At(x, y) = {static_cast<uint8_t>(text[static_cast<size_t>(x)]), color};
    FlushScreen();
}

// A save waiting for another VESK's says so on the status line.
void TDrawingApp::ShowSaveWait(const std::string& text) {
    if (StatusLine == nullptr)
        return;
    if (text.empty()) {
        StatusLine->DrawView();
        FlushScreen();
    } else {
        ShowPictureNotice(text);
    }
}

void TDrawingApp::GetEvent(TEvent& event) {
    TApplication::GetEvent(event);
    // An open menu reads its keys itself and has no use for F1: as a command it closes the
    // menu, which hands it on, and the help of the desktop and its menus opens.
    if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF1 && MenuBar != nullptr &&
        MenuBar->Current >= 0) {
        event = CommandEvent(cmHelp);
    }
}

void TDrawingApp::EventError(TEvent& event) {
    const bool help = (event.What == evKeyDown && event.KeyDown.KeyCode == kbF1) ||
                      (event.What == evCommand && event.Message.Command == cmHelp);
    if (!help)
        return;
    ClearEvent(event);
    ShowHelpHere();
}

// The place is the one the status line shows: the help context of the view on top.
void TDrawingApp::ShowHelpHere() {
    if (helpShown_)
        return;
    uint16_t context = hcNoContext;
    if (StatusLine != nullptr) {
        StatusLine->Update();
        context = StatusLine->CurrentHelpCtx();
    }
    helpShown_ = true;
    ShowHelp(context, TopView() == this);
    helpShown_ = false;
}

void TDrawingApp::Idle() {
    TApplication::Idle();
    // A program that opened a drawing and has ended since is reaped here; with none running
    // this costs nothing.
    dos::ReapDetached();
    if (ClockView != nullptr)
        ClockView->Update();
    idleTop_ = TopView();
}
