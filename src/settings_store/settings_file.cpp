#include "settings_store/settings_file.h"

#include <algorithm>
#include <optional>

#include "platform/dos/file_identity.h"
#include "platform/tv/collection_stream.h"
#include "storage/save_lock.h"
#include "storage/stored_object.h"
#include "storage/stream_file.h"
#include "text/number_text.h"

std::unique_ptr<TSettingsList> Settings;
uint16_t AutoSaveEvery = 0;
int16_t ReportPageLength = 64;

namespace {

constexpr std::string_view kDefaults[SettingCount] = {"*.dwg", "c:\\acad.bat", "Epson", "5"};
// A setting is a length byte and up to 255 characters; a list holds no more than a count names.
constexpr int64_t kSettingsFileMaxBytes = StoredListMaxBytes(256);

// The file was there at start but could not be read: it is copied aside before a save.
bool settingsUnread = false;
// A session that may only look keeps its settings for the run.
bool settingsUnwritten = false;
// The four texts as the file held them when read or last written: a save keeps what another
// session has saved since wherever this one left a setting as it was.
std::vector<std::string> settingsBase;
// The file as it was then, so that an unchanged one is not read again.
std::optional<dos::FileIdentity> settingsSeen;

void NoteSettingsSeen() {
    dos::FileIdentity identity;
    if (dos::IdentifyFile(SettingsFileName, identity) == dos::Error::None)
        settingsSeen = identity;
    else
        settingsSeen.reset();
}

bool ChangedSinceSeen() {
    dos::FileIdentity now;
    if (dos::IdentifyFile(SettingsFileName, now) != dos::Error::None || !now.Exists)
        return false;
    return !settingsSeen || !dos::SameFile(*settingsSeen, now);
}

std::vector<std::string> SettingTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < SettingCount; ++i)
        texts.push_back(SettingText(i));
    return texts;
}

// The four settings the file holds now; none when it is not there or not whole.
std::optional<std::vector<std::string>> SettingsOnDisk() {
    TStreamFile file = OpenStoredFile(SettingsFileName, stOpenRead, kSettingsFileMaxBytes);
    if (!file.Opened())
        return std::nullopt;
    const auto list = file.Stream->GetAs<TSettingsList>();
    if (!ReadWhole(*file.Stream) || !list || list->Count() != SettingCount)
        return std::nullopt;
    std::vector<std::string> texts;
    for (int i = 0; i < SettingCount; ++i)
        texts.push_back(list->At(i));
    return texts;
}

void TakeOthersChanges() {
    if (!ChangedSinceSeen())
        return;
    const auto onDisk = SettingsOnDisk();
    if (!onDisk || *onDisk == settingsBase || settingsBase.size() != SettingCount)
        return;
    auto merged = std::make_unique<TSettingsList>();
    for (int i = 0; i < SettingCount; ++i) {
        const size_t at = static_cast<size_t>(i);
        std::string mine = SettingText(i);
        merged->Insert(mine == settingsBase[at] ? (*onDisk)[at] : std::move(mine));
    }
    Settings = std::move(merged);
    AutoSaveEvery = AutoSaveThreshold(SettingText(AutoSaveSetting));
}

// Missing settings take their defaults; a list of more than four keeps the first four.
void CompleteSettings() {
    auto complete = std::make_unique<TSettingsList>();
    for (int i = 0; i < SettingCount; ++i) {
        complete->Insert(Settings && i < Settings->Count() ? Settings->At(i)
                                                           : std::string(kDefaults[i]));
    }
    Settings = std::move(complete);
}

void ReadSettingsFile(std::vector<std::string>& messages) {
    TStreamFile file = OpenStoredFile(SettingsFileName, stOpenRead, kSettingsFileMaxBytes);
    if (!file.Opened()) {
        Settings.reset();
        CompleteSettings();
        settingsBase = SettingTexts();
        NoteSettingsSeen();
        if (!IsMissingFile(file.Error)) {
            settingsUnread = true;
            messages.push_back(std::string(SettingsFileName) + " could not be read (" +
                               file.Reason +
                               "). The settings take their defaults; the file is kept.");
        }
        return;
    }
    Settings = file.Stream->GetAs<TSettingsList>();
    const bool damaged = !ReadWhole(*file.Stream) || !Settings || Settings->Count() != SettingCount;
    file.Stream.reset();
    CompleteSettings();
    settingsBase = SettingTexts();
    NoteSettingsSeen();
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

std::string SettingText(int index) {
    if (Settings && index >= 0 && index < Settings->Count())
        return Settings->At(index);
    return std::string(DefaultSetting(index));
}

uint16_t AutoSaveThreshold(std::string_view text) {
    const auto number = ReadNumber(text);
    if (!number || *number < 0)
        return 0;
    return static_cast<uint16_t>(std::min<int32_t>(*number, UINT16_MAX));
}

void InitSettingsStore() {
    RegisterType({SettingsListStreamType, &TSettingsList::Load});
    settingsUnread = false;
    settingsUnwritten = false;
    settingsBase.clear();
    settingsSeen.reset();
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
    if (settingsUnwritten)
        return std::string(SettingsFileName) +
               " is not written in a read-only session: the settings are kept for this run.";
    if (std::string message = KeepUnreadAside(SettingsFileName, settingsUnread); !message.empty())
        return message;
    if (!Settings)
        return {};
    // From the look at what another session saved to the rename, no other VESK saves the file.
    const TSaveLock saveLock(SettingsFileName);
    if (!saveLock.Failure().empty())
        return saveLock.Failure() + " The settings are kept for this run.";
    TakeOthersChanges();
    std::string failure =
        WriteStoredObject(SettingsFileName, *Settings, "The settings are kept for this run.");
    if (failure.empty()) {
        settingsBase = SettingTexts();
        NoteSettingsSeen();
    }
    return failure;
}
