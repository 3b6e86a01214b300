/*
 * Keeps an ordered list of owned views and passes drawing, events, state and data records on to
 * them. Execute fetches events and hands them to HandleEvent, which offers them to subviews
 * through Deliver until one clears the event; EndModal stores the command that stops that loop.
 * The end of subviews_ is the front of the screen, so drawing runs forwards and hit testing
 * backwards. Handlers may change the list while it is being walked, which is why ForEach works on
 * a snapshot and Route checks membership first. Views waiting for deferred destruction sit in one
 * list shared by all groups.
 */
#include "platform/tv/group.h"

#include <algorithm>
#include <cstring>

#include "platform/tv/screen.h"

namespace {

// Shared by all groups and counted, not a flag, because a handler may start a nested modal loop.
int dispatching = 0;

// Holds plain pointers: a listed view still belongs to its group. Being a local static, the list
// is built on first use.
std::vector<TView*>& Doomed() {
    static std::vector<TView*> doomed;
    return doomed;
}

bool Selectable(const TView* v) {
    return (v->State & sfVisible) && !(v->State & sfDisabled) && (v->Options & ofSelectable);
}

}  // namespace

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    Options |= ofSelectable;
    // The group accepts all event classes, since its subviews filter by their own masks in
    // Deliver.
    EventMask = 0xFFFF;
}

TGroup::~TGroup() {
    // Subviews go first, while this group still exists for their destructors to look at.
    Current = nullptr;
    // The front view goes first. Its Owner is cleared beforehand, so its destructor cannot reach
    // back into a group that is being taken apart.
    while (!subviews_.empty()) {
        subviews_.back()->Owner = nullptr;
        subviews_.pop_back();
    }
}

TView* TGroup::InsertView(std::unique_ptr<TView> view, TView* target) {
    TView* p = view.get();
    if (p == nullptr)
        return nullptr;
    if (p->Owner != nullptr) {
        // Already owned by a group: that group keeps it; this pointer must not free it too.
        (void)view.release();
        return p;
    }
    if (p->Options & ofCenterX)
        p->Origin.x = (Size.x - p->Size.x) / 2;
    if (p->Options & ofCenterY)
        p->Origin.y = (Size.y - p->Size.y) / 2;
    // The view goes in hidden and is shown after Owner is set, so that Show finds it already in
    // its place.
    const bool visible = p->State & sfVisible;
    p->State = static_cast<uint16_t>(p->State & ~sfVisible);
    // A null target matches nothing, which leaves the end of the list: the front of the screen.
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [target](const auto& s) { return s.get() == target; });
    subviews_.insert(at, std::move(view));
    p->Owner = this;
    if (State & sfActive)
        p->State |= sfActive;
    if (visible)
        p->Show();
    // A window on top takes the focus; controls keep it on the first selectable one.
    if (Selectable(p) && ((p->Options & ofTopSelect) || Current == nullptr))
        SetCurrent(p, normalSelect);
    return p;
}

TView* TGroup::InsertBefore(std::unique_ptr<TView> view, TView* target) {
    return InsertView(std::move(view), Contains(target) ? target : nullptr);
}

std::unique_ptr<TView> TGroup::Remove(TView* view) {
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const auto& s) { return s.get() == view; });
    if (at == subviews_.end())
        return nullptr;
    const bool visible = view->State & sfVisible;
    view->Hide();
    if (Current == view)
        SetCurrent(nullptr, normalSelect);
    // SetCurrent calls virtual SetState methods, which may change the list and make the first
    // iterator stale, so the position is looked up again.
    at = std::find_if(subviews_.begin(), subviews_.end(),
                      [view](const auto& s) { return s.get() == view; });
    std::unique_ptr<TView> out = std::move(*at);
    subviews_.erase(at);
    // A ForEach in progress sees the new count and from then on checks each view with Contains
    // before touching it.
    ++removals_;
    out->Owner = nullptr;
    // The flag is put back without drawing, so a later InsertView knows to show the view again.
    if (visible)
        out->State |= sfVisible;
    if (Current == nullptr)
        ResetCurrent();
    return out;
}

