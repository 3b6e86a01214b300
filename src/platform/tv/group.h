#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/tv/view.h"

// A view made of views. It owns its subviews; their insertion order is the Tab order and, from
// back to front, the order they are drawn in.
//
// Views that end or remove themselves: a view never destroys itself, its owner or a sibling
// inside HandleEvent. It ends the modal run (EndModal) or posts a command instead, and the code
// that started the run destroys the view after ExecView returns. A non-modal window that closes
// hands itself to DestroyLater, which the program carries out between events at its outermost
// loop, where no handler of that view can still be running. Such call sites say
// "deferred destroy".
class TGroup : public TView {
  public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    enum Phase : uint8_t { phFocused, phPreProcess, phPostProcess };
    enum SelectMode : uint8_t { normalSelect, enterSelect, leaveSelect };

    TView* Current = nullptr;  // a subview of this group, or null
    Phase CurrentPhase = phFocused;
    uint16_t EndState = 0;

    // Inserts view in front of the others (last in Tab order) and returns it.
    template <typename T>
    T* Insert(std::unique_ptr<T> view) {
        return static_cast<T*>(InsertView(std::move(view), nullptr));
    }
    // Inserts view just before target in Tab order (behind it on the screen); null: in front.
    TView* InsertBefore(std::unique_ptr<TView> view, TView* target);
    // Takes view out and hands it back.
    std::unique_ptr<TView> Remove(TView* view);
    // Takes view out and destroys it.
    void Delete(TView* view);

    const std::vector<std::unique_ptr<TView>>& Subviews() const { return subviews_; }
    // Runs action for each subview, back to front, as the subviews are now: an action may
    // insert views or take them out, and one taken out (perhaps destroyed) is skipped.
    template <class Action>
    void ForEach(Action&& action) {
        const TSnapshot snapshot(subviews_);
        const uint64_t removals = removals_;
        for (TView* v : snapshot.Views())
            if (removals_ == removals || Contains(v))
                action(v);
    }
    // The first subview from the front for which test holds.
    TView* FirstThat(const std::function<bool(TView*)>& test) const;
    bool Contains(const TView* view) const;
    // Brings view to the front (last in Tab order) and redraws it.
    void PutInFront(TView* view);

    void SetCurrent(TView* view, SelectMode mode);
    void ResetCurrent();
    // Focuses the next (or previous) selectable subview in Tab order.
    void SelectNext(bool forwards);
    bool FocusNext(bool forwards);

    // Runs view modally in this group and answers the command that ended the run. A view with
    // no owner is lent to this group for the run: it is shown, then taken out again, and its
    // ownership stays with the caller (nobody may Delete it meanwhile).
    uint16_t ExecView(TView* view);
    uint16_t Execute() override;
    void EndModal(uint16_t command) override;
    // An event no view of a modal run took; passed up to the owner, so that the program sees
    // what no dialog wanted.
    virtual void EventError(TEvent& event);
    // Whether a modal loop is handling an event now (some HandleEvent is on the stack).
    static bool Dispatching();

    void Draw() override;
    void Redraw();
    void HandleEvent(TEvent& event) override;
    bool Valid(uint16_t command) override;
    size_t DataSize() override;
    void GetData(void* record) override;
    void SetData(const void* record) override;
    void SetState(uint16_t state, bool enable) override;
    void ChangeBounds(const TRect& bounds) override;
    uint16_t GetHelpCtx() const override;

    // Redraws the part r (in this group's coordinates) of the subviews behind limit (all when
    // limit is null) and of the group itself.
    void DrawSubviewsIn(const TRect& r, const TView* limit);

  protected:
    TView* InsertView(std::unique_ptr<TView> view, TView* target);

  private:
    // Every event passes through ForEach, and a group holds a handful of views: the copy of
    // them stays on the stack, and is checked against the group only after a removal.
    class TSnapshot {
      public:
        explicit TSnapshot(const std::vector<std::unique_ptr<TView>>& subviews);
        TSnapshot(const TSnapshot&) = delete;
        TSnapshot& operator=(const TSnapshot&) = delete;
        std::span<TView* const> Views() const noexcept { return views_; }

      private:
        std::array<TView*, 16> onStack_;
        std::vector<TView*> onHeap_;
        std::span<TView*> views_;
    };

    // To view when it is still a subview.
    void Route(TView* view, TEvent& event);
    // To a subview, in the current phase.
    void Deliver(TView* view, TEvent& event);
    std::vector<std::unique_ptr<TView>> subviews_;
    uint64_t removals_ = 0;  // tells ForEach whether its copy of the subviews still holds
};

// Destroys view later, between events, at the program's outermost loop (deferred destroy).
void DestroyLater(TView* view);
// Carries out the destructions asked for so far; the program calls it at its outermost loop.
void DestroyDeferred();
