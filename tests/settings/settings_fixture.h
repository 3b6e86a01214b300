#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/file_system.h"
#include "platform/dos/host_io.h"
#include "printers/printer_store.h"
#include "program/commands.h"
#include "settings_store/settings_file.h"
#include "support/app_screen.h"
#include "support/stored_records.h"

// A headless driver that notes how the terminal is handed over and back.
class TRecordingDriver : public THeadlessDriver {
  public:
    bool Suspend() override {
        Calls += "suspend ";
        return SuspendWorks;
    }
    void Resume() override {
        Calls += "resume ";
        CellsAtResume = TScreen::Instance->CellsWritten;
    }
    void Invalidate() override { Calls += "invalidate "; }

    std::string Calls;
    bool SuspendWorks = true;
    uint64_t CellsAtResume = 0;
};

// Writing fails with a full disk while DiskFull is set.
class TFullDiskIo : public dos::HostIo {
  public:
    bool DiskFull = false;
    ssize_t Write(int fd, const void* buffer, size_t size) noexcept override {
        if (DiskFull) {
            errno = ENOSPC;
            return -1;
        }
        return HostIo::Write(fd, buffer, size);
    }
};

// The application with a stand-in for the printer chooser: it makes Chosen the current printer
// and answers the asking line with its name, or does nothing when the user "cancels".
class TSettingsApp : public TDrawingApp {
  public:
    void HandleEvent(TEvent& event) override {
        if (event.What == evCommand && event.Message.Command == cmChoosePrinter) {
            ++ChooserRuns;
            if (ChooserAnswers) {
                CurrentPrinter = Chosen;
                Message(static_cast<TView*>(event.Message.InfoPtr), evBroadcast, cmPrinterChosen,
                        &CurrentPrinter.Name);
            }
            ClearEvent(event);
            return;
        }
        TDrawingApp::HandleEvent(event);
    }

    TPrinterData Chosen;
    bool ChooserAnswers = true;
    int ChooserRuns = 0;
};

// The whole application on a headless screen, a temporary directory as drive C: and the
// current directory, and the settings' globals at known values.
class SettingsTest : public TAppScreenTest<TSettingsApp, TRecordingDriver> {
  protected:
    SettingsTest() {
        fs_->SetIo(&io_);
        CurrentPrinter = StartPrinterData();
        ReportPageLength = 10;
        AutoSaveEvery = 99;
    }
    ~SettingsTest() override {
        Stop();
        fs_->SetIo(nullptr);  // the fixture's io goes before the drive
    }

    void Start() {
        TAppScreenTest::Start();
        App->Chosen.Name = "Laser";
        App->Chosen.LinesPerPage.Set(72);
        AutoSaveEvery = 99;  // loading set it from the stored text
    }
    // Moves from the file type line to the line'th line of the configuration dialog.
    void TabTo(int line) {
        for (int i = 0; i < line; ++i)
            Driver->Key(kbTab);
    }

    void SetSettings(const std::vector<std::string>& texts) {
        Settings = std::make_unique<TSettingsList>(static_cast<int>(texts.size()), 0);
        for (const auto& text : texts)
            Settings->Insert(text);
    }
    std::vector<std::string> StoredSettings() const {
        std::vector<std::string> texts;
        for (int i = 0; Settings && i < Settings->Count(); ++i)
            texts.push_back(Settings->At(i));
        return texts;
    }

    // The words on the shown screen, frames and shades left out, one blank between words: a
    // message wrapped over several rows reads as one text.
    std::string ShownWords() const {
        std::string words;
        for (int y = 0; y < Driver->Flushed().Height(); ++y) {
            for (const char c : ShownRow(y) + " ") {
                const auto code = static_cast<uint8_t>(c);
                const bool blank = c == ' ' || (code >= 0xB0 && code <= 0xDF);
                if (!blank)
                    words += c;
                else if (!words.empty() && words.back() != ' ')
                    words += ' ';
            }
        }
        return words;
    }

    TFullDiskIo io_;
};