void TGroup::Delete(TView* view) {
    // For a view that is not in this group Remove gives null, and nothing is destroyed.
    Remove(view).reset();
}

TGroup::TSnapshot::TSnapshot(const std::vector<std::unique_ptr<TView>>& subviews) {
    // Up to 16 views fit in the array; a 17th moves the whole copy to the heap. views_ points into
    // this object's own storage, hence the deleted copy operations.
    if (subviews.size() <= onStack_.size()) {
        views_ = std::span(onStack_.data(), subviews.size());
    } else {
        onHeap_.resize(subviews.size());
        views_ = std::span(onHeap_);
    }
    std::transform(subviews.begin(), subviews.end(), views_.begin(),
                   [](const auto& s) { return s.get(); });
}

TView* TGroup::FirstThat(const std::function<bool(TView*)>& test) const {
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (test(it->get()))
            return it->get();
    return nullptr;
}

bool TGroup::Contains(const TView* view) const {
    return view != nullptr && std::any_of(subviews_.begin(), subviews_.end(),
                                          [view](const auto& s) { return s.get() == view; });
}

void TGroup::PutInFront(TView* view) {
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const auto& s) { return s.get() == view; });
    if (at == subviews_.end() || at + 1 == subviews_.end())
        return;
    // The same object only changes place, so removals_ stays as it is.
    std::unique_ptr<TView> moved = std::move(*at);
    subviews_.erase(at);
    subviews_.push_back(std::move(moved));
    if (view->State & sfVisible)
        DrawSubviewsIn(view->GetShadowedBounds(), nullptr);
}

// The old view gives up focus and selection before the new one gains them, and Current changes
// last, so SetState handlers still see the old value. With enterSelect the old view stays
// selected, and leaveSelect relies on that when it returns to it without selecting it again;
// ExecView uses the two as a pair.
void TGroup::SetCurrent(TView* view, SelectMode mode) {
    if (Current == view)
        return;
    if (Current != nullptr && (State & sfFocused))
        Current->SetState(sfFocused, false);
    if (mode != enterSelect && Current != nullptr)
        Current->SetState(sfSelected, false);
    if (mode != leaveSelect && view != nullptr)
        view->SetState(sfSelected, true);
    if (view != nullptr && (State & sfFocused))
        view->SetState(sfFocused, true);
    Current = view;
}

// A current view that can still be selected stays. Otherwise the frontmost ofTopSelect view is
// taken, then the first selectable one in Tab order, and null if there is none.
void TGroup::ResetCurrent() {
    if (Current != nullptr && Selectable(Current))
        return;
    TView* pick = FirstThat([](TView* v) { return Selectable(v) && (v->Options & ofTopSelect); });
    if (pick == nullptr) {
        for (const auto& s : subviews_)
            if (Selectable(s.get())) {
                pick = s.get();
                break;
            }
    }
    SetCurrent(pick, normalSelect);
}

namespace {

// The next selectable subview after (or before) from, going round; null when there is none
// other than from.
TView* FindNext(const std::vector<std::unique_ptr<TView>>& subs, TView* from, bool forwards) {
    const int n = static_cast<int>(subs.size());
    if (n == 0)
        return nullptr;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (subs[static_cast<size_t>(i)].get() == from)
            start = i;
    // An unknown from starts one step outside the range: with 4 views, forwards begins at 3 so
    // that the first step lands on 0, and backwards begins at 0 so that it lands on 3.
    if (start < 0)
        start = forwards ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added: from 0 backwards
        // with n = 4, -1 becomes 3.
        const int i = ((start + (forwards ? k : -k)) % n + n) % n;
        TView* v = subs[static_cast<size_t>(i)].get();
        if (Selectable(v))
            return v == from ? nullptr : v;
    }
    return nullptr;
}

}  // namespace

void TGroup::SelectNext(bool forwards) {
    if (TView* p = FindNext(subviews_, Current, forwards))
        p->Select();
}

bool TGroup::FocusNext(bool forwards) {
    TView* p = FindNext(subviews_, Current, forwards);
    // With no other view to go to, nothing can refuse the focus, so the answer is true.
    return p == nullptr || p->Focus();
}

