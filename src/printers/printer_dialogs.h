#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/type_ahead.h"
#include "platform/tv/dialog.h"
#include "platform/tv/listviewer.h"
#include "printers/printer_def.h"

class TInputLine;

// "Add a printer": one dialog for adding and for editing a definition; its record is a
// TPrinterData. OK is refused, with a message and the dialog left open, while the name is empty
// or belongs to another definition.
class TAddPrinterDialog : public TDialog {
  public:
    TAddPrinterDialog();
    bool Valid(uint16_t command) override;

    TInputLine* NameLine;  // owned by this dialog as a subview
    // The definition being edited, null while adding: an item of PrinterList, which outlives
    // every run of the dialog.
    const TPrinterDef* Editing = nullptr;

  private:
    bool NameAccepted();
};

// Built once at start-up (views need no application to exist) and kept for the whole run; each
// run lends it to the desktop.
extern std::unique_ptr<TAddPrinterDialog> AddPrinterDialog;
void BuildAddPrinterDialog();

// Shows the add dialog for def, or empty for a new definition when def is null. On OK the list
// takes data (def changed and moved to the place of its name, or a new definition inserted) and
// is saved; a failed save is shown to the user. True when the user confirmed.
bool EditPrinter(TPrinterDef* def, TPrinterData& data);

// The names of a printer list.
class TPrinterListBox : public TTypeAheadListBox {
  public:
    TPrinterListBox(const TRect& bounds, int numCols, TScrollBar* vScrollBar);

    std::string GetText(int item, int maxLen) override;
    void NewList(TCollectionBase* list) override;
    // The definition under the focus, null when there is none.
    TPrinterDef* FocusedPrinter() const;

    TPrinterCollection* Printers = nullptr;  // shown, not owned; outlives the list box
};

// "Choose a printer": Enter or a double click chooses the focused definition, F1 (or a single
// right click) adds one, F2 edits the focused one; adding or editing ends the choice at once.
// The list opens on the printer named current (or where it would stand).
class TPrinterChooser : public TDialog {
  public:
    explicit TPrinterChooser(std::string_view current = {});
    void HandleEvent(TEvent& event) override;

    // Owned by this dialog as a subview; null when no printer is defined.
    TPrinterListBox* ListBox = nullptr;
    // The printer chosen, added or edited.
    TPrinterData Data;

  private:
    void Choose(TEvent& event);
    void Edit(TPrinterDef* def, TEvent& event);
    void HoldRightPress(TEvent& event);
    bool HeldPressIsSingle(const TEvent& event) const;

    // A right press may begin a double click, which chooses; it adds only once no second press
    // followed in time.
    bool rightPressHeld_ = false;
    uint64_t rightPressTime_ = 0;
};

// The printer chooser, run for the settings dialog; requester: the view that asked (the event's
// InfoPtr), told the name of the printer chosen; it outlives the call.
void ChoosePrinter(TView* requester);
