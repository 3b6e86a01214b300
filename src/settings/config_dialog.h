#pragma once

#include <memory>
#include <string>

#include "platform/tv/dialog.h"
#include "platform/tv/pstring.h"

// The longest text each line of the "Set configuration" dialog takes.
inline constexpr size_t FileTypeLength = 40;
inline constexpr size_t ProgramLength = 40;
inline constexpr size_t PrinterNameLength = 20;
inline constexpr size_t AutoSaveLength = 5;

// What the "Set configuration" dialog exchanges with its four lines, in their order.
struct TConfigData {
    PString<FileTypeLength> FileType;
    PString<ProgramLength> Program;
    PString<PrinterNameLength> Printer;
    PString<AutoSaveLength> AutoSave;
};
static_assert(sizeof(TConfigData) == 109 && alignof(TConfigData) == 1);

// The dialog with its lines, labels and buttons; the file type line has the focus.
std::unique_ptr<TDialog> NewConfigDialog();

// Makes Settings hold exactly the four settings: a damaged list keeps what it has of the first
// four and takes the defaults for the rest.
void CompleteSettingsList();

// The record for the dialog from Settings, each text cut to its line.
TConfigData ConfigDataFromSettings();

// Puts a confirmed record into effect: Settings take the texts (the file type in capitals),
// the autosave threshold and the page length of printed reports follow, and "vesk.cfg" is
// written. Gives the message for the user when writing failed; empty when all went well.
[[nodiscard]] std::string ApplyConfiguration(const TConfigData& data);

// "Configure", the whole command.
void ConfigureSettings();
