#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog_file.h"
#include "platform/dos/faulty_io.h"
#include "platform/dos/file_system.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"

// The whole application on a headless screen, with a temporary directory as drive C: and the
// current directory.
class AppTest : public ::testing::Test {
  protected:
    AppTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-app-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        dos::DriveMap drives;
        drives['C' - 'A'] = root_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C', &Io);
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
        auto driver = std::make_unique<THeadlessDriver>();
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
        InitCatalogUnit();
    }
    ~AppTest() override {
        if (App) {
            App->Done();
            App.reset();
        }
        Screen.reset();
        scope_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    void Start() {
        App = std::make_unique<TDrawingApp>();
        App->Idle();
    }
    void Run() { App->Run(); }

    std::string Row(int y) const { return ScreenRow(Screen->Buffer(), y); }
    std::string Text(int x, int y, int w) const { return ScreenRowPart(Screen->Buffer(), y, x, w); }
    // Whether the screen as last shown (while a modal box waited) holds the text.
    bool Shown(const std::string& text) const { return ScreenContains(Driver->Flushed(), text); }
    std::filesystem::path HostPath(const std::string& name) const { return root_ / name; }
    void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(HostPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    THeadlessDriver* Driver = nullptr;  // owned by Screen
    std::unique_ptr<TScreen> Screen;
    std::unique_ptr<TDrawingApp> App;
    std::filesystem::path root_;
    FaultyIo Io;  // lets a test make a host call fail
    std::unique_ptr<dos::FileSystem> fs_;
    std::unique_ptr<dos::InstanceScope> scope_;
};
