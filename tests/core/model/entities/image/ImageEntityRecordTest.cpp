// The image entity's record: the picture carried inside it as the bytes of a .bmp file, every
// value in its fixed order, the short records of older writers, and damaged records.
#include <algorithm>

#include "core/base/StoredValues.h"
#include "core/model/entities/image/DibFile.h"
#include "platform/storage/Storage.h"
#include "tests/core/model/entities/image/ImageEntityTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace image_entity_test;
using namespace view_test;
using core_test::Bytes;
using core_test::RecordOf;

// --- the record

// The values of an image record, read one by one in the order they are stored.
struct ParsedRecord {
    LONG geometryType = -1;
    std::vector<Xy> outline;
    bool hasAttributes = false;
    LONG attributeCount = -1;
    com::Bstr path;
    SHORT pictureFlag = 1;
    // Flags begin at 1, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a flag that
    // was not read cannot pass for a stored one.
    SHORT reverse = 1, upsideDown = 1, leftRight = 1;
    double rotateAngle = -1;
    Bytes bmp;
    // The single bytes before, between and after the three closing blocks: 0 says another block
    // follows, 1 ends the record. The starting 9 is neither.
    BYTE markers[4] = {9, 9, 9, 9};
    SHORT output = 1, alignPosition = 0, lockScale = 1, fill = 1, isArray = 1, outEdge = 1, doubleDirect = 1;
    LONG reserved = -1, fillMode = -1, rows = -1, columns = -1, dpi = -1;
    double columnOffset = -1, rowOffset = -1, fillAngle = -1, fillGap = -1, offsetCWRow = -1, offsetCWCol = -1;
    SHORT bright = -1, contrast = -1, imageType = -1, ditherMode = -1;
    // Starts at 1 so that a record counts as used up only once ParseRecord has measured the
    // stream.
    std::uint64_t bytesLeft = 1;
};

// Reads the values one by one instead of through the entity's own Read, so a mistake made alike in
// the entity's reading and writing still shows. It expects all three closing blocks and does not
// stop at a marker of 1, so it suits complete records only.
ParsedRecord ParseRecord(const Bytes& record) {
    ParsedRecord p;
    const auto stream = com::CreateMemoryStream(record);
    ux::RecordReader reader(stream.Get());
    reader.I4(p.geometryType);
    const auto outline = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    // The outline is an object with a format of its own, so it reads itself from the same stream
    // and has to leave the position at the next value.
    reader.Nested([&](IStream* s) { return outline.As<IPersistObject>()->Read(s, 1000); });
    // The count is asked for in the condition, so a failing numFitPoints ends the loop.
    for (LONG i = 0, count = 0; SUCCEEDED(outline->numFitPoints(&count)) && i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        outline->fitPointAt(i, point.Put());
        Xy xy{};
        point->get(&xy.x, &xy.y);
        p.outline.push_back(xy);
    }
    // Without an attribute list attributeCount stays -1, which keeps it apart from the 0 of an
    // empty list.
    reader.Presence(p.hasAttributes);
    if (p.hasAttributes) {
        const auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
        reader.Nested([&](IStream* s) { return attributes.As<IPersistObject>()->Read(s, 1000); });
        attributes->get_Count(&p.attributeCount);
    }
    reader.Bstr(p.path).I2(p.pictureFlag);
    // Mirroring, angle, size and bytes are stored only with a picture; after a flag of 0 the first
    // marker comes next.
    if (p.pictureFlag != 0) {
        LONG size = -1;
        reader.I2(p.reverse).I2(p.upsideDown).I2(p.leftRight).R8(p.rotateAngle).I4(size);
        // A negative size must not reach resize: cast to size_t it would ask for an enormous
        // buffer.
        if (reader.Ok() && size >= 0) {
            p.bmp.resize(static_cast<std::size_t>(size));
            ULONG read = 0;
            // The bytes are taken from the stream directly, which works because the reader goes on
            // from the same stream position. A short count is reported here, before it can show up
            // as wrong values further on.
            stream->Read(p.bmp.data(), static_cast<ULONG>(size), &read);
            EXPECT_EQ(read, static_cast<ULONG>(size));
        }
    }
    reader.UI1(p.markers[0]);
    reader.I2(p.output).I4(p.reserved).I2(p.alignPosition).I2(p.lockScale).I2(p.fill).I4(p.fillMode);
    reader.I2(p.isArray).I4(p.rows).I4(p.columns).R8(p.columnOffset).R8(p.rowOffset).UI1(p.markers[1]);
    reader.R8(p.fillAngle).R8(p.fillGap).I2(p.outEdge).I2(p.bright).I2(p.contrast).I2(p.imageType).I4(p.dpi);
    reader.I2(p.doubleDirect).I2(p.ditherMode).UI1(p.markers[2]);
    reader.R8(p.offsetCWRow).R8(p.offsetCWCol).UI1(p.markers[3]);
    // The reads above are not checked one by one; the reader's result is checked once for all of
    // them.
    EXPECT_EQ(reader.Result(), S_OK);
    p.bytesLeft = com::StreamBytesLeft(stream.Get());
    return p;
}

