#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_fixture.h"
#include "platform/tv/tv_test_support.h"
#include "settings_store/settings_file.h"
#include "support/drawing_data.h"
#include "support/headless_screen.h"

// What the catalogue told its listener, in order.
enum class TTold { Changed, CountChanged, Replaced, WorkBegins, WorkStep, WorkEnds };
class TRecordingListener : public TCatalogueListener {
  public:
    void Changed() override { Told.push_back(TTold::Changed); }
    void CountChanged() override { Told.push_back(TTold::CountChanged); }
    void Replaced() override { Told.push_back(TTold::Replaced); }
    void WorkBegins() override { Told.push_back(TTold::WorkBegins); }
    void WorkStep() override { Told.push_back(TTold::WorkStep); }
    void WorkEnds() override { Told.push_back(TTold::WorkEnds); }
    int Count(TTold what) const {
        int count = 0;
        for (const TTold told : Told)
            count += told == what;
        return count;
    }
    std::vector<TTold> Told;
};

// A catalogue on a temporary drive C: (the current directory is C:\) and a program on a
// headless screen to run the catalogue's dialogs. What the catalogue tells is recorded.
class CatalogueScreenTest : public CatalogueTest, protected THeadlessScreen<> {
  protected:
    CatalogueScreenTest() {
        App = std::make_unique<TTestApp>();
        App->Init();
        App->DrawView();
        TheCatalogue().SetListener(&Listener);
        Load();
    }
    ~CatalogueScreenTest() override {
        TheCatalogue().SetListener(nullptr);
        App.reset();
        Screen.reset();
    }

    // Puts a driver that keeps every screen in place of the plain one.
    TShotDriver& RecordScreens() {
        App.reset();
        TShotDriver& kept = NewScreen<TShotDriver>();
        App = std::make_unique<TTestApp>();
        App->Init();
        App->DrawView();
        return kept;
    }
    // Reads the catalogue and the settings as the program does at start.
    void Load() {
        const TLoadReport report = LoadAtStart();
        EXPECT_TRUE(report.Messages.empty());
    }
    // Writes what changed and starts again, as leaving and starting the program does.
    void Restart() {
        EXPECT_EQ(SaveAndClose(), "");
        Renew();
        InitSettingsStore();
        TheCatalogue().SetListener(&Listener);
        Load();
    }
    void SetPattern(const std::string& pattern) { Settings->AtPut(FileTypeSetting, pattern); }

    // A drawing file of size bytes, stamped with a date at noon local time.
    void MakeDrawingFile(const std::string& name, size_t size, int year = 1993, int month = 3,
                         int day = 5) const {
        WriteHostFile(name, std::string(size, 'x'));
        Stamp(name, year, month, day);
    }
    void Stamp(const std::string& name, int year, int month, int day) const {
        std::tm tm{};
        tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = 12;
        tm.tm_isdst = -1;
        const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, HostPath(name).c_str(), times, 0), 0);
    }

    // Puts a record for the DOS path into the catalogue, as a confirmed dialog would.
    TDrawing* Catalogue(const std::string& path, const std::string& client = "") {
        auto drawing = std::make_unique<TDrawing>(DrawingData(client), path);
        TDrawing* kept = drawing.get();
        TheCatalogue().AddNames(*drawing);
        EXPECT_EQ(Drawings()->Insert(std::move(drawing)), CollectionResult::Ok) << path;
        return kept;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        Drawings()->ForEach([&](const TDrawing& d) { names.emplace_back(d.Name()); });
        return names;
    }
    static std::vector<std::string> Texts(const TStringCollection& list) {
        std::vector<std::string> texts;
        list.ForEach([&](const std::string& t) { texts.push_back(t); });
        return texts;
    }

    int Told(TTold what) const { return Listener.Count(what); }

    TRecordingListener Listener;
    std::unique_ptr<TTestApp> App;
};
