/*
 * Checks the byte layout of the object stream, its error handling and the storing of typed
 * objects, using a device that lives in memory. Most tests write through one MemoryStream, close
 * it so that buffered bytes reach the device, and compare the device's bytes or read them back
 * through a second stream. Many repeat the same work with several buffer sizes, since buffering
 * must not change any result. TTag, TBox and TStranger are sample objects: the first two are
 * declared in TestRegistry() and can be loaded by number, the third is left out to provoke
 * refusals.
 */
#include "platform/tv/objstream.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the bare characters without length byte or terminator; tests put the length in front
// themselves with Concat.
Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A stream over memory; the device lives as long as the stream.
struct MemoryStream {
    // Builds the device first and delegates, so that the other constructor can note its address
    // before the stream takes it over.
    explicit MemoryStream(Bytes bytes = {}, size_t bufferSize = TBufStream::DefaultBufferSize)
        : MemoryStream(bufferSize, std::make_unique<TMemoryDevice>(std::move(bytes))) {}
    MemoryStream(size_t bufferSize, std::unique_ptr<TMemoryDevice> memory)
        : device(memory.get()), stream(std::move(memory), bufferSize) {}

    // Must stay declared before stream: members are initialised in declaration order, and once
    // memory has been moved into the stream, memory.get() would give null.
    TMemoryDevice* device;  // owned by stream
    TBufStream stream;
};

// A small stored type: a number and a name.
struct TTag : TStreamable {
    TTag(uint16_t number, std::string name) : Number(number), Name(std::move(name)) {}
    uint16_t StreamType() const noexcept override { return 300; }
    // Writes the fields alone; Put writes the type number in front of them. Load has to read the
    // same fields in the same order.
    void Store(TStream& s) const override {
        s.WriteU16(Number);
        s.WriteStr(Name);
    }
    static std::unique_ptr<TStreamable> Load(TStream& s) {
        // Read in a statement of its own because the order in which function arguments are
        // evaluated is unspecified; inside the call below, the name could be read before the
        // number.
        uint16_t number = s.ReadU16();
        return std::make_unique<TTag>(number, s.ReadStr());
    }
    uint16_t Number;
    std::string Name;
};

// Holds one stored object of any type, so files can nest objects.
struct TBox : TStreamable {
    uint16_t StreamType() const noexcept override { return 301; }
    // An empty box is allowed: Put writes a null object as type number 0.
    void Store(TStream& s) const override { s.Put(Inner.get()); }
    static std::unique_ptr<TStreamable> Load(TStream& s) {
        auto box = std::make_unique<TBox>();
        // Get calls the Load of the nested type, so nested boxes recurse through here. If the
        // inner Get fails, Inner is null and the box is still returned; the error is kept in the
        // stream's status.
        box->Inner = s.Get();
        return box;
    }
    std::unique_ptr<TStreamable> Inner;
};

// Of a type that no table declares.
struct TStranger : TStreamable {
    uint16_t StreamType() const noexcept override { return 302; }
    void Store(TStream& s) const override { s.WriteU8(1); }
};

// Type 302 is deliberately absent, which is what makes TStranger unknown.
TStreamRegistry TestRegistry() {
    TStreamRegistry registry;
    registry.Register({300, &TTag::Load});
    registry.Register({301, &TBox::Load});
    return registry;
}

}  // namespace