uint16_t TGroup::ExecView(TView* view) {
    if (view == nullptr)
        return cmCancel;
    // These values live on the stack, so nested runs each restore their own.
    const uint16_t saveOptions = view->Options;
    TView* saveTop = TheTopView;
    // This view may be removed during the run, so it is looked up with Contains before it is used
    // again.
    TView* saveCurrent = Current;
    const bool lent = view->Owner == nullptr;
    // Without ofSelectable, InsertView does not make the view current in normalSelect mode, which
    // would deselect the old one; the enterSelect call below does it instead.
    view->Options = static_cast<uint16_t>(view->Options & ~ofSelectable);
    view->SetState(sfModal, true);
    if (lent)
        InsertView(std::unique_ptr<TView>(view), nullptr);
    TheTopView = view;
    SetCurrent(view, enterSelect);
    const uint16_t result = view->Execute();
    // The focus goes back first, so taking the view out does not pick another current.
    SetCurrent(Contains(saveCurrent) ? saveCurrent : nullptr, leaveSelect);
    if (lent)
        (void)Remove(view).release();  // the caller owns it again
    view->SetState(sfModal, false);
    view->Options = saveOptions;
    TheTopView = saveTop;
    return result;
}

uint16_t TGroup::Execute() {
    do {
        // Cleared again after Valid refuses, or the inner loop would stop after a single event.
        EndState = 0;
        do {
            TEvent event;
            GetEvent(event);
            // Fetching stays outside the count. While a nested loop waits for input, the outer
            // handler is still counted, so Dispatching remains true.
            ++dispatching;
            HandleEvent(event);
            if (event.What != evNothing)
                EventError(event);
            --dispatching;
        } while (EndState == 0);
        // Ended input cannot answer a refusal, so the run ends whatever Valid says.
    } while (!Valid(EndState) && !InputEnded);
    return EndState;
}

void TGroup::EventError(TEvent& event) {
    if (Owner != nullptr)
        Owner->EventError(event);
}

void TGroup::EndModal(uint16_t command) {
    // This only stores the command; Execute notices it once the current event has been handled.
    if (State & sfModal)
        EndState = command;
    else
        TView::EndModal(command);
}

bool TGroup::Dispatching() {
    return dispatching > 0;
}

void TGroup::Draw() {
    // Indexing with a fresh size each round copes with a list that changes during drawing, where
    // an iterator could go stale.
    for (size_t i = 0; i < subviews_.size(); ++i)
        subviews_[i]->DrawView();
}

void TGroup::Redraw() {
    DrawView();
}

void TGroup::DrawSubviewsIn(const TRect& r, const TView* limit) {
    TScreen* screen = TScreen::Instance;
    if (screen == nullptr || !Exposed())
        return;
    // Clip holds screen coordinates. Intersecting with the clip in force means nested redraws can
    // only narrow it: columns 10 to 40 within 30 to 60 leave 30 to 40.
    TRect clip(MakeGlobal(r.a), MakeGlobal(r.b));
    const auto saved = screen->Clip;
    if (saved)
        clip.Intersect(*saved);
    if (clip.Empty())
        return;
    screen->Clip = clip;
    for (size_t i = 0; i < subviews_.size() && subviews_[i].get() != limit; ++i)
        subviews_[i]->DrawView();
    screen->Clip = saved;
}

void TGroup::Route(TView* view, TEvent& event) {
    // Contains only compares pointers, so it works even if a pre-process handler has just
    // destroyed the view.
    if (view != nullptr && Contains(view))
        Deliver(view, event);
}

void TGroup::Deliver(TView* view, TEvent& event) {
    // Once a handler clears the event, the remaining views of the round stop here.
    if (event.What == evNothing)
        return;
    // Disabled views still get broadcasts, which are not in this mask.
    if ((view->State & sfDisabled) && (event.What & (evMouse | evKeyDown | evCommand)))
        return;
    if (CurrentPhase == phPreProcess && !(view->Options & ofPreProcess))
        return;
    if (CurrentPhase == phPostProcess && !(view->Options & ofPostProcess))
        return;
    if (event.What & view->EventMask)
        view->HandleEvent(event);
}

