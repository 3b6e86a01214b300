#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tv/objstream.h"

// What Put writes for an object (null writes type 0), stored into memory; empty when the stream
// failed. status, when given, takes the stream's status once it is closed.
inline std::vector<uint8_t> StoredBytes(const TStreamable* object, int* status = nullptr) {
    auto device = std::make_unique<TMemoryDevice>();
    const TMemoryDevice* memory = device.get();  // lifetime: owned by the stream below
    TBufStream stream(std::move(device));
    stream.Put(object);
    const int closed = stream.Close();
    if (status != nullptr)
        *status = closed;
    return closed == stOk ? memory->Bytes() : std::vector<uint8_t>{};
}
inline std::vector<uint8_t> StoredBytes(const TStreamable& object, int* status = nullptr) {
    return StoredBytes(&object, status);
}
