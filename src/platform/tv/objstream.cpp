/*
 * Stores numbers, strings and objects as bytes, on a memory device or through a buffered stream
 * over a device. An object is preceded by its type number, which Get looks up in the registry to
 * find the loader. The first error stays until Reset; meanwhile buffered reads give zeros and
 * writes do nothing, so a caller can make a run of calls and check once. One buffer serves reading
 * or writing, as mode_ says, and pending bytes are flushed before it changes to reading.
 */
#include "platform/tv/objstream.h"

#include <algorithm>
#include <array>
#include <cstring>

// ---- TMemoryDevice

int64_t TMemoryDevice::Read(std::span<uint8_t> buffer) noexcept {
    if (pos_ >= bytes_.size())
        return 0;
    size_t count = std::min(bytes_.size() - pos_, buffer.size());
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), count, buffer.begin());
    pos_ += count;
    return static_cast<int64_t>(count);
}

bool TMemoryDevice::Write(std::span<const uint8_t> data) noexcept {
    // Written as a subtraction so that pos_ plus the size can't overflow; the first test keeps the
    // subtraction from wrapping. A write that doesn't fit stores nothing. After a seek past the
    // end, the resize below fills the gap with zeros.
    if (data.size() > capacity_ || pos_ > capacity_ - data.size())
        return false;
    size_t end = pos_ + data.size();
    if (end > bytes_.size())
        bytes_.resize(end);
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = end;
    return true;
}

bool TMemoryDevice::Seek(int64_t pos) noexcept {
    if (pos < 0)
        return false;
    pos_ = static_cast<size_t>(pos);
    return true;
}

bool TMemoryDevice::Truncate() noexcept {
    if (pos_ < bytes_.size())
        bytes_.resize(pos_);
    return true;
}

bool TMemoryDevice::Finish() noexcept {
    if (finishFails_)
        return false;
    finished_ = true;
    return true;
}

// ---- TStreamRegistry

bool TStreamRegistry::Register(const TStreamRec& rec) {
    // Type 0 is refused because Put writes it for a null object.
    if (rec.ObjType == 0 || rec.Load == nullptr)
        return false;
    auto [it, inserted] = loaders_.emplace(rec.ObjType, rec.Load);
    // Declaring the same type twice, as a repeated start-up does, is harmless.
    return inserted || it->second == rec.Load;
}

// Remembers the last hit, so a run of objects of one type costs one map lookup. This const method
// writes those fields, so threads must not call it at the same time without a lock.
TStreamLoader TStreamRegistry::Find(uint16_t objType) const noexcept {
    if (objType == lastType_ && lastLoader_ != nullptr)
        return lastLoader_;
    auto it = loaders_.find(objType);
    if (it == loaders_.end())
        return nullptr;
    lastType_ = objType;
    lastLoader_ = it->second;
    return lastLoader_;
}

TStreamRegistry& StreamRegistry() {
    // Built at the first call, so it is ready for registrations made during static initialisation.
    static TStreamRegistry registry;
    return registry;
}

// ---- TStream

void TStream::Error(int code, int info) noexcept {
    if (status_ != stOk)
        return;
    status_ = code;
    errorInfo_ = info;
    // Empties the read window, so further reads can't take buffered bytes past the error.
    readEnd_ = readNext_;
}

void TStream::Reset() noexcept {
    status_ = stOk;
    errorInfo_ = 0;
}

