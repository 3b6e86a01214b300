/*
 * Runs the printer chooser and the add dialog, and carries their result to the shared printer list
 * and the current printer. In the chooser, Choose or Edit fills Data and turns the event into cmOK
 * or cmCancel, which the base dialog then takes as the end of the run. Adding and editing both go
 * through EditPrinter, which runs the one shared add dialog, lets its Valid check the name, and
 * then changes and saves PrinterList. ChoosePrinter copies Data to CurrentPrinter only when the
 * chooser was not cancelled, and tells the requester last.
 */
#include "printers/printer_dialogs.h"

#include <utility>

#include "controls/message_box.h"
#include "controls/range_input_line.h"
#include "platform/tv/button.h"
#include "platform/tv/inputline.h"
#include "platform/tv/program.h"
#include "platform/tv/screen.h"
#include "platform/tv/scrollbar.h"
#include "platform/tv/statictext.h"
#include "printers/printer_store.h"
#include "program/commands.h"

std::unique_ptr<TAddPrinterDialog> AddPrinterDialog;

namespace {

constexpr int kLinesPerPageMax = 255;
constexpr int kLinesPerPageDigits = 3;

// Messages carry names and paths the user typed; they must not be read as formats.
void ShowError(const std::string& message) {
    MessageBox("%s", {message}, mfError | mfOKButton);
}

TInputLine* AddLabelledLine(TDialog& dialog, int y, const char* label) {
    // The 22 columns leave room for the 20 characters and one column at each side for the scroll
    // arrows.
    auto* line = dialog.Insert(
        std::make_unique<TInputLine>(TRect(15, y, 37, y + 1), static_cast<int>(PrinterTextLength)));
    dialog.Insert(std::make_unique<TLabel>(TRect(2, y, 14, y + 1), label, line));
    return line;
}

bool IsBlank(const std::string& text) {
    // Empty text counts as blank too, since the search finds nothing in it.
    return text.find_first_not_of(' ') == std::string::npos;
}

void TurnInto(TEvent& event, uint16_t command) {
    event = CommandEvent(command);
}

uint64_t Now() {
    // Without a screen there is no clock; HeldPressIsSingle tests for that case before it uses the
    // time.
    return TScreen::Instance != nullptr ? TScreen::Instance->Driver().Milliseconds() : 0;
}

bool IsRightPress(const TEvent& event) {
    return event.What == evMouseDown && event.Mouse.Buttons == mbRightButton;
}

}  // namespace

// --- the add dialog --------------------------------------------------------------------------

TAddPrinterDialog::TAddPrinterDialog() : TDialog(TRect(20, 4, 60, 19), "Add a printer") {
    HelpCtx = hcPrinterDialog;
    // The five input lines go in by the field order of TPrinterData, because SetData and GetData
    // walk the subviews and move the record piece by piece. Inserting them in another order would
    // swap fields silently.
    NameLine = AddLabelledLine(*this, 2, "~N~ame");
    AddLabelledLine(*this, 4, "N~o~rmal");
    AddLabelledLine(*this, 6, "~C~ompressed");
    AddLabelledLine(*this, 8, "~E~ject");
    auto* lines = Insert(std::make_unique<TRangeInputLine>(
        TRect(15, 10, 20, 11), kLinesPerPageDigits, 0, kLinesPerPageMax));
    Insert(std::make_unique<TLabel>(TRect(2, 10, 14, 11), "~L~ines/page", lines));
    Insert(std::make_unique<TButton>(TRect(5, 12, 15, 14), "~O~K", cmOK, bfNormal));
    Insert(std::make_unique<TButton>(TRect(25, 12, 35, 14), "Cancel", cmCancel, bfNormal));
}

bool TAddPrinterDialog::Valid(uint16_t command) {
    if (!TDialog::Valid(command))
        return false;
    // The name matters only when the dialog is confirmed: cancelling, the check after construction
    // and a change of focus must pass even with an empty name.
    if (command == cmCancel || command == cmValid || command == cmReleasedFocus)
        return true;
    return NameAccepted();
}

