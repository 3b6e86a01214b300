#include <memory>

#include "catalog/catalog.h"
#include "catalog/catalog_file.h"
#include "catalog/drawing.h"
#include "fuzz_entries.h"
#include "platform/tv/objstream.h"
#include "scratch_drive.h"

namespace fuzz {

namespace {

// Noon, so that the dates come out alike in every time zone.
constexpr std::time_t kMarch1993 = 731332800;    // 05/03/93
constexpr std::time_t kJanuary2001 = 978868800;  // 07/01/01

std::vector<uint8_t> Stored(const TStreamable& object) {
    auto device = std::make_unique<TMemoryDevice>();
    const TMemoryDevice* memory = device.get();  // lifetime: owned by the stream below
    TBufStream stream(std::move(device));
    stream.Put(&object);
    stream.Close();
    return memory->Bytes();
}

TDrawingData DataOf(std::string_view client, std::string_view product, std::string_view salesman,
                    std::string_view comments, uint16_t kind) {
    TDrawingData data;
    data.Client.Assign(client);
    data.Product.Assign(product);
    data.Salesman.Assign(salesman);
    data.Comments.Assign(comments);
    data.Kind = kind;
    return data;
}

void Add(TDrawingCollection& catalogue, const TDrawingData& data, std::string_view path) {
    catalogue.Insert(std::make_unique<TDrawing>(data, path));
}

std::vector<TSeed> CatalogueSeeds() {
    TScratchDrive drive;
    const std::vector<uint8_t> body(1234, 'x');
    drive.Write("DWG/PLAN.DWG", body, kMarch1993);
    drive.Write("ROOT.DWG", std::vector<uint8_t>(77, 'r'), kJanuary2001);
    drive.Write("DWG/BLOCKS/BOLT.DWG", std::vector<uint8_t>(5, 'b'), kJanuary2001);
    dos::InstanceScope scope(drive.Fs());
    InitCatalogUnit();

    std::vector<TSeed> seeds;
    seeds.push_back({"empty.dat", Stored(TDrawingCollection(100, 100))});

    TDrawingCollection one(100, 100);
    Add(one, TDrawingData{}, "C:\\DWG\\GONE.DWG");
    seeds.push_back({"one-missing-file.dat", Stored(one)});

    TDrawingCollection several(100, 100);
    Add(several, DataOf("ACME", "Pump", "Smith", "first issue", TDrawing::KindDrawing),
        "C:\\DWG\\PLAN.DWG");
    Add(several, DataOf("Zed", "", "", "", TDrawing::KindDrawing), "C:\\ROOT.DWG");
    Add(several, DataOf("ACME", "Bolt M8", "Jones", "", TDrawing::KindBlock),
        "C:\\DWG\\BLOCKS\\BOLT.DWG");
    Add(several,
        DataOf(std::string(25, 'C'), std::string(25, 'P'), std::string(25, 'S'),
               std::string(40, 'M'), TDrawing::KindDrawing),
        "C:\\DWG\\LONGEST.DWG");
    Add(several, DataOf("Caf\x82 M\x81ller", "\xB0\xB1\xB2", "acme", "", TDrawing::KindDrawing),
        "C:\\DWG\\CP437.DWG");
    seeds.push_back({"several.dat", Stored(several)});

    TDrawingCollection odd(7, 3);
    Add(odd, DataOf("x", "", "", "", TDrawing::KindBlock), "C:\\B.DWG");
    Add(odd, DataOf("y", "", "", "", TDrawing::KindDrawing), "C:\\A.DWG");
    seeds.push_back({"other-limit-and-delta.dat", Stored(odd)});
    return seeds;
}

std::vector<TSeed> SettingsSeeds() {
    std::vector<TSeed> seeds;
    TSettingsList defaults;
    for (int i = 0; i < SettingCount; ++i)
        defaults.Insert(std::string(DefaultSetting(i)));
    seeds.push_back({"defaults.cfg", Stored(defaults)});

    TSettingsList custom;
    for (const std::string& text : {std::string("*.DXF"), "d:\\cad\\" + std::string(33, 'p'),
                                    std::string(), std::string("0")})
        custom.Insert(text);
    seeds.push_back({"custom.cfg", Stored(custom)});
    return seeds;
}

}  // namespace

std::vector<TSeed> SeedsOf(std::string_view target) {
    if (target == "catalogue_reader")
        return CatalogueSeeds();
    if (target == "settings_reader")
        return SettingsSeeds();
    if (target == "catalogue_load") {
        std::vector<TSeed> seeds = CatalogueSeeds();
        for (TSeed& seed : SettingsSeeds())
            seeds.push_back(std::move(seed));
        return seeds;
    }
    return {};
}

}  // namespace fuzz