// The stored picture as a packed DIB, decoded by the DIB helpers from the .bmp bytes of a record.
Colours DecodedColours(const Bytes& bmp) {
    const auto dib = ux::ReadDIBFromFile(bmp);
    // Bytes that cannot be decoded are reported as a test failure, and the empty list lets the
    // caller go on without touching an absent bitmap.
    if (!dib) {
        ADD_FAILURE() << "the stored bytes are no bitmap file: " << dib.error().message;
        return {};
    }
    return dib_test::ColoursOf(*dib);
}

// Done when: the record holds the picture's .bmp bytes, and they decode to the source pixels.
TEST(ImageEntityRecord, HoldsThePictureAsBmpBytesThatDecodeToTheSourcePixels) {
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        const auto image = MakeImage();
        SetPicture(image.Get(), picture);
        // Settings change the picture drawn, never the one stored.
        ManagerOf(image.Get())->put_Bright(20);
        ManagerOf(image.Get())->put_ImageType(3);
        const ParsedRecord parsed = ParseRecord(RecordOf(image.Get()));
        EXPECT_EQ(parsed.pictureFlag, -1);
        // 54 is the 14-byte file header plus the 40-byte info header of a .bmp file. Asserting it
        // guards the reads at fixed offsets below.
        ASSERT_GE(parsed.bmp.size(), 54u);
        EXPECT_EQ(parsed.bmp[0], 'B');
        EXPECT_EQ(parsed.bmp[1], 'M');
        std::uint32_t fileSize = 0;
        // The file size stands at offset 2, which is not aligned for a 32-bit value, so it is
        // copied out instead of being read through a cast pointer.
        std::memcpy(&fileSize, parsed.bmp.data() + 2, 4);
        EXPECT_EQ(fileSize, parsed.bmp.size());
        // Behind the 14-byte file header the info header begins, which holds the bit count.
        EXPECT_EQ(dib_test::HeaderOf(Bytes(parsed.bmp.begin() + 14, parsed.bmp.end())).biBitCount, picture.bits);
        EXPECT_EQ(DecodedColours(parsed.bmp), picture.Shown());
        EXPECT_EQ(parsed.bytesLeft, 0u);
    }
}

