#pragma once

#include <string>
#include <string_view>

#include "platform/dos/file.h"

// Text files by DOS name: read line by line (CR LF or LF; a ^Z ends the text, as DOS editors
// left it), written with CR LF line ends and created safely, like File::Create. "prn" is the
// printer device.

namespace dos {

class TextReader {
  public:
    // Lifetime: fs must outlive the reader.
    explicit TextReader(FileSystem& fs = FileSystem::Instance()) : file_(fs) {}

    [[nodiscard]] Error Open(std::string_view dosPath);
    // The next line without its end; false at the end of the text or on a failure, which
    // Failure() then tells (None at a clean end).
    [[nodiscard]] bool ReadLine(std::string& line);
    Error Failure() const noexcept { return failure_; }
    const std::string& Reason() const noexcept { return file_.Reason(); }
    [[nodiscard]] Error Close() { return file_.Close(); }

  private:
    [[nodiscard]] bool Fill();

    File file_;
    std::string buffer_;
    size_t pos_ = 0;
    bool ended_ = false;
    Error failure_ = Error::None;
};

// The first line of a text file, as the hand-off file "c:\vesk.$$$" is read: no more than
// maxBytes of the file are read, whatever its size, and a longer line comes back cut there.
inline constexpr size_t FirstLineBytes = 1024;
[[nodiscard]] Error ReadFirstLine(std::string_view dosPath, std::string& line,
                    FileSystem& fs = FileSystem::Instance(), size_t maxBytes = FirstLineBytes);

class TextWriter {
  public:
    // Lifetime: fs must outlive the writer.
    explicit TextWriter(FileSystem& fs = FileSystem::Instance()) : file_(fs) {}

    // A new file (an old one is replaced at Close) or the printer device.
    Error Create(std::string_view dosPath);
    Error Write(std::string_view text);
    // The text and CR LF.
    Error WriteLine(std::string_view text = {});
    // Writes what is held back and closes; the old file is replaced only if all went well.
    // The first failure of the create, of any write or of the close is the answer, so a
    // caller that tests only here still learns of a printer that could not be started.
    [[nodiscard]] Error Close();
    const std::string& Reason() const noexcept { return file_.Reason(); }

  private:
    Error Flush();

    File file_;
    std::string buffer_;
    Error failure_ = Error::None;
};

}  // namespace dos
