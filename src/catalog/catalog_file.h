#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/drawing.h"
#include "platform/tv/collection.h"

inline constexpr uint16_t SettingsListStreamType = 52;
inline constexpr const char* CatalogFileName = "vesk.dat";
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

// The default of each setting.
std::string_view DefaultSetting(int index);
// A setting's text; the default when the list lacks it.
std::string SettingText(int index);

// The autosave threshold a text stands for: its number, 0 (off) when it is no number or
// negative, and at most 65535.
uint16_t AutoSaveThreshold(std::string_view text);

// The catalogue's start-up step: declares its stored types and clears the dirty flag and the
// numbering.
void InitCatalogUnit();

// What the user must be told after loading; empty when all went well.
struct TLoadReport {
    std::vector<std::string> Messages;
    bool ReadOnly = false;  // the catalogue file may not be written: changes cannot be saved
};

// Reads "vesk.dat" and "vesk.cfg" from the current directory and builds the catalogue, the
// settings, the name lists and the numbering. Damaged files give what they held; they are
// copied aside before anything can overwrite them.
TLoadReport LoadCatalogue();

// The three name lists and the numbering, made anew from the whole catalogue.
void BuildNameLists();

// Writes "vesk.dat" when the catalogue has changed; with disposeLists, then destroys the
// catalogue and the name lists. Gives the message for the user when writing failed (the old
// file stays whole and the catalogue in memory as it was); empty when all went well.
std::string SaveCatalogue(bool disposeLists);

// A catalogue file read for another program, changing nothing on disk: the whole catalogue,
// or none and the reason it could not be read whole.
struct TCatalogueRead {
    std::unique_ptr<TDrawingCollection> Drawings;
    std::string Failure;
};
TCatalogueRead ReadCatalogueFile(std::string_view dosPath);

// Writes "vesk.cfg"; the message for the user when that failed, else empty.
std::string SaveSettings();
