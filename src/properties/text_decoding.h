#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Drawing texts as UTF-8: from the code page a drawing names, from UTF-16, and with the escapes a
// .dxf writes for what its code page lacks.
namespace properties {

// Decodes the 8-bit texts of one drawing. Bytes the code page cannot give become U+FFFD.
class CodePageDecoder {
  public:
    // codePage as a .dxf names it ($DWGCODEPAGE: "ANSI_1252", "DOS850", "ISO8859-1", ...); one it
    // does not know, or none, is taken for ANSI_1252, the CAD program's default.
    explicit CodePageDecoder(std::string_view codePage);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    std::string ToUtf8(std::string_view bytes);
    // Two bytes in one of the Asian code pages a .dxf's \M+N escape names (1-5); U+FFFD when
    // it is none of those.
    static std::string MultiByteToUtf8(int codePageNumber, std::string_view bytes);

  private:
    std::string name_;           // for iconv
    void* converter_ = nullptr;  // iconv_t, opened at the first text that is not ASCII
    bool opened_ = false;
};

// The name of the code page a .dwg's file header numbers (at 0x13); empty for one not known.
std::string_view DwgCodePageName(uint16_t number);

// UTF-16LE up to its first NUL (or its end) as UTF-8; lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes);

// UTF-8 whose malformed sequences become U+FFFD.
std::string ValidUtf8(std::string_view text);

// The \U+XXXX and \M+NXXXX escapes and the ^ escapes of control characters replaced by what they
// stand for, in UTF-8 text.
std::string UnescapeDxfText(std::string_view text);

}  // namespace properties
