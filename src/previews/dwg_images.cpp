#include <algorithm>

#include "previews/preview.h"

namespace previews {
namespace {

constexpr std::string_view kStartSentinel{
    "\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16};
constexpr std::string_view kEndSentinel{
    "\xE0\xDA\x92\xF8\x2B\xC9\xD7\xD7\x62\xA8\x35\xC0\x62\xBB\xEF\xD4", 16};
constexpr uint64_t kSeekerAt = 0x0D;
constexpr int kFirstRelease = 1012;  // AC1012, release 13: the first with an image block
constexpr size_t kEntrySize = 9;
// The largest picture a preview may be: a 4096 x 4096 BMP at 32 bits with a full palette.
constexpr uint32_t kMaxImageBytes = 4096u * 4096u * 4u + 2048u;

// Types of the entries; 1 (a header) and 3 (WMF) carry nothing a preview can use.
constexpr uint8_t kBmp = 2;
constexpr uint8_t kPng = 6;

uint32_t U32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// "AC" and four digits of at least 1012.
bool HasImageBlock(std::string_view version) {
    if (version.size() < 6 || version.substr(0, 2) != "AC")
        return false;
    int release = 0;
    for (char c : version.substr(2, 4)) {
        if (c < '0' || c > '9')
            return false;
        release = release * 10 + (c - '0');
    }
    return release >= kFirstRelease;
}

bool Better(const ImageEntry& a, const ImageEntry& b) {
    if (a.Kind != b.Kind)
        return a.Kind == ImageKind::Png;
    return a.Size > b.Size;
}

}  // namespace

std::vector<ImageEntry> DwgImageEntries(dos::ByteSource& source) {
    const auto head = source.Read(0, kSeekerAt + 4);
    if (!head || !HasImageBlock(*head))
        return {};
    const uint64_t block = U32(*head, kSeekerAt);
    const auto top = source.Read(block, kStartSentinel.size() + 5);
    if (!top || top->substr(0, kStartSentinel.size()) != kStartSentinel)
        return {};
    const uint64_t sizeAt = block + kStartSentinel.size();
    const uint64_t end = sizeAt + 4 + U32(*top, kStartSentinel.size());
    const auto count = static_cast<uint8_t>((*top)[kStartSentinel.size() + 4]);
    const uint64_t entriesAt = sizeAt + 5;
    const uint64_t dataAt = entriesAt + uint64_t{count} * kEntrySize;
    if (count == 0 || dataAt > end)
        return {};
    const auto closing = source.Read(end, kEndSentinel.size());
    const auto table = source.Read(entriesAt, count * kEntrySize);
    if (!closing || *closing != kEndSentinel || !table)
        return {};

    std::vector<ImageEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        const auto type = static_cast<uint8_t>((*table)[i * kEntrySize]);
        const uint32_t start = U32(*table, i * kEntrySize + 1);
        const uint32_t size = U32(*table, i * kEntrySize + 5);
        if (type != kBmp && type != kPng)
            continue;
        if (size == 0 || size > kMaxImageBytes || start < dataAt || uint64_t{start} + size > end)
            return {};  // an entry pointing outside its block: the block is damaged
        entries.push_back({type == kPng ? ImageKind::Png : ImageKind::Bmp, start, size});
    }
    std::stable_sort(entries.begin(), entries.end(), Better);
    return entries;
}

}  // namespace previews
