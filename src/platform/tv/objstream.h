#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

// Object streams: little-endian fields, length-prefixed strings and stored objects, each a
// 16-bit type number followed by what its Store writes, read back through a registry of loaders.

// Stream states. Once a stream is in error, reads give zeros or empty texts and writes do nothing.
inline constexpr int stOk = 0;
inline constexpr int stError = -1;       // bad use of the stream (a negative position)
inline constexpr int stInitError = -2;   // the device could not be opened
inline constexpr int stReadError = -3;   // read past the end, a failed read, or damaged data
inline constexpr int stWriteError = -4;  // a write, flush or completion of the file failed
inline constexpr int stGetError = -5;    // a type number that no loader declares (ErrorInfo)
inline constexpr int stPutError = -6;    // storing an object of a type no loader declares

// Open modes, passed to the opener of file devices.
inline constexpr uint16_t stCreate = 0x3C00;     // a new file, emptying any old one
inline constexpr uint16_t stOpenRead = 0x3D00;   // an existing file, for reading
inline constexpr uint16_t stOpenWrite = 0x3D01;  // an existing file, for writing
inline constexpr uint16_t stOpen = 0x3D02;       // an existing file, for reading and writing

// Where a stream's bytes live. Positions are byte offsets from the start.
class TStreamDevice {
  public:
    virtual ~TStreamDevice() = default;

    // Reads up to buffer.size() bytes at the current position: how many were read (0 at the
    // end), or -1 when the read failed.
    [[nodiscard]] virtual int64_t Read(std::span<uint8_t> buffer) noexcept = 0;
    // Writes all of data at the current position, or reports failure.
    [[nodiscard]] virtual bool Write(std::span<const uint8_t> data) noexcept = 0;
    [[nodiscard]] virtual bool Seek(int64_t pos) noexcept = 0;
    virtual int64_t GetPos() const noexcept = 0;
    virtual int64_t GetSize() const noexcept = 0;
    // Cuts the device at the current position.
    [[nodiscard]] virtual bool Truncate() noexcept = 0;
    // Completes what was written (for a file: flushed, synced and put in place); false when that
    // failed. A device only read just lets go. A device destroyed without a successful Finish
    // leaves any old file as it was.
    [[nodiscard]] virtual bool Finish() noexcept = 0;
};

// A device over bytes in memory; a capacity makes writes beyond it fail, as on a full disk.
class TMemoryDevice : public TStreamDevice {
  public:
    TMemoryDevice() = default;
    explicit TMemoryDevice(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int64_t Read(std::span<uint8_t> buffer) noexcept override;
    bool Write(std::span<const uint8_t> data) noexcept override;
    bool Seek(int64_t pos) noexcept override;
    int64_t GetPos() const noexcept override { return pos_; }
    int64_t GetSize() const noexcept override { return static_cast<int64_t>(bytes_.size()); }
    bool Truncate() noexcept override;
    bool Finish() noexcept override;

    const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }
    void SetCapacity(size_t capacity) noexcept { capacity_ = capacity; }
    void SetFinishFails(bool fails) noexcept { finishFails_ = fails; }
    bool Finished() const noexcept { return finished_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
    size_t capacity_ = SIZE_MAX;
    bool finishFails_ = false;
    bool finished_ = false;
};

class TStream;

// An object that can be stored: its type number comes first, then what Store writes.
class TStreamable {
  public:
    virtual ~TStreamable() = default;
    virtual uint16_t StreamType() const noexcept = 0;
    virtual void Store(TStream& s) const = 0;
};

// Builds an object from what its Store wrote. The object comes back even when the stream went
// into error while reading it (so a damaged collection gives what it held); callers check Status.
using TStreamLoader = std::unique_ptr<TStreamable> (*)(TStream& s);

struct TStreamRec {
    uint16_t ObjType;
    TStreamLoader Load;
};

// The table of stored types, filled at start-up.
class TStreamRegistry {
  public:
    // False for type 0, a missing loader, or a number that another loader already holds.
    bool Register(const TStreamRec& rec);
    TStreamLoader Find(uint16_t objType) const noexcept;

