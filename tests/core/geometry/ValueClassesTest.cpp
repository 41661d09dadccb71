// What every value class of the core library shares: creation by class identifier and ProgID,
// the interfaces it answers, copying and storing.
#include <functional>
#include <string>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

// One class with the interfaces it must hand out and a sample of those it must refuse. The name is
// also used to build the ProgIDs, so it has to match the registered spelling.
struct ClassCase {
    const char* className;
    const CLSID* clsid;
    std::vector<IID> answers;
    std::vector<IID> refuses;
};

// Support for storing is not uniform, and the lists pin that down: UxGeVector2d answers
// IPersistObject but refuses IPersist, while UxGePoint2dArray does the reverse. Set and the
// ArrayLong, ArrayDouble and ArrayString classes refuse both IClone and IPersistObject. A class
// that gains or loses an interface needs its row changed.
const ClassCase kClasses[] = {
    {"UxGePoint2d",
     &CLSID_UxGePoint2d,
     {IID_IUxGePoint2d, IID_IClone, IID_IUxGeEntity2d, IID_IDispatch, IID_IPersistObject, IID_IPersist},
     {IID_IUxGeCurve2d, IID_IUxGeVector2d}},
    {"UxGeVector2d",
     &CLSID_UxGeVector2d,
     {IID_IUxGeVector2d, IID_IDispatch, IID_IClone, IID_IPersistObject},
     {IID_IPersist, IID_IUxGeEntity2d}},
    {"UxGePoint2dArray",
     &CLSID_UxGePoint2dArray,
     {IID_IUxGePoint2dArray, IID_IClone, IID_IDispatch, IID_IPersist},
     {IID_IPersistObject, IID_IUxGeEntity2d}},
    {"UxGeTol",
     &CLSID_UxGeTol,
     {IID_IUxGeTol, IID_IDispatch, IID_IClone, IID_IPersistObject},
     {IID_IPersist, IID_IUxGeEntity2d}},
    {"UxGeBound2d",
     &CLSID_UxGeBound2d,
     {IID_IUxGeBound2d, IID_IDispatch, IID_IUxGeEntity2d, IID_IClone, IID_IPersistObject, IID_IPersist},
     {IID_IUxGeCurve2d}},
    {"UxGeLineSeg2d",
     &CLSID_UxGeLineSeg2d,
     {IID_IClone, IID_IUxGeLineSeg2d, IID_IUxGeLinearEnt2d, IID_IUxGeCurve2d, IID_IUxGeEntity2d, IID_IDispatch,
      IID_IPersistObject, IID_IPersist},
     {IID_IUxGePolyline2d, IID_IUxGePoint2d}},
    {"UxGePolyline2d",
     &CLSID_UxGePolyline2d,
     {IID_IUxGePolyline2d, IID_IDispatch, IID_IUxGeCurve2d, IID_IUxGeEntity2d, IID_IClone, IID_IPersistObject,
      IID_IPersist},
     {IID_IUxGeLinearEnt2d, IID_IUxGeLineSeg2d}},
    {"Set", &CLSID_Set, {IID_ISet, IID_IDispatch}, {IID_IClone, IID_IPersistObject}},
    {"ArrayLong", &CLSID_ArrayLong, {IID_IArrayLong, IID_IDispatch}, {IID_IClone, IID_IPersistObject}},
    {"ArrayDouble", &CLSID_ArrayDouble, {IID_IArrayDouble, IID_IDispatch}, {IID_IClone, IID_IPersistObject}},
    {"ArrayString", &CLSID_ArrayString, {IID_IArrayString, IID_IDispatch}, {IID_IClone, IID_IPersistObject}},
    {"ExternAttrib",
     &CLSID_ExternAttrib,
     {IID_IExternAttrib, IID_IDispatch, IID_IClone, IID_IPersistObject},
     {IID_IPersist}},
};

