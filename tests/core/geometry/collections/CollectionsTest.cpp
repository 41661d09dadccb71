/*
 * Checks the COM collections one at a time: a set of object references and arrays of LONG, double
 * and string values. Each test makes a new collection, changes it through Add and the removing
 * calls, and reads it back by index, count or Find. The results share a pattern: an index outside
 * the collection still returns S_OK with an empty value, while a null result pointer gives
 * E_POINTER. ValuesOf and Found do the reading for the LONG array and check each HRESULT on the
 * way.
 */
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

// Reads the whole array through GetCount and GetAt. The count starts at -1, so a GetCount that
// fails without writing it gives an empty vector instead of a negative size.
std::vector<LONG> ValuesOf(IArrayLong* array) {
    LONG count = -1;
    EXPECT_EQ(array->GetCount(&count), S_OK);
    std::vector<LONG> values(count > 0 ? count : 0);
    for (LONG i = 0; i < count; ++i) EXPECT_EQ(array->GetAt(i, &values[i]), S_OK);
    return values;
}

VARIANT_BOOL Found(IArrayLong* array, LONG value) {
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a Find that leaves the result
    // unwritten matches neither expectation.
    VARIANT_BOOL found = 7;
    EXPECT_EQ(array->Find(value, &found), S_OK);
    return found;
}

TEST(Set, KeepsOneReferencePerEntryAndReleasesItOnRemoval) {
    auto set = Make<ISet>(CLSID_Set);
    auto point = MakePoint(1, 2);
    // Taken before the count is read, so that this pointer's own reference is part of the
    // baseline.
    com::ComPtr<IUnknown> identity = point.As<IUnknown>();
    const ULONG before = RefCount(point.Get());
    ASSERT_EQ(set->Add(identity.Get()), S_OK);
    ASSERT_EQ(set->Add(identity.Get()), S_OK);
    LONG count = 0;
    set->get_Count(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(RefCount(point.Get()), before + 2);
    ASSERT_EQ(set->Remove(identity.Get()), S_OK);
    set->get_Count(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(RefCount(point.Get()), before + 1);
    // Releasing the last reference to the set releases its entries.
    set = nullptr;
    EXPECT_EQ(RefCount(point.Get()), before);
}

TEST(Set, HandsOutIdentityPointersWithANewReference) {
    auto set = Make<ISet>(CLSID_Set);
    auto point = MakePoint(1, 2);
    auto identity = point.As<IUnknown>();
    set->Add(identity.Get());
    const ULONG held = RefCount(point.Get());
    com::ComPtr<IUnknown> entry;
    ASSERT_EQ(set->GetAt(0, entry.Put()), S_OK);
    EXPECT_EQ(entry.Get(), identity.Get());
    EXPECT_EQ(RefCount(point.Get()), held + 1);
    // An entry added through another interface still comes out as the object's identity.
    set->Add(point.As<IUxGeEntity2d>().Get());
    ASSERT_EQ(set->GetAt(1, entry.Put()), S_OK);
    EXPECT_EQ(entry.Get(), identity.Get());
}

TEST(Set, RemoveAndFindCompareObjectIdentity) {
    auto set = Make<ISet>(CLSID_Set);
    auto point = MakePoint(1, 2);
    // Same coordinates as point but a different object, so a comparison by value would confuse the
    // two.
    auto other = MakePoint(1, 2);
    set->Add(point.As<IUxGeEntity2d>().Get());
    set->Add(other.Get());
    VARIANT_BOOL found = 7;
    ASSERT_EQ(set->Find(point.As<IClone>().Get(), &found), S_OK);
    EXPECT_EQ(found, VARIANT_TRUE);
    ASSERT_EQ(set->Find(MakePoint(1, 2).Get(), &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    ASSERT_EQ(set->Find(nullptr, &found), S_OK);
    EXPECT_EQ(found, VARIANT_FALSE);
    // Removed through a different interface of the same object; the other point stays.
    ASSERT_EQ(set->Remove(point.Get()), S_OK);
    LONG count = 0;
    set->get_Count(&count);
    ASSERT_EQ(count, 1);
    com::ComPtr<IUnknown> left;
    set->GetAt(0, left.Put());
    EXPECT_TRUE(com::SameObject(left.Get(), other.Get()));
    // Removing an object that is no longer there, or null, succeeds and changes nothing.
    EXPECT_EQ(set->Remove(point.Get()), S_OK);
    EXPECT_EQ(set->Remove(nullptr), S_OK);
    set->get_Count(&count);
    EXPECT_EQ(count, 1);
}

TEST(Set, BadIndexesAndNullArguments) {
    auto set = Make<ISet>(CLSID_Set);
    auto point = MakePoint(0, 0);
    set->Add(point.Get());
    // A non-null marker that the test only compares and does not dereference: the null expected
    // afterwards must have been written by GetAt.
    IUnknown* sentinel = reinterpret_cast<IUnknown*>(0x1234);
    for (LONG bad : {-1, 1}) {
        IUnknown* entry = sentinel;
        EXPECT_EQ(set->GetAt(bad, &entry), S_OK);
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(set->RemoveAt(bad), S_OK);
    }
    EXPECT_EQ(set->Add(nullptr), E_POINTER);
    EXPECT_EQ(set->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(set->GetAt(0, nullptr), E_POINTER);
    EXPECT_EQ(set->Find(point.Get(), nullptr), E_POINTER);
    // Includes the entry's reference. Removing it gives held - 1, adding the point twice gives
    // held + 1, and RemoveAll must give back both to end at held - 1.
    const ULONG held = RefCount(point.Get());
    ASSERT_EQ(set->RemoveAt(0), S_OK);
    EXPECT_EQ(RefCount(point.Get()), held - 1);
    set->Add(point.Get());
    set->Add(point.Get());
    ASSERT_EQ(set->RemoveAll(), S_OK);
    EXPECT_EQ(RefCount(point.Get()), held - 1);
}

TEST(ArrayLong, SkipsDuplicatesWhileUnique) {
    auto array = Make<IArrayLong>(CLSID_ArrayLong);
    VARIANT_BOOL unique = 0;
    ASSERT_EQ(array->get_IsUnique(&unique), S_OK);
    EXPECT_EQ(unique, VARIANT_TRUE);
    array->Add(5);
    array->Add(5);
    array->Add(7);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{5, 7}));
    array->put_IsUnique(VARIANT_FALSE);
    array->Add(5);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{5, 7, 5}));
    array->Remove(5);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{7, 5}));
    EXPECT_EQ(Found(array.Get(), 5), VARIANT_TRUE);
    // Turning the flag on keeps duplicates already there, and refuses new ones.
    array->Add(7);
    array->put_IsUnique(VARIANT_TRUE);
    array->Add(7);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{7, 5, 7}));
    // Of {7, 5, 7} the first 7 goes and the second keeps the value findable. Once index 1 of {5,
    // 7} is removed too, 7 is gone and can be added again although the array is unique.
    array->RemoveAt(0);
    EXPECT_EQ(Found(array.Get(), 7), VARIANT_TRUE);
    array->RemoveAt(1);
    EXPECT_EQ(Found(array.Get(), 7), VARIANT_FALSE);
    array->Add(7);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{5, 7}));
    array->RemoveAll();
    EXPECT_EQ(Found(array.Get(), 5), VARIANT_FALSE);
    EXPECT_TRUE(ValuesOf(array.Get()).empty());
}