namespace {

template <size_t N>
std::array<uint8_t, N> ToLittleEndian(uint32_t value) noexcept {
    std::array<uint8_t, N> bytes{};
    // Lowest byte first whatever the host's order: 0x1234 becomes 34 12.
    for (size_t i = 0; i < N; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

constexpr size_t kMaxStrLength = 255;

}  // namespace

void TStream::WriteU8(uint8_t value) noexcept {
    Write(&value, 1);
}

void TStream::WriteU16(uint16_t value) noexcept {
    auto bytes = ToLittleEndian<2>(value);
    Write(bytes.data(), bytes.size());
}

void TStream::WriteI16(int16_t value) noexcept {
    WriteU16(static_cast<uint16_t>(value));
}

void TStream::WriteU32(uint32_t value) noexcept {
    auto bytes = ToLittleEndian<4>(value);
    Write(bytes.data(), bytes.size());
}

void TStream::WriteI32(int32_t value) noexcept {
    WriteU32(static_cast<uint32_t>(value));
}

std::string TStream::ReadStr() {
    size_t length = ReadU8();
    std::string text(length, '\0');
    Read(text.data(), length);
    if (!Good())
        text.clear();
    return text;
}

void TStream::WriteStr(std::string_view text) {
    text = text.substr(0, kMaxStrLength);
    WriteU8(static_cast<uint8_t>(text.size()));
    Write(text.data(), text.size());
}

// The field takes 1 + capacity bytes whatever the text's length: with capacity 12, "ABC" is a 3,
// the text and 9 bytes that are read and dropped. A length above capacity is an error.
std::string TStream::ReadFixedStr(size_t capacity) {
    capacity = std::min(capacity, kMaxStrLength);
    size_t length = ReadU8();
    std::string field(capacity, '\0');
    Read(field.data(), capacity);
    if (Good() && length > capacity)
        Error(stReadError, 0);
    if (!Good())
        return {};
    field.resize(length);
    return field;
}

size_t TStream::RefuseFixedStr(char* field, size_t capacity) noexcept {
    Error(stReadError, 0);
    std::memset(field, 0, capacity);
    return 0;
}

size_t TStream::ReadStrUnbuffered(std::span<char, 256> room) noexcept {
    const size_t length = ReadU8();
    Read(room.data(), length);
    return Good() ? length : 0;
}

void TStream::WriteFixedStr(std::string_view text, size_t capacity) {
    capacity = std::min(capacity, kMaxStrLength);
    text = text.substr(0, capacity);
    std::string field(text);
    field.resize(capacity, '\0');
    WriteU8(static_cast<uint8_t>(text.size()));
    Write(field.data(), field.size());
}

// Answers null for a stored null as well as for a failure; the status tells them apart.
std::unique_ptr<TStreamable> TStream::Get() {
    uint16_t objType = ReadU16();
    if (!Good() || objType == 0)
        return nullptr;
    TStreamLoader load = registry_->Find(objType);
    // A file that nests collections without end must not exhaust the stack.
    if (load == nullptr || getDepth_ >= MaxGetDepth) {
        Error(stGetError, objType);
        return nullptr;
    }
    // A loader may call Get again for objects inside its own, so this counts open levels and not
    // objects read.
    ++getDepth_;
    std::unique_ptr<TStreamable> object = load(*this);
    --getDepth_;
    return object;
}

void TStream::Put(const TStreamable* object) {
    if (object == nullptr) {
        WriteU16(0);
        return;
    }
    uint16_t objType = object->StreamType();
    // Checked before a byte is written, so a refused object leaves no type number behind that Get
    // couldn't load.
    if (registry_->Find(objType) == nullptr) {
        Error(stPutError, objType);
        return;
    }
    WriteU16(objType);
    object->Store(*this);
}

// ---- TBufStream

TBufStream::TBufStream(std::unique_ptr<TStreamDevice> device, size_t bufferSize)
    : device_(std::move(device)), buffer_(std::max<size_t>(bufferSize, 1)) {
    if (!device_)
        Error(stInitError, 0);
}

TBufStream::~TBufStream() {
    static_cast<void>(Close());  // nobody left to tell: a caller that cares closes first
}

bool TBufStream::PlaceDevice(int64_t pos) noexcept {
    return device_->GetPos() == pos || device_->Seek(pos);
}

bool TBufStream::FlushWriteBuffer() noexcept {
    if (mode_ != Mode::Writing)
        return true;
    // Cleared before the write, so bytes that fail to go out are dropped and not tried again by a
    // later flush.
    mode_ = Mode::Idle;
    size_t length = bufLength_;
    bufLength_ = 0;
    if (length == 0)
        return true;
    return PlaceDevice(bufStart_) && device_->Write(std::span(buffer_.data(), length));
}

// Callers must have flushed, as pending bytes in the buffer are lost here. At the end of the
// device the mode stays Idle, so stale bytes can't be read.
bool TBufStream::FillReadBuffer() noexcept {
    mode_ = Mode::Idle;
    bufLength_ = 0;
    if (!PlaceDevice(pos_))
        return false;
    int64_t got = device_->Read(std::span(buffer_));
    if (got <= 0)
        return false;
    mode_ = Mode::Reading;
    bufStart_ = pos_;
    bufLength_ = static_cast<size_t>(got);
    return true;
}

// Reads through the window move its pointer and not pos_, so pos_ has to catch up before other
// work. A null pointer means there is no window.
void TBufStream::TakeWindow() noexcept {
    if (ReadNext() != nullptr)
        pos_ = bufStart_ + (ReadNext() - buffer_.data());
    SetReadWindow(nullptr, nullptr);
}

void TBufStream::OpenWindow() noexcept {
    // pos_ may equal the end of the buffer, which gives an empty window that still holds the
    // position.
    const bool inBuffer = pos_ >= bufStart_ && pos_ <= bufStart_ + static_cast<int64_t>(bufLength_);
    if (mode_ != Mode::Reading || closed_ || !inBuffer)
        return;
    const uint8_t* next = buffer_.data() + (pos_ - bufStart_);
    SetReadWindow(next, Good() ? buffer_.data() + bufLength_ : next);
}

// All or nothing: a failed read puts pos_ back and zeroes the whole output. With a 512-byte
// buffer, 600 bytes from position 0 come as 512, a refill at 512, then 88.
void TBufStream::ReadUnbuffered(void* buffer, size_t count) noexcept {
    const TWindowHold hold(*this);
    auto* out = static_cast<uint8_t*>(buffer);
    if (count == 0)
        return;
    if (closed_)
        Error(stError, 0);
    if (Good() && !FlushWriteBuffer())
        Error(stWriteError, 0);
    int64_t start = pos_;
    size_t done = 0;
    while (Good() && done < count) {
        bool inBuffer = mode_ == Mode::Reading && pos_ >= bufStart_ &&
                        pos_ < bufStart_ + static_cast<int64_t>(bufLength_);
        if (!inBuffer && !FillReadBuffer()) {
            Error(stReadError, 0);
            break;
        }
        size_t offset = static_cast<size_t>(pos_ - bufStart_);
        size_t chunk = std::min(count - done, bufLength_ - offset);
        std::memcpy(out + done, buffer_.data() + offset, chunk);
        done += chunk;
        pos_ += static_cast<int64_t>(chunk);
    }
    if (!Good()) {
        pos_ = start;
        std::memset(out, 0, count);
    }
}

void TBufStream::Write(const void* data, size_t count) noexcept {
    const TWindowHold hold(*this);
    const auto* in = static_cast<const uint8_t*>(data);
    if (closed_)
        Error(stError, 0);
    if (!Good() || count == 0)
        return;
    if (mode_ != Mode::Writing) {
        mode_ = Mode::Writing;
        bufStart_ = pos_;
        bufLength_ = 0;
    }
    size_t done = 0;
    while (done < count) {
        // FlushWriteBuffer leaves the mode Idle, so writing is set up again at pos_. An empty
        // 10-byte buffer given 25 bytes flushes twice and holds 5 back.
        if (bufLength_ == buffer_.size()) {
            if (!FlushWriteBuffer()) {
                Error(stWriteError, 0);
                return;
            }
            mode_ = Mode::Writing;
            bufStart_ = pos_;
        }
        size_t chunk = std::min(count - done, buffer_.size() - bufLength_);
        std::memcpy(buffer_.data() + bufLength_, in + done, chunk);
        bufLength_ += chunk;
        done += chunk;
        pos_ += static_cast<int64_t>(chunk);
    }
}

int64_t TBufStream::GetPos() noexcept {
    const TWindowHold hold(*this);
    return Good() ? pos_ : 0;
}

int64_t TBufStream::GetSize() noexcept {
    const TWindowHold hold(*this);
    if (!Good())
        return 0;
    int64_t size = device_->GetSize();
    // Unflushed bytes may reach past the device's end: size 100 with 20 bytes pending at 90 counts
    // as 110.
    if (mode_ == Mode::Writing)
        size = std::max(size, bufStart_ + static_cast<int64_t>(bufLength_));
    return size;
}

void TBufStream::Seek(int64_t pos) noexcept {
    const TWindowHold hold(*this);
    if (!Good())
        return;
    if (pos < 0) {
        Error(stError, 0);
        return;
    }
    if (!FlushWriteBuffer()) {
        Error(stWriteError, 0);
        return;
    }
    // The device isn't moved until the next fill or flush, so a seek within buffered read data
    // costs no device read.
    pos_ = pos;
}

void TBufStream::Truncate() noexcept {
    const TWindowHold hold(*this);
    if (!Good())
        return;
    if (!FlushWriteBuffer()) {
        Error(stWriteError, 0);
        return;
    }
    // The read buffer may hold bytes from beyond the cut.
    mode_ = Mode::Idle;
    bufLength_ = 0;
    if (!PlaceDevice(pos_) || !device_->Truncate())
        Error(stWriteError, 0);
}

int TBufStream::Flush() noexcept {
    const TWindowHold hold(*this);
    if (Good() && !FlushWriteBuffer())
        Error(stWriteError, 0);
    return Status();
}

int TBufStream::Close() noexcept {
    const TWindowHold hold(*this);
    if (closed_ || !device_)
        return Status();
    // Set before the work, so a later Close, such as the destructor's, doesn't finish the device
    // twice. Finish is skipped when the flush fails.
    closed_ = true;
    if (Flush() == stOk && !device_->Finish())
        Error(stWriteError, 0);
    return Status();
}
