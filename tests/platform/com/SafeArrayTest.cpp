/*
 * Checks safe arrays through the plain API: bounds, locking, element access, copying of strings
 * and refusal of impossible sizes. Indexes passed to the calls start at each dimension's lower
 * bound, while direct access to the data starts at zero.
 */
#include <gtest/gtest.h>

#include "platform/com/Variant.h"

namespace {

TEST(SafeArray, VectorOfBytesHasItsBoundsAndData) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, 5);
    ASSERT_NE(a, nullptr);
    LONG lower = -1, upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    // The upper bound is the last valid index, 0 + 5 - 1 = 4, so index 5 below is the first one
    // refused.
    EXPECT_EQ(upper, 4);
    EXPECT_EQ(SafeArrayGetUBound(a, 2, &upper), DISP_E_BADINDEX);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
    static_cast<BYTE*>(data)[3] = 77;
    // An array whose data is being accessed cannot be destroyed. The refusal leaves it intact, and
    // the same call succeeds once access has ended.
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(a);
    LONG index = 3;
    BYTE value = 0;
    EXPECT_EQ(SafeArrayGetElement(a, &index, &value), S_OK);
    EXPECT_EQ(value, 77);
    index = 5;
    EXPECT_EQ(SafeArrayGetElement(a, &index, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, StringElementsAreCopiedInOutAndWithTheArray) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 1, 2);
    com::Bstr first(u"first");
    LONG index = 1;
    ASSERT_EQ(SafeArrayPutElement(a, &index, first.Get()), S_OK);
    ASSERT_EQ(SafeArrayPutElement(a, &index, first.Get()), S_OK);  // replacing frees the old copy

    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_BSTR;
    holder.parray = a;
    com::Variant copy(holder);
    VariantClear(&holder);  // destroys `a`; the copy must not depend on it

    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &out), S_OK);
    EXPECT_EQ(com::BstrView(out), u"first");
    SysFreeString(out);
    index = 2;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &out), S_OK);
    // Element 2 was never set, so it reads as a null string and there is nothing to free.
    EXPECT_EQ(out, nullptr);
}

TEST(SafeArray, RefusesImpossibleShapes) {
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 4), nullptr);
    // The byte count, about 2^64 elements of 8 bytes, does not fit in 64 bits; a wrapped product
    // could look like a small, valid size.
    const SAFEARRAYBOUND huge[2] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_R8, 2, huge), nullptr);
    SAFEARRAYBOUND two[2] = {{2, 0}, {3, 10}};
    SAFEARRAY* grid = SafeArrayCreate(VT_I4, 2, two);
    ASSERT_NE(grid, nullptr);
    const LONG at[2] = {1, 12};
    const LONG value = 9;
    EXPECT_EQ(SafeArrayPutElement(grid, at, &value), S_OK);
    // Index {1, 12} lies at offsets 1 and 12 - 10 = 2. The first dimension varies fastest and has
    // 2 elements, so the value is at 1 + 2 * 2 = 5.
    EXPECT_EQ(static_cast<LONG*>(grid->pvData)[1 + 2 * 2], 9);
    SafeArrayDestroy(grid);
}

}  // namespace
