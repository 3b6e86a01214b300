/*
 * Puts object streams on DOS files and answers questions about such files by name. An opener
 * creates or opens a dos::File and hands it with its error to StreamOn, which gives the file to a
 * device owned by the stream, or makes a stream without a device when the open failed. The device
 * remembers its first error, and TStreamFile::Close turns that into the Error and Reason a caller
 * can show. Copying works on dos::File directly, without a stream.
 */
#include "storage/stream_file.h"

#include <vector>

#include "platform/dos/file.h"
#include "platform/dos/file_system.h"

namespace {

constexpr size_t kFileBufferSize = 64 * 1024;

// A DOS file as the device of an object stream.
class TDosFileDevice : public TStreamDevice {
  public:
    explicit TDosFileDevice(dos::File file) : file_(std::move(file)) {}

    int64_t Read(std::span<uint8_t> buffer) noexcept override {
        size_t got = 0;
        if (Note(file_.Read(buffer.data(), buffer.size(), got)) != dos::Error::None)
            return -1;
        pos_ += static_cast<int64_t>(got);
        return static_cast<int64_t>(got);
    }
    bool Write(std::span<const uint8_t> data) noexcept override {
        if (Note(file_.Write(data.data(), data.size())) != dos::Error::None)
            return false;
        pos_ += static_cast<int64_t>(data.size());
        return true;
    }
    bool Seek(int64_t pos) noexcept override {
        if (Note(file_.Seek(pos)) != dos::Error::None)
            return false;
        pos_ = pos;
        return true;
    }
    int64_t GetPos() const noexcept override { return pos_; }
    int64_t GetSize() const noexcept override {
        int64_t size = 0;
        return file_.Size(size) == dos::Error::None ? size : -1;
    }
    bool Truncate() noexcept override { return false; }
    bool Finish() noexcept override { return Note(file_.Close()) == dos::Error::None; }

    dos::Error LastError() const noexcept { return error_; }
    const std::string& Reason() const noexcept { return file_.Reason(); }

  private:
    // Keeps the first error only, so a Close that fails as a result of an earlier failed Write
    // does not hide the cause. The error passes through unchanged for the caller to test.
    dos::Error Note(dos::Error error) noexcept {
        if (error != dos::Error::None && error_ == dos::Error::None)
            error_ = error;
        return error;
    }

    dos::File file_;
    int64_t pos_ = 0;
    dos::Error error_ = dos::Error::None;
};

std::string ReasonOf(dos::Error error, const std::string& detail) {
    return detail.empty() ? std::string(dos::ErrorText(error)) : detail;
}

TStreamFile StreamOn(dos::File file, dos::Error error) {
    TStreamFile result;
    result.Error = error;
    if (result.Error != dos::Error::None) {
        result.Reason = ReasonOf(result.Error, file.Reason());
        result.Stream = std::make_unique<TBufStream>(nullptr);
        return result;
    }
    // A large buffer saves system calls; the bytes of the file are the same.
    result.Stream = std::make_unique<TBufStream>(std::make_unique<TDosFileDevice>(std::move(file)),
                                                 kFileBufferSize);
    return result;
}

}  // namespace

TStreamFile OpenStreamFile(std::string_view dosPath, uint16_t mode, dos::File::ReplaceCheck check,
                           const dos::CreateOptions& options) {
    dos::File file;
    dos::Error error;
    if (mode == stCreate) {
        error = file.Create(dosPath, options);
        file.SetReplaceCheck(std::move(check));
    } else {
        // Any mode but stCreate and stOpenRead opens for reading and writing; check and options
        // play no part here.
        error =
            file.Open(dosPath, mode == stOpenRead ? dos::OpenMode::Read : dos::OpenMode::ReadWrite);
    }
    return StreamOn(std::move(file), error);
}

TStreamFile CreateHostStreamFile(const std::string& hostPath, const dos::CreateOptions& options) {
    dos::File file;
    const dos::Error error = file.CreateHost(hostPath, options);
    return StreamOn(std::move(file), error);
}

