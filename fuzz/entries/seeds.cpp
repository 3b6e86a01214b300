/*
 * Builds the sample inputs of the fuzz targets and hands them out by target name through SeedsOf.
 * Catalogues, settings and printer lists are filled as collections and turned into bytes by
 * StoredBytes, so they follow the format of the program's own storing code; slides, previews and
 * properties are put together by test builders. Targets that read the same format share a set. The
 * catalogue seeds need a scratch drive in place, and the printer seeds need their types
 * registered, before the first object is made.
 */
#include <memory>
#include <stdexcept>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/drawing.h"
#include "fuzz_entries.h"
#include "platform/tv/objstream.h"
#include "platform/vga/encoders.h"
#include "previews/preview_support.h"
#include "printers/printer_def.h"
#include "printers/printer_store.h"
#include "properties/property_support.h"
#include "scratch_drive.h"
#include "settings_store/settings_file.h"
#include "slides/screen_fixture.h"
#include "support/catalogue_access.h"
#include "support/drawing_data.h"
#include "support/printer_data.h"
#include "support/stored_bytes.h"

namespace fuzz {

namespace {

// Noon, so that the dates come out alike in every time zone.
constexpr std::time_t kMarch1993 = 731332800;    // 05/03/93
constexpr std::time_t kJanuary2001 = 978868800;  // 07/01/01

void Add(TDrawingCollection& catalogue, const TDrawingData& data, std::string_view path) {
    catalogue.Insert(std::make_unique<TDrawing>(data, path));
}

std::vector<TSeed> CatalogueSeeds() {
    TScratchDrive drive;
    const std::vector<uint8_t> body(1234, 'x');
    // The files are written before any drawing is made, with distinct sizes (1234, 77 and 5 bytes)
    // and fixed stamps instead of the current time, so the seeds do not change from run to run.
    drive.Write("DWG/PLAN.DWG", body, kMarch1993);
    drive.Write("ROOT.DWG", std::vector<uint8_t>(77, 'r'), kJanuary2001);
    drive.Write("DWG/BLOCKS/BOLT.DWG", std::vector<uint8_t>(5, 'b'), kJanuary2001);
    // The scope has to outlive every drawing made below, because their C: paths are meant for this
    // drive.
    dos::InstanceScope scope(drive.Fs());
    const TTestCatalogue catalogue;

    std::vector<TSeed> seeds;
    seeds.push_back({"empty.dat", StoredBytes(TDrawingCollection(100, 100))});

    TDrawingCollection one(100, 100);
    // GONE.DWG is not among the files written above, so this record names a file the drive does
    // not have.
    Add(one, TDrawingData{}, "C:\\DWG\\GONE.DWG");
    seeds.push_back({"one-missing-file.dat", StoredBytes(one)});

    // Three of the five records name files on the drive; LONGEST.DWG and CP437.DWG do not exist
    // there, which mixes found and missing files in one list.
    TDrawingCollection several(100, 100);
    Add(several, DrawingData("ACME", "Pump", "Smith", "first issue", TDrawing::KindDrawing),
        "C:\\DWG\\PLAN.DWG");
    Add(several, DrawingData("Zed", "", "", "", TDrawing::KindDrawing), "C:\\ROOT.DWG");
    Add(several, DrawingData("ACME", "Bolt M8", "Jones", "", TDrawing::KindBlock),
        "C:\\DWG\\BLOCKS\\BOLT.DWG");
    // Three texts of 25 characters and one of 40 make this the record with the longest fields of
    // the set.
    Add(several,
        DrawingData(std::string(25, 'C'), std::string(25, 'P'), std::string(25, 'S'),
                    std::string(40, 'M'), TDrawing::KindDrawing),
        "C:\\DWG\\LONGEST.DWG");
    // The bytes are CP437: 0x82 is an accented e, 0x81 a u with umlaut, and 0xB0 to 0xB2 are
    // shading blocks. "acme" repeats an earlier text in other case.
    Add(several,
        DrawingData("Caf\x82 M\x81ller", "\xB0\xB1\xB2", "acme", "", TDrawing::KindDrawing),
        "C:\\DWG\\CP437.DWG");
    seeds.push_back({"several.dat", StoredBytes(several)});

    // The other lists use 100 and 100; 7 and 3 make sure that a reader takes both numbers from the
    // stream. B.DWG goes in before A.DWG.
    TDrawingCollection odd(7, 3);
    Add(odd, DrawingData("x", "", "", "", TDrawing::KindBlock), "C:\\B.DWG");
    Add(odd, DrawingData("y", "", "", "", TDrawing::KindDrawing), "C:\\A.DWG");
    seeds.push_back({"other-limit-and-delta.dat", StoredBytes(odd)});
    return seeds;
}

std::vector<TSeed> SettingsSeeds() {
    // The store is set up before any settings list is made or stored.
    InitSettingsStore();
    std::vector<TSeed> seeds;
    TSettingsList defaults;
    for (int i = 0; i < SettingCount; ++i)
        defaults.Insert(std::string(DefaultSetting(i)));
    seeds.push_back({"defaults.cfg", StoredBytes(defaults)});

    TSettingsList custom;
    // The second text is 7 + 33 = 40 characters long, and the list has four entries whatever
    // SettingCount is.
    for (const std::string& text : {std::string("*.DXF"), "d:\\cad\\" + std::string(33, 'p'),
                                    std::string(), std::string("0")})
        custom.Insert(text);
    seeds.push_back({"custom.cfg", StoredBytes(custom)});
    return seeds;
}

// Each name of a seed's list is one the list does not hold yet.
void Define(TPrinterCollection& list, const TPrinterData& data) {
    // A refused definition would leave the seed silently short of an entry, so any answer but Ok
    // stops the making of seeds.
    if (list.Add(data) != PrinterEditResult::Ok)
        throw std::logic_error("a seed defines a printer twice");
}

std::vector<TSeed> PrinterSeeds() {
    RegisterPrinterTypes();
    std::vector<TSeed> seeds;
    seeds.push_back({"empty.dat", StoredBytes(TPrinterCollection())});

    TPrinterCollection epson;
    Define(epson, PrinterData("Epson", "1B40", "0F", "0C", 66));
    seeds.push_back({"epson.dat", StoredBytes(epson)});

    TPrinterCollection several;
    // The control texts vary on purpose: lower-case digits, blanks between pairs, an odd number of
    // digits ("1B4"), letters that are no hex digits ("zz1G") and none at all. Lines per page
    // include 0 and 255, the two ends of an unsigned byte.
    Define(several, PrinterData("Laser", "1B45", "", "0c", 60));
    Define(several, PrinterData("Ep", "", "", "", 0));
    Define(several, PrinterData("IBM", "1b 40", "0F", "0C 0D", 255));
    Define(several, PrinterData(std::string(20, 'N'), std::string(20, 'A'), std::string(20, 'b'),
                                "zz1G", 72));
    Define(several, PrinterData("Caf\x82 \xB0\xB1", "1B4", "X", "0c0c0c0c0c0c0c0c0c0c", 64));
    Define(several, PrinterData("epson", "1B40", "0F", "0C", 66));
    seeds.push_back({"several.dat", StoredBytes(several)});

    // A limit of 3 and a delta of 1 differ from the default list, and "B" is added before "A", so
    // the list has to put them in order itself.
    TPrinterCollection odd(3, 1);
    Define(odd, PrinterData("B", "0D", "", "", 1));
    Define(odd, PrinterData("A", "", "", "", 2));
    seeds.push_back({"other-limit-and-delta.dat", StoredBytes(odd)});
    return seeds;
}

std::vector<uint8_t> BytesOf(const std::string& text) {
    // The braces choose the range constructor, as string iterators do not convert to uint8_t. The
    // copy runs to the string's size, so zero bytes inside the text are kept.
    return {text.begin(), text.end()};
}

std::vector<TSeed> SlideSeeds() {
    using slides_test::SlideBuilder;
    std::vector<TSeed> seeds;
    seeds.push_back({"empty.sld", BytesOf(SlideBuilder().End().Bytes())});
    seeds.push_back({"every-record.sld", BytesOf(SlideBuilder()
                                                     .Colour(7)
                                                     .Vector(0, 0, 1279, 940)
                                                     .OffsetVector(10, -10, 120, 5)
                                                     .CommonEndpoint(-128, 127)
                                                     .Fill(100, 100)
                                                     .Colour(255)
                                                     .Vector(1279, 0, 0, 940)
                                                     .CommonEndpoint(5, 5)
                                                     .End()
                                                     .Bytes())});
    // The first vector spans the whole signed 16-bit range, where a difference of ends reaches
    // 65535 and no longer fits 16 signed bits. The next ones pass just beyond the edges, and one
    // runs wholly to the right at x = 2000.
    seeds.push_back({"off-the-screen.sld", BytesOf(SlideBuilder()
                                                       .Vector(-32768, -32768, 32767, 32767)
                                                       .Vector(-2, 941, 1281, -1)
                                                       .Vector(2000, 100, 2000, 800)
                                                       .OffsetVector(127, 127, -128, -128)
                                                       .End()
                                                       .Bytes())});
    // This slide stops after a complete record, and the next one after the header, so a reader
    // must cope with the bytes running out where a record or the end is due.
    seeds.push_back(
        {"no-end-record.sld", BytesOf(SlideBuilder().Vector(10, 10, 600, 400).Colour(1).Bytes())});
    seeds.push_back({"header-only.sld", BytesOf(SlideBuilder().Bytes())});
    seeds.push_back({"level-one.sld", BytesOf(SlideBuilder(1).Vector(0, 0, 9, 9).End().Bytes())});
    return seeds;
}

// Drawing heads with every kind of picture, and pictures alone, small enough to be cut at every
// byte by the replay.
std::vector<TSeed> PreviewSeeds() {
    using previews_test::Bmp24;
    using previews_test::DwgHead;
    using previews_test::DxfThumbnail;
    using previews_test::Telling;
    std::vector<TSeed> seeds;
    const std::string bmp = Bmp24(Telling(5, 3));
    // The flag makes the rows run from the top down, the other order a bitmap may have.
    const std::string topDown = Bmp24(Telling(3, 2), true);
    const std::string png = vga::EncodePng(Telling(4, 2));
    // The picture follows an entry of 80 zero bytes, so the reader has to go past the first entry
    // to reach it.
    seeds.push_back({"bmp.dwg", BytesOf(DwgHead({{1, std::string(80, '\0')}, {2, bmp}}))});
    seeds.push_back(
        {"png-and-bmp.dwg", BytesOf(DwgHead({{2, topDown}, {6, png}}, "AC1032", 0x58))});
    seeds.push_back({"wmf-only.dwg", BytesOf(DwgHead({{3, std::string(40, 'W')}}, "AC1015"))});
    // The thumbnail is given the bitmap's true size, and the text after it closes the .dxf with
    // its usual EOF group.
    const std::string dxf = DxfThumbnail(bmp, bmp.size()) + "  0\nEOF\n";
    seeds.push_back({"thumbnail.dxf", BytesOf(dxf)});
    seeds.push_back({"picture.bmp", BytesOf(bmp)});
    seeds.push_back({"picture.png", BytesOf(png)});
    return seeds;
}

// Drawings with properties in each place the reader looks: summaries of 2004 and 2018 (stored,
// compressed, in pages) and a .dxf's record and header.
std::vector<TSeed> PropertySeeds() {
    using namespace properties_test;
    Summary summary;
    summary.Title = "Pump P-101";
    summary.Subject = "Cooling water";
    summary.LastSavedBy = "jsmith";
    summary.Custom = {{"Client", "ACME"}, {"Product", "PUMP"}};
    // The copy is taken once all fields are set, so the two summaries differ in the title alone,
    // which holds two-byte and three-byte UTF-8 characters.
    Summary wide = summary;
    wide.Title = "\xC3\x96lpumpe \xE6\xB3\xB5";
    std::vector<TSeed> seeds;
    seeds.push_back({"summary-2004.dwg", BytesOf(MakeDwg(summary).Bytes)});
    seeds.push_back({"summary-2018-compressed.dwg",
                     BytesOf(MakeDwg(wide, {.Version = "AC1032", .CompressSummary = true}).Bytes)});
    seeds.push_back(
        {"summary-in-pages.dwg",
         BytesOf(MakeDwg(summary, {.CompressSummary = true, .SummaryPages = 2}).Bytes)});
    DxfDrawing dxf;
    // One title mixes two spellings: 0xFC is a raw code page byte, a u with umlaut in
    // Windows-1252, while \U+20AC is the .dxf escape for the euro sign.
    dxf.Title = "K\xFChlwasser \\U+20AC";
    dxf.Author = "J. Smith";
    dxf.RecordCustom = {"Client=ACME", "Salesman=Bob"};
    dxf.Entities.clear();
    seeds.push_back({"dwgprops.dxf", BytesOf(MakeDxf(dxf))});
    DxfDrawing header;
    header.Release = "AC1032";
    // With the record switched off, the properties can come only from the header variables. Each
    // custom tag is directly followed by its value, here a euro sign written as UTF-8.
    header.Record = false;
    header.Entities.clear();
    header.HeaderVariables = {{"$LASTSAVEDBY", "anna"},
                              {"$CUSTOMPROPERTYTAG", "Comments"},
                              {"$CUSTOMPROPERTY", "\xE2\x82\xAC 5"}};
    seeds.push_back({"header-properties.dxf", BytesOf(MakeDxf(header))});
    return seeds;
}

}  // namespace

std::vector<TSeed> SeedsOf(std::string_view target) {
    if (target == "catalogue_reader")
        return CatalogueSeeds();
    if (target == "settings_reader")
        return SettingsSeeds();
    if (target == "catalogue_load") {
        // This target's input serves as both the catalogue and the settings file, so it gets the
        // seeds of both formats; each one is whole for one of the files and foreign to the other.
        std::vector<TSeed> seeds = CatalogueSeeds();
        for (TSeed& seed : SettingsSeeds())
            seeds.push_back(std::move(seed));
        return seeds;
    }
    if (target == "printers_reader" || target == "printers_load")
        return PrinterSeeds();
    if (target == "slide_reader" || target == "slide_render")
        return SlideSeeds();
    if (target == "preview_reader")
        return PreviewSeeds();
    if (target == "properties_reader")
        return PropertySeeds();
    return {};
}

}  // namespace fuzz
