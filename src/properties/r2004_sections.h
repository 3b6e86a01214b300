#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/byte_source.h"
#include "properties/outcome.h"

// The sections of a .dwg of release 2004 and later (also 2010, 2013, 2018): the encrypted file
// header at 0x80 names the page map; the page map gives each page's place; the section map,
// one of those pages, lists each section's pages; a section's pages hold its bytes, compressed
// or not, behind a masked header. Every size and place is checked against the file and its
// checksums before anything is taken from it.
namespace properties {

// A section found in the section map.
struct SectionFacts {
    bool Found = false;
    bool Encrypted = false;
    std::string Bytes;  // the whole section, when found and not encrypted
};

// The section of that name ("AcDb:SummaryInfo"), at most maxSize bytes; Damaged when it claims
// more, or anything on the way to it does not check out. head: the file's first 0x100 bytes (or
// all of it, when shorter), read already.
Outcome<SectionFacts> ReadR2004Section(dos::ByteSource& source, std::string_view head,
                                       std::string_view name, size_t maxSize);

}  // namespace properties
