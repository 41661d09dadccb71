/*
 * Checks a single layer and the table of layers: defaults, the range of codes, the stored record
 * and lookups in the table. MakeLayer supplies layers with a chosen code, and most tests set
 * values, write a record and read it into another layer. Reads must be all or nothing, and they
 * must keep the symbol objects that others already hold. The table tests start from three layers,
 * two of them with the same code, so that it matters which match is taken.
 */
#include "core/base/StoredValues.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

com::ComPtr<IUxLayer> MakeLayer(LONG code = 0) {
    auto layer = Make<IUxLayer>(CLSID_UxLayer);
    if (layer) {
        EXPECT_EQ(layer->put_LayerCode(code), S_OK);
    }
    return layer;
}

OLE_COLOR ColourOf(IUxSymbol* symbol) {
    // A colour the defaults never have, so a getter that writes nothing shows up in the
    // comparison.
    OLE_COLOR colour = 0xFFFFFFFF;
    EXPECT_EQ(symbol->get_LineColor(&colour), S_OK);
    return colour;
}

TEST(Layer, NewLayerDefaults) {
    const auto layer = MakeLayer();
    // Each start value differs from the default expected below, so a getter that leaves its
    // argument alone fails the test.
    VARIANT_BOOL lock = -5, visible = 0, select = 0, output = 0, canDelete = 0;
    layer->get_Lock(&lock);
    layer->get_Visible(&visible);
    layer->get_Select(&select);
    layer->get_Output(&output);
    layer->get_CanDelete(&canDelete);
    EXPECT_EQ(lock, 0);
    EXPECT_EQ(visible, VARIANT_TRUE);
    EXPECT_EQ(select, VARIANT_TRUE);
    EXPECT_EQ(output, VARIANT_TRUE);
    EXPECT_EQ(canDelete, VARIANT_TRUE);
    UxLayerType type = UxUnkownLayer;
    LONG extern_ = 0;
    layer->get_LayerType(&type);
    layer->get_ExternProperty(&extern_);
    EXPECT_EQ(type, UxFeatureLayer);
    EXPECT_EQ(extern_, 1);
    com::Bstr name;
    layer->get_LayerName(name.Out());
    EXPECT_EQ(name.View(), u"新层");
    com::ComPtr<IUxSymbol> symbol, selected;
    layer->get_Symbol(symbol.Put());
    layer->get_SelSymbol(selected.Put());
    EXPECT_EQ(ColourOf(symbol.Get()), 0u);
    // An OLE colour holds red in its lowest byte, so 255 is pure red for the selected state.
    EXPECT_EQ(ColourOf(selected.Get()), 255u);
    com::ComPtr<IExternAttrib> attributes;
    layer->get_UxAttribute(attributes.Put());
    // A new layer has no attribute list of its own; callers must expect null until one is put.
    EXPECT_FALSE(attributes);
}

TEST(Layer, LockIsStoredInvertedAndReadsOne) {
    const auto layer = MakeLayer();
    layer->put_Lock(-1);
    VARIANT_BOOL lock = 0;
    layer->get_Lock(&lock);
    // The lock reads back as 1 and not as VARIANT_TRUE, which is -1, so callers must test it
    // against zero.
    EXPECT_EQ(lock, 1);
    // Item 5 of the record is the unlocked flag, after type, name, code and visible.
    const Bytes record = RecordOf(layer.Get());
    auto stream = com::CreateMemoryStream(record);
    ux::RecordReader reader(stream.Get());
    LONG type = 0;
    com::Bstr name;
    SHORT code = 0, visible = 0, unlocked = -7;
    // Items have to be read in the order they were written, as each read starts where the last one
    // ended.
    reader.I4(type).Bstr(name).I2(code).I2(visible).I2(unlocked);
    ASSERT_TRUE(reader.Ok());
    EXPECT_EQ(unlocked, 0);
}

// A code cut to 16 bits would let two layers share one, so the code is refused instead.
TEST(Layer, CodesOutsideSixteenBitsAreRefused) {
    const auto layer = MakeLayer(7);
    // Cut to 16 bits these would become 1, -25536 and 32767, all of them codes that another layer
    // may have.
    for (LONG code : {65537L, 40000L, -32769L}) {
        EXPECT_EQ(layer->put_LayerCode(code), E_INVALIDARG) << code;
    }
    for (LONG code : {-32768L, 32767L}) {
        EXPECT_EQ(layer->put_LayerCode(code), S_OK) << code;
        LONG back = 0;
        layer->get_LayerCode(&back);
        EXPECT_EQ(back, code);
    }
}

TEST(Layer, RecordRoundTripsWithAttributesAndSymbols) {
    // The values set below differ from the defaults, so a field left out of the record would show
    // after the round trip.
    const auto layer = MakeLayer(-12);
    layer->put_LayerName(com::Bstr(u"Cut"));
    layer->put_LayerType(UxSystemLayer);
    layer->put_Visible(VARIANT_FALSE);
    layer->put_CanDelete(VARIANT_FALSE);
    layer->put_ExternProperty(5);
    auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
    attributes->SetAttrib(com::Bstr(u"SPEED"), com::Bstr(u"40"));
    layer->put_UxAttribute(attributes.Get());
    com::ComPtr<IUxSymbol> symbol;
    layer->get_Symbol(symbol.Put());
    // The colour is set on the symbol the layer handed out and nothing is put back, so the layer
    // must write the state of that same object.
    symbol->put_LineColor(0x00FF00);
    ExpectRecordRoundTrip(CLSID_UxLayer, layer.Get());
}