  private:
    std::map<uint16_t, TStreamLoader> loaders_;
    // A collection's items are mostly of one type: the last one found is asked again.
    mutable uint16_t lastType_ = 0;
    mutable TStreamLoader lastLoader_ = nullptr;
};

// The program's own table, which streams use unless told otherwise.
TStreamRegistry& StreamRegistry();
inline bool RegisterType(const TStreamRec& rec) {
    return StreamRegistry().Register(rec);
}

class TStream {
  public:
    virtual ~TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    int Status() const noexcept { return status_; }
    int ErrorInfo() const noexcept { return errorInfo_; }
    // Keeps the first error: what follows it is a consequence.
    void Error(int code, int info) noexcept;
    void Reset() noexcept;

    // registry must outlive the stream.
    void SetRegistry(const TStreamRegistry& registry) noexcept { registry_ = &registry; }

    // Raw bytes; a failed read fills the whole buffer with zeros. Bytes already buffered are
    // taken without a call, since a record is read a few bytes at a time.
    void Read(void* buffer, size_t count) noexcept {
        // The window's ends are taken into locals: the bytes written could be the stream's own
        // for all the compiler knows, and it would read them back after every copy.
        const uint8_t* const next = readNext_;
        if (count <= static_cast<size_t>(readEnd_ - next)) {
            if (count != 0)  // an empty window may have no bytes to point at
                std::memcpy(buffer, next, count);
            readNext_ = next + count;
            return;
        }
        ReadUnbuffered(buffer, count);
    }
    virtual void Write(const void* data, size_t count) noexcept = 0;
    virtual int64_t GetPos() noexcept = 0;
    virtual int64_t GetSize() noexcept = 0;
    virtual void Seek(int64_t pos) noexcept = 0;
    virtual void Truncate() noexcept = 0;
    // Writes out what is buffered; gives Status.
    [[nodiscard]] virtual int Flush() noexcept = 0;

    uint8_t ReadU8() noexcept {
        uint8_t value = 0;
        Read(&value, 1);
        return value;
    }
    uint16_t ReadU16() noexcept {
        uint8_t bytes[2];
        Read(bytes, sizeof bytes);
        return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    }
    int16_t ReadI16() noexcept { return static_cast<int16_t>(ReadU16()); }
    uint32_t ReadU32() noexcept {
        uint8_t bytes[4];
        Read(bytes, sizeof bytes);
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    int32_t ReadI32() noexcept { return static_cast<int32_t>(ReadU32()); }
    void WriteU8(uint8_t value) noexcept;
    void WriteI16(int16_t value) noexcept;
    void WriteU16(uint16_t value) noexcept;
    void WriteI32(int32_t value) noexcept;
    void WriteU32(uint32_t value) noexcept;

    // A length byte and that many characters; the empty text is the absent string (byte 0).
    std::string ReadStr();
    // Texts longer than 255 characters are cut to 255, all a length byte can say.
    void WriteStr(std::string_view text);
    // A field of fixed capacity: a length byte, then capacity bytes (zero-padded). A length
    // beyond the capacity is damaged data.
    std::string ReadFixedStr(size_t capacity);
    // The same into a field of its own: its size is the capacity, the bytes past the length
    // are zeros. Gives the length (0 once the stream is in error).
    template <size_t N>
    size_t ReadFixedStr(char (&field)[N]) noexcept {
        static_assert(N <= 255);
        const size_t length = ReadU8();
        Read(field, N);
        if (length > N || !Good())
            return RefuseFixedStr(field, N);
        for (size_t i = length; i < N; ++i)
            field[i] = '\0';
        return length;
    }
    // A length byte and that many characters into room, which may be written whole whatever
    // the length: while the buffer holds them, the characters move in whole pieces. Gives the
    // length (0 once the stream is in error).
    size_t ReadStr(std::span<char, 256> room) noexcept {
        constexpr size_t kPiece = 32;
        const uint8_t* const next = readNext_;
        if (static_cast<size_t>(readEnd_ - next) < 1 + room.size())
            return ReadStrUnbuffered(room);
        const size_t length = next[0];
        const uint8_t* const text = next + 1;
        for (size_t at = 0; at < length; at += kPiece)
            std::memcpy(room.data() + at, text + at, kPiece);
        readNext_ = text + length;
        return length;
    }
    void WriteFixedStr(std::string_view text, size_t capacity);

    // A stored object: null for type 0 and, putting the stream in error, for an undeclared type,
    // nesting deeper than MaxGetDepth, or a read failure.
    std::unique_ptr<TStreamable> Get();
    // Only objects of type T are accepted: another type is damaged data and is destroyed.
    template <class T>
    std::unique_ptr<T> GetAs();
    // Null writes type 0 alone; an undeclared type sets stPutError and writes nothing.
    void Put(const TStreamable* object);

    static constexpr int MaxGetDepth = 32;

  protected:
    TStream() noexcept = default;
    size_t RefuseFixedStr(char* field, size_t capacity) noexcept;
    size_t ReadStrUnbuffered(std::span<char, 256> room) noexcept;
    bool Good() const noexcept { return status_ == stOk; }

    // What Read could not take from the window.
    virtual void ReadUnbuffered(void* buffer, size_t count) noexcept = 0;
    // The bytes Read takes without a call: [next, end). An error empties the window but keeps
    // next, so the stream can still tell how far it read.
    void SetReadWindow(const uint8_t* next, const uint8_t* end) noexcept {
        readNext_ = next;
        readEnd_ = end;
    }
    const uint8_t* ReadNext() const noexcept { return readNext_; }

  private:
    const uint8_t* readNext_ = nullptr;
    const uint8_t* readEnd_ = nullptr;
    int status_ = stOk;
    int errorInfo_ = 0;
    int getDepth_ = 0;
    const TStreamRegistry* registry_ = &StreamRegistry();  // outlives the stream
};

template <class T>
std::unique_ptr<T> TStream::GetAs() {
    std::unique_ptr<TStreamable> object = Get();
    if (!object)
        return nullptr;
    // The exact type is the usual case and much cheaper to confirm than a cast.
    const TStreamable& loaded = *object;
    auto* typed = typeid(loaded) == typeid(T) ? static_cast<T*>(object.get())
                                              : dynamic_cast<T*>(object.get());
    if (typed == nullptr) {
        Error(stGetError, object->StreamType());
        return nullptr;
    }
    object.release();
    return std::unique_ptr<T>(typed);
}

// A stream over a device through a buffer; the buffer never changes what is read or written.
class TBufStream : public TStream {
  public:
    static constexpr size_t DefaultBufferSize = 1024;

