// The barcode placeholder, created by class identifier from libUx.so: defined results for every
// operation, and a record of one value.
#include "tests/core/CoreTestSupport.h"

namespace {

using core_test::Bytes;
using core_test::Make;

// Each test builds its own placeholder, so an align position put by one test cannot show up in
// another.
com::ComPtr<IUxDbEntity> MakeBarcode() { return Make<IUxDbEntity>(CLSID_UxDbBarcode); }

// As gives a pointer that tests false when the object refuses the interface. The two EXPECT_FALSE
// lines pin the refusal of IPersist, the interface that reports a class identifier, and of
// ITechnicsProp.
TEST(BarcodeEntity, AnswersItsOwnInterfacesButNoClassForStoringNorTechnics) {
    const auto barcode = MakeBarcode();
    ASSERT_TRUE(barcode);
    EXPECT_TRUE(barcode.As<IUxDbBarcode>());
    EXPECT_TRUE(barcode.As<IClone>());
    EXPECT_TRUE(barcode.As<IPersistObject>());
    EXPECT_FALSE(barcode.As<IPersist>());
    EXPECT_FALSE(barcode.As<ITechnicsProp>());

    // The align position is kept, unlike the plain values tested further down. It starts at 3, and
    // the 0 set here beforehand proves that the getter wrote the 3.
    short align = 0;
    EXPECT_EQ(barcode->get_AlignPosition(&align), S_OK);
    EXPECT_EQ(align, 3);
    barcode->put_AlignPosition(5);
    barcode->get_AlignPosition(&align);
    EXPECT_EQ(align, 5);
    EXPECT_EQ(barcode->get_AlignPosition(nullptr), E_POINTER);
}

// What would have to be produced is not: E_POINTER without a place for it, E_NOTIMPL otherwise,
// and an object result is null rather than left as it was.
TEST(BarcodeEntity, ObjectsAndTypesAreNotProduced) {
    const auto barcode = MakeBarcode();
    // The variable starts with a real type so that the check after the call can tell that get_type
    // left it alone; only the object results below are overwritten.
    UXDBTYPE type = UxDbCustomType;
    EXPECT_EQ(barcode->get_type(nullptr), E_POINTER);
    EXPECT_EQ(barcode->get_type(&type), E_NOTIMPL);
    EXPECT_EQ(type, UxDbCustomType);

    // The address 0x1 is never followed. It only makes each pointer non-null, so that a null
    // afterwards must have been written by the call. These are raw pointers because a ComPtr would
    // try to release the bogus address.
    auto* const garbage = reinterpret_cast<IUnknown*>(0x1);
    IUxLayer* layer = reinterpret_cast<IUxLayer*>(garbage);
    IUxGeEntity2d* geometry = reinterpret_cast<IUxGeEntity2d*>(garbage);
    IExternAttrib* attributes = reinterpret_cast<IExternAttrib*>(garbage);
    IUxGeBound2d* bound = reinterpret_cast<IUxGeBound2d*>(garbage);
    IClone* copy = reinterpret_cast<IClone*>(garbage);
    EXPECT_EQ(barcode->get_Layer(&layer), E_NOTIMPL);
    EXPECT_EQ(barcode->get_Geometry(&geometry), E_NOTIMPL);
    EXPECT_EQ(barcode->get_UxAttribute(&attributes), E_NOTIMPL);
    EXPECT_EQ(barcode->GetBound(&bound), E_NOTIMPL);
    EXPECT_EQ(barcode.As<IClone>()->Clone(&copy), E_NOTIMPL);
    EXPECT_EQ(layer, nullptr);
    EXPECT_EQ(geometry, nullptr);
    EXPECT_EQ(attributes, nullptr);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(copy, nullptr);
    // The missing place is noticed before the unsupported operation is reported, so the answer is
    // E_POINTER and not E_NOTIMPL.
    EXPECT_EQ(barcode->get_Layer(nullptr), E_POINTER);
    EXPECT_EQ(barcode->GetBound(nullptr), E_POINTER);
    EXPECT_EQ(barcode.As<IClone>()->Clone(nullptr), E_POINTER);

    // A real layer is refused just as the null arguments below are, so the refusal does not depend
    // on what is passed.
    EXPECT_EQ(barcode->put_Layer(Make<IUxLayer>(CLSID_UxLayer).Get()), E_NOTIMPL);
    EXPECT_EQ(barcode->put_Geometry(nullptr), E_NOTIMPL);
    EXPECT_EQ(barcode->put_UxAttribute(nullptr), E_NOTIMPL);
    EXPECT_EQ(barcode->Draw(nullptr, nullptr, 0, 0), E_NOTIMPL);
    EXPECT_EQ(barcode->DrawSelected(nullptr, nullptr, 0, 0), E_NOTIMPL);
}

TEST(BarcodeEntity, EverythingElseSucceedsWithoutEffect) {
    const auto barcode = MakeBarcode();
    // Plain values are neither kept nor reported.
    LONG rows = 42;
    double angle = 42;
    // 42 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that wrote either one
    // would be caught.
    VARIANT_BOOL output = 42;
    EXPECT_EQ(barcode->put_Row(3), S_OK);
    EXPECT_EQ(barcode->get_Row(&rows), S_OK);
    EXPECT_EQ(barcode->put_RotateAngle(30), S_OK);
    EXPECT_EQ(barcode->get_RotateAngle(&angle), S_OK);
    EXPECT_EQ(barcode->get_Output(&output), S_OK);
    // A null place is accepted here, whereas get_AlignPosition answers E_POINTER for one.
    EXPECT_EQ(barcode->get_FillMode(nullptr), S_OK);
    EXPECT_EQ(rows, 42);
    EXPECT_EQ(angle, 42);
    EXPECT_EQ(output, 42);

    const auto point = core_test::MakePoint(1, 1);
    EXPECT_EQ(barcode->Move(1, 1), S_OK);
    EXPECT_EQ(barcode->Rotate(point.Get(), 90), S_OK);
    EXPECT_EQ(barcode->Scale(point.Get(), 2, 2), S_OK);
    EXPECT_EQ(barcode->mirror(nullptr), S_OK);
    EXPECT_EQ(barcode->ShowProperty(nullptr), S_OK);
    EXPECT_EQ(barcode->HideProperty(), S_OK);
    EXPECT_EQ(barcode->Exit(), S_OK);
    EXPECT_EQ(barcode->Draw2(nullptr, nullptr, 0, 0, 0, 0, 90), S_OK);
    EXPECT_EQ(barcode.As<IClone>()->Clonefrom(barcode.As<IClone>().Get()), S_OK);

    // Results the placeholder has not: no extent, no hit, no base entities, no next value.
    auto* const garbage = reinterpret_cast<IUxGeBound2d*>(0x1);
    IUxGeBound2d* extension = garbage;
    IUxGeBound2d* arrayBound = garbage;
    ISet* base = reinterpret_cast<ISet*>(0x1);
    // The flags start as VARIANT_TRUE, so the VARIANT_FALSE found afterwards must come from the
    // calls.
    VARIANT_BOOL hit = VARIANT_TRUE, inside = VARIANT_TRUE, next = VARIANT_TRUE;
    EXPECT_EQ(barcode->GetExtension(&extension), S_OK);
    EXPECT_EQ(barcode->GetArrayBound(&arrayBound), S_OK);
    EXPECT_EQ(barcode->Convert2BaseEntity(&base), S_OK);
    EXPECT_EQ(barcode->HitTest(point.Get(), 1, &hit), S_OK);
    EXPECT_EQ(barcode->IsIntersectRect(nullptr, &inside), S_OK);
    EXPECT_EQ(barcode->Next(com::Variant(), &next), S_OK);
    EXPECT_EQ(extension, nullptr);
    EXPECT_EQ(arrayBound, nullptr);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(hit, VARIANT_FALSE);
    EXPECT_EQ(inside, VARIANT_FALSE);
    EXPECT_EQ(next, VARIANT_FALSE);
    EXPECT_EQ(barcode->Next(com::Variant(), nullptr), E_POINTER);
}

TEST(BarcodeEntity, RecordIsOneEndMarkerAndReadTakesExactlyOneValue) {
    const auto barcode = MakeBarcode();
    // A value other than the initial 3 shows two things: the record below has no trace of it, and
    // the reads at the end leave it at 9.
    barcode->put_AlignPosition(9);
    const Bytes record = core_test::RecordOf(barcode.Get());
    EXPECT_EQ(record, (Bytes{0x11, 0x00, 0x01}));

    // Whatever one value stands there is consumed, and nothing after it.
    for (const Bytes& value : {record, Bytes{0x03, 0x00, 0x07, 0x00, 0x00, 0x00}}) {
        // The stream holds one value of three or six bytes and then three more bytes. Read must
        // stop after the value, so three bytes are left whether the stream began with six or nine.
        Bytes stream = value;
        stream.insert(stream.end(), {0x11, 0x00, 0x05});
        auto in = com::CreateMemoryStream(stream);
        EXPECT_EQ(barcode.As<IPersistObject>()->Read(in.Get(), 1000), S_OK);
        EXPECT_EQ(com::StreamBytesLeft(in.Get()), 3u);
    }
    // With no value to take, Read has to fail instead of treating the end of the stream as an
    // empty record.
    auto empty = com::CreateMemoryStream();
    EXPECT_TRUE(FAILED(barcode.As<IPersistObject>()->Read(empty.Get(), 1000)));
    short align = 0;
    barcode->get_AlignPosition(&align);
    EXPECT_EQ(align, 9);
}

}  // namespace