// Ascending identifiers are searched in the list; the first one out of order starts the counts,
// which must then know every value the list held before.
TEST(ArrayLong, KeepsFindingValuesWhenTheOrderBreaks) {
    auto array = Make<IArrayLong>(CLSID_ArrayLong);
    for (const LONG value : {1, 3, 5, 9}) array->Add(value);
    array->Remove(3);
    EXPECT_EQ(Found(array.Get(), 3), VARIANT_FALSE);
    // The list is {1, 5, 9} here, so 2 is the first value out of order. The 5 and 9 that follow
    // must be refused as duplicates, though they were added before the order broke.
    array->Add(2);
    array->Add(5);
    array->Add(9);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{1, 5, 9, 2}));
    EXPECT_EQ(Found(array.Get(), 9), VARIANT_TRUE);
    array->Remove(5);
    EXPECT_EQ(Found(array.Get(), 5), VARIANT_FALSE);
    EXPECT_EQ(Found(array.Get(), 1), VARIANT_TRUE);
    array->RemoveAll();
    array->Add(4);
    array->Add(4);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{4}));
}

TEST(ArrayLong, HoldsAHundredThousandIdentifiers) {
    constexpr LONG kCount = 100000;
    auto array = Make<IArrayLong>(CLSID_ArrayLong);
    // 7919 shares no factor with 100000, so the first pass adds each value from 0 to 99999 once
    // and the second adds only duplicates, which also return S_OK. The order breaks early: 12
    // gives 95028 and 13 gives 2947. The largest product, 99999 * 7919 = 791892081, fits in a
    // LONG.
    for (int pass = 0; pass < 2; ++pass)
        for (LONG id = 0; id < kCount; ++id) ASSERT_EQ(array->Add(id * 7919 % kCount), S_OK);
    LONG count = 0;
    array->GetCount(&count);
    EXPECT_EQ(count, kCount);
    LONG value = -1;
    array->GetAt(kCount - 1, &value);
    // The last value of the first pass, 92081, is still the last entry, so the second pass
    // appended nothing.
    EXPECT_EQ(value, (kCount - 1) * 7919 % kCount);
    EXPECT_EQ(Found(array.Get(), kCount - 1), VARIANT_TRUE);
    EXPECT_EQ(Found(array.Get(), kCount), VARIANT_FALSE);
}