    // A null device (one that could not be opened) gives a stream in stInitError.
    explicit TBufStream(std::unique_ptr<TStreamDevice> device,
                        size_t bufferSize = DefaultBufferSize);
    // Closes the stream; call Close first to learn whether that worked.
    ~TBufStream() override;

    void Write(const void* data, size_t count) noexcept override;
    int64_t GetPos() noexcept override;
    int64_t GetSize() noexcept override;
    void Seek(int64_t pos) noexcept override;
    void Truncate() noexcept override;
    int Flush() noexcept override;

    // Flushes and, when nothing failed, completes the device (Finish); a failure there is
    // stWriteError. A stream already in error is not completed, so no partial file is put in
    // place. Gives Status; later calls only repeat it.
    [[nodiscard]] int Close() noexcept;

    // Lives as long as the stream; null when it could not be opened.
    TStreamDevice* Device() const noexcept { return device_.get(); }

  protected:
    void ReadUnbuffered(void* buffer, size_t count) noexcept override;

  private:
    enum class Mode { Idle, Reading, Writing };

    // Between calls, the read window stands for pos_ while the stream reads; each operation
    // takes the position back from it first and opens it again at the end.
    void TakeWindow() noexcept;
    void OpenWindow() noexcept;
    class TWindowHold {
      public:
        explicit TWindowHold(TBufStream& stream) noexcept : stream_(stream) {
            stream_.TakeWindow();
        }
        ~TWindowHold() { stream_.OpenWindow(); }
        TWindowHold(const TWindowHold&) = delete;
        TWindowHold& operator=(const TWindowHold&) = delete;

      private:
        TBufStream& stream_;  // lifetime: a hold lives inside one call of the stream
    };

    [[nodiscard]] bool FlushWriteBuffer() noexcept;
    [[nodiscard]] bool FillReadBuffer() noexcept;
    [[nodiscard]] bool PlaceDevice(int64_t pos) noexcept;

    std::unique_ptr<TStreamDevice> device_;
    std::vector<uint8_t> buffer_;
    Mode mode_ = Mode::Idle;
    int64_t pos_ = 0;       // the stream's position
    int64_t bufStart_ = 0;  // the device position of buffer_[0]
    size_t bufLength_ = 0;  // bytes read into the buffer, or waiting in it to be written
    bool closed_ = false;
};
