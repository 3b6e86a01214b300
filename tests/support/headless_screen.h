#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"

// The screen's rows, one line each, for a failure's message.
inline std::string ScreenText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + '\n';
    return text;
}
inline std::string ScreenText(const TScreenBuffer& screen) {
    return ScreenText(ScreenDump(screen));
}

// A headless driver that keeps every screen it shows: one for each Pause in the script (and
// more once the script has run dry), so a test can look back at a dialog that has closed since.
class TShotDriver : public THeadlessDriver {
  public:
    using THeadlessDriver::THeadlessDriver;
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override {
        THeadlessDriver::Flush(screen, cursor, cursorVisible);
        Shots.push_back(ScreenDump(screen));
    }
    // Whether a screen kept (since Shots was last cleared) had the text in one row.
    bool EverShown(std::string_view text) const {
        for (const auto& shot : Shots)
            for (const auto& row : shot)
                if (row.find(text) != std::string::npos)
                    return true;
        return false;
    }
    std::vector<std::vector<std::string>> Shots;
};

// A program's screen without a terminal, for a fixture to derive from: the driver the screen
// flushes to (THeadlessDriver or one derived from it; any TDriver for Row alone), the screen,
// and its text as it is now (Row, Text, Attr), as it was last shown (Shown...: that is, while a
// modal view waited for its next key after a Pause in the script) and, when the driver is a
// TShotDriver, as each screen shown so far (Shot...).
template <class D = THeadlessDriver>
class THeadlessScreen {
  protected:
    template <class... Args>
    explicit THeadlessScreen(Args&&... driverArgs) {
        NewScreen(std::forward<Args>(driverArgs)...);
    }

    // A new driver and screen in place of the old ones; views on the old screen must be gone.
    // Made may be a driver derived from D.
    template <class Made = D, class... Args>
    Made& NewScreen(Args&&... driverArgs) {
        Screen.reset();
        auto driver = std::make_unique<Made>(std::forward<Args>(driverArgs)...);
        Made& made = *driver;
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
        if constexpr (std::is_base_of_v<TShotDriver, Made>)
            shotDriver_ = &made;
        else
            shotDriver_ = nullptr;
        return made;
    }

    std::string Row(int y) const { return ScreenRow(Screen->Buffer(), y); }
    std::string Text(int x, int y, int w) const { return ScreenRowPart(Screen->Buffer(), y, x, w); }
    uint8_t Attr(int x, int y) const { return ScreenAttr(Screen->Buffer(), x, y); }

    std::string Shown(int x, int y, int w) const {
        return ScreenRowPart(Driver->Flushed(), y, x, w);
    }
    std::string ShownRow(int y) const { return ScreenRow(Driver->Flushed(), y); }
    bool ShownAnywhere(const std::string& text) const {
        return ScreenContains(Driver->Flushed(), text);
    }

    // Shot i, row y, columns x to x+w-1.
    std::string Shot(size_t i, int x, int y, int w) const {
        if (i >= Shots().size())
            return "<no shot " + std::to_string(i) + ">";
        return Shots()[i][static_cast<size_t>(y)].substr(static_cast<size_t>(x),
                                                         static_cast<size_t>(w));
    }
    // Whether shot i holds the text in one of its rows.
    bool ShotHolds(size_t i, const std::string& text) const {
        if (i >= Shots().size())
            return false;
        for (const auto& row : Shots()[i])
            if (row.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The first shot from `from` on, and the last shot, that holds the text; -1 when none does.
    int FirstShotHolding(const std::string& text, size_t from = 0) const {
        for (size_t i = from; i < Shots().size(); ++i)
            if (ShotHolds(i, text))
                return static_cast<int>(i);
        return -1;
    }
    int LastShotHolding(const std::string& text) const {
        for (size_t i = Shots().size(); i-- > 0;)
            if (ShotHolds(i, text))
                return static_cast<int>(i);
        return -1;
    }
    bool AnyShotHolds(const std::string& text) const { return LastShotHolding(text) >= 0; }
    // Shot i's rows, one line each; empty when there is no such shot.
    std::string ShotDump(size_t i) const {
        return i < Shots().size() ? ScreenText(Shots()[i]) : "";
    }
    std::string LastShot() const { return ShotDump(Shots().size() - 1); }

    D* Driver = nullptr;  // owned by Screen
    std::unique_ptr<TScreen> Screen;

  private:
    // The screens a TShotDriver kept; none with another driver.
    const std::vector<std::vector<std::string>>& Shots() const {
        static const std::vector<std::vector<std::string>> none;
        return shotDriver_ != nullptr ? shotDriver_->Shots : none;
    }

    const TShotDriver* shotDriver_ = nullptr;  // the driver, when it keeps its screens
};