TEST(ValueClasses, AreCreatedByClassIdentifierAndProgIdWithTheirInterfaces) {
    for (const auto& c : kClasses) {
        // Both the versioned and the version-independent ProgID must lead to the same class: for
        // UxGeTol these are "Ux.UxGeTol.1" and "Ux.UxGeTol".
        for (const std::string& progId : {"Ux." + std::string(c.className) + ".1", "Ux." + std::string(c.className)}) {
            CLSID clsid{};
            // Widening character by character is enough because the class names are plain ASCII.
            const std::u16string wide(progId.begin(), progId.end());
            EXPECT_EQ(CLSIDFromProgID(wide.c_str(), &clsid), S_OK) << progId;
            EXPECT_EQ(clsid, *c.clsid) << progId;
        }
        com::ComPtr<IUnknown> object;
        // Without an object the queries below would go through an empty pointer, so a failure here
        // ends the whole test, including the rows still to come.
        ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()), S_OK)
            << c.className;
        for (const IID& iid : c.answers) {
            com::ComPtr<IUnknown> answer;
            EXPECT_EQ(object->QueryInterface(iid, answer.PutVoid()), S_OK)
                << c.className << " " << com::GuidToString(iid);
        }
        // A refusal must be exactly E_NOINTERFACE; another failure code does not pass.
        for (const IID& iid : c.refuses) {
            com::ComPtr<IUnknown> answer;
            EXPECT_EQ(object->QueryInterface(iid, answer.PutVoid()), E_NOINTERFACE)
                << c.className << " " << com::GuidToString(iid);
        }
        // Classes that refuse IPersist give an empty pointer here and skip the block. For the
        // others, the identifier the object reports must be the one it was created with.
        if (auto persist = object.As<IPersist>()) {
            CLSID clsid{};
            EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
            EXPECT_EQ(clsid, *c.clsid) << c.className;
            EXPECT_EQ(persist->GetClassID(nullptr), E_POINTER);
        }
    }
}

// One stored class, with a way to give an object non-default values.
struct StoredCase {
    const char* className;
    const CLSID* clsid;
    // Takes IUnknown so that one signature serves every class; each lambda asks the object for its
    // own interface.
    std::function<void(IUnknown*)> fill;
};

// Each fill must leave the object different from a newly created one, because the tests below
// compare the two records and expect them to differ. The numbers mix signs and sizes, from 3e-9 up
// to 1e300.
const StoredCase kStored[] = {
    {"UxGePoint2d", &CLSID_UxGePoint2d,
     [](IUnknown* o) { com::ComPtr<IUnknown>(o).As<IUxGePoint2d>()->set(-1e300, 0.1); }},
    {"UxGeVector2d", &CLSID_UxGeVector2d,
     [](IUnknown* o) { com::ComPtr<IUnknown>(o).As<IUxGeVector2d>()->set(3.25, -7e-8); }},
    {"UxGeTol", &CLSID_UxGeTol,
     [](IUnknown* o) {
         auto tol = com::ComPtr<IUnknown>(o).As<IUxGeTol>();
         tol->put_equalPoint(-0.5);
         tol->put_equalVector(2e-3);
     }},
    {"UxGeBound2d", &CLSID_UxGeBound2d,
     [](IUnknown* o) { com::ComPtr<IUnknown>(o).As<IUxGeBound2d>()->set(-3, 4.5, 1e-3, 1e6); }},
    {"UxGePolyline2d", &CLSID_UxGePolyline2d,
     [](IUnknown* o) {
         auto polyline = com::ComPtr<IUnknown>(o).As<IUxGePolyline2d>();
         polyline->Add(1, -2);
         polyline->Add(3e-9, 4e200);
         // Repeats the first point, so the input includes a duplicate.
         polyline->Add(1, -2);
     }},
    {"ExternAttrib", &CLSID_ExternAttrib,
     [](IUnknown* o) {
         auto attributes = com::ComPtr<IUnknown>(o).As<IExternAttrib>();
         attributes->SetAttrib(com::Bstr(u"Lead_Valid"), com::Bstr(u"1"));
         // A null value is stored next to an ordinary string and, below, text outside ASCII.
         attributes->SetAttrib(com::Bstr(u"fill"), nullptr);
         attributes->SetAttrib(com::Bstr(u"Name"), com::Bstr(u"层 1"));
     }},
};