TEST(ObjStream, FieldsHaveLittleEndianLayoutsAndReadBackThroughAnyBuffer) {
    // The bytes are checked after write, and readBack then starts from those expected bytes, so a
    // matching mistake in writing and reading cannot hide.
    struct Case {
        const char* what;
        std::function<void(TStream&)> write;
        Bytes bytes;
        std::function<void(TStream&)> readBack;
    };
    const std::string longText(300, 'x');
    // Integers are stored low byte first: -123456 is 0xFFFE1DC0 and becomes C0 1D FE FF. A string
    // has one length byte in front, so 300 characters are cut to 255. A fixed field of size n
    // always takes n + 1 bytes: "ab" in a field of 4 is 2, a, b, 0, 0.
    const Case cases[] = {
        {"u8",
         [](TStream& s) { s.WriteU8(0xAB); },
         {0xAB},
         [](TStream& s) { EXPECT_EQ(s.ReadU8(), 0xAB); }},
        {"u16",
         [](TStream& s) { s.WriteU16(0x5C62); },
         {0x62, 0x5C},
         [](TStream& s) { EXPECT_EQ(s.ReadU16(), 0x5C62); }},
        {"i16",
         [](TStream& s) { s.WriteI16(-2); },
         {0xFE, 0xFF},
         [](TStream& s) { EXPECT_EQ(s.ReadI16(), -2); }},
        {"i32",
         [](TStream& s) { s.WriteI32(-123456); },
         {0xC0, 0x1D, 0xFE, 0xFF},
         [](TStream& s) { EXPECT_EQ(s.ReadI32(), -123456); }},
        {"u32",
         [](TStream& s) { s.WriteU32(0x80000001u); },
         {0x01, 0x00, 0x00, 0x80},
         [](TStream& s) { EXPECT_EQ(s.ReadU32(), 0x80000001u); }},
        {"string", [](TStream& s) { s.WriteStr("Epson"); }, Concat({{5}, Text("Epson")}),
         [](TStream& s) { EXPECT_EQ(s.ReadStr(), "Epson"); }},
        {"absent string",
         [](TStream& s) { s.WriteStr(""); },
         {0},
         [](TStream& s) { EXPECT_EQ(s.ReadStr(), ""); }},
        {"string beyond 255", [&](TStream& s) { s.WriteStr(longText); },
         Concat({{255}, Text(longText.substr(0, 255))}),
         [&](TStream& s) { EXPECT_EQ(s.ReadStr(), longText.substr(0, 255)); }},
        {"CP437 bytes",
         [](TStream& s) { s.WriteStr("\x80\xFF"); },
         {2, 0x80, 0xFF},
         [](TStream& s) { EXPECT_EQ(s.ReadStr(), "\x80\xFF"); }},
        {"fixed field", [](TStream& s) { s.WriteFixedStr("05/03/93", 8); },
         Concat({{8}, Text("05/03/93")}),
         [](TStream& s) { EXPECT_EQ(s.ReadFixedStr(8), "05/03/93"); }},
        {"empty fixed field",
         [](TStream& s) { s.WriteFixedStr("", 8); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         [](TStream& s) { EXPECT_EQ(s.ReadFixedStr(8), ""); }},
        {"short fixed field",
         [](TStream& s) { s.WriteFixedStr("ab", 4); },
         {2, 'a', 'b', 0, 0},
         [](TStream& s) { EXPECT_EQ(s.ReadFixedStr(4), "ab"); }},
        {"over-long fixed field",
         [](TStream& s) { s.WriteFixedStr("abcdef", 4); },
         {4, 'a', 'b', 'c', 'd'},
         [](TStream& s) { EXPECT_EQ(s.ReadFixedStr(4), "abcd"); }},
        {"fixed field of its own",
         [](TStream& s) { s.WriteFixedStr("ab", 4); },
         {2, 'a', 'b', 0, 0},
         [](TStream& s) {
             // Filled with x so that the test notices if the unused tail is not overwritten with
             // zeros.
             char field[4] = {'x', 'x', 'x', 'x'};
             EXPECT_EQ(s.ReadFixedStr(field), 2u);
             // The explicit length is needed; built from the literal alone, the string would end
             // at the first zero.
             EXPECT_EQ(std::string(field, 4), std::string("ab\0\0", 4));
         }},
    };
    for (const Case& c : cases) {
        // Buffers of 1 to 3 bytes make fields straddle a buffer's end, while 1024 holds the
        // longest case, 256 bytes, in one piece.
        for (size_t bufferSize : {1, 2, 3, 1024}) {
            SCOPED_TRACE(std::string(c.what) + " buffer " + std::to_string(bufferSize));
            MemoryStream out({}, bufferSize);
            c.write(out.stream);
            // Close flushes what is still buffered, so the device is complete only after it.
            ASSERT_EQ(out.stream.Close(), stOk);
            EXPECT_EQ(out.device->Bytes(), c.bytes);

            MemoryStream in(c.bytes, bufferSize);
            c.readBack(in.stream);
            EXPECT_EQ(in.stream.Status(), stOk);
            // The position must be behind the whole field, including the padding of a short fixed
            // field, or the next field would be read from the wrong place.
            EXPECT_EQ(in.stream.GetPos(), static_cast<int64_t>(c.bytes.size()));
        }
    }
}

TEST(ObjStream, ReadingPastTheEndGivesZerosAndStaysInError) {
    MemoryStream in({0x34, 0x12, 0x07});
    EXPECT_EQ(in.stream.ReadU16(), 0x1234);
    EXPECT_EQ(in.stream.ReadU16(), 0);  // one byte left: the whole field reads as zero
    EXPECT_EQ(in.stream.Status(), stReadError);
    EXPECT_EQ(in.stream.ReadU8(), 0);  // the byte that was there stays out of reach
    EXPECT_EQ(in.stream.ReadStr(), "");
    // A write does not replace the earlier error; the first failure stays visible.
    in.stream.WriteU8(9);
    EXPECT_EQ(in.stream.Status(), stReadError);

    MemoryStream cutString({5, 'E', 'p'});
    // The length promises five characters and two follow: the result is empty, not the fragment
    // "Ep".
    EXPECT_EQ(cutString.stream.ReadStr(), "");
    EXPECT_EQ(cutString.stream.Status(), stReadError);

    // A length beyond a fixed field's capacity cannot be a field of that size.
    MemoryStream badField(Concat({{9}, Text("123456789")}));
    EXPECT_EQ(badField.stream.ReadFixedStr(8), "");
    EXPECT_EQ(badField.stream.Status(), stReadError);
}

TEST(ObjStream, ATextIntoRoomOfItsOwnReadsTheSameWhereverTheBufferEnds) {
    // Texts of every length class, before and after a buffer's end, then one cut short.
    const size_t lengths[] = {0, 1, 31, 32, 33, 200, 255, 7};
    Bytes bytes;
    std::vector<std::string> texts;
    for (size_t length : lengths) {
        std::string text;
        // The start letter depends on the length, so texts mixed up or shifted do not compare
        // equal: length 31 starts with f, length 32 with g.
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + (i + length) % 26);
        texts.push_back(text);
        bytes.push_back(static_cast<uint8_t>(length));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    // Announces 40 characters but supplies one, which is the text cut short.
    bytes.push_back(40);
    bytes.push_back('x');
    // The data is 569 bytes long. Sizes 1 and 5 split nearly all texts, 257 and 300 end inside the
    // text of 200 when filled from the start, and the two largest hold everything.
    for (size_t bufferSize : {1, 5, 257, 300, 1024, 4096}) {
        SCOPED_TRACE(bufferSize);
        MemoryStream in(bytes, bufferSize);
        for (const std::string& text : texts) {
            // One length byte allows at most 255 characters, so 256 bytes have room for any text.
            char room[256];
            const size_t length = in.stream.ReadStr(std::span<char, 256>(room));
            // The text is taken by the returned length, without relying on a terminator in room.
            EXPECT_EQ(std::string(room, length), text);
        }
        EXPECT_EQ(in.stream.Status(), stOk);
        char room[256];
        EXPECT_EQ(in.stream.ReadStr(std::span<char, 256>(room)), 0u);
        EXPECT_EQ(in.stream.Status(), stReadError);
    }
}

TEST(ObjStream, ReadsFromTheBufferKeepTheirPlaceForWritesSeeksAndErrors) {
    // Each byte holds its own index, so a value read tells where it came from: the two bytes at 98
    // are 0x62 and 0x63 and read as 0x6362.
    Bytes bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    for (size_t bufferSize : {1, 3, 16, 1024}) {
        SCOPED_TRACE(bufferSize);
        MemoryStream io(bytes, bufferSize);
        TStream& s = io.stream;
        EXPECT_EQ(s.ReadU8(), 0);
        EXPECT_EQ(s.ReadU16(), 0x0201);
        // The buffer may already have read further from the device; the position counts what the
        // caller has consumed.
        EXPECT_EQ(s.GetPos(), 3);
        s.WriteU8(0xEE);  // where the reads stopped
        s.Seek(3);
        EXPECT_EQ(s.ReadU8(), 0xEE);
        EXPECT_EQ(s.ReadU8(), 4);
        s.Seek(98);
        EXPECT_EQ(s.ReadU16(), 0x6362);
        EXPECT_EQ(s.ReadU8(), 0);
        EXPECT_EQ(s.Status(), stReadError);
        EXPECT_EQ(s.ReadU8(), 0);  // still in error, whatever the buffer holds
        s.Reset();
        // Reset clears the error and leaves the position at the end, where the failed read stood.
        EXPECT_EQ(s.GetPos(), 100);
        s.Seek(50);
        EXPECT_EQ(s.ReadU32(), 0x35343332u);
        // Sets the error by hand while a large buffer still has unread bytes, which must not be
        // handed out.
        s.Error(stReadError, 0);
        EXPECT_EQ(s.ReadU8(), 0);
        s.Reset();
        // The refused read consumed nothing, so after the reads of 50 to 53 the next byte is 54.
        EXPECT_EQ(s.ReadU8(), 54);
        EXPECT_EQ(io.stream.Close(), stOk);
        Bytes expected = bytes;
        expected[3] = 0xEE;
        EXPECT_EQ(io.device->Bytes(), expected);
    }
}

TEST(ObjStream, BufferingDoesNotChangeWhatSeekOverwriteAndReadSee) {
    // Writes, a seek back to patch a field, a truncation and reads in the same stream.
    auto script = [](TStream& s, Bytes& seen) {
        // i * 257 puts i into both bytes, so the 80 bytes written are 0, 0, 1, 1, 2, 2 and so on.
        for (int i = 0; i < 40; ++i)
            s.WriteU16(static_cast<uint16_t>(i * 257));
        // Overwrites bytes 10 to 13, which held the values 5 and 6, with 0xFF.
        s.Seek(10);
        s.WriteI32(-1);
        s.Seek(2);
        seen.push_back(s.ReadU8());
        seen.push_back(s.ReadU8());
        // Cuts the 80 bytes to 70; "end" with its length byte then brings the size to 74.
        s.Seek(70);
        s.Truncate();
        s.Seek(s.GetSize());
        s.WriteStr("end");
        // Reads across the border of the patch: 4, 4 from before it, then the four 0xFF.
        s.Seek(8);
        for (int i = 0; i < 6; ++i)
            seen.push_back(s.ReadU8());
        seen.push_back(static_cast<uint8_t>(s.GetSize()));
    };
    // A buffer of 65536 bytes holds the whole script, so this run serves as the reference for the
    // small buffers.
    MemoryStream reference({}, 1 << 16);
    Bytes referenceSeen;
    script(reference.stream, referenceSeen);
    ASSERT_EQ(reference.stream.Close(), stOk);
    // The reference is itself checked against worked-out values, since otherwise all runs could
    // agree on a wrong result.
    ASSERT_EQ(reference.device->Bytes().size(), 74u);
    EXPECT_EQ(referenceSeen, (Bytes{1, 1, 4, 4, 0xFF, 0xFF, 0xFF, 0xFF, 74}));

    for (size_t bufferSize : {1, 2, 3, 5, 16, 1024}) {
        SCOPED_TRACE(bufferSize);
        MemoryStream buffered({}, bufferSize);
        Bytes seen;
        script(buffered.stream, seen);
        EXPECT_EQ(buffered.stream.Close(), stOk);
        EXPECT_EQ(buffered.device->Bytes(), reference.device->Bytes());
        EXPECT_EQ(seen, referenceSeen);
    }
}

TEST(ObjStream, FailuresToWriteOrCompleteAreReportedAndNothingIsCompleted) {
    // The buffer takes the bytes; the device refuses them when they are flushed.
    MemoryStream fullDisk;
    fullDisk.device->SetCapacity(10);
    for (int i = 0; i < 8; ++i)
        fullDisk.stream.WriteU16(1);
    // The 16 bytes still sit in the buffer, so the limit of 10 has not been met yet.
    EXPECT_EQ(fullDisk.stream.Status(), stOk);
    EXPECT_EQ(fullDisk.stream.Flush(), stWriteError);
    // The failed flush is remembered: Close reports it again and does not finish the device.
    EXPECT_EQ(fullDisk.stream.Close(), stWriteError);
    EXPECT_FALSE(fullDisk.device->Finished());

    // A small buffer meets the full device while writing.
    MemoryStream smallBuffer({}, 4);
    smallBuffer.device->SetCapacity(6);
    for (int i = 0; i < 8; ++i)
        smallBuffer.stream.WriteU16(1);
    // With 4 bytes of buffer, the 16 bytes cannot all be held back, and the limit of 6 is met
    // during the writes.
    EXPECT_EQ(smallBuffer.stream.Status(), stWriteError);
    EXPECT_EQ(smallBuffer.stream.Close(), stWriteError);
    EXPECT_FALSE(smallBuffer.device->Finished());

    MemoryStream finishFails;
    // Here the device accepts the bytes and refuses only the last step, which Close must report as
    // well.
    finishFails.device->SetFinishFails(true);
    finishFails.stream.WriteU8(1);
    EXPECT_EQ(finishFails.stream.Close(), stWriteError);

    // A stream already in error is not put in place as a complete file.
    MemoryStream putFailed;
    TStranger stranger;
    // No registry is set here and the type is declared nowhere, so Put fails before Close.
    putFailed.stream.Put(&stranger);
    EXPECT_EQ(putFailed.stream.Close(), stPutError);
    EXPECT_FALSE(putFailed.device->Finished());

    MemoryStream good;
    good.stream.WriteU8(1);
    EXPECT_EQ(good.stream.Close(), stOk);
    EXPECT_TRUE(good.device->Finished());
    // Closing twice is harmless and gives the same result.
    EXPECT_EQ(good.stream.Close(), stOk);
    good.stream.WriteU8(2);  // a closed stream takes nothing more
    EXPECT_EQ(good.stream.Status(), stError);
    EXPECT_EQ(good.device->Bytes(), Bytes{1});
}

TEST(ObjStream, ADeviceThatCouldNotBeOpenedGivesAnInitError) {
    TBufStream stream(nullptr);
    EXPECT_EQ(stream.Status(), stInitError);
    EXPECT_EQ(stream.ReadU16(), 0);
    EXPECT_EQ(stream.Get(), nullptr);
    stream.WriteStr("lost");
    // The first error survives the reads and the write in between and is what Close returns.
    EXPECT_EQ(stream.Close(), stInitError);
}

TEST(ObjStream, StoredObjectsCarryTheirTypeNumbers) {
    TStreamRegistry registry = TestRegistry();
    MemoryStream out;
    out.stream.SetRegistry(registry);
    TTag tag(7, "Ep");
    out.stream.Put(&tag);
    out.stream.Put(nullptr);
    ASSERT_EQ(out.stream.Close(), stOk);
    // 2C 01 is type 300, 7 0 the number, 2 E p the name, and the last two zeros the type number of
    // the null object.
    const Bytes stored = {0x2C, 0x01, 7, 0, 2, 'E', 'p', 0, 0};
    EXPECT_EQ(out.device->Bytes(), stored);

    MemoryStream in(stored);
    in.stream.SetRegistry(registry);
    std::unique_ptr<TTag> back = in.stream.GetAs<TTag>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Number, 7);
    EXPECT_EQ(back->Name, "Ep");
    EXPECT_EQ(in.stream.Get(), nullptr);  // type 0: a null object, not an error
    EXPECT_EQ(in.stream.Status(), stOk);
}

