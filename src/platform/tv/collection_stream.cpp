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
    if (s.Status() != stOk)
        return false;
    bool possible = header.Count >= 0 && header.Limit >= header.Count &&
                    header.Limit <= MaxCollectionSize && header.Delta >= 0;
    if (!possible)
        s.Error(stReadError, 0);
    return possible;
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
        std::string item = s.ReadStr();
        if (s.Status() != stOk)
            return false;
        c.AtInsert(c.Count(), std::move(item));
    }
    c.SetDuplicates(s.ReadU8() != 0);
    return s.Status() == stOk;
}