TEST(ArrayLong, BadIndexesGiveZeroAndNullResultsAreRefused) {
    auto array = Make<IArrayLong>(CLSID_ArrayLong);
    array->Add(9);
    for (LONG bad : {-1, 1}) {
        LONG value = 42;
        EXPECT_EQ(array->GetAt(bad, &value), S_OK);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(array->RemoveAt(bad), S_OK);
    }
    EXPECT_EQ(array->Remove(12345), S_OK);
    EXPECT_EQ(ValuesOf(array.Get()), (std::vector<LONG>{9}));
    EXPECT_EQ(array->GetAt(0, nullptr), E_POINTER);
    EXPECT_EQ(array->GetCount(nullptr), E_POINTER);
    EXPECT_EQ(array->Find(9, nullptr), E_POINTER);
    EXPECT_EQ(array->get_IsUnique(nullptr), E_POINTER);
}

TEST(ArrayDouble, KeepsValuesInOrder) {
    auto array = Make<IArrayDouble>(CLSID_ArrayDouble);
    for (double v : {0.5, 0.5, -1.0, 2.0}) array->Add(v);
    // Equal doubles are both kept, so this drops the second 0.5 and leaves {0.5, -1.0, 2.0}.
    array->RemoveAt(1);
    LONG count = 0;
    array->GetCount(&count);
    // Must stop the test on failure, because the loop below writes count values into an array of
    // three.
    ASSERT_EQ(count, 3);
    double values[3] = {};
    for (LONG i = 0; i < count; ++i) array->GetAt(i, &values[i]);
    EXPECT_EQ(values[0], 0.5);
    EXPECT_EQ(values[1], -1.0);
    EXPECT_EQ(values[2], 2.0);
    for (LONG bad : {-1, 3}) {
        double value = 42;
        EXPECT_EQ(array->GetAt(bad, &value), S_OK);
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(array->RemoveAt(bad), S_OK);
    }
    EXPECT_EQ(array->GetAt(0, nullptr), E_POINTER);
    EXPECT_EQ(array->GetCount(nullptr), E_POINTER);
    array->RemoveAll();
    array->GetCount(&count);
    EXPECT_EQ(count, 0);
}

TEST(ArrayString, CopiesWhatItTakesAndWhatItHandsOut) {
    struct Case {
        const char* name;
        com::Bstr added;
        std::u16string stored;
    };
    // The last case gives its length of 5 explicitly; from the bare literal the view would end at
    // the first null and the text after it would not reach Add.
    const Case cases[] = {
        {"text", com::Bstr(u"红色"), u"红色"},
        {"a null string is stored as empty", com::Bstr(), u""},
        {"an empty string", com::Bstr(u""), u""},
        {"text stops at its first null", com::Bstr(std::u16string_view(u"ab\0cd", 5)), u"ab"},
    };
    auto array = Make<IArrayString>(CLSID_ArrayString);
    for (const auto& c : cases) ASSERT_EQ(array->Add(c.added), S_OK) << c.name;
    LONG count = 0;
    array->GetCount(&count);
    // Guards the loop, which uses the array's indexes to look up the cases.
    ASSERT_EQ(count, static_cast<LONG>(std::size(cases)));
    for (LONG i = 0; i < count; ++i) {
        com::Bstr first, second;
        ASSERT_EQ(array->GetAt(i, first.Out()), S_OK);
        // The second copy is taken while the first is held, so two different addresses show that
        // each call hands out a string of its own.
        ASSERT_EQ(array->GetAt(i, second.Out()), S_OK);
        EXPECT_FALSE(first.IsNull()) << cases[i].name;
        EXPECT_EQ(first.View(), cases[i].stored) << cases[i].name;
        EXPECT_NE(first.Get(), second.Get()) << cases[i].name;
    }
}

TEST(ArrayString, BadIndexesGiveANewEmptyString) {
    auto array = Make<IArrayString>(CLSID_ArrayString);
    array->Add(com::Bstr(u"one"));
    array->Add(com::Bstr(u"two"));
    for (LONG bad : {-1, 2}) {
        // Filled beforehand, so a GetAt that leaves it alone fails the checks below.
        com::Bstr text(u"untouched");
        EXPECT_EQ(array->GetAt(bad, text.Out()), S_OK);
        EXPECT_FALSE(text.IsNull());
        EXPECT_EQ(text.Length(), 0u);
        EXPECT_EQ(array->RemoveAt(bad), S_OK);
    }
    EXPECT_EQ(array->GetAt(0, nullptr), E_POINTER);
    EXPECT_EQ(array->GetCount(nullptr), E_POINTER);
    array->RemoveAt(0);
    com::Bstr text;
    array->GetAt(0, text.Out());
    EXPECT_EQ(text.View(), u"two");
    array->RemoveAll();
    LONG count = -1;
    array->GetCount(&count);
    EXPECT_EQ(count, 0);
}

}  // namespace