TEST(ValueClasses, RecordsReadBackToTheSameBytes) {
    for (const auto& c : kStored) {
        SCOPED_TRACE(c.className);
        // The untouched object is tested too, so default and empty contents also have to survive
        // the round trip.
        auto fresh = Make<IUnknown>(*c.clsid);
        ExpectRecordRoundTrip(*c.clsid, fresh.Get());
        auto filled = Make<IUnknown>(*c.clsid);
        c.fill(filled.Get());
        ExpectRecordRoundTrip(*c.clsid, filled.Get());
        // If fill had no effect, the second round trip would only repeat the first; differing
        // records rule that out.
        EXPECT_NE(RecordOf(filled.Get()), RecordOf(fresh.Get()));
    }
}

TEST(ValueClasses, ADamagedRecordFailsAndChangesNothing) {
    for (const auto& c : kStored) {
        SCOPED_TRACE(c.className);
        auto filled = Make<IUnknown>(*c.clsid);
        c.fill(filled.Get());
        // The target holds default values while the record comes from a filled object, so a read
        // that stopped halfway after applying some fields would leave a visible difference.
        ExpectTruncatedRecordsFail(Make<IUnknown>(*c.clsid).Get(), RecordOf(filled.Get()));
    }
}

TEST(ValueClasses, CloneIsANewIndependentCopyAndClonefromTakesOnlyItsOwnClass) {
    for (const auto& c : kStored) {
        SCOPED_TRACE(c.className);
        auto source = Make<IClone>(*c.clsid);
        c.fill(source.Get());
        // Objects are compared through their record bytes, which works the same way for every
        // class in the table.
        const Bytes filled = RecordOf(source.Get());

        com::ComPtr<IClone> copy;
        ASSERT_EQ(source->Clone(copy.Put()), S_OK);
        ASSERT_TRUE(copy);
        // Clone must not simply return another reference to the source.
        EXPECT_NE(copy.Get(), source.Get());
        EXPECT_EQ(RecordOf(copy.Get()), filled);
        // Changing the copy leaves the source alone.
        ASSERT_EQ(copy->Clonefrom(Make<IClone>(*c.clsid).Get()), S_OK);
        // The copy now holds default values. If the two objects shared storage, the source's
        // record would have changed along with it.
        EXPECT_NE(RecordOf(copy.Get()), filled);
        EXPECT_EQ(RecordOf(source.Get()), filled);
        // Clonefrom copies back; another class, null or the object itself change nothing.
        ASSERT_EQ(copy->Clonefrom(source.Get()), S_OK);
        EXPECT_EQ(RecordOf(copy.Get()), filled);
        // Picks a class other than the one under test: UxGeTol for every row except UxGeTol
        // itself, which gets UxGeVector2d.
        const CLSID* otherClass = c.clsid == &CLSID_UxGeTol ? &CLSID_UxGeVector2d : &CLSID_UxGeTol;
        // S_OK from Clonefrom does not mean that anything was copied: a foreign class and null are
        // ignored with success. Only the record comparison after the three calls shows that the
        // contents stayed the same.
        EXPECT_EQ(copy->Clonefrom(Make<IClone>(*otherClass).Get()), S_OK);
        EXPECT_EQ(copy->Clonefrom(nullptr), S_OK);
        EXPECT_EQ(copy->Clonefrom(copy.Get()), S_OK);
        EXPECT_EQ(RecordOf(copy.Get()), filled);
        // Unlike a null source for Clonefrom, a null output pointer for Clone is an error.
        EXPECT_EQ(source->Clone(nullptr), E_POINTER);
    }
}

}  // namespace
