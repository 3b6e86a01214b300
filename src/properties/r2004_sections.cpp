/*
 * Fetches one named section of a drawing by following places from one structure to the next.
 * ReadR2004Section decodes the file header, reads the page map it points to, looks up the section
 * map's page there, searches that map for the name and joins the section's pages in order.
 * ReadSystemPage serves both maps, while ReadDataPage serves the section's own pages, whose
 * headers are masked. Steps report through Outcome, and the first Problem ends the chain and is
 * passed up unchanged. ReadSectionPages and ReadDataPage rely on limits that ReadR2004Section has
 * already put on the section's size and page size, so those checks must come first.
 */
#include "properties/r2004_sections.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "properties/byte_cursor.h"
#include "properties/r2004_codec.h"

namespace properties {
namespace {

constexpr uint64_t kHeaderAt = 0x80;
// 0x80 + 0x6C = 0xEC, so the header fits within the 0x100 bytes that callers pass as head.
constexpr size_t kHeaderSize = 0x6C;
// The length is given outright because the id ends in a zero byte, which must take part in the
// comparison.
constexpr std::string_view kHeaderId{"AcFssFcAJMB\0", 12};
constexpr uint64_t kPagesStart = 0x100;  // the first page, and what page map places count from

constexpr uint32_t kPageMapType = 0x41630E3B;
constexpr uint32_t kSectionMapType = 0x4163003B;
constexpr uint32_t kDataPageType = 0x4163043B;
constexpr uint32_t kDataPageMask = 0x4164536B;
// Five 32-bit fields; the checksum is the last, at byte 16.
constexpr size_t kSystemHeaderSize = 20;
// The page map's size is not known before its header is read, so this much is asked for first and
// ReadSystemPage fetches the remainder if there is one.
constexpr size_t kPageMapGuess = 4096;
// Eight 32-bit fields; the header's own checksum is at byte 24 and the data's at byte 28.
constexpr size_t kDataHeaderSize = 32;
constexpr uint32_t kCompressed = 2;
constexpr uint32_t kStored = 1;
constexpr uint32_t kEncrypted = 1;

// No map of a drawing comes near these; a larger one is taken for damage.
constexpr uint32_t kMaxMapBytes = 4u << 20;
// Bounds what one page may decompress to. ParsePageMap allows 64 times this, 64 MiB, for a page's
// place in the file.
constexpr uint32_t kMaxPageBytes = 1u << 20;
constexpr size_t kSectionNameSize = 64;
constexpr size_t kPageEntrySize = 16;

// Where a page lies, counted from the start of the file, and how many bytes the page map gives it,
// its header included.
struct Place {
    uint64_t At = 0;
    uint32_t Size = 0;
};

struct FileHeader {
    uint32_t PageMapId = 0;
    uint64_t PageMapAt = 0;
    uint32_t SectionMapId = 0;
};

// Gives all size bytes or a Problem; what opens the message, so it reads as the start of a
// sentence.
Outcome<std::string> ReadExactly(dos::ByteSource& source, uint64_t at, size_t size,
                                 const char* what) {
    // Subtracting after at is known to lie inside the file avoids at + size, which could wrap for
    // a damaged value.
    if (at > source.Size() || size > source.Size() - at)
        return Damaged(std::string(what) + " lies past the end of the file");
    auto bytes = source.Read(at, size);
    if (!bytes)
        return CannotRead();
    return std::move(*bytes);
}

// Up to size bytes from at, fewer where the file ends; Damaged when it holds fewer than least.
Outcome<std::string> ReadUpTo(dos::ByteSource& source, uint64_t at, size_t size, size_t least,
                              const char* what) {
    if (at > source.Size() || least > source.Size() - at)
        return Damaged(std::string(what) + " lies past the end of the file");
    // The size may come from a map and be smaller than the page's header; a place of 8 bytes still
    // asks for the least of 20.
    auto bytes = source.ReadSome(at, std::max(size, least));
    if (!bytes)
        return CannotRead();
    return std::move(*bytes);
}

Outcome<FileHeader> ReadFileHeader(dos::ByteSource& source, std::string_view head) {
    if (head.size() < kHeaderAt + kHeaderSize)
        return Damaged("the file header is cut short");
    std::string header = XorR2004Header(head.substr(kHeaderAt, kHeaderSize));
    if (header.compare(0, kHeaderId.size(), kHeaderId) != 0)
        return Damaged("the file header does not decode");
    // The checksum fills the header's last four bytes and was computed with them zero, so it is
    // taken out before they are cleared.
    const uint32_t crc = LittleU32(std::string_view(header).substr(0x68));
    header.replace(0x68, 4, 4, '\0');
    if (crc32(0, reinterpret_cast<const Bytef*>(header.data()), kHeaderSize) != crc)
        return Damaged("the file header's checksum is wrong");
    // The facts lie one after another: the page map's number at 0x50, its place at 0x54 and the
    // section map's number at 0x5C.
    ByteCursor cursor(std::string_view(header).substr(0x50));
    FileHeader facts;
    if (!cursor.U32(facts.PageMapId) || !cursor.U64(facts.PageMapAt) ||
        !cursor.U32(facts.SectionMapId))
        return Damaged("the file header is cut short");
    // Compared before kPagesStart is added, so that a huge damaged value cannot wrap round to a
    // small one. ReadUpTo checks the final place exactly.
    if (facts.PageMapAt > source.Size())
        return Damaged("the page map lies past the end of the file");
    facts.PageMapAt += kPagesStart;
    return facts;
}

// A page of the page map or the section map: a 20-byte header (type, sizes, compression,
// checksum) and its data. One read takes expected bytes, which hold the whole page as a rule.
Outcome<std::string> ReadSystemPage(dos::ByteSource& source, uint64_t at, size_t expected,
                                    uint32_t type, const char* what) {
    auto page = ReadUpTo(source, at, expected, kSystemHeaderSize, what);
    if (!page.Ok())
        return page.Why();
    // A copy of its own, because its checksum field is cleared below and page.Value may still
    // grow.
    std::string head = page.Value.substr(0, kSystemHeaderSize);
    ByteCursor cursor(head);
    uint32_t pageType = 0, size = 0, compressedSize = 0, compression = 0, checksum = 0;
    if (!cursor.U32(pageType) || !cursor.U32(size) || !cursor.U32(compressedSize) ||
        !cursor.U32(compression) || !cursor.U32(checksum))
        return Damaged(std::string(what) + " is cut short");
    if (pageType != type)
        return Damaged(std::string(what) + " is not where the file says");
    // Both sizes are limited before they decide how much is read or decompressed.
    if (size > kMaxMapBytes || compressedSize > kMaxMapBytes)
        return Damaged(std::string(what) + " claims " +
                       std::to_string(std::max(size, compressedSize)) + " bytes");
    const size_t whole = kSystemHeaderSize + compressedSize;
    // With compressedSize 6000 the page takes 6020 bytes; if the first read gave 4096, the other
    // 1924 are read from at + 4096.
    if (page.Value.size() < whole) {
        auto rest = ReadExactly(source, at + page.Value.size(), whole - page.Value.size(), what);
        if (!rest.Ok())
            return rest.Why();
        page.Value += rest.Value;
    }
    // The view is taken only now, since appending the rest may have moved the string's bytes.
    const std::string_view data =
        std::string_view(page.Value).substr(kSystemHeaderSize, compressedSize);
    // The sum counts its own field as zero and runs over the header first, then the data. Data
    // pages use the opposite order.
    head.replace(16, 4, 4, '\0');
    if (R2004Checksum(R2004Checksum(0, head), data) != checksum)
        return Damaged(std::string(what) + "'s checksum is wrong");
    if (compression == kStored) {
        if (compressedSize != size)
            return Damaged(std::string(what) + " has two sizes");
        return std::string(data);
    }
    if (compression != kCompressed)
        return Damaged(std::string(what) + " is stored in an unknown way");
    auto bytes = DecompressR2004(data, size);
    // DecompressR2004 only refuses output above size, so a shorter result has to be caught here.
    if (!bytes || bytes->size() != size)
        return Damaged(std::string(what) + " does not decompress");
    return std::move(*bytes);
}

struct NumberedPlace {
    int32_t Number = 0;
    Place Where;
};

// The pages by number.
class PageMap {
  public:
    explicit PageMap(std::vector<NumberedPlace> pages) : pages_(std::move(pages)) {}
    // The pointer leads into pages_ and holds only while this map lives. A number above 0x7FFFFFFF
    // turns negative and is never found, since ParsePageMap keeps no negative ones.
    const Place* Find(uint32_t number) const {
        const auto page = static_cast<int32_t>(number);
        const auto it =
            std::lower_bound(pages_.begin(), pages_.end(), page,
                             [](const NumberedPlace& p, int32_t n) { return p.Number < n; });
        return it != pages_.end() && it->Number == page ? &it->Where : nullptr;
    }

