/*
 * Reads and writes text through a buffer over File, and keeps the first failure so that later
 * calls answer it again. The reader's unread text begins at pos_ in buffer_; ReadLine searches it
 * for a line end and calls Fill when there is none. The writer gathers text until a block is full,
 * so a failed write may show only in a later call or at Close. ReadFirstLine works apart from
 * both, with a bounded buffer of its own.
 */
#include "platform/dos/text_file.h"

#include <algorithm>

namespace dos {
namespace {

constexpr size_t kBufferSize = 4096;
constexpr char kEndOfText = 0x1A;

}  // namespace

Error TextReader::Open(std::string_view dosPath) {
    buffer_.clear();
    pos_ = 0;
    ended_ = false;
    failure_ = Error::None;
    return file_.Open(dosPath, OpenMode::Read);
}

// Drops the text already handed out and appends a block behind the unread rest. This sets pos_ to
// 0, so positions in buffer_ taken before the call no longer hold. False means that nothing was
// added.
bool TextReader::Fill() {
    if (ended_)
        return false;
    buffer_.erase(0, pos_);
    pos_ = 0;
    const size_t old = buffer_.size();
    buffer_.resize(old + kBufferSize);
    size_t got = 0;
    failure_ = file_.Read(buffer_.data() + old, kBufferSize, got);
    buffer_.resize(old + got);
    if (failure_ != Error::None || got == 0) {
        ended_ = true;
        return false;
    }
    return true;
}

bool TextReader::ReadLine(std::string& line) {
    line.clear();
    if (failure_ != Error::None)
        return false;
    size_t scanned = pos_;
    for (;;) {
        // The explicit length 2 gives the search exactly the two characters, line feed and ^Z.
        const size_t end = buffer_.find_first_of(std::string_view("\n\x1A", 2), scanned);
        if (end != std::string::npos) {
            line.assign(buffer_, pos_, end - pos_);
            if (buffer_[end] == kEndOfText) {
                // Cutting the buffer at the ^Z and setting ended_ keeps whatever follows it in the
                // file from being read as text.
                ended_ = true;
                buffer_.resize(end);
                pos_ = end;
            } else {
                pos_ = end + 1;
            }
            break;
        }
        // The unread bytes were searched already. Counted from pos_, they still tell where to go
        // on after Fill has moved them: 100 unread bytes make the next search start at 100.
        const size_t before = buffer_.size() - pos_;
        if (!Fill()) {
            // A last line without a line end is still a line, but after a read failure the partial
            // text is not passed off as one.
            if (failure_ != Error::None || pos_ >= buffer_.size())
                return false;
            line.assign(buffer_, pos_);
            pos_ = buffer_.size();
            break;
        }
        scanned = pos_ + before;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

Error ReadFirstLine(std::string_view dosPath, std::string& line, FileSystem& fs, size_t maxBytes) {
    File file(fs);
    line.clear();
    if (const Error error = file.Open(dosPath, OpenMode::Read); error != Error::None)
        return error;
    std::string text(maxBytes, '\0');
    size_t filled = 0;
    Error failure = Error::None;
    // The unfilled part of text is zero bytes, which never match, so a position below filled is a
    // real line end and npos means none yet.
    while (filled < maxBytes && text.find_first_of("\n\x1A", 0) >= filled) {
        size_t got = 0;
        failure = file.Read(text.data() + filled, maxBytes - filled, got);
        if (failure != Error::None || got == 0)
            break;
        filled += got;
    }
    text.resize(filled);
    static_cast<void>(file.Close());  // only read: closing loses nothing
    if (failure != Error::None)
        return failure;
    // Without a line end the search gives npos, and the smaller value, filled, takes the text
    // whole.
    line = text.substr(0, std::min(text.find_first_of(std::string_view("\n\x1A", 2)), filled));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Error::None;
}

Error TextWriter::Create(std::string_view dosPath) {
    buffer_.clear();
    failure_ = file_.Create(dosPath);
    return failure_;
}

Error TextWriter::Flush() {
    if (buffer_.empty() || failure_ != Error::None)
        return failure_;
    // The buffer is emptied even when the write fails; the kept failure stops later calls from
    // writing on after a gap.
    failure_ = file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return failure_;
}

Error TextWriter::Write(std::string_view text) {
    if (failure_ != Error::None)
        return failure_;
    if (!file_.IsOpen())
        return Error::InvalidHandle;
    buffer_ += text;
    return buffer_.size() >= kBufferSize ? Flush() : Error::None;
}

Error TextWriter::WriteLine(std::string_view text) {
    if (const Error error = Write(text); error != Error::None)
        return error;
    return Write("\r\n");
}

Error TextWriter::Close() {
    if (!file_.IsOpen()) {
        // A writer that could not be created answers its failure again, with its reason.
        return failure_ != Error::None ? failure_ : Error::InvalidHandle;
    }
    // The held text must go out before the file closes. The file is closed even after a failed
    // flush, but the flush's error is answered, as it came first.
    const Error flushed = Flush();
    const Error closed = file_.Close();
    return flushed != Error::None ? flushed : closed;
}

}  // namespace dos
