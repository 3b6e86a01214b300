#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tv/collection.h"

// "vesk.cfg": the four settings, read at start beside the catalogue and written when the user
// confirms the settings dialog.

inline constexpr uint16_t SettingsListStreamType = 52;
inline constexpr const char* SettingsFileName = "vesk.cfg";

enum SettingIndex : int {
    FileTypeSetting = 0,
    ProgramSetting = 1,
    PrinterSetting = 2,
    AutoSaveSetting = 3,
    SettingCount = 4
};

// The four settings, kept in the order they were put in.
class TSettingsList : public TStringCollection {
  public:
    TSettingsList() : TStringCollection(4, 0) {}
    TSettingsList(int limit, int delta) : TStringCollection(limit, delta) {}

    int Compare(const std::string&, const std::string&) const override { return -1; }
    uint16_t StreamType() const noexcept override { return SettingsListStreamType; }
    static std::unique_ptr<TStreamable> Load(TStream& s);
};

extern std::unique_ptr<TSettingsList> Settings;
// Confirmed drawing dialogs between two automatic saves; 0 means no autosave.
extern uint16_t AutoSaveEvery;
// Lines on a page of a written report; confirming the settings takes the chosen printer's.
extern int16_t ReportPageLength;

// The default of each setting.
std::string_view DefaultSetting(int index);
// A setting's text; the default when the list lacks it.
std::string SettingText(int index);

// The autosave threshold a text stands for: its number, 0 (off) when it is no number or
// negative, and at most 65535.
uint16_t AutoSaveThreshold(std::string_view text);

// Declares the stored type and forgets what an earlier read noted.
void InitSettingsStore();

// Reads "vesk.cfg" from the current directory into Settings (all four, missing ones take their
// defaults) and AutoSaveEvery. Gives what the user must be told; empty when all went well. A
// file that could not be read is copied aside before it can be overwritten.
[[nodiscard]] std::vector<std::string> ReadSettings();

// A session that may only look at the catalogue keeps its settings for the run.
void KeepSettingsUnwritten(bool unwritten) noexcept;

// Writes "vesk.cfg"; the message for the user when that failed, else empty. A setting this run
// left as it was read takes what another session has saved since, in Settings too.
[[nodiscard]] std::string SaveSettings();