TEST(ImageEntityRecord, StoresItsValuesInTheirFixedOrder) {
    const ParsedRecord p = ParseRecord(RecordOf(MakeFullImage().Get()));
    EXPECT_EQ(p.geometryType, UxPolyline2dType);
    // The stored outline is upright, 20 wide and 10 high, although the angle below is 45: points
    // and rotate angle are separate values in the record.
    EXPECT_EQ(Describe(p.outline), Describe({{-2, 11}, {18, 11}, {18, 1}, {-2, 1}, {-2, 11}}));
    EXPECT_TRUE(p.hasAttributes);
    EXPECT_EQ(p.attributeCount, 1);
    EXPECT_EQ(p.path.View(), u"");
    EXPECT_EQ(p.pictureFlag, -1);
    EXPECT_EQ(p.reverse, -1);
    EXPECT_EQ(p.upsideDown, -1);
    EXPECT_EQ(p.leftRight, 0);
    EXPECT_EQ(p.rotateAngle, 45);
    EXPECT_EQ(DecodedColours(p.bmp), kColourPicture.Shown());
    EXPECT_EQ(p.markers[0], 0);
    EXPECT_EQ(p.output, 0);
    EXPECT_EQ(p.reserved, 0);
    EXPECT_EQ(p.alignPosition, 5);
    EXPECT_EQ(p.lockScale, 0);
    EXPECT_EQ(p.fill, -1);
    EXPECT_EQ(p.fillMode, 7) << "the image entity does not clamp its fill mode";
    EXPECT_EQ(p.isArray, -1);
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.columnOffset, 1.5);
    EXPECT_EQ(p.rowOffset, 2.5);
    EXPECT_EQ(p.markers[1], 0);
    EXPECT_EQ(p.fillAngle, 30);
    EXPECT_EQ(p.fillGap, 0.2);
    EXPECT_EQ(p.outEdge, 0);
    EXPECT_EQ(p.bright, 20);
    EXPECT_EQ(p.contrast, -10);
    EXPECT_EQ(p.imageType, 1);
    EXPECT_EQ(p.dpi, 300);
    EXPECT_EQ(p.doubleDirect, 0);
    EXPECT_EQ(p.ditherMode, 3);
    EXPECT_EQ(p.markers[2], 0);
    EXPECT_EQ(p.offsetCWRow, 4);
    EXPECT_EQ(p.offsetCWCol, -1);
    EXPECT_EQ(p.markers[3], 1);
    EXPECT_EQ(p.bytesLeft, 0u);
}

TEST(ImageEntityRecord, GoesFromAnEmptyPictureFlagStraightToTheFirstMarker) {
    const auto image = MakeImage();
    // With no attribute list and a path that leads to no file, both optional parts are absent,
    // while the path's text is still stored.
    EntityOf(image)->put_UxAttribute(nullptr);
    image->put_ImagePath(com::Bstr(u"/nowhere/at/all.png"));
    const ParsedRecord p = ParseRecord(RecordOf(image.Get()));
    EXPECT_FALSE(p.hasAttributes);
    EXPECT_EQ(p.path.View(), u"/nowhere/at/all.png");
    EXPECT_EQ(p.pictureFlag, 0);
    EXPECT_TRUE(p.bmp.empty());
    EXPECT_EQ(p.markers[0], 0);
    // A default value from the second block and the closing marker show that the values after the
    // missing picture are still in step.
    EXPECT_EQ(p.fillGap, 1.0);
    EXPECT_EQ(p.markers[3], 1);
    EXPECT_EQ(p.bytesLeft, 0u);
}

TEST(ImageEntityRecord, ReadsBackTheEntityItWrote) {
    testing_support::TempFolder folder;
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        const auto image = MakeFullImage(picture);
        const auto read = core_test::ReadBack(CLSID_UxDbImage, RecordOf(image.Get())).As<IUxDbImage>();
        // A picture built from raw rows gets its colour count written into its header when it is
        // decoded; from then on its record comes back byte for byte.
        core_test::ExpectRecordRoundTrip(CLSID_UxDbImage, read.Get());
        // Values and colours are compared with the entity that was written, while the round trip
        // above starts from the one that was read.
        EXPECT_EQ(ValuesOf(read), ValuesOf(image));
        EXPECT_EQ(ColoursHeld(read.Get(), folder), picture.Shown()) << "the unprocessed picture";
        // Brightness is asked of the manager. Together with the unchanged colours above, the 20
        // shows that the setting and the pixels travel separately.
        SHORT bright = 0;
        ManagerOf(read.Get())->get_Bright(&bright);
        EXPECT_EQ(bright, 20);
        EXPECT_EQ(Flag(ManagerOf(read.Get()).Get(), &IImageDibManage::get_MirrorHor), VARIANT_TRUE);
        EXPECT_EQ(BoundOf(EntityOf(read).Get()), "-2 18 1 11");
    }
}

// A record written by hand: the outline, no attribute list, a path, the picture part as given,
// and the blocks up to `blocks` (0 to 3) with recognisable values, ended by marker 1.
struct HandRecord {
    LONG geometryType = UxPolyline2dType;
    bool picture = false;
    Bytes bmp;
    LONG declaredSize = -1;  // the stored N; -1 stores bmp's own size
    int blocks = 3;
};

// Only the type number changes. The outline written after it is still a polyline, so the number is
// the one thing wrong with the record.
HandRecord OutlineOfType(LONG type) {
    HandRecord record;
    record.geometryType = type;
    return record;
}

