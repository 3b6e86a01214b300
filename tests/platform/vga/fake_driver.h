#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/tv/driver.h"
#include "platform/vga/machine.h"
#include "platform/vga/presenter.h"

namespace vga_test {

// A terminal that answers queries from a script and records what is sent to it.
class FakeDriver : public TDriver {
  public:
    TPoint size{80, 25};
    TPoint cell{0, 0};
    bool keyPending = false;
    int keyPendingCalls = 0;
    std::string reply;  // handed out byte by byte until the caller's test says it is whole
    std::string lastRequest;
    int lastTimeout = 0;
    int queries = 0;  // requests sent
    int takes = 0;    // replies taken
    std::string raw;
    int invalidations = 0;
    uint64_t milliseconds = 0;

    TPoint Size() const noexcept override { return size; }
    void Flush(const TScreenBuffer&, TPoint, bool) override {}
    bool WaitEvent(TEvent&, int) override { return false; }
    bool KeyPending() override {
        ++keyPendingCalls;
        return keyPending;
    }
    uint64_t Milliseconds() override { return milliseconds; }
    TTimeOfDay TimeOfDay() override { return {}; }
    void Invalidate() override { ++invalidations; }
    void WriteRaw(std::string_view bytes) override { raw += bytes; }
    void SendQuery(std::string_view request, std::function<bool(std::string_view)> complete,
                   int budgetMs) override {
        ++queries;
        lastRequest = request;
        lastTimeout = budgetMs;
        complete_ = std::move(complete);
    }
    // A question asked and waited for: answered from secondReply, whole.
    std::string secondReply;
    int waitedQueries = 0;
    std::string Query(std::string_view request, const std::function<bool(std::string_view)>&,
                      int timeoutMs) override {
        ++waitedQueries;
        lastRequest = request;
        lastTimeout = timeoutMs;
        return secondReply;
    }
    std::string TakeReply() override {
        ++takes;
        std::string collected;
        if (!complete_)
            return collected;
        for (char c : reply) {
            collected += c;
            if (complete_(collected))
                break;
        }
        complete_ = nullptr;
        return collected;
    }
    TPoint CellPixelSize() override { return cell; }

  private:
    std::function<bool(std::string_view)> complete_;
};

// What a presenter was asked to do, kept by the test after the machine owns the presenter.
struct PresenterLog {
    int shows = 0;
    int leaves = 0;
    bool stale = false;
    vga::IndexedImage last;  // a full-colour frame in the nearest standard colours
    int rgbShows = 0;
    vga::RgbImage lastRgb;
    int besideShows = 0;  // pictures shown beside the screen's text
    vga::RgbImage lastPicture;
    vga::GraphicsText lastText;
};

class RecordingPresenter : public vga::Presenter {
  public:
    // log: outlives the presenter.
    explicit RecordingPresenter(PresenterLog& log) : log_(log) {}
    void Show(const vga::IndexedImage& frame) override {
        ++log_.shows;
        log_.last = frame;
        log_.stale = false;
    }
    void Show(const vga::RgbImage& frame) override {
        Show(vga::ToIndexed(frame, vga::StandardPalette()));
        ++log_.rgbShows;
        log_.lastRgb = frame;
    }
    void ShowBeside(const vga::RgbImage& picture, const vga::IndexedImage& screen,
                    const vga::GraphicsText& text) override {
        Show(screen);
        ++log_.besideShows;
        log_.lastPicture = picture;
        log_.lastText = text;
    }
    bool Stale() override { return log_.stale; }
    void Leave() override { ++log_.leaves; }

  private:
    PresenterLog& log_;
};

inline vga::PresenterFactory Recording(PresenterLog& log) {
    return [&log] { return std::make_unique<RecordingPresenter>(log); };
}

// No idle sleep, and no font of this machine's: a test that wants one writes its own.
inline vga::Machine::Options QuickOptions() {
    vga::Machine::Options options;
    options.IdleSleep = std::chrono::milliseconds(0);
    options.FontPath.clear();
    return options;
}

}  // namespace vga_test
