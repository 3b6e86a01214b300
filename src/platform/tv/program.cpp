/*
 * Sets up the root view of the screen and feeds the event loop. Run builds the desktop, status
 * line and menu bar if that has not been done, draws everything and enters the modal loop, which
 * draws its input from GetEvent. GetEvent takes posted events first, then the screen's input, and
 * idles and refreshes the display when nothing is waiting. Resizes, the end of input and requests
 * to leave are dealt with there and reach the caller as an empty event. The static pointers let
 * other views find the program and its standard views, and they are valid only while the program
 * that set them lives.
 */
#include "platform/tv/program.h"

#include <cstdint>

#include "platform/tv/driver.h"
#include "platform/tv/menuview.h"
#include "platform/tv/palettes.h"
#include "platform/tv/screen.h"
#include "platform/tv/statusline.h"

TProgram* TProgram::Application = nullptr;
TDeskTop* TProgram::DeskTop = nullptr;
TStatusLine* TProgram::StatusLine = nullptr;
TMenuBar* TProgram::MenuBar = nullptr;

namespace {

TRect ScreenExtent() {
    // Without a screen the program still gets a usable size, 80 by 25, so views can be built and
    // laid out with no driver.
    const TPoint size = TScreen::Instance ? TScreen::Instance->Size() : TPoint{80, 25};
    return {{0, 0}, size};
}

}  // namespace

TProgram::TProgram() : TGroup(ScreenExtent()) {
    State = sfVisible | sfSelected | sfFocused | sfModal | sfActive;
    Options = 0;
    Application = this;
    InputEnded = false;
    if (TScreen::Instance != nullptr)
        TScreen::Instance->Root = this;
}

// Root and the static pointers are cleared only when they still refer to this program, so one
// created later keeps its own. Deferred views go first, while those pointers are still set; the
// inserted views are destroyed after this body, when the pointers are already null.
TProgram::~TProgram() {
    if (TScreen::Instance != nullptr && TScreen::Instance->Root == this)
        TScreen::Instance->Root = nullptr;
    DestroyDeferred();
    if (Application == this) {
        Application = nullptr;
        DeskTop = nullptr;
        StatusLine = nullptr;
        MenuBar = nullptr;
    }
    TheTopView = nullptr;
}

void TProgram::Init() {
    if (initialized_)
        return;
    // Set before the factories run, so a factory that calls Init again returns at once instead of
    // building a second set of views. A factory may return null, which leaves its pointer null;
    // the other methods test for that.
    initialized_ = true;
    const TRect r = GetExtent();
    if (auto desk = InitDeskTop(r))
        DeskTop = Insert(std::move(desk));
    if (auto status = InitStatusLine(r))
        StatusLine = Insert(std::move(status));
    if (auto menu = InitMenuBar(r))
        MenuBar = Insert(std::move(menu));
    if (StatusLine != nullptr)
        StatusLine->Update();
}

std::unique_ptr<TStatusLine> TProgram::InitStatusLine(TRect r) {
    // The last row only: on a 25-row screen the status line covers row 24.
    r.a.y = r.b.y - 1;
    std::vector<TStatusDef> defs;
    defs.push_back(TStatusDef(0, 0xFFFF, {TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit)}));
    return std::make_unique<TStatusLine>(r, std::move(defs));
}

std::unique_ptr<TMenuBar> TProgram::InitMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return std::make_unique<TMenuBar>(r, TMenu{});
}

std::unique_ptr<TDeskTop> TProgram::InitDeskTop(TRect r) {
    // Leaves the first row to the menu bar and the last to the status line, so a 25-row screen
    // gives the desktop rows 1 to 23.
    r.a.y += 1;
    r.b.y -= 1;
    return std::make_unique<TDeskTop>(r);
}

TPalette TProgram::GetPalette() const {
    return cpAppColor;
}

void TProgram::Run() {
    Init();
    // A program can be run again, so the mark left by an earlier run is taken back here.
    InputEnded = false;
    DrawView();
    Execute();
}

void TProgram::PutEvent(const TEvent& event) {
    pending_.push_back(event);
}

void TProgram::FlushScreen() {
    TScreen* screen = TScreen::Instance;
    if (screen == nullptr)
        return;
    // The cursor belongs to the deepest focused view, when it shows one and can be seen.
    TView* v = this;
    // Follows Current downwards until it meets a plain view or a group with nothing current.
    while (auto* g = dynamic_cast<TGroup*>(v)) {
        if (g->Current == nullptr)
            break;
        v = g->Current;
    }
    std::optional<TPoint> cursor;
    // If the walk never left the program there is no cursor to show, and Flush then gets an empty
    // optional and hides it.
    if (v != this && (v->State & sfCursorVis) && (v->State & sfFocused) &&
        v->GetExtent().Contains(v->Cursor) && v->Exposed())
        cursor = v->MakeGlobal(v->Cursor);
    screen->Flush(cursor);
}