// declaredSize lets the stored length disagree with the bytes behind it. An empty bmp still sets
// the picture flag and gives a picture part of length 0.
HandRecord WithPicture(Bytes bmp, LONG declaredSize = -1, int blocks = 3) {
    HandRecord record;
    record.picture = true;
    record.bmp = std::move(bmp);
    record.declaredSize = declaredSize;
    record.blocks = blocks;
    return record;
}

// Depths other than 24 bits get a colour table of two entries, black then white. A failed save
// gives no bytes, and a record made from them would have a picture part of length 0.
Bytes BmpFile(const Picture& picture) {
    const auto bytes = ux::SaveDIB(dib_test::MakeDib(picture.width, picture.height, picture.bits, picture.pixels,
                                                     picture.bits == 24 ? Colours{} : Colours{0x000000, 0xFFFFFF}));
    return bytes ? *bytes : Bytes{};
}

// Writes in the order ParseRecord reads, with constants in place of an entity's values. The
// short-record test expects these numbers back, so the two have to change together.
Bytes WriteHandRecord(const HandRecord& hand) {
    const auto stream = com::CreateMemoryStream();
    ux::RecordWriter writer(stream.Get());
    const auto outline = MakePolyline({{1, 1}, {1, 4}, {7, 4}, {7, 1}, {1, 1}});
    writer.I4(hand.geometryType).Nested([&](IStream* s) { return outline.As<IPersistObject>()->Write(s); });
    writer.I4(0).Bstr(com::Bstr(u"hand.bmp"));
    if (hand.picture) {
        // Picture present, not reversed, not upside down, mirrored left to right, turned by -30.
        writer.I2(-1).I2(0).I2(0).I2(-1).R8(-30);
        // Since -1 stands for the real size, it cannot itself be written as a damaged one; the
        // damage test uses -5.
        writer.I4(hand.declaredSize == -1 ? static_cast<LONG>(hand.bmp.size()) : hand.declaredSize);
        writer.Nested(
            [&](IStream* s) { return s->Write(hand.bmp.data(), static_cast<ULONG>(hand.bmp.size()), nullptr); });
    } else {
        writer.I2(0);
    }
    // With two blocks the markers come out as 0, 0, 1; with none the only marker is 1 and the
    // record ends right after the picture part.
    const auto marker = [&](int block) { writer.UI1(hand.blocks > block ? 0 : 1); };
    marker(0);
    if (hand.blocks > 0) {
        // In order: output, reserved, align position, lock scale, fill, fill mode, is array, rows,
        // columns, column offset, row offset. The 77 differs from the 0 the entity writes in the
        // reserved place, and the 0 columns try the lower limit of 1.
        writer.I2(0).I4(77).I2(8).I2(0).I2(-1).I4(2).I2(-1).I4(3).I4(0).R8(0.5).R8(0.25);
        marker(1);
    }
    if (hand.blocks > 1) {
        // In order: fill angle, fill gap, out edge, bright, contrast, image type, DPI, double
        // direct, dither mode.
        writer.R8(15).R8(0.3).I2(0).I2(5).I2(6).I2(2).I4(600).I2(0).I2(4);
        marker(2);
    }
    if (hand.blocks > 2) writer.R8(-2).R8(3).UI1(1);
    EXPECT_EQ(writer.Result(), S_OK);
    return com::ReadAllBytes(stream.Get());
}