void TGroup::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.What & (evKeyDown | evCommand)) {
        // Pre-process views come first, then the current view, then post-process views. A view
        // with one of those options that is also current can see an uncleared event more than
        // once.
        CurrentPhase = phPreProcess;
        ForEach([&](TView* v) { Deliver(v, event); });
        CurrentPhase = phFocused;
        Route(Current, event);
        CurrentPhase = phPostProcess;
        ForEach([&](TView* v) { Deliver(v, event); });
        CurrentPhase = phFocused;
    } else if (event.What & evMouse) {
        CurrentPhase = phFocused;
        // Only the frontmost view under the mouse is tried; if it is disabled, the views behind it
        // still get nothing.
        Route(FirstThat([&](TView* v) { return v->ContainsMouse(event); }), event);
    } else if (event.What != evNothing) {
        CurrentPhase = phFocused;
        ForEach([&](TView* v) { Deliver(v, event); });
    }
}

bool TGroup::Valid(uint16_t command) {
    // Releasing the focus concerns just the current view, and only if it asks to validate. Other
    // commands need the consent of all subviews, and the first refusal ends the questioning.
    if (command == cmReleasedFocus)
        return Current == nullptr || !(Current->Options & ofValidate) || Current->Valid(command);
    return std::all_of(subviews_.begin(), subviews_.end(),
                       [command](const auto& s) { return s->Valid(command); });
}

size_t TGroup::DataSize() {
    size_t n = 0;
    for (const auto& s : subviews_)
        n += s->DataSize();
    return n;
}

// Fields are packed in list order without padding: sizes 2 and 4 give offsets 0 and 2. Reordering
// the views, as PutInFront does, therefore changes the record layout, which SetData must match.
void TGroup::GetData(void* record) {
    auto* bytes = static_cast<uint8_t*>(record);
    for (const auto& s : subviews_) {
        s->GetData(bytes);
        bytes += s->DataSize();
    }
}

void TGroup::SetData(const void* record) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    for (const auto& s : subviews_) {
        s->SetData(bytes);
        bytes += s->DataSize();
    }
}

void TGroup::SetState(uint16_t state, bool enable) {
    TView::SetState(state, enable);
    if (state & (sfActive | sfDragging)) {
        // Other bits are masked out, so hiding or disabling a group leaves its subviews' own flags
        // alone. Focus goes to the current view alone.
        const uint16_t passed = state & (sfActive | sfDragging);
        ForEach([&](TView* v) { v->SetState(passed, enable); });
    }
    if ((state & sfFocused) && Current != nullptr)
        Current->SetState(sfFocused, enable);
}

void TGroup::ChangeBounds(const TRect& bounds) {
    // Taken before Size is overwritten: growing from 40x10 to 50x12 gives (10, 2). A pure move
    // gives zero and skips the subviews, whose positions are relative to the group.
    const TPoint delta = (bounds.b - bounds.a) - Size;
    Origin = bounds.a;
    Size = bounds.b - bounds.a;
    if (delta.x != 0 || delta.y != 0) {
        for (const auto& s : subviews_) {
            TRect r;
            s->CalcBounds(r, delta);
            s->ChangeBounds(r);
        }
    }
    DrawView();
}

uint16_t TGroup::GetHelpCtx() const {
    // The current view's context wins; the group's own is the fallback.
    uint16_t h = Current != nullptr ? Current->GetHelpCtx() : hcNoContext;
    if (h == hcNoContext)
        h = TView::GetHelpCtx();
    return h;
}

void DestroyLater(TView* view) {
    // A view asked for twice is listed once, or the second Delete would use a destroyed view.
    if (view != nullptr && std::find(Doomed().begin(), Doomed().end(), view) == Doomed().end())
        Doomed().push_back(view);
}

void DestroyDeferred() {
    std::vector<TView*> doomed;
    // The list is emptied first, so a destructor that calls DestroyLater adds to the next round
    // and does not disturb this loop. Listed views must still exist here, because Owner is read.
    doomed.swap(Doomed());
    for (TView* v : doomed)
        if (v->Owner != nullptr)
            v->Owner->Delete(v);
}
