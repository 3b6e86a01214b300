#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_app.h"
#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "platform/dos/file_system.h"
#include "platform/tv/headless_driver.h"
#include "platform/tv/screen.h"

// One record of a catalogue file as the test lays it out.
struct TStoredDrawing {
    uint16_t Number = 1;
    std::string Name = "A.DWG";
    std::string Dir = "C:";
    int32_t Size = 0;
    std::string Created;  // "" or "dd/mm/yy"
    std::string Updated;
    std::string Client = " ";
    std::string Product = " ";
    std::string Salesman = " ";
    std::string Comments = " ";
    uint16_t Kind = 0;
};

// The bytes of a "vesk.dat" holding the records in the order given (callers give them sorted).
inline std::vector<uint8_t> CatalogueBytes(const std::vector<TStoredDrawing>& records) {
    std::vector<uint8_t> b;
    auto word = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    auto text = [&](const std::string& s) {
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    auto date = [&](const std::string& s) {
        b.push_back(static_cast<uint8_t>(s.size()));
        for (size_t i = 0; i < 8; ++i)
            b.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    };
    const auto count = static_cast<uint32_t>(records.size());
    word(101), word(count), word(count < 100 ? 100 : count), word(100);
    for (const auto& r : records) {
        word(100), word(r.Number);
        text(r.Name), text(r.Dir);
        const auto size = static_cast<uint32_t>(r.Size);
        word(size & 0xFFFF), word(size >> 16);
        date(r.Created), date(r.Updated);
        text(r.Client), text(r.Product), text(r.Salesman), text(r.Comments);
        word(r.Kind);
    }
    b.push_back(0);
    return b;
}

// A headless driver that keeps every screen it shows, so a test can look back at each dialog.
class TShotDriver : public THeadlessDriver {
  public:
    using THeadlessDriver::THeadlessDriver;
    void Flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override {
        THeadlessDriver::Flush(screen, cursor, cursorVisible);
        Shots.push_back(ScreenDump(screen));
    }
    std::vector<std::vector<std::string>> Shots;
};

// The whole application on a headless screen of any size, a temporary directory as drive C:
// and the current directory.
class LimitsTest : public ::testing::Test {
  protected:
    LimitsTest() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesk-limits-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        dos::DriveMap drives;
        drives['C' - 'A'] = root_.string();
        fs_ = std::make_unique<dos::FileSystem>(drives, 'C');
        scope_ = std::make_unique<dos::InstanceScope>(*fs_);
        InitCatalogUnit();
    }
    ~LimitsTest() override {
        Stop();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // A screen of the size given; call before Start.
    void UseScreen(int width = 80, int height = 25) {
        auto driver = std::make_unique<TShotDriver>(width, height);
        Driver = driver.get();
        Screen = std::make_unique<TScreen>(std::move(driver));
    }
    void Start() {
        if (!Screen)
            UseScreen();
        App = std::make_unique<TDrawingApp>();
        App->Idle();
    }
    // Leaves the program as it does at its end (the catalogue saved when it changed).
    void Stop() {
        if (App) {
            App->Done();
            App.reset();
        }
        Screen.reset();
        Driver = nullptr;
    }
    void Command(uint16_t command) { Message(App.get(), evCommand, command, nullptr); }

    std::filesystem::path HostPath(const std::string& name) const { return root_ / name; }
    void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(HostPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void WriteHostText(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(HostPath(name).parent_path());
        std::ofstream(HostPath(name), std::ios::binary) << text;
    }
    std::string HostText(const std::string& name) const {
        std::ifstream in(HostPath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The screens shown so far: whether one holds the text, and the last one that does.
    bool AnyShotHolds(const std::string& text) const { return LastShotHolding(text) >= 0; }
    int LastShotHolding(const std::string& text) const {
        for (int i = static_cast<int>(Driver->Shots.size()) - 1; i >= 0; --i)
            for (const auto& row : Driver->Shots[static_cast<size_t>(i)])
                if (row.find(text) != std::string::npos)
                    return i;
        return -1;
    }
    std::string ShotDump(int i) const {
        std::string out;
        if (i >= 0 && i < static_cast<int>(Driver->Shots.size()))
            for (const auto& row : Driver->Shots[static_cast<size_t>(i)])
                out += row + "\n";
        return out;
    }
    std::string LastShot() const { return ShotDump(static_cast<int>(Driver->Shots.size()) - 1); }
    std::string Row(int y) const { return ScreenRow(Screen->Buffer(), y); }

    std::filesystem::path root_;
    std::unique_ptr<dos::FileSystem> fs_;
    std::unique_ptr<dos::InstanceScope> scope_;
    TShotDriver* Driver = nullptr;  // owned by Screen
    std::unique_ptr<TScreen> Screen;
    std::unique_ptr<TDrawingApp> App;
};
