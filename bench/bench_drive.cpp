/*
 * Sets up what the benchmarks stand on and measure against: a temporary directory mounted as drive
 * C:, generated catalogue files, and plain stdio and read(2) routines. Constructing a TBenchDrive
 * puts process-wide state in place, namely the file system scope, the settings store and an empty
 * catalogue, and its destructor takes this down before deleting the directory. A benchmark usually
 * passes the bytes from MakeCatalogueImage to WriteHostFile, then lets the program load them or
 * gives HostPath to a plain reader. Since the catalogue and Settings are shared by the process,
 * ResetCatalogue has to run between two loads that are to start alike.
 */
#include "bench_drive.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <stdexcept>

#include "catalogue/catalogue_file.h"
#include "settings_store/settings_file.h"
#include "support/catalogue_access.h"
#include "support/stored_records.h"

// ---- the drive

TBenchDrive::TBenchDrive() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-bench-XXXXXX").string();
    // mkdtemp creates the directory and overwrites the six X in place, so pattern holds the real
    // path only after this call.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary directory");
    root_ = pattern;
    dos::DriveMap drives;
    drives['C' - 'A'] = root_.string();
    fs_ = std::make_unique<dos::FileSystem>(drives, 'C');
    // The scope refers to the file system, so it is made second; the settings store and the
    // catalogue are set up once the scope is in force.
    scope_ = std::make_unique<dos::InstanceScope>(*fs_);
    InitSettingsStore();
    ResetCatalogue();
}

TBenchDrive::~TBenchDrive() {
    // Cleared first, so the reset runs without a listener and none stays set after the drive is
    // gone.
    TheCatalogue().SetListener(nullptr);
    ResetCatalogue();
    // The scope ends while its directory still exists; the file system object itself goes later,
    // with the other members.
    scope_.reset();
    std::error_code ignored;
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor, which would end the process.
    std::filesystem::remove_all(root_, ignored);
}

void TBenchDrive::WriteHostFile(std::string_view name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(root_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> TBenchDrive::ReadHostFile(std::string_view name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TBenchDrive::SkipSync(bool skip) noexcept {
    // noSync_ is declared before fs_ and so is destroyed after it; the file system never outlives
    // the object it points to.
    fs_->SetIo(skip ? static_cast<dos::HostIo*>(&noSync_) : &dos::SystemHostIo());
}

void ResetCatalogue() {
    TheCatalogue().Close();
    Settings.reset();
    TheCatalogue().ForgetChanges();
    TheCatalogue().SetLastNumber(0);
}

// ---- catalogue images

namespace {

constexpr std::string_view kWords[] = {
    "ACME",    "NORTH",   "HARBOUR", "KESTREL", "MERIDIAN", "ORCHARD", "SUMMIT",  "TALBOT",
    "WEST",    "BRIDGE",  "STEEL",   "WORKS",   "PUMP",     "VALVE",   "HOUSING", "BRACKET",
    "FLANGE",  "SHAFT",   "COVER",   "PLATE",   "GEARBOX",  "FRAME",   "MOUNT",   "DETAIL",
    "REVISED", "CHECKED", "ISSUE",   "FOR",     "TENDER",   "SITE",    "LEVEL",   "SECTION"};
constexpr std::string_view kFirstNames[] = {"JOHN",  "MARGARET",  "PETER",   "SUSAN",
                                            "DAVID", "ELIZABETH", "RICHARD", "ANNE"};
constexpr std::string_view kLastNames[] = {"SMITH",  "THOMPSON", "WALKER",
                                           "HUGHES", "EVANS",    "ROBERTSON"};

// A text of shortest to longest characters of words.
std::string WordText(std::mt19937& rng, size_t shortest = 10, size_t longest = 25) {
    // The length is drawn before the words, and the text comes out at exactly that length.
    const size_t length = std::uniform_int_distribution<size_t>(shortest, longest)(rng);
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    std::string text(kWords[word(rng)]);
    while (text.size() < length) {
        text += ' ';
        text += kWords[word(rng)];
    }
    // The last word is cut to fit: for length 10, NORTH and VALVE give "NORTH VALV".
    text.resize(length);
    // A cut just after a word leaves a blank at the end, which becomes an S: for length 11, "NORTH
    // PUMP " turns into "NORTH PUMPS". The text therefore never ends in a blank and keeps its
    // length.
    while (text.back() == ' ')
        text.back() = 'S';
    return text;
}

std::vector<std::string> WordTexts(std::mt19937& rng, int count, TRecordSize size) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(size == TRecordSize::Full ? WordText(rng) : WordText(rng, 5, 12));
    return texts;
}

// Pairs 8 first names with 6 last names, 48 in all. Short records keep only the initial, as in "J
// SMITH"; the initials differ from each other, so the 48 names stay distinct.
std::vector<std::string> PersonNames(TRecordSize size) {
    std::vector<std::string> names;
    for (auto first : kFirstNames) {
        for (auto last : kLastNames) {
            const std::string given =
                size == TRecordSize::Full ? std::string(first) : std::string(first.substr(0, 1));
            names.push_back(given + " " + std::string(last));
        }
    }
    return names;
}

// Days stop at 28, so each date exists in its month, and two digits per part always make eight
// characters, the width of the stored date field.
std::string RandomDate(std::mt19937& rng) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d",
                  std::uniform_int_distribution<int>(1, 28)(rng),
                  std::uniform_int_distribution<int>(1, 12)(rng),
                  std::uniform_int_distribution<int>(88, 99)(rng));
    return text;
}

}  // namespace