// Runs after TScreen::NextEvent has resized the buffer. That resize blanked every cell, so the
// whole tree must be drawn again and not just the parts that moved.
void TProgram::OnScreenResized() {
    TScreen* screen = TScreen::Instance;
    if (screen == nullptr)
        return;
    ChangeBounds({{0, 0}, screen->Size()});
    DrawView();
}

void TProgram::GetEvent(TEvent& event) {
    // A deferred view may still have a handler on the call stack while an event is being handed
    // out, so these views are freed only between dispatches.
    if (!TGroup::Dispatching())
        DestroyDeferred();
    event = TEvent{};
    if (LeaveRequested() != TLeaveRequest::None) {
        pending_.clear();  // nothing more is handled: the program only unwinds to its exit
    } else if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
    } else if (TScreen* screen = TScreen::Instance) {
        // Polls without waiting first, so a burst of input is handled before any idle work or
        // screen refresh. Only when nothing is ready does the program idle, flush and then block,
        // for 50 ms while a button is held or else for as long as the driver chooses.
        if (!screen->NextEvent(event, 0)) {
            Idle();
            FlushScreen();
            const bool held = screen->MouseButtons != 0;
            if (!screen->NextEvent(event, held ? AutoRepeatMs : screen->Driver().IdleWaitMs())) {
                event = TEvent{};
                if (held) {
                    // A button held still repeats, for arrows and lists that scroll on.
                    event.What = evMouseAuto;
                    event.Mouse.Where = screen->MouseWhere;
                    event.Mouse.Buttons = screen->MouseButtons;
                }
            }
        }
    }
    // Asked a second time because the request can arrive during the wait above. Each call ends
    // only the top modal view, so nested runs unwind one by one as each asks for its next event.
    if (LeaveRequested() != TLeaveRequest::None) {
        InputEnded = true;
        if (TView* top = TopView())
            top->EndModal(cmCancel);
        event = TEvent{};
        return;
    }
    if (event.What == evCommand && event.Message.Command == cmScreenResized) {
        OnScreenResized();
        event = TEvent{};
        return;
    }
    if (event.What == evCommand && event.Message.Command == cmInputEnded) {
        // Scripted input ran dry: end the innermost modal run so the caller sees cmCancel.
        InputEnded = true;
        if (TView* top = TopView())
            top->EndModal(cmCancel);
        event = TEvent{};
        return;
    }
    // The status line sees keys before the caller does, so its shortcuts work inside modal views
    // too. A mouse press goes to it only when it is the first view found under the pointer.
    if (StatusLine != nullptr && (event.What == evKeyDown ||
                                  (event.What == evMouseDown && FirstThat([&](TView* v) {
                                                                    return v->ContainsMouse(event);
                                                                }) == StatusLine)))
        StatusLine->HandleEvent(event);
}

TLeaveRequest TProgram::LeaveRequested() {
    return TScreen::Instance != nullptr ? TScreen::Instance->Driver().LeaveRequested()
                                        : TLeaveRequest::None;
}

void TProgram::HandleEvent(TEvent& event) {
    if (event.What == evKeyDown) {
        const char c = GetAltChar(event.KeyDown.KeyCode);
        if (c >= '1' && c <= '9' && DeskTop != nullptr) {
            // The window number travels in the pointer argument itself: Alt-3 sends the value 3,
            // which must not be dereferenced. The key is cleared only when Message returns
            // non-null; otherwise it goes on to the views as usual.
            if (Message(DeskTop, evBroadcast, cmSelectWindowNum,
                        reinterpret_cast<void*>(static_cast<intptr_t>(c - '0'))) != nullptr)
                ClearEvent(event);
        }
    }
    TGroup::HandleEvent(event);
    // Tested after the group has handled the event, so a view can clear cmQuit and keep the
    // program running.
    if (event.What == evCommand && event.Message.Command == cmQuit) {
        EndModal(cmQuit);
        ClearEvent(event);
    }
}

void TProgram::Idle() {
    if (StatusLine != nullptr)
        StatusLine->Update();
    if (CommandSetChanged) {
        // Reset before the broadcast, so a change made by a receiver sets the flag again and is
        // announced at the next idle.
        CommandSetChanged = false;
        Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    }
}