  private:
    std::vector<NumberedPlace> pages_;  // sorted by number
};

// Each page's number and size in turn, from the first page on; a negative number is a gap,
// followed by four more numbers.
Outcome<std::optional<PageMap>> ParsePageMap(std::string_view bytes) {
    std::vector<NumberedPlace> pages;
    ByteCursor cursor(bytes);
    // Places are not stored but summed from the sizes. Sizes 0x400 for page 1, 0x200 for a gap and
    // 0x100 for page 2 put page 1 at 0x100, the gap at 0x500 and page 2 at 0x700.
    uint64_t at = kPagesStart;
    while (cursor.Left() >= 8) {
        uint32_t number = 0, size = 0;
        if (!cursor.U32(number) || !cursor.U32(size))
            break;
        const auto page = static_cast<int32_t>(number);
        if (size == 0 || size > kMaxPageBytes * 64)
            return Damaged("the page map gives a page of " + std::to_string(size) + " bytes");
        if (page < 0 && !cursor.Skip(16))
            return Damaged("the page map is cut short");
        if (page >= 0)
            pages.push_back({page, {at, size}});
        // A gap takes up room in the file too, so its size counts although it gets no entry.
        at += size;
    }
    // Find searches by halves and needs this order; it also brings equal numbers side by side for
    // the check below.
    std::sort(pages.begin(), pages.end(),
              [](const NumberedPlace& a, const NumberedPlace& b) { return a.Number < b.Number; });
    for (size_t i = 1; i < pages.size(); ++i) {
        if (pages[i].Number == pages[i - 1].Number)
            return Damaged("the page map names page " + std::to_string(pages[i].Number) + " twice");
    }
    // PageMap has no default constructor, which Outcome needs for its Value, hence the optional;
    // on success it is always filled.
    return std::optional<PageMap>(PageMap(std::move(pages)));
}

// One section as the section map describes it. Size is the length of its bytes once decompressed,
// and a page's Start is where its bytes begin within them.
struct Description {
    uint64_t Size = 0;
    uint32_t MaxPageSize = 0;
    uint32_t Compression = 0;
    uint32_t Id = 0;
    uint32_t Encryption = 0;
    struct Page {
        uint32_t Number = 0;
        uint32_t DataSize = 0;
        uint64_t Start = 0;
    };
    std::vector<Page> Pages;
};

// The section map: a count, then each section's facts, its name and its pages.
Outcome<std::optional<Description>> FindSection(std::string_view map, std::string_view name) {
    ByteCursor cursor(map);
    uint32_t count = 0;
    if (!cursor.U32(count) || !cursor.Skip(16))
        return Damaged("the section map is cut short");
    for (uint32_t i = 0; i < count; ++i) {
        Description d;
        uint32_t pageCount = 0, unknown = 0;
        std::string_view sectionName;
        if (!cursor.U64(d.Size) || !cursor.U32(pageCount) || !cursor.U32(d.MaxPageSize) ||
            !cursor.U32(unknown) || !cursor.U32(d.Compression) || !cursor.U32(d.Id) ||
            !cursor.U32(d.Encryption) || !cursor.Bytes(kSectionNameSize, sectionName))
            return Damaged("the section map is cut short");
        // Dividing what is left by the 16 bytes of an entry limits the loop below without a
        // product that could overflow.
        if (pageCount > cursor.Left() / kPageEntrySize)
            return Damaged("the section map lists more pages than it holds");
        // The name field is 64 bytes and ends at its first zero; without a zero the whole field is
        // compared.
        const bool wanted = sectionName.substr(0, sectionName.find('\0')) == name;
        // Pages of other sections are read as well, since the cursor must pass them to reach the
        // next section.
        for (uint32_t p = 0; p < pageCount; ++p) {
            Description::Page page;
            if (!cursor.U32(page.Number) || !cursor.U32(page.DataSize) || !cursor.U64(page.Start))
                return Damaged("the section map is cut short");
            if (wanted)
                d.Pages.push_back(page);
        }
        if (wanted)
            return std::optional<Description>(std::move(d));
    }
    // A name that is not listed is no damage: the Outcome is a success holding nothing.
    return std::optional<Description>();
}

// One page of a section, its header unmasked and checked; its bytes as the section holds them.
Outcome<std::string> ReadDataPage(dos::ByteSource& source, const Description& section,
                                  const Description::Page& page, const Place& place) {
    // Compressed data may come out a little longer than the page it makes, never twice as long.
    const size_t most =
        std::min<size_t>(place.Size, kDataHeaderSize + 2 * section.MaxPageSize + 64);
    auto stored = ReadUpTo(source, place.At, most, kDataHeaderSize, "a page of the section");
    if (!stored.Ok())
        return stored.Why();
    // The mask depends on the page's place, so a header read from elsewhere does not unmask. At
    // 0x100 it is 0x4164526B, applied low byte first as 6B 52 64 41 and repeated every four bytes.
    const auto mask = kDataPageMask ^ static_cast<uint32_t>(place.At);
    std::string header = stored.Value.substr(0, kDataHeaderSize);
    for (size_t i = 0; i < kDataHeaderSize; ++i)
        header[i] = static_cast<char>(static_cast<uint8_t>(header[i]) ^
                                      static_cast<uint8_t>(mask >> (8 * (i % 4))));
    ByteCursor cursor(header);
    uint32_t type = 0, id = 0, dataSize = 0, pageSize = 0, start = 0, unknown = 0;
    uint32_t headerChecksum = 0, dataChecksum = 0;
    if (!cursor.U32(type) || !cursor.U32(id) || !cursor.U32(dataSize) || !cursor.U32(pageSize) ||
        !cursor.U32(start) || !cursor.U32(unknown) || !cursor.U32(headerChecksum) ||
        !cursor.U32(dataChecksum))
        return Damaged("a page of the section is cut short");
    if (type != kDataPageType || id != section.Id)
        return Damaged("a page of the section is not where the section map says");
    if (start != page.Start)
        return Damaged("a page of the section starts elsewhere than the section map says");
    // The inner min keeps the subtraction from wrapping when the place is smaller than a header: a
    // place of 20 bytes leaves room for 0.
    if (dataSize > most - std::min(most, kDataHeaderSize))
        return Damaged("a page of the section holds more than its place");
    // The read may have stopped early at the end of the file, so dataSize is also held against
    // what really came.
    if (stored.Value.size() < kDataHeaderSize + dataSize)
        return Damaged("a page of the section lies past the end of the file");
    const std::string_view data = std::string_view(stored.Value).substr(kDataHeaderSize, dataSize);
    // Only the header's own checksum is cleared. Its sum continues from the data's sum and covers
    // the unmasked header, with the data checksum still in it.
    header.replace(24, 4, 4, '\0');
    const uint32_t dataSum = R2004Checksum(0, data);
    if (dataSum != dataChecksum || R2004Checksum(dataSum, header) != headerChecksum)
        return Damaged("a page of the section has a wrong checksum");
    if (section.Compression == kStored)
        return std::string(data);
    // A page may give less than MaxPageSize; ReadSectionPages notices if that leaves the next
    // page's Start or the whole size unmet.
    auto bytes = DecompressR2004(data, section.MaxPageSize);
    if (!bytes)
        return Damaged("a page of the section does not decompress");
    return std::move(*bytes);
}

// Needs a section.Size above zero. The loop returns once bytes reaches it, so section.Size -
// bytes.size() never wraps.
Outcome<std::string> ReadSectionPages(dos::ByteSource& source, const Description& section,
                                      const PageMap& pages) {
    std::string bytes;
    for (const Description::Page& page : section.Pages) {
        const Place* place = pages.Find(page.Number);
        if (place == nullptr)
            return Damaged("a page of the section is not in the page map");
        // Pages must be listed in order, each starting exactly where the bytes so far end; an
        // overlap is refused like a gap.
        if (page.Start != bytes.size())
            return Damaged("the section's pages leave a gap");
        auto data = ReadDataPage(source, section, page, *place);
        if (!data.Ok())
            return data.Why();
        // A stored page is padded to its place; the section ends at its size.
        bytes.append(data.Value, 0,
                     std::min<uint64_t>(data.Value.size(), section.Size - bytes.size()));
        // For a size of 300, two pages of 256 bytes give 256 and then 44, and pages listed after
        // that are not read.
        if (bytes.size() == section.Size)
            return bytes;
    }
    return Damaged("the section's pages hold less than its size");
}

}  // namespace

Outcome<SectionFacts> ReadR2004Section(dos::ByteSource& source, std::string_view head,
                                       std::string_view name, size_t maxSize) {
    auto header = ReadFileHeader(source, head);
    if (!header.Ok())
        return header.Why();
    // The page map comes last as a rule, so that this read ends with the file.
    auto pageMap =
        ReadSystemPage(source, header.Value.PageMapAt, kPageMapGuess, kPageMapType, "the page map");
    if (!pageMap.Ok())
        return pageMap.Why();
    auto pages = ParsePageMap(pageMap.Value);
    if (!pages.Ok())
        return pages.Why();
    // map and mapPlace point into pages, which therefore has to outlive the reading of the
    // section.
    const PageMap& map = *pages.Value;
    const Place* mapPlace = map.Find(header.Value.SectionMapId);
    if (mapPlace == nullptr)
        return Damaged("the section map is not in the page map");
    auto sectionMap = ReadSystemPage(
        source, mapPlace->At, std::min<size_t>(mapPlace->Size, kSystemHeaderSize + kMaxMapBytes),
        kSectionMapType, "the section map");
    if (!sectionMap.Ok())
        return sectionMap.Why();
    auto section = FindSection(sectionMap.Value, name);
    if (!section.Ok())
        return section.Why();
    SectionFacts facts;
    // Found stays false, and the caller gets a success rather than a Problem.
    if (!section.Value)
        return facts;
    const Description& found = *section.Value;
    facts.Found = true;
    // Tested before the sizes and the compression, so an encrypted section is reported as such
    // whatever those fields say.
    if (found.Encryption == kEncrypted) {
        facts.Encrypted = true;
        return facts;
    }
    if (found.Size > maxSize)
        return Damaged("the section claims " + std::to_string(found.Size) + " bytes");
    if (found.Compression != kStored && found.Compression != kCompressed)
        return Damaged("the section is stored in an unknown way");
    // ReadDataPage doubles this value in 32 bits and uses it as its limit for decompression, so it
    // must be bounded here.
    if (found.MaxPageSize == 0 || found.MaxPageSize > kMaxPageBytes)
        return Damaged("the section's pages claim " + std::to_string(found.MaxPageSize) + " bytes");
    // An empty section may have no pages, which ReadSectionPages would report as damage; it counts
    // as found, with no bytes.
    if (found.Size == 0)
        return facts;
    auto bytes = ReadSectionPages(source, found, map);
    if (!bytes.Ok())
        return bytes.Why();
    facts.Bytes = std::move(bytes.Value);
    return facts;
}

}  // namespace properties
