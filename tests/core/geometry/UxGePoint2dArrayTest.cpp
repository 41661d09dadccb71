/*
 * Checks the point array through its COM interfaces: counting, reading, inserting, overwriting,
 * removing and cloning. Tests built on the fixture start from a fresh list of three points, make
 * their calls, then read the list back with PointsOf and compare coordinates or sizes. The
 * coordinates are values a double holds exactly, so they are compared without a tolerance. Ignored
 * calls still answer S_OK, so only the list itself shows that nothing changed.
 */
#include <cmath>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

struct Xy {
    double x, y;
    bool operator==(const Xy&) const = default;
};

// Count starts at -1 and is clamped to zero for the vector, so a GetCount that fails without
// writing gives an empty list instead of a huge allocation.
std::vector<Xy> PointsOf(IUxGePoint2dArray* array) {
    LONG count = -1;
    EXPECT_EQ(array->GetCount(&count), S_OK);
    std::vector<Xy> points(count > 0 ? count : 0);
    for (LONG i = 0; i < count; ++i) EXPECT_EQ(array->GetAtXY(i, &points[i].x, &points[i].y), S_OK);
    return points;
}

// An array holding (1, 1), (2, 2), (3, 3).
class PointArray : public testing::Test {
protected:
    // Runs again before each test, so no edit carries over. A fatal failure here makes GoogleTest
    // skip the test body, which is why the bodies use array_ unchecked.
    void SetUp() override {
        array_ = Make<IUxGePoint2dArray>(CLSID_UxGePoint2dArray);
        ASSERT_TRUE(array_);
        for (double v : {1.0, 2.0, 3.0}) ASSERT_EQ(array_->AddXY(v, v), S_OK);
    }
    com::ComPtr<IUxGePoint2dArray> array_;
};