bool TAddPrinterDialog::NameAccepted() {
    const std::string& name = NameLine->GetText();
    std::string refusal;
    if (IsBlank(name)) {
        refusal = "A printer needs a name.";
    } else if (PrinterList != nullptr) {
        const TPrinterDef* holder = PrinterList->FindByName(name);
        // Finding the edited definition itself is no clash, so an edit may keep its name.
        if (holder != nullptr && holder != Editing)
            refusal = PrinterEditMessage(PrinterEditResult::NameTaken, name);
        else if (Editing == nullptr && PrinterList->Count() >= MaxCollectionSize)
            refusal = PrinterEditMessage(PrinterEditResult::ListFull, name);
    }
    if (refusal.empty())
        return true;
    // The name line gets the focus before the message box opens, and its text is selected
    // afterwards, so that typing replaces the refused name.
    NameLine->Select();
    ShowError(refusal);
    NameLine->SelectAll(true);
    return false;
}

void BuildAddPrinterDialog() {
    AddPrinterDialog = std::make_unique<TAddPrinterDialog>();
}

bool EditPrinter(TPrinterDef* def, TPrinterData& data) {
    if (TProgram::DeskTop == nullptr)
        return false;
    if (AddPrinterDialog == nullptr)
        BuildAddPrinterDialog();
    if (PrinterList == nullptr)
        PrinterList = std::make_unique<TPrinterCollection>();
    // The dialog is reused, so the record is filled anew on each run; otherwise an addition would
    // show the texts of the run before.
    if (def != nullptr)
        def->GetData(data);
    else
        data = TPrinterData{};
    TAddPrinterDialog& dialog = *AddPrinterDialog;
    // Set before the run because NameAccepted reads it during the run, and cleared right after so
    // that no pointer to a definition stays behind in the kept dialog.
    dialog.Editing = def;
    dialog.NameLine->Select();
    dialog.SetData(&data);
    const uint16_t result = TProgram::DeskTop->ExecView(&dialog);
    dialog.Editing = nullptr;
    if (result == cmCancel)
        return false;
    dialog.GetData(&data);
    // The list makes its own check and has the last word; a refusal here is shown and counts as
    // not confirmed.
    const PrinterEditResult taken =
        def != nullptr ? PrinterList->Update(*def, data) : PrinterList->Add(data);
    if (taken != PrinterEditResult::Ok) {
        ShowError(PrinterEditMessage(taken, data.Name.Str()));
        return false;
    }
    // The list already holds the change, so a failed save is reported but the result stays true.
    if (const std::string failure = SavePrinters(); !failure.empty())
        ShowError(failure);
    return true;
}

// --- the list of names -----------------------------------------------------------------------

TPrinterListBox::TPrinterListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar)
    : TTypeAheadListBox(bounds, numCols, vScrollBar) {}

std::string TPrinterListBox::GetText(int item, int maxLen) {
    if (Printers == nullptr || item < 0 || item >= Printers->Count())
        return {};
    std::string text = Printers->At(item)->Name();
    // A negative maxLen leaves the name whole.
    if (maxLen >= 0 && static_cast<int>(text.size()) > maxLen)
        text.resize(static_cast<size_t>(maxLen));
    return text;
}

void TPrinterListBox::NewList(TCollectionBase* list) {
    // Null when the list is of another type; GetText then gives empty texts and FocusedPrinter
    // null.
    Printers = dynamic_cast<TPrinterCollection*>(list);
    TTypeAheadListBox::NewList(list);
}

TPrinterDef* TPrinterListBox::FocusedPrinter() const {
    if (Printers == nullptr || Focused < 0 || Focused >= Printers->Count())
        return nullptr;
    return Printers->At(Focused);
}

// --- the chooser -----------------------------------------------------------------------------

TPrinterChooser::TPrinterChooser(std::string_view current)
    : TDialog(TRect(33, 2, 75, 20), "Choose a printer") {
    HelpCtx = hcPrinterChooser;
    Insert(std::make_unique<TStaticText>(TRect(2, 16, 40, 17),
                                         "\x03"
                                         "F1 new printer  F2 edit printer"));
    // ListBox stays null here, and HandleEvent relies on that: with nothing to choose, a right
    // press adds at once.
    if (PrinterList == nullptr || PrinterList->Count() == 0)
        return;
    auto scrollBar = std::make_unique<TScrollBar>(TRect(40, 1, 41, 16));
    // The list box takes the plain pointer first; moving the scroll bar into the dialog afterwards
    // changes its owner, not its address.
    ListBox = Insert(std::make_unique<TPrinterListBox>(TRect(1, 1, 40, 16), 1, scrollBar.get()));
    Insert(std::move(scrollBar));
    ListBox->NewList(PrinterList.get());
    int index = 0;
    if (!current.empty())
        PrinterList->Search(current, index);
    ListBox->FocusItemNum(index);
}

