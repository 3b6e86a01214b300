#include "previews/preview.h"

#include "text/hex.h"

namespace previews {
namespace {

constexpr size_t kChunk = 64 * 1024;
// No group of a text file of drawings is this long; a longer line means it is no such file.
constexpr size_t kLineLimit = 64 * 1024;
constexpr size_t kMaxImageBytes = 4096u * 4096u * 4u + 2048u;

// The lines of a text file read chunk by chunk, so that only one chunk is held.
class LineReader {
  public:
    explicit LineReader(dos::ByteSource& source) : source_(source) {}

    // The next line without its end and surrounding blanks; false at the end or on a fault.
    bool Next(std::string& line) {
        line.clear();
        while (true) {
            if (at_ == chunk_.size() && !Refill())
                return !line.empty() && Trim(line);
            const size_t newline = chunk_.find('\n', at_);
            const size_t stop = newline == std::string::npos ? chunk_.size() : newline;
            line.append(chunk_, at_, stop - at_);
            at_ = newline == std::string::npos ? stop : stop + 1;
            if (line.size() > kLineLimit)
                return false;
            if (newline != std::string::npos)
                return Trim(line);
        }
    }

  private:
    bool Refill() {
        auto more = source_.ReadSome(offset_, kChunk);
        if (!more || more->empty())
            return false;
        offset_ += more->size();
        chunk_ = std::move(*more);
        at_ = 0;
        return true;
    }
    static bool Trim(std::string& line) {
        const size_t first = line.find_first_not_of(" \t\r");
        const size_t last = line.find_last_not_of(" \t\r");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        return true;
    }

    dos::ByteSource& source_;
    uint64_t offset_ = 0;
    std::string chunk_;
    size_t at_ = 0;
};

bool AppendHex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0 || bytes.size() + text.size() / 2 > kMaxImageBytes)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const auto high = HexDigitValue(text[i]);
        const auto low = HexDigitValue(text[i + 1]);
        if (!high || !low)
            return false;
        bytes += static_cast<char>(*high << 4 | *low);
    }
    return true;
}

}  // namespace

std::optional<EncodedImage> DxfImage(dos::ByteSource& source) {
    LineReader lines(source);
    std::string code, value;
    bool inThumbnail = false;
    bool sectionStarts = false;
    EncodedImage image{ImageKind::Bmp, {}};
    while (lines.Next(code) && lines.Next(value)) {
        if (inThumbnail) {
            if (code == "0")
                break;
            // The byte count (group 90) is not trusted: the lines say what is there.
            if (code == "310" && !AppendHex(value, image.Bytes))
                return std::nullopt;
            continue;
        }
        if (code == "0" && value == "EOF")
            return std::nullopt;
        inThumbnail = sectionStarts && code == "2" && value == "THUMBNAILIMAGE";
        sectionStarts = code == "0" && value == "SECTION";
    }
    if (image.Bytes.empty())
        return std::nullopt;
    // Some writers keep the bitmap's file header; the picture starts after it.
    if (image.Bytes.size() > 14 && image.Bytes.compare(0, 2, "BM") == 0)
        image.Bytes.erase(0, 14);
    return image;
}

}  // namespace previews