TEST(ImageEntityRecord, ReadsTheShortRecordsOfOlderWritersKeepingTheLaterValues) {
    const Bytes bmp = BmpFile(kPictures[2]);
    for (int blocks = 0; blocks <= 3; ++blocks) {
        SCOPED_TRACE("blocks " + std::to_string(blocks));
        const auto read =
            core_test::ReadBack(CLSID_UxDbImage, WriteHandRecord(WithPicture(bmp, -1, blocks))).As<IUxDbImage>();
        // Expectations start from a new entity's values, and each block replaces its own share.
        // With one block read, for instance, the fill angle, the fill gap and both CW offsets must
        // still be the defaults.
        EntityValues expected = kDefaults;
        expected.path = u"hand.bmp";
        expected.rotateAngle = -30;
        if (blocks > 0) {
            expected.output = VARIANT_FALSE;
            expected.alignPosition = 8;
            expected.lockScale = VARIANT_FALSE;
            expected.fill = VARIANT_TRUE;
            expected.fillMode = 2;
            expected.isArray = VARIANT_TRUE;
            expected.rows = 3;
            expected.columns = 1;  // a stored 0 counts as 1
            expected.columnOffset = 0.5;
            expected.rowOffset = 0.25;
        }
        if (blocks > 1) {
            expected.fillAngle = 15;
            expected.fillGap = 0.3;
            expected.outEdge = VARIANT_FALSE;
            expected.doubleDirect = VARIANT_FALSE;
        }
        if (blocks > 2) {
            expected.offsetCWRow = -2;
            expected.offsetCWCol = 3;
        }
        EXPECT_EQ(ValuesOf(read), expected);
        EXPECT_EQ(Flag(ManagerOf(read.Get()).Get(), &IImageDibManage::get_MirrorVer), VARIANT_TRUE);
        LONG dpi = -1;
        ManagerOf(read.Get())->get_DPI(&dpi);
        // DPI is stored in the second block, so records with fewer blocks leave the manager at 0.
        EXPECT_EQ(dpi, blocks > 1 ? 600 : 0);
        LONG width = 0, height = 0;
        ManagerOf(read.Get())->GetImageSize(&width, &height);
        // The picture stands before the first marker, so its 9 x 2 size is expected whatever the
        // number of blocks, 0 included.
        EXPECT_EQ(width, 9);
        EXPECT_EQ(height, 2);
    }
    // An older writer that could not save the picture stored it with no bytes: no picture.
    const auto empty = core_test::ReadBack(CLSID_UxDbImage, WriteHandRecord(WithPicture({}))).As<IUxDbImage>();
    LONG bits = -1;
    ManagerOf(empty.Get())->GetImageBit(&bits);
    EXPECT_EQ(bits, 0);
}

TEST(ImageEntityRecord, ADamagedRecordFailsAndLeavesTheEntityAsItWas) {
    const auto target = MakeFullImage();
    // The record to be cut short carries another picture than the target, so that anything taken
    // over from a failed read can be told apart.
    core_test::ExpectTruncatedRecordsFail(target.Get(), RecordOf(MakeFullImage(kPictures[1]).Get()));

    const Bytes bmp = BmpFile(kPictures[2]);
    Bytes notAPicture = bmp;
    // The length stays that of a real file while the BM signature is gone, so the stored size is
    // right and only the content is wrong.
    std::fill(notAPicture.begin(), notAPicture.end(), 0x5A);
    // Forty bytes keep the signature but end inside the 54 bytes of headers, before any pixel.
    Bytes cutPicture(bmp.begin(), bmp.begin() + 40);
    struct Damage {
        const char* name;
        HandRecord record;
    };
    // The two size cases keep good picture bytes and are wrong only about their number: 1 << 30 is
    // 1073741824, far more than the record holds.
    const Damage damages[] = {
        {"outline of an unknown geometry type", OutlineOfType(99)},
        {"outline of a type that is not an outline record", OutlineOfType(UxNurbCurve2dType)},
        {"negative picture size", WithPicture(bmp, -5)},
        {"picture size beyond the record", WithPicture(bmp, 1 << 30)},
        {"bytes that are no picture", WithPicture(notAPicture)},
        {"a cut-off picture", WithPicture(cutPicture)},
    };
    // The record serves as a snapshot of outline, picture and settings. To keep it unchanged, a
    // read has to gather and check everything before it alters the entity; otherwise a bad picture
    // would be noticed after the new outline had been taken over.
    const Bytes before = RecordOf(target.Get());
    for (const Damage& damage : damages) {
        const auto stream = com::CreateMemoryStream(WriteHandRecord(damage.record));
        EXPECT_TRUE(FAILED(target.As<IPersistObject>()->Read(stream.Get(), 1000))) << damage.name;
        EXPECT_EQ(RecordOf(target.Get()), before) << damage.name;
    }
}