TStreamFile OpenStoredFile(std::string_view dosPath, uint16_t mode, int64_t maxBytes) {
    TStreamFile file = OpenStreamFile(dosPath, mode);
    // A failed open counts as 0 bytes, so it goes back with its own error instead of the one for
    // size.
    const int64_t size = file.Opened() ? file.Stream->GetSize() : 0;
    if (size <= maxBytes)
        return file;
    TStreamFile refused;
    refused.Error = dos::Error::NotEnoughMemory;
    refused.Reason = "it is " + std::to_string(size) +
                     " bytes long, more than a file of its kind can hold (at most " +
                     std::to_string(maxBytes) + "), and is not read";
    refused.Stream = std::make_unique<TBufStream>(nullptr);
    return refused;
}

bool TStreamFile::Close() {
    if (!Stream)
        return Opened();
    // The cast holds because StreamOn gives a stream no other kind of device. The pointer is used
    // again after Stream->Close, so the stream must still own its device then.
    auto* device = static_cast<TDosFileDevice*>(Stream->Device());
    const int status = Stream->Close();
    if (status == stOk)
        return Opened();
    // An error from the open stays as it is, with its reason. Otherwise the device's first error
    // counts; a stream that failed with no device error is reported as WriteFault.
    if (Error == dos::Error::None) {
        Error = device && device->LastError() != dos::Error::None ? device->LastError()
                                                                  : dos::Error::WriteFault;
        Reason = ReasonOf(Error, device ? device->Reason() : std::string());
    }
    return false;
}

bool CopyDosFile(std::string_view from, std::string_view to, std::string& reason) {
    dos::File source;
    dos::File target;
    dos::Error error = source.Open(from, dos::OpenMode::Read);
    if (error == dos::Error::None)
        error = target.Create(to, {.ModeAtMost = source.Mode()});
    std::vector<char> buffer(64 * 1024);
    while (error == dos::Error::None) {
        size_t got = 0;
        error = source.Read(buffer.data(), buffer.size(), got);
        // No bytes without an error is the end of the source; an empty file ends here on the first
        // pass and still gives an empty target.
        if (error != dos::Error::None || got == 0)
            break;
        error = target.Write(buffer.data(), got);
    }
    // Close runs only when every read and write went well, so a copy cut short is never completed.
    if (error == dos::Error::None)
        error = target.Close();
    if (error != dos::Error::None) {
        reason = ReasonOf(error, !target.Reason().empty() ? target.Reason() : source.Reason());
        return false;
    }
    return true;
}

mode_t ModeOfDosFile(std::string_view dosPath) {
    dos::FileSystem::Resolved resolved;
    if (dos::FileSystem::Instance().Resolve(dosPath, dos::FileSystem::Want::Existing, resolved) !=
        dos::Error::None)
        return 07777;
    // The mask drops the file type bits and keeps the permission, set-ID and sticky bits: 0100640
    // becomes 0640.
    return resolved.st.st_mode & 07777;
}

bool DosFileExists(std::string_view dosPath) {
    dos::DirEntry entry;
    return dos::FileSystem::Instance().Stat(dosPath, entry) == dos::Error::None;
}

std::string DamagedCopyName(const std::string& fileName) {
    return FreeCopyName(fileName, ".damaged");
}

std::string FreeCopyName(const std::string& fileName, std::string_view ending) {
    const std::string stem = fileName + std::string(ending);
    std::string name = stem;
    for (int n = 1; DosFileExists(name) && n < 1000; ++n) {
        // With NAME.damaged and NAME.damaged1 taken, the pass with n = 2 gives NAME.damaged2,
        // which is returned if free.
        name = stem + std::to_string(n);
    }
    return name;
}

bool IsMissingFile(dos::Error error) noexcept {
    return error == dos::Error::FileNotFound || error == dos::Error::PathNotFound;
}