// An older writer ends after the attribute block with marker 1: can-delete keeps its value.
TEST(Layer, ShortRecordKeepsCanDelete) {
    const auto source = MakeLayer(3);
    Bytes record = RecordOf(source.Get());
    // The full record ends with UI1 0, I2 can-delete, UI1 1: 3 + 4 + 3 bytes.
    ASSERT_GT(record.size(), 10u);
    record.erase(record.end() - 10, record.end());
    // The bytes of a UI1 item with value 1: a two-byte type tag and the value. It takes the place
    // of the 10 bytes cut off, so the record ends right after the attribute block.
    const Bytes end = {0x11, 0x00, 0x01};
    record.insert(record.end(), end.begin(), end.end());
    const auto target = MakeLayer();
    target->put_CanDelete(VARIANT_TRUE);
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(target.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    VARIANT_BOOL canDelete = 0;
    target->get_CanDelete(&canDelete);
    EXPECT_EQ(canDelete, VARIANT_TRUE);
    LONG code = 0;
    target->get_LayerCode(&code);
    // Shows that the short record was really read, since the target started with code 0.
    EXPECT_EQ(code, 3);
}

TEST(Layer, DamagedRecordLeavesTheLayerAsItWas) {
    const auto source = MakeLayer(9);
    source->put_LayerName(com::Bstr(u"Engrave"));
    // Code and name differ from the source, so a read that applied some items before failing would
    // be seen.
    const auto target = MakeLayer(1);
    ExpectTruncatedRecordsFail(target.Get(), RecordOf(source.Get()));
}

// Symbols handed out earlier take the values read: views and entities hold them.
TEST(Layer, ReadingKeepsTheSymbolObjects) {
    const auto source = MakeLayer();
    com::ComPtr<IUxSymbol> sourceSymbol;
    source->get_Symbol(sourceSymbol.Put());
    sourceSymbol->put_LineColor(0x123456);
    const auto target = MakeLayer();
    com::ComPtr<IUxSymbol> held;
    target->get_Symbol(held.Put());
    auto stream = com::CreateMemoryStream(RecordOf(source.Get()));
    ASSERT_EQ(target.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    com::ComPtr<IUxSymbol> after;
    target->get_Symbol(after.Put());
    // The pointer must be the same and the colour new: replacing the symbol would leave earlier
    // holders with the old colour.
    EXPECT_EQ(after.Get(), held.Get());
    EXPECT_EQ(ColourOf(held.Get()), 0x123456u);
}

class LayerTable : public testing::Test {
protected:
    void SetUp() override {
        table_ = Make<ILayerObjectTable>(CLSID_LayerObjectTable);
        // Code 1 appears at places 0 and 2 so that a lookup or removal that takes the last match,
        // or both, gives a different result.
        for (LONG code : {1, 2, 1}) {
            layers_.push_back(MakeLayer(code));
            table_->Add(layers_.back().Get());
        }
    }
    com::ComPtr<IUxLayer> At(LONG index) {
        com::ComPtr<IUxLayer> layer;
        EXPECT_EQ(table_->GetLayer(index, layer.Put()), S_OK);
        return layer;
    }
    com::ComPtr<ILayerObjectTable> table_;
    std::vector<com::ComPtr<IUxLayer>> layers_;
};

TEST_F(LayerTable, LookupsTakeTheFirstMatchInOrder) {
    com::ComPtr<IUxLayer> found;
    table_->FindLayerByCode(1, found.Put());
    EXPECT_EQ(found.Get(), layers_[0].Get());
    table_->FindLayerByCode(4, found.Put());
    EXPECT_FALSE(found);
    // An index outside the table is no error: At expects S_OK and gets a null layer, both past the
    // end and below 0.
    EXPECT_FALSE(At(3));
    EXPECT_FALSE(At(-1));
    // Only the first layer with code 1 goes. The other one moves from place 2 to place 1.
    table_->RemoveByCode(1);
    EXPECT_EQ(At(0).Get(), layers_[1].Get());
    EXPECT_EQ(At(1).Get(), layers_[2].Get());
}

TEST_F(LayerTable, RemoveComparesPointersAndChangePositionIdentity) {
    // The same layer reached through another of its interfaces: another pointer for Remove, the
    // same object for ChangePosition (which only asks it for IUnknown).
    const auto asPersist = layers_[0].As<IPersistObject>();
    // The cast changes the type and not the address, so the pointer may only be compared or asked
    // for IUnknown; no method of IUxLayer may be called through it.
    auto* other = reinterpret_cast<IUxLayer*>(asPersist.Get());
    table_->Remove(other);
    LONG count = 0;
    table_->GetCount(&count);
    // Remove found no equal pointer and left all three layers in place.
    EXPECT_EQ(count, 3);
    VARIANT_BOOL swapped = VARIANT_FALSE;
    ASSERT_EQ(table_->ChangePosition(other, layers_[1].Get(), &swapped), S_OK);
    EXPECT_EQ(swapped, VARIANT_TRUE);
    EXPECT_EQ(At(0).Get(), layers_[1].Get());
    EXPECT_EQ(At(1).Get(), layers_[0].Get());
    // Swapping a layer with itself succeeds but reports that nothing was swapped.
    ASSERT_EQ(table_->ChangePosition(layers_[0].Get(), layers_[0].Get(), &swapped), S_OK);
    EXPECT_EQ(swapped, VARIANT_FALSE);
}

TEST_F(LayerTable, RecordRoundTripsAndDamageChangesNothing) {
    ExpectRecordRoundTrip(CLSID_LayerObjectTable, table_.Get());
    const auto other = Make<ILayerObjectTable>(CLSID_LayerObjectTable);
    // A layer that the record does not hold, so a failed read that had emptied or refilled the
    // table would be noticed.
    other->Add(MakeLayer(44).Get());
    ExpectTruncatedRecordsFail(other.Get(), RecordOf(table_.Get()));
}

}  // namespace
