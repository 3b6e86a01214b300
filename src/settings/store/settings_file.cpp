/*
 * Holds the settings in one global list and moves it between memory and its file.
 * InitSettingsStore has to register the list's stream type before ReadSettings can load one;
 * reading then leaves a complete list, defaults filling the gaps, and derives AutoSaveEvery from
 * it. Two flags tell SaveSettings how the session stands: whether a file that could not be read
 * must first be put aside, and whether writing is held back altogether.
 */
#include "settings/store/settings_file.h"

#include <algorithm>

#include "controls/number_text.h"
#include "platform/tv/collection_stream.h"
#include "storage/stored_object.h"
#include "storage/stream_file.h"

std::unique_ptr<TSettingsList> Settings;
uint16_t AutoSaveEvery = 0;

namespace {

// The position is the setting index, so the order must match the one in which the list is filled.
constexpr std::string_view kDefaults[SettingCount] = {"*.dwg", "c:\\acad.bat", "Epson", "5"};

// The file was there at start but could not be read: it is copied aside before a save.
bool settingsUnread = false;
// Set through KeepSettingsUnwritten; while it is true, SaveSettings leaves the disk alone and
// answers with a message.
bool settingsUnwritten = false;

// Missing settings take their defaults; a list of more than four keeps the first four.
void CompleteSettings() {
    // Filled aside because the old list is still being read. With two stored entries the result is
    // those two, then "Epson" and "5".
    auto complete = std::make_unique<TSettingsList>();
    for (int i = 0; i < SettingCount; ++i) {
        complete->Insert(Settings && i < Settings->Count() ? Settings->At(i)
                                                           : std::string(kDefaults[i]));
    }
    Settings = std::move(complete);
}

void ReadSettingsFile(std::vector<std::string>& messages) {
    TStreamFile file = OpenStreamFile(SettingsFileName, stOpenRead);
    if (!file.Opened()) {
        Settings.reset();
        CompleteSettings();
        // A missing file is an ordinary start with defaults and gives no message. Any other error
        // is reported and remembered for the next save.
        if (!IsMissingFile(file.Error)) {
            settingsUnread = true;
            messages.push_back(std::string(SettingsFileName) + " could not be read (" +
                               file.Reason +
                               "). The settings take their defaults; the file is kept.");
        }
        return;
    }
    Settings = file.Stream->GetAs<TSettingsList>();
    // Has to be worked out before CompleteSettings, after which the count is right whatever was
    // read. A list with too many entries counts as damaged too.
    const bool damaged = !ReadWhole(*file.Stream) || !Settings || Settings->Count() != SettingCount;
    // Closes the file before KeepDamagedAside works on it by name.
    file.Stream.reset();
    CompleteSettings();
    if (damaged) {
        bool kept = false;
        messages.push_back(std::string(SettingsFileName) +
                           " is damaged: missing settings take their defaults." +
                           KeepDamagedAside(SettingsFileName, kept));
    }
}

}  // namespace

std::unique_ptr<TStreamable> TSettingsList::Load(TStream& s) {
    return LoadStringCollection<TSettingsList>(s, 4, 0);
}

std::string_view DefaultSetting(int index) {
    return index >= 0 && index < SettingCount ? kDefaults[index] : std::string_view();
}

// Works before any list has been read, since each index falls back to its own default; an index
// outside the four gives an empty text.
std::string SettingText(int index) {
    if (Settings && index >= 0 && index < Settings->Count())
        return Settings->At(index);
    return std::string(DefaultSetting(index));
}

uint16_t AutoSaveThreshold(std::string_view text) {
    const auto number = ReadNumber(text);
    if (!number || *number < 0)
        return 0;
    // Held to what 16 bits can take: "70000" gives 65535 instead of wrapping to 4464.
    return static_cast<uint16_t>(std::min<int32_t>(*number, UINT16_MAX));
}

void InitSettingsStore() {
    RegisterType({SettingsListStreamType, &TSettingsList::Load});
    settingsUnread = false;
    settingsUnwritten = false;
}

std::vector<std::string> ReadSettings() {
    std::vector<std::string> messages;
    ReadSettingsFile(messages);
    AutoSaveEvery = AutoSaveThreshold(SettingText(AutoSaveSetting));
    return messages;
}

void KeepSettingsUnwritten(bool unwritten) noexcept {
    settingsUnwritten = unwritten;
}

std::string SaveSettings() {
    // Tested before anything touches the disk. The text is not empty, so callers show it just as
    // they would a failed write.
    if (settingsUnwritten)
        return std::string(SettingsFileName) +
               " is not written in a read-only session: the settings are kept for this run.";
    // Must succeed before the write below, which would otherwise replace the only copy of a file
    // that could not be read.
    if (std::string message = KeepUnreadAside(SettingsFileName, settingsUnread); !message.empty())
        return message;
    if (!Settings)
        return {};
    return WriteStoredObject(SettingsFileName, *Settings, "The settings are kept for this run.");
}
