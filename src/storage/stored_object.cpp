/*
 * Saves one object as the whole content of a file and copies unreadable files aside. Both writers
 * put the object only if the open worked, then let Close judge open and write together. The copies
 * go to a name chosen just before copying.
 */
#include "storage/stored_object.h"

#include "storage/stream_file.h"

bool ReadWhole(TBufStream& stream) {
    // With 100 bytes read of a 120-byte file the status may be fine, yet the positions differ and
    // the answer is false.
    return stream.Status() == stOk && stream.GetPos() == stream.GetSize();
}

std::string WriteStoredObject(const char* fileName, const TStreamable& object,
                              const char* consequence, dos::File::ReplaceCheck check,
                              const dos::CreateOptions& options) {
    TStreamFile file = OpenStreamFile(fileName, stCreate, std::move(check), options);
    if (file.Opened())
        file.Stream->Put(&object);
    if (file.Close())
        return {};
    return std::string(fileName) + " could not be written (" + file.Reason + "). " + consequence;
}

std::string WriteStoredObjectToHost(const std::string& hostPath, const TStreamable& object,
                                    const dos::CreateOptions& options) {
    TStreamFile file = CreateHostStreamFile(hostPath, options);
    if (file.Opened())
        file.Stream->Put(&object);
    return file.Close() ? std::string() : file.Reason;
}

std::string KeepDamagedAside(const std::string& fileName, bool& kept) {
    const std::string aside = DamagedCopyName(fileName);
    std::string reason;
    kept = CopyDosFile(fileName, aside, reason);
    if (kept)
        return " The damaged file was kept as " + aside + ".";
    return " The damaged file could not be copied aside (" + reason + ").";
}

std::string KeepUnreadAside(const char* fileName, bool& unread) {
    if (!unread)
        return {};
    const std::string aside = DamagedCopyName(fileName);
    std::string reason;
    if (!CopyDosFile(fileName, aside, reason)) {
        return std::string(fileName) + " could not be read at start nor copied aside (" + reason +
               "); it is not replaced.";
    }
    // Cleared only once the copy exists: a failed copy leaves it set, so the next call tries
    // again, and after a good one later calls return at once.
    unread = false;
    return {};
}