TEST(ObjStream, UndeclaredOrUnexpectedTypesAreRefused) {
    TStreamRegistry registry = TestRegistry();

    // 2E 01 is 302, which has no loader; ErrorInfo passes that number on to the caller.
    MemoryStream unknown({0x2E, 0x01, 1});
    unknown.stream.SetRegistry(registry);
    EXPECT_EQ(unknown.stream.Get(), nullptr);
    EXPECT_EQ(unknown.stream.Status(), stGetError);
    EXPECT_EQ(unknown.stream.ErrorInfo(), 302);

    // 2D 01 is 301 and 0 0 its null content. The box itself is well formed, so the error comes
    // from GetAs finding another type than TTag.
    MemoryStream wrongType({0x2D, 0x01, 0, 0});  // a box where a tag is expected
    wrongType.stream.SetRegistry(registry);
    EXPECT_EQ(wrongType.stream.GetAs<TTag>(), nullptr);
    EXPECT_EQ(wrongType.stream.Status(), stGetError);

    MemoryStream out;
    out.stream.SetRegistry(registry);
    TStranger stranger;
    out.stream.Put(&stranger);
    EXPECT_EQ(out.stream.Status(), stPutError);
    EXPECT_EQ(out.stream.ErrorInfo(), 302);
    EXPECT_TRUE(out.device->Bytes().empty());
}

