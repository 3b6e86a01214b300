#include <gtest/gtest.h>

#include <string>

#include "vesk_e2e.h"

namespace {

// Whether the screen holds any of the block and quadrant symbols (U+2580 to U+259F) but the
// shades (U+2591 to U+2593), which the desktop's background is made of.
bool HasBlockSymbols(const std::string& screen) {
    for (size_t at = screen.find("\xe2\x96"); at != std::string::npos;
         at = screen.find("\xe2\x96", at + 1)) {
        const auto third = static_cast<unsigned char>(screen[at + 2]);
        if (third >= 0x80 && third <= 0x9F && (third < 0x91 || third > 0x93))
            return true;
    }
    return false;
}

}  // namespace

// tmux passes no pixels through: the text presenter draws the slide with symbols.
TEST(TextGraphicsEndToEnd, ASlideInsideTmuxIsDrawnWithSymbolsAndItsFactsAsText) {
    if (!HaveTmux())
        GTEST_SKIP() << "tmux is not installed";
    TTempDir dir;
    WriteOneDrawingWithSlide(dir, "slide_kz.sld");
    auto vesk = StartVesk(dir, {"VESK_GRAPHICS=text"});
    ASSERT_TRUE(vesk->WaitForText("1 drawings")) << vesk->Screen();
    vesk->SendKeys("M-d");
    ASSERT_TRUE(vesk->WaitForText("Display a drawing")) << vesk->Screen();
    vesk->SendKeys("d");
    ASSERT_TRUE(vesk->WaitForText("PLAN.DWG")) << vesk->Screen();
    vesk->SendKeys("Enter");
    std::string screen;
    ASSERT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return HasBlockSymbols(s) && s.find("Number:") != s.npos; },
        screen))
        << screen;
    for (const char* text : {"C:\\PLAN.DWG", "Number:   42", "Drawing", "Size: 12345 bytes",
                             "Client:   Acme Ltd", "Salesman: J. Smith", "Press a key to continue"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;

    vesk->SendKeys("x");
    ASSERT_TRUE(vesk->WaitFor(
        [](const std::string& s) { return !HasBlockSymbols(s) && s.find("PLAN.DWG") != s.npos; },
        screen))
        << screen;
    vesk->SendKeys("Escape");
    vesk->SendKeys("M-x");
    EXPECT_TRUE(vesk->WaitForText("vesk-ended-0")) << vesk->Screen();
}
