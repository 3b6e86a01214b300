/*
 * Drives the pick list's letter search through a headless driver. The keys and pauses of a script
 * go to the driver before the blocking call that opens the list or dialog, so they must end with
 * the key that closes it. The result of that call, or the line's text after it, shows where the
 * focus stood.
 */
#include "controls/type_ahead.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/pick_from_list.h"
#include "controls/pick_input_line.h"
#include "controls_fixture.h"
#include "platform/tv/collection.h"
#include "platform/tv/dialog.h"
#include "platform/tv/program.h"

namespace {

using Script = std::function<void(THeadlessDriver&)>;

Script Typed(const std::string& text) {
    return [text](THeadlessDriver& d) { d.Type(text); };
}

// The steps are captured by value, so the script outlives the braced list it was built from.
Script Then(std::vector<Script> steps) {
    return [steps](THeadlessDriver& d) {
        for (const Script& step : steps)
            step(d);
    };
}

Script Press(uint16_t key) {
    return [key](THeadlessDriver& d) { d.Key(key); };
}

Script Wait(uint64_t ms) {
    return [ms](THeadlessDriver& d) { d.Advance(ms); };
}

}  // namespace

TEST_F(ControlsTest, TypingInAListOfNamesFocusesTheFirstThatBeginsWithTheLetters) {
    TStringCollection names(10, 10);
    for (const char* name : {"Acme", "Apex", "Bolt", "Caf\x82", "Cogs", "bolts"})
        names.Insert(std::string(name));
    // In "azp" the a focuses Acme, the z fits no entry and is dropped, and the p makes "ap", which
    // is Apex. The two waits, 999 and 1001 ms, lie on either side of the pause that ends a search.
    const struct {
        const char* name;
        Script keys;
        std::string chosen;
    } cases[] = {
        {"one letter, either case", Typed("b"), "Bolt"},
        {"more letters", Typed("BOLTS"), "bolts"},
        {"the second letter", Typed("ap"), "Apex"},
        {"a letter no entry continues with is not kept", Typed("azp"), "Apex"},
        {"nothing begins so: the focus stays", Typed("x"), "Acme"},
        {"Backspace takes a letter back", Then({Typed("ap"), Press(kbBack)}), "Acme"},
        {"Backspace again", Then({Typed("co"), Press(kbBack)}), "Caf\x82"},
        {"the PC code page's letters", Typed("caf\x90"), "Caf\x82"},
        {"a pause of a second starts anew", Then({Typed("a"), Wait(1001), Typed("b")}), "Bolt"},
        {"a shorter pause goes on", Then({Typed("a"), Wait(999), Typed("p")}), "Apex"},
        // Without the end, "bo" would go back to Bolt.
        {"arrows still move, and end the search", Then({Typed("b"), Press(kbDown), Typed("o")}),
         "Caf\x82"},
        {"Backspace with nothing typed does nothing", Press(kbBack), "Acme"},
    };
    for (const auto& c : cases) {
        c.keys(*Driver);
        Driver->Key(kbEnter);
        // Entry 0 is Acme, the expected choice wherever the script leaves the focus unmoved.
        int16_t index = 0;
        EXPECT_EQ(PickFromList(names, 15, 5, "", index), c.chosen) << c.name;
        Driver->Advance(TTypeAhead::PauseMs + 1);  // the next case starts a search of its own
    }
}

TEST_F(ControlsTest, ThePickLinesListJumpsToTheTypedNameAndTheLineTakesIt) {
    TStringCollection names(10, 10);
    for (const char* name : {"Acme", "Bolt", "Cogs"})
        names.Insert(std::string(name));
    auto dialog = std::make_unique<TDialog>(TRect(10, 4, 70, 17), "Drawing");
    // The dialog takes ownership, and the plain pointer stays good for as long as the dialog
    // lives.
    auto* line =
        dialog->Insert(std::make_unique<TPickInputLine>(TRect(15, 2, 42, 3), 25, kbF2, &names, 7));
    line->Select();
    // F2 opens the list, Enter takes Cogs into the line, and Esc then ends the dialog so that
    // ExecView returns.
    Driver->Key(kbF2);
    Driver->Type("co");
    Driver->Key(kbEnter);
    Driver->Key(kbEsc);
    TProgram::DeskTop->ExecView(dialog.get());
    EXPECT_EQ(line->GetText(), "Cogs");
}
