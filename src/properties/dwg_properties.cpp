/*
 * Turns the head of a .dwg into its summary properties or a status with a reason. The version
 * string picks the path: releases with no summary, or with one stored another way, are answered
 * from the head alone. For the others the header's flags are checked, the summary section is
 * fetched by name, and its bytes are parsed with a decoder built from the header's code page. Once
 * the version is recognised, each result carries it, failures included.
 */
#include <optional>

#include "properties/byte_cursor.h"
#include "properties/format_readers.h"
#include "properties/r2004_sections.h"
#include "properties/summary_info.h"
#include "properties/text_decoding.h"

namespace properties {
namespace {

constexpr std::string_view kSummaryInfo = "AcDb:SummaryInfo";
// Texts of a few kilobytes and some hundred custom properties fit many times over.
constexpr size_t kMaxSummaryBytes = 1u << 20;
constexpr uint64_t kCodePageAt = 0x13;
constexpr uint64_t kSecurityAt = 0x18;
constexpr uint32_t kEncryptedProperties = 0x02;

struct Release {
    int Number;             // of "AC1018"
    std::string_view Name;  // as users know it
};

constexpr Release kReleases[] = {
    {1001, "2.2"},  {1002, "2.5"},  {1003, "2.6"},  {1004, "9"},    {1006, "10"},
    {1009, "12"},   {1012, "13"},   {1014, "14"},   {1015, "2000"}, {1018, "2004"},
    {1021, "2007"}, {1024, "2010"}, {1027, "2013"}, {1032, "2018"},
};

// 1018 for "AC1018"; 0 for the oldest forms ("AC1.50", "AC2.10"); nullopt for no version.
std::optional<int> ReleaseNumber(std::string_view version) {
    if (version.size() < 6 || !version.starts_with("AC"))
        return std::nullopt;
    int number = 0;
    for (const char c : version.substr(2, 4)) {
        // 0 lies below 1018, so ReadDwgProperties answers NoProperties for "AC1.50"; nullopt, as
        // for "AC10x8", makes it answer that this is no drawing.
        if (c == '.')
            return 0;
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string Described(int number, std::string_view version) {
    for (const Release& release : kReleases) {
        if (release.Number == number)
            return "release " + std::string(release.Name) + " (" + std::string(version) + ")";
    }
    // A number outside the table, such as 0 or 1035, has no user name, so the version string
    // stands alone: "release AC1035".
    return "release " + std::string(version);
}

PropertiesResult Failed(Problem problem, std::string_view version) {
    return {problem.Status, std::move(problem.Reason), std::string(version), {}};
}

PropertiesResult ReadSummary(dos::ByteSource& source, std::string_view head, int number,
                             std::string_view version) {
    // The head must reach byte 28 (0x18 + 4). This also keeps both substr calls below in range, as
    // they throw when they start past the end.
    if (head.size() < kSecurityAt + 4)
        return Failed(Damaged("the file header is cut short"), version);
    uint16_t codePage = 0;
    uint32_t security = 0;
    ByteCursor codePageAt(head.substr(kCodePageAt));
    ByteCursor securityAt(head.substr(kSecurityAt));
    if (!codePageAt.U16(codePage) || !securityAt.U32(security))
        return Failed(Damaged("the file header is cut short"), version);
    // Tested before the section is looked up, so an encrypted drawing costs no further reading;
    // the other bits are ignored.
    if (security & kEncryptedProperties)
        return Failed({ReadStatus::Unsupported, "the drawing's properties are encrypted"}, version);
    auto section = ReadR2004Section(source, head, kSummaryInfo, kMaxSummaryBytes);
    if (!section.Ok())
        return Failed(section.Why(), version);
    // A section that is absent is no damage: the lookup succeeded and found nothing.
    if (!section.Value.Found)
        return Failed({ReadStatus::NoProperties, "the drawing holds no summary information"},
                      version);
    if (section.Value.Encrypted)
        return Failed({ReadStatus::Unsupported, "the drawing's properties are encrypted"}, version);
    CodePageDecoder decoder(DwgCodePageName(codePage));
    // Of the releases let through, only 1018 takes its texts in the code page; 1024, 1027 and 1032
    // take UTF-16.
    auto parsed =
        ParseSummaryInfo(section.Value.Bytes,
                         number >= 1021 ? SummaryTexts::Utf16 : SummaryTexts::CodePage, decoder);
    if (!parsed.Ok())
        return Failed(parsed.Why(), version);
    return {ReadStatus::Read, "", std::string(version), std::move(parsed.Value)};
}

}  // namespace

PropertiesResult ReadDwgProperties(dos::ByteSource& source, std::string_view head) {
    // A head shorter than six bytes gives a shorter version, which ReleaseNumber turns down.
    const std::string_view version = head.substr(0, 6);
    const auto number = ReleaseNumber(version);
    if (!number)
        return {ReadStatus::Unsupported, "not a .dwg or .dxf drawing", "", {}};
    if (*number < 1018)
        return Failed(
            {ReadStatus::NoProperties, Described(*number, version) + " has no summary information"},
            version);
    if (*number == 1021)
        return Failed({ReadStatus::Unsupported, Described(*number, version) +
                                                    " stores its sections in a way VESK does "
                                                    "not read"},
                      version);
    if (*number == 1018 || *number == 1024 || *number == 1027 || *number == 1032)
        return ReadSummary(source, head, *number, version);
    return Failed({ReadStatus::Unsupported, Described(*number, version) + " is not known"},
                  version);
}

}  // namespace properties
