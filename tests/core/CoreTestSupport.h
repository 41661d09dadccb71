#pragma once
// Helpers for tests of the core library's classes, created by class identifier from libUx.so.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "core/Ux.h"
#include "platform/com/Object.h"
#include "platform/com/Runtime.h"

namespace core_test {

inline constexpr double kPi = std::numbers::pi;

using Bytes = std::vector<uint8_t>;

// A new object of the class as interface I; fails the test when it cannot be made.
template <class I>
com::ComPtr<I> Make(REFCLSID clsid) {
    com::ComPtr<I> object;
    EXPECT_EQ(com::CreateInstance(clsid, &object), S_OK);
    return object;
}

// The object's current reference count (an AddRef followed by a Release tells it).
inline ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

inline com::ComPtr<IUxGePoint2d> MakePoint(double x, double y) {
    auto point = Make<IUxGePoint2d>(CLSID_UxGePoint2d);
    if (point) point->set(x, y);
    return point;
}

inline com::ComPtr<IUxGeTol> MakeTol(double equalPoint, double equalVector) {
    auto tol = Make<IUxGeTol>(CLSID_UxGeTol);
    if (tol) {
        tol->put_equalPoint(equalPoint);
        tol->put_equalVector(equalVector);
    }
    return tol;
}

inline Bytes RecordOf(IUnknown* object) {
    auto stream = com::CreateMemoryStream();
    auto persist = com::ComPtr<IUnknown>(object).As<IPersistObject>();
    EXPECT_TRUE(persist);
    if (persist) {
        EXPECT_EQ(persist->Write(stream.Get()), S_OK);
    }
    return com::ReadAllBytes(stream.Get());
}

// Reads a record into a new object of the class; the whole record must be consumed.
inline com::ComPtr<IPersistObject> ReadBack(REFCLSID clsid, const Bytes& record) {
    auto object = Make<IPersistObject>(clsid);
    auto stream = com::CreateMemoryStream(record);
    EXPECT_EQ(object->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    return object;
}

// Writes the object, reads it into a fresh one and writes that: both records are the same bytes.
inline void ExpectRecordRoundTrip(REFCLSID clsid, IUnknown* object) {
    const Bytes first = RecordOf(object);
    ASSERT_FALSE(first.empty());
    const auto copy = ReadBack(clsid, first);
    EXPECT_EQ(RecordOf(copy.Get()), first);
}

// Every cut of the record fails to read and leaves the object's own record as it was.
inline void ExpectTruncatedRecordsFail(IUnknown* target, const Bytes& record) {
    const Bytes before = RecordOf(target);
    auto persist = com::ComPtr<IUnknown>(target).As<IPersistObject>();
    for (size_t keep = 0; keep < record.size(); ++keep) {
        auto stream = com::CreateMemoryStream(Bytes(record.begin(), record.begin() + keep));
        EXPECT_TRUE(FAILED(persist->Read(stream.Get(), 1000))) << "cut at " << keep;
        EXPECT_EQ(RecordOf(target), before) << "cut at " << keep;
    }
}

// A mirror line standing in for the segment class: hands out new points at its two ends, and
// counts the points it handed out that are still alive.
class LineDouble : public com::Object<com::NoModule, IUxGeLineSeg2d> {
public:
    LineDouble(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    HRESULT startPoint(IUxGePoint2d** pPt) override { return HandOut(x1_, y1_, pPt); }
    HRESULT endPoint(IUxGePoint2d** pPt) override { return HandOut(x2_, y2_, pPt); }
    HRESULT baryComb(double, IUxGePoint2d**) override { return E_NOTIMPL; }
    HRESULT midPoint(IUxGePoint2d**) override { return E_NOTIMPL; }
    HRESULT set(double, double, double, double) override { return E_NOTIMPL; }
    HRESULT get(double*, double*, double*, double*) override { return E_NOTIMPL; }

    // Points handed out whose caller still holds a reference.
    int PointsStillHeld() const {
        int held = 0;
        for (const auto& p : handedOut_) held += RefCount(p.Get()) > 1 ? 1 : 0;
        return held;
    }

private:
    HRESULT HandOut(double x, double y, IUxGePoint2d** out) {
        if (!out) return E_POINTER;
        auto point = MakePoint(x, y);
        handedOut_.push_back(point);
        return point.CopyTo(out);
    }

    double x1_, y1_, x2_, y2_;
    std::vector<com::ComPtr<IUxGePoint2d>> handedOut_;
};

inline com::ComPtr<IUxGeLineSeg2d> MakeLine(double x1, double y1, double x2, double y2) {
    return com::MakeObject<LineDouble>(x1, y1, x2, y2);
}

}  // namespace core_test