TEST(ObjStream, EndlessNestingIsRefusedWithoutExhaustingTheStack) {
    TStreamRegistry registry = TestRegistry();
    Bytes nested;
    // Each pair is the type number 301 of a box inside the one before, so reading them all would
    // nest 100000 calls of Load.
    for (int i = 0; i < 100000; ++i) {
        nested.push_back(0x2D);
        nested.push_back(0x01);
    }
    MemoryStream in(nested);
    in.stream.SetRegistry(registry);
    std::unique_ptr<TStreamable> outer = in.stream.Get();
    EXPECT_EQ(in.stream.Status(), stGetError);
    // The boxes begun before the limit was reached are still returned, so a caller has to look at
    // the status and not just at the pointer.
    EXPECT_NE(outer, nullptr);

    // Nesting within the limit reads back whole.
    TBox box;
    box.Inner = std::make_unique<TBox>();
    // The cast is valid because Inner was given a TBox on the line before.
    static_cast<TBox&>(*box.Inner).Inner = std::make_unique<TTag>(1, "x");
    MemoryStream out;
    out.stream.SetRegistry(registry);
    out.stream.Put(&box);
    ASSERT_EQ(out.stream.Close(), stOk);
    MemoryStream back(out.device->Bytes());
    back.stream.SetRegistry(registry);
    auto read = back.stream.GetAs<TBox>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(back.stream.Status(), stOk);
    // Inner is held as a plain TStreamable, so the cast also checks that the right type was
    // loaded.
    auto* inner = dynamic_cast<TBox*>(read->Inner.get());
    ASSERT_NE(inner, nullptr);
    auto* tag = dynamic_cast<TTag*>(inner->Inner.get());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name, "x");
}

TEST(ObjStream, TheRegistryKeepsOneLoaderPerNumber) {
    TStreamRegistry registry;
    EXPECT_TRUE(registry.Register({300, &TTag::Load}));
    EXPECT_TRUE(registry.Register({300, &TTag::Load}));  // the same declaration again
    // Another loader for a number already in use is refused, and the first one stays, as Find(300)
    // shows below.
    EXPECT_FALSE(registry.Register({300, &TBox::Load}));
    // Number 0 marks a null object in the stream and cannot belong to a type.
    EXPECT_FALSE(registry.Register({0, &TBox::Load}));
    EXPECT_FALSE(registry.Register({303, nullptr}));
    EXPECT_EQ(registry.Find(300), &TTag::Load);
    EXPECT_EQ(registry.Find(303), nullptr);
    // The type found last is remembered; others are still told apart.
    EXPECT_TRUE(registry.Register({301, &TBox::Load}));
    EXPECT_EQ(registry.Find(301), &TBox::Load);
    EXPECT_EQ(registry.Find(300), &TTag::Load);
    // A miss between two hits must neither return the remembered loader nor spoil the next search.
    EXPECT_EQ(registry.Find(302), nullptr);
    EXPECT_EQ(registry.Find(300), &TTag::Load);
}