// A stream that takes only so many bytes.
class FullStream : public com::Object<com::NoModule, IStream> {
public:
    explicit FullStream(std::size_t capacity) : capacity_(capacity) {}

    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Takes what still fits, reports that number and fails when it is less than asked. With room
    // for 30 bytes and 28 used, a write of 4 takes 2 and returns STG_E_MEDIUMFULL.
    HRESULT Write(const void*, ULONG cb, ULONG* pcbWritten) override {
        // At most the free room is added to size_, so it does not pass capacity_ and the unsigned
        // subtraction cannot wrap.
        const std::size_t taken = std::min<std::size_t>(cb, capacity_ - size_);
        size_ += taken;
        if (pcbWritten) *pcbWritten = static_cast<ULONG>(taken);
        return taken == cb ? S_OK : STG_E_MEDIUMFULL;
    }
    // Moves nothing and answers with the number of bytes taken so far, which is right for a caller
    // that only asks for the current position.
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER* newPosition) override {
        if (newPosition) newPosition->QuadPart = size_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::size_t capacity_;
    std::size_t size_ = 0;
};

TEST(ImageEntityRecord, AWriteThatCannotBeCompletedFails) {
    const auto image = MakeFullImage();
    const std::size_t full = RecordOf(image.Get()).size();
    // The room runs out at the first byte, early on, halfway, among the values after the picture,
    // which take 94 bytes, and at the very last byte, the closing marker.
    for (std::size_t capacity : {std::size_t{0}, std::size_t{30}, full / 2, full - 60, full - 1}) {
        const auto stream = com::MakeObject<FullStream>(capacity);
        EXPECT_TRUE(FAILED(image.As<IPersistObject>()->Write(stream.Get())))
            << "room for " << capacity << " of " << full;
    }
    // Exactly enough room succeeds, so the failures above come from missing room and not from a
    // call this stream does not support.
    EXPECT_EQ(image.As<IPersistObject>()->Write(com::MakeObject<FullStream>(full).Get()), S_OK);
}

}  // namespace

namespace {

// Done when, at the project level: the project's stream carries the entity's record, whose .bmp
// bytes decode to the source pixels, and the project reads back to the same record.
TEST(ImageEntityRecord, AProjectCarriesThePictureBytes) {
    // Declared first so that it is destroyed last, after the applications and the storage that use
    // the file in it.
    testing_support::TempFolder folder;
    const com::Bstr file((folder / "picture.uxp").u16string());
    auto app = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    map->get_ShapeTable(shapes.Put());
    const auto image = MakeImage();
    SetPicture(image.Get(), kColourPicture);
    LONG id = -1;
    // The id given out here is the one the entity is looked up by after the project has been read
    // again.
    ASSERT_EQ(shapes->Add(EntityOf(image).Get(), &id), S_OK);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app->WriteFile(file, nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);

    com::ComPtr<IStorage> storage;
    ASSERT_EQ(StgOpenStorage(file, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.Put()), S_OK);
    com::ComPtr<IStream> stream;
    ASSERT_EQ(storage->OpenStream(u"UX", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put()), S_OK);
    const Bytes project = com::ReadAllBytes(stream.Get());
    // Both were opened for exclusive use. They are released, the stream before its storage, so
    // that the second application can open the file below.
    stream = nullptr;
    storage = nullptr;
    const Bytes record = RecordOf(image.Get());
    // The record must appear in the project's stream as one unbroken run of bytes; where it starts
    // is left open.
    EXPECT_NE(std::search(project.begin(), project.end(), record.begin(), record.end()), project.end());
    EXPECT_EQ(DecodedColours(ParseRecord(record).bmp), kColourPicture.Shown());

    // A second application does the reading, so what it finds comes from the file and not from
    // objects the first one still holds.
    auto reader = Make<IZvApplication>(CLSID_ZvApplication);
    ASSERT_EQ(reader->ReadFile(file, nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    com::ComPtr<IUxMap> readMap;
    reader->GetMap(readMap.Put());
    com::ComPtr<IUxDbObjectTable> readShapes;
    readMap->get_ShapeTable(readShapes.Put());
    com::ComPtr<IUxDbEntity> readBack;
    readShapes->FindObject(id, readBack.Put());
    ASSERT_TRUE(readBack);
    // Equal records cover the outline, picture and settings at once, so no value has to be
    // compared by itself.
    EXPECT_EQ(RecordOf(readBack.Get()), record);
    reader->ExitInstance(&done);
    app->ExitInstance(&done);
}

}  // namespace