void TPrinterChooser::HandleEvent(TEvent& event) {
    const bool enter = event.What == evKeyDown && event.KeyDown.KeyCode == kbEnter;
    const bool doubleClick = event.What == evMouseDown && event.Mouse.DoubleClick;
    // This test comes first, so a key pressed while a right press is held, even Enter, settles the
    // press and goes on to the add dialog.
    if (rightPressHeld_ && !doubleClick && HeldPressIsSingle(event)) {
        rightPressHeld_ = false;
        if (event.What != evNothing)
            PutEvent(event);  // it was meant for the add dialog, which opens first
        Edit(nullptr, event);
    } else if (enter || doubleClick) {
        rightPressHeld_ = false;
        if (ListBox != nullptr)
            Choose(event);
    } else if (IsRightPress(event) && ListBox != nullptr) {
        HoldRightPress(event);
    } else if ((event.What == evKeyDown && event.KeyDown.KeyCode == kbF1) || IsRightPress(event)) {
        Edit(nullptr, event);
    } else if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF2 && ListBox != nullptr) {
        if (TPrinterDef* def = ListBox->FocusedPrinter())
            Edit(def, event);
    }
    // The base dialog gets the event as the branches left it: a cmOK or cmCancel command, a
    // cleared event, or the untouched one.
    TDialog::HandleEvent(event);
}

void TPrinterChooser::Choose(TEvent& event) {
    // With no focused definition the event stays as it was and the dialog does not end through
    // here.
    if (const TPrinterDef* def = ListBox->FocusedPrinter()) {
        def->GetData(Data);
        TurnInto(event, cmOK);
    }
}

void TPrinterChooser::Edit(TPrinterDef* def, TEvent& event) {
    TurnInto(event, EditPrinter(def, Data) ? cmOK : cmCancel);
}

// A press on the list focuses the name under the mouse, as the first press of a double click
// with the left button does.
void TPrinterChooser::HoldRightPress(TEvent& event) {
    rightPressHeld_ = true;
    rightPressTime_ = Now();
    // The base handler moves the focus now; clearing the event afterwards keeps HandleEvent from
    // passing the same press on a second time.
    if (ListBox->ContainsMouse(event))
        TDialog::HandleEvent(event);
    ClearEvent(event);
}

// A key, another press, or the double-click time running out settles it: the press was single.
bool TPrinterChooser::HeldPressIsSingle(const TEvent& event) const {
    switch (event.What) {
        case evKeyDown:
        case evMouseDown:
            return true;
        case evNothing:
            // Idle events arrive while nothing happens, and they let the wait run out without
            // further input.
            return TScreen::Instance == nullptr || Now() - rightPressTime_ > TScreen::DoubleClickMs;
        default:
            return false;
    }
}

// --- choosing for a requester ----------------------------------------------------------------

void ChoosePrinter(TView* requester) {
    if (TProgram::DeskTop == nullptr)
        return;
    // The printer line asks; the list opens on the printer it holds.
    const auto* line = dynamic_cast<const TInputLine*>(requester);
    auto chooser =
        std::make_unique<TPrinterChooser>(line != nullptr ? line->GetText() : std::string());
    if (TProgram::DeskTop->ExecView(chooser.get()) == cmCancel)
        return;
    // Decoding works on the copy: a typed "1B40" becomes the two bytes 1B and 40 in
    // CurrentPrinter, while the list keeps the typed text.
    CurrentPrinter = chooser->Data;
    DecodeControls(CurrentPrinter);
    // Sent last, since the requester receives a pointer to the global record, which must be
    // complete by then.
    if (requester != nullptr)
        Message(requester, evBroadcast, cmPrinterChosen, &CurrentPrinter);
}