// Reading outside the list gives null and (0, 0); changing it does nothing.
TEST_F(PointArray, IndexesOutsideTheListDoNothing) {
    // The good indexes are 0 to 2: -1 lies just below them and 3 is the count itself.
    for (LONG bad : {-1, 3, 1000}) {
        IUxGePoint2d* sentinel = reinterpret_cast<IUxGePoint2d*>(0x1234);
        // The marker is not null and is not dereferenced here, so only a GetAt that writes its
        // output can turn it into null.
        IUxGePoint2d* point = sentinel;
        EXPECT_EQ(array_->GetAt(bad, &point), S_OK);
        EXPECT_EQ(point, nullptr);
        double x = 42, y = 43;
        EXPECT_EQ(array_->GetAtXY(bad, &x, &y), S_OK);
        EXPECT_EQ(array_->GetAtXY(bad, nullptr, nullptr), S_OK);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(array_->RemoveAt(bad), S_OK);
        EXPECT_EQ(array_->SetAtXY(bad, 9, 9), S_OK);
        EXPECT_EQ(array_->SetAt(bad, MakePoint(9, 9).Get()), S_OK);
    }
    // Inserting stays out of the loop because only the negative index is ignored; an index at or
    // past the count appends.
    EXPECT_EQ(array_->InsertAtXY(-1, 9, 9), S_OK);
    EXPECT_EQ(array_->InsertAt(-1, MakePoint(9, 9).Get()), S_OK);
    EXPECT_EQ(PointsOf(array_.Get()), (std::vector<Xy>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST_F(PointArray, InsertsBeforeAnEntryOrAppendsPastTheEnd) {
    // Index 7 is past the count, so (7, 7) lands last. The insert at 0 then moves (2, 2) to index
    // 2, where (1.5, 1.5) goes before it, and the count reaches 6.
    ASSERT_EQ(array_->InsertAt(7, MakePoint(7, 7).Get()), S_OK);
    ASSERT_EQ(array_->InsertAtXY(0, 0, 0), S_OK);
    ASSERT_EQ(array_->InsertAt(2, MakePoint(1.5, 1.5).Get()), S_OK);
    ASSERT_EQ(array_->InsertAtXY(6, 8, 8), S_OK);  // equal to the count: appends
    EXPECT_EQ(PointsOf(array_.Get()), (std::vector<Xy>{{0, 0}, {1, 1}, {1.5, 1.5}, {2, 2}, {3, 3}, {7, 7}, {8, 8}}));
}

TEST_F(PointArray, RemovesShiftingTheOthersDown) {
    ASSERT_EQ(array_->RemoveAt(0), S_OK);
    EXPECT_EQ(PointsOf(array_.Get()), (std::vector<Xy>{{2, 2}, {3, 3}}));
    ASSERT_EQ(array_->RemoveAll(), S_OK);
    EXPECT_TRUE(PointsOf(array_.Get()).empty());
}

TEST_F(PointArray, OverwritesAnEntry) {
    ASSERT_EQ(array_->SetAt(0, MakePoint(-1, -2).Get()), S_OK);
    ASSERT_EQ(array_->SetAtXY(2, 5, 6), S_OK);
    ASSERT_EQ(array_->SetAt(1, nullptr), S_OK);
    EXPECT_EQ(PointsOf(array_.Get()), (std::vector<Xy>{{-1, -2}, {2, 2}, {5, 6}}));
}

TEST_F(PointArray, HandsOutNewPointsThatShareNothing) {
    com::ComPtr<IUxGePoint2d> first, second;
    ASSERT_EQ(array_->GetAt(1, first.Put()), S_OK);
    ASSERT_EQ(array_->GetAt(1, second.Put()), S_OK);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    // A shared object would carry this change into the second point or the stored entry; both must
    // still read (2, 2).
    first->set(100, 100);
    double x = 0, y = 0;
    second->get(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(PointsOf(array_.Get())[1], (Xy{2, 2}));
    // Adding keeps a copy of the coordinates, not the point.
    ASSERT_EQ(array_->Add(first.Get()), S_OK);
    first->set(-5, -5);
    EXPECT_EQ(PointsOf(array_.Get()).back(), (Xy{100, 100}));
}

TEST_F(PointArray, NullArgumentsAreIgnoredExceptForCoordinatesOfAGoodIndex) {
    EXPECT_EQ(array_->Add(nullptr), S_OK);
    EXPECT_EQ(array_->GetCount(nullptr), S_OK);
    EXPECT_EQ(array_->GetAt(0, nullptr), S_OK);
    double x = 0;
    EXPECT_EQ(array_->GetAtXY(0, &x, nullptr), E_POINTER);
    EXPECT_EQ(array_->GetAtXY(0, nullptr, &x), E_POINTER);
    EXPECT_EQ(PointsOf(array_.Get()).size(), 3u);
}

TEST_F(PointArray, ClonesItsWholeListAndTakesAnotherArraysList) {
    com::ComPtr<IClone> copy;
    ASSERT_EQ(array_.As<IClone>()->Clone(copy.Put()), S_OK);
    auto copied = copy.As<IUxGePoint2dArray>();
    ASSERT_TRUE(copied);
    copied->AddXY(4, 4);
    EXPECT_EQ(PointsOf(array_.Get()).size(), 3u);
    EXPECT_EQ(PointsOf(copied.Get()).size(), 4u);

    ASSERT_EQ(array_.As<IClone>()->Clonefrom(copy.Get()), S_OK);
    EXPECT_EQ(PointsOf(array_.Get()), PointsOf(copied.Get()));
    // Taking its own list must keep all four points, so the list cannot be cleared before it is
    // copied.
    ASSERT_EQ(array_.As<IClone>()->Clonefrom(array_.As<IClone>().Get()), S_OK);
    EXPECT_EQ(PointsOf(array_.Get()).size(), 4u);
    ASSERT_EQ(array_.As<IClone>()->Clonefrom(MakePoint(0, 0).As<IClone>().Get()), S_OK);
    EXPECT_EQ(PointsOf(array_.Get()).size(), 4u);
}

}  // namespace
