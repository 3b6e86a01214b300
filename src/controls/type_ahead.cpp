/*
 * Moves a list's focus to the entry that begins with the letters typed. While focused, the list
 * box offers each key press to the search first, with the row count and a way to read a row. The
 * search answers with a row to focus and tells through taken whether the key was its own; other
 * keys go on to the base list box. The typed letters last between calls until a pause, a key such
 * as space, or a new list drops them.
 */
#include "controls/type_ahead.h"

#include "platform/dos/names.h"
#include "platform/tv/screen.h"

namespace {

constexpr int kLongestName = 255;

uint64_t Now() {
    return TScreen::Instance != nullptr ? TScreen::Instance->Driver().Milliseconds() : 0;
}

// Only text is folded here, so the caller must pass a prefix that is folded already.
bool BeginsWith(const std::string& text, const std::string& foldedPrefix) {
    if (text.size() < foldedPrefix.size())
        return false;
    for (size_t i = 0; i < foldedPrefix.size(); ++i) {
        if (dos::FoldCase(text[i]) != foldedPrefix[i])
            return false;
    }
    return true;
}

}  // namespace

std::optional<int> TTypeAhead::FirstBeginning(const std::string& prefix, int count,
                                              const std::function<std::string(int)>& textOf) const {
    for (int item = 0; item < count; ++item) {
        if (BeginsWith(textOf(item), prefix))
            return item;
    }
    return std::nullopt;
}

std::optional<int> TTypeAhead::Key(uint16_t keyCode, uint64_t now, int count,
                                   const std::function<std::string(int)>& textOf, bool& taken) {
    // Only a taken key moves last_, so the pause runs from the last letter or Backspace the search
    // used.
    if (now - last_ > PauseMs)
        typed_.clear();
    const auto c = static_cast<uint8_t>(keyCode & 0xFF);
    taken = false;
    if (keyCode == kbBack) {
        if (typed_.empty())
            return std::nullopt;
        taken = true;
        last_ = now;
        typed_.pop_back();
        // A shorter prefix can lead back to an earlier entry: with Bar and Box, typing b, o
        // focuses Box, and Backspace returns to Bar.
        return typed_.empty() ? std::nullopt : FirstBeginning(typed_, count, textOf);
    }
    // Letters, digits and signs; a space still chooses, and Alt keys carry no character.
    if (c <= ' ' || c == 0x7F) {
        typed_.clear();
        return std::nullopt;
    }
    taken = true;
    last_ = now;
    const std::string longer = typed_ + dos::FoldCase(static_cast<char>(c));
    const std::optional<int> found = FirstBeginning(longer, count, textOf);
    // A letter that no entry continues with is not kept: Backspace then undoes the last one
    // that moved the focus.
    if (found)
        typed_ = longer;
    return found;
}

void TTypeAheadListBox::HandleEvent(TEvent& event) {
    if (event.What == evKeyDown && (State & sfFocused)) {
        bool taken = false;
        const std::optional<int> item = typeAhead_.Key(
            event.KeyDown.KeyCode, Now(), Range, [this](int i) { return GetText(i, kLongestName); },
            taken);
        if (item)
            FocusItemNum(*item);
        // A letter that matches nothing is taken too, so it never reaches the base list box.
        if (taken) {
            ClearEvent(event);
            return;
        }
    }
    TListBox::HandleEvent(event);
}

void TTypeAheadListBox::NewList(TCollectionBase* list) {
    typeAhead_.Reset();
    TListBox::NewList(list);
}
