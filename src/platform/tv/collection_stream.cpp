/*
 * Stores and loads the parts of a collection that do not depend on the item type, and string
 * collections whole. The header goes first, then the items, then the duplicates byte, and reading
 * must keep that order. A step that fails returns false, and the string loader stops there,
 * keeping the items already added.
 */
#include "platform/tv/collection_stream.h"

void WriteCollectionHeader(TStream& s, const TCollectionHeader& header) {
    s.WriteI16(static_cast<int16_t>(header.Count));
    s.WriteI16(static_cast<int16_t>(header.Limit));
    s.WriteI16(static_cast<int16_t>(header.Delta));
}

bool ReadCollectionHeader(TStream& s, TCollectionHeader& header) {
    header.Count = s.ReadI16();
    header.Limit = s.ReadI16();
    header.Delta = s.ReadI16();
    // One check covers the three reads, so on false the header may hold useless values.
    if (s.Status() != stOk)
        return false;
    const bool possible = header.Count >= 0;
    if (!possible)
        s.Error(stReadError, 0);
    return possible;
}

// With Count 30 a stored Limit of 20 fails, and LoadCollectionHeader then takes at least 30.
bool IsPossibleLimit(const TCollectionHeader& header) noexcept {
    return header.Limit >= header.Count && header.Limit <= MaxCollectionSize;
}

bool IsPossibleDelta(const TCollectionHeader& header, int ownDelta) noexcept {
    return header.Delta > 0 || (header.Delta == 0 && ownDelta == 0);
}

bool ReadDuplicatesFlag(TStream& s, bool& duplicates) {
    const uint8_t flag = s.ReadU8();
    if (s.Status() != stOk)
        return false;
    if (flag > 1) {
        s.Error(stReadError, 0);
        return false;
    }
    duplicates = flag == 1;
    return true;
}

void StoreStringCollection(TStream& s, const TStringCollection& c) {
    WriteCollectionHeader(s, c);
    for (int i = 0; i < c.Count(); ++i)
        s.WriteStr(c.At(i));
    s.WriteU8(c.Duplicates() ? 1 : 0);
}

bool LoadStringCollectionItems(TStream& s, TStringCollection& c) {
    int count = 0;
    if (!LoadCollectionHeader(s, c, count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (i == MaxCollectionSize) {
            s.Error(stReadError, 0);
            return false;
        }
        std::string item = s.ReadStr();
        if (s.Status() != stOk)
            return false;
        // Appending keeps the stored order; no place is searched for here.
        c.AtInsert(c.Count(), std::move(item));
    }
    bool duplicates = false;
    if (!ReadDuplicatesFlag(s, duplicates))
        return false;
    c.SetDuplicates(duplicates);
    return true;
}