TCatalogueImage MakeCatalogueImage(int count, TRecordSize size) {
    // The fixed seed makes repeated calls with the same count and size give the same bytes.
    // Adding, removing or moving a draw changes everything generated after it.
    std::mt19937 rng(1993);
    const bool full = size == TRecordSize::Full;
    const auto clients = WordTexts(rng, 60, size);
    const auto products = WordTexts(rng, 200, size);
    const auto salesmen = PersonNames(size);
    // Numbers follow the order of entry, which is not the order of the names.
    std::vector<uint16_t> numbers(static_cast<size_t>(count));
    // Numbers run from 1 to count and stay distinct as long as count fits in 16 bits.
    std::iota(numbers.begin(), numbers.end(), uint16_t{1});
    std::shuffle(numbers.begin(), numbers.end(), rng);

    TCatalogueImage image;
    std::vector<Bytes> records;
    auto pick = [&](const std::vector<std::string>& list) -> const std::string& {
        return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
    };
    for (int i = 0; i < count; ++i) {
        // The index is kept, not just the name, because the directory is derived from it too:
        // client 0 goes with C:\PROJECTS\CLIENT01 in a full record.
        const size_t client = std::uniform_int_distribution<size_t>(0, clients.size() - 1)(rng);
        char name[16];
        char dir[32];
        std::snprintf(name, sizeof name, "D%05d.DWG", i + 1);
        std::snprintf(dir, sizeof dir, full ? "C:\\PROJECTS\\CLIENT%02zu" : "C:\\DWG\\C%02zu",
                      client + 1);
        // A draw of 0 to 9 below the limit gives a single blank as the comment: about 3 in 10 full
        // records and 7 in 10 short ones. That blank still counts as one character in TextBytes.
        const std::string comments =
            std::uniform_int_distribution<int>(0, 9)(rng) < (full ? 3 : 7) ? " " : WordText(rng);
        const std::string& product = pick(products);
        const std::string& salesman = pick(salesmen);
        // A braced list is evaluated in order: the random values come as they always did.
        records.push_back(StoredDrawingBytes(
            {.Number = numbers[static_cast<size_t>(i)],
             .Name = name,
             .Dir = dir,
             .Size = std::uniform_int_distribution<int32_t>(8'000, 2'000'000)(rng),
             .Created = RandomDate(rng),
             .Updated = RandomDate(rng),
             .Client = clients[client],
             .Product = product,
             .Salesman = salesman,
             .Comments = comments,
             .Kind = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 9)(rng) == 0)}));
        image.TextBytes += std::string_view(name).size() + std::string_view(dir).size() +
                           clients[client].size() + product.size() + salesman.size() +
                           comments.size();
    }
    // The limit is count rounded up to the next hundred and capped at 16380: 4001 gives 4100,
    // while 16350 would give 16400 and is cut to 16380.
    image.Bytes = CatalogueBytes(
        records, static_cast<uint16_t>(std::min((count + 99) / 100 * 100, 16380)), 100);
    return image;
}

// ---- plain file I/O

uint64_t ReadPlain(const std::string& hostPath) {
    FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (file == nullptr)
        return 0;
    char buffer[1024];
    uint64_t sum = 0;
    size_t got = 0;
    // Summing makes the baseline look at each byte it fetched. The loop ends on a read error as it
    // does at the end of the file.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        sum = std::accumulate(buffer, buffer + got, sum);
    std::fclose(file);
    return sum;
}

uint64_t ReadRaw1024(const std::string& hostPath) {
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    uint64_t sum = 0;
    ssize_t got = 0;
    // read gives 0 at the end and -1 on an error; both stop the loop, so after an error the sum
    // covers the bytes read until then.
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        sum = std::accumulate(buffer, buffer + got, sum);
    close(fd);
    return sum;
}

bool WritePlainSafely(const std::string& hostPath, const std::vector<std::string_view>& pieces,
                      bool sync) {
    const std::filesystem::path path(hostPath);
    // For /x/vesk.dat this is /x/.vesk.dat.new. Being in the same directory, it is on the same
    // file system, which rename needs to replace the old file in one step.
    const std::string temp =
        (path.parent_path() / std::string(".").append(path.filename().string()).append(".new"))
            .string();
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    // Once ok is false the later writes, the flush, the sync and the rename are skipped, so a
    // failure leaves the old file as it was.
    for (auto piece : pieces)
        ok = ok && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    ok = ok && std::fflush(file) == 0;
    // The flush has to come first: fsync covers only what the kernel already has, not stdio's
    // buffer.
    ok = ok && (!sync || fsync(fileno(file)) == 0);
    // fclose stands on the left so that it runs even when an earlier step failed.
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), hostPath.c_str()) == 0;
    // Syncing the directory makes the rename itself last. The sync argument governs only the
    // file's own fsync, and the result here does not change what is returned.
    const int dir = open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return ok;
}

// The views point into bytes, which must outlive them, and size must be above zero or the loop
// would not advance. 2500 bytes cut at 1024 give pieces of 1024, 1024 and 452.
std::vector<std::string_view> Pieces(const std::vector<uint8_t>& bytes, size_t size) {
    std::vector<std::string_view> pieces;
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t at = 0; at < all.size(); at += size)
        pieces.push_back(all.substr(at, size));
    return pieces;
}

std::vector<std::string_view> Lines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string_view> lines;
    const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // A last line without a line end is kept as it is: "a\nb" gives "a\n" and "b". The views
        // point into bytes.
        end = end == std::string_view::npos ? all.size() : end + 1;
        lines.push_back(all.substr(start, end - start));
        start = end;
    }
    return lines;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    // malloc serves large blocks by mapping them, and those are counted apart from the arena
    // blocks, so both figures are needed.
    return info.uordblks + info.hblkhd;
}
