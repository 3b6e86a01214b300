#pragma once

#include <functional>
#include <utility>

#include "platform/tv/headless_driver.h"
#include "program/commands.h"

// A headless driver (Base: THeadlessDriver or one derived from it) whose script can hold the
// moment another user's save is merged: when Merge() comes up, the test's merge runs (it puts
// another collection in place of the catalogue's drawings) and the views get what the
// application broadcasts then.
template <class Base = THeadlessDriver>
class TMergingDriver : public Base {
  public:
    static constexpr uint16_t cmMergeNow = 0xFF01;

    explicit TMergingDriver(std::function<void()> merge) : merge_(std::move(merge)) {}

    void Merge() {
        TEvent event;
        event.What = evCommand;
        event.Message.Command = cmMergeNow;
        this->Post(event);
    }
    bool WaitEvent(TEvent& event, int timeoutMs) override {
        if (!Base::WaitEvent(event, timeoutMs))
            return false;
        if (event.What == evCommand && event.Message.Command == cmMergeNow) {
            merge_();
            event = TEvent{};
            event.What = evBroadcast;
            event.Message.Command = cmCatalogueReplaced;
        }
        return true;
    }

  private:
    std::function<void()> merge_;
};
