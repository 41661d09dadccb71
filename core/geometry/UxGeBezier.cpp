#include "core/geometry/UxGeBezier.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/BezierFlattening.h"
#include "core/geometry/BezierMath.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/PolylineMath.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "platform/ge/Line2d.h"

namespace ux {

namespace {

// Lengths, bounds and areas are worked on the sample polyline at this flattening tolerance.
constexpr double kFlattening = 0.01;
// The chain's own closing distance, for isClosed without a tolerance and for area.
constexpr double kBezierClosingDistance = 1e-6;
// GetParam's distance never goes below this.
constexpr double kFinestParamTolerance = 0.001;
// Bounds on the number of steps a search walks along one segment, so that a huge segment or one
// with points that are not numbers cannot keep it going for ever.
constexpr double kMinSteps = 4.0;
constexpr double kMaxSteps = 1 << 24;

double StepCount(double wanted, double minimum) { return std::clamp(std::trunc(wanted), minimum, kMaxSteps); }

// Whether the point lies within `within` of the segment: its parameter (0 to 1) when it does.
// The ends count first; then the segment is walked in steps about within/2 long (m steps over the
// control polygon's length, never shorter than the curve), and from the first step within reach
// the walk goes on while each step comes strictly nearer.
std::optional<double> ParamOnSegment(const bezier::Segment& s, ge::Point2d p, double within) {
    if (!InBoxGrownBy(s.ControlBox(), p, within)) return std::nullopt;
    if (DistanceBetween(p, s.p0) <= within) return 0.0;
    if (DistanceBetween(p, s.p3) <= within) return 1.0;
    const double m = StepCount(s.ControlPolygonLength() / within * 2, kMinSteps);
    for (double j = 1; j < m; ++j) {
        double best = DistanceBetween(s.PointAt(j / m), p);
        if (best > within) continue;
        for (; j + 1 < m; ++j) {
            const double next = DistanceBetween(s.PointAt((j + 1) / m), p);
            if (!(next < best)) break;
            best = next;
        }
        return j / m;
    }
    return std::nullopt;
}

// The parameter along a curved segment where the chord walk from its start reaches `remaining`:
// q = ℓ·100 chords (at least one); when the chords, shorter than the flattened length ℓ, run out
// first, the segment's end.
double ParamAlongCurvedSegment(const bezier::Segment& s, double flattenedLength, double remaining) {
    const double q = StepCount(flattenedLength * 100, 1.0);
    double along = 0.0;
    ge::Point2d previous = s.p0;
    for (double i = 1; i <= q; ++i) {
        const ge::Point2d next = s.PointAt(i / q);
        along += DistanceBetween(previous, next);
        previous = next;
        if (remaining <= along) return i / q;
    }
    return 1.0;
}

// What a refresh takes from a chain's sample polyline: its box, and whether it closes.
struct SampledBox {
    Box bound;
    bool encloses = false;
};

// Sampled boxes of the chains this thread refreshed lately, by their exact points. The sampling
// is a function of the points alone, so a chain with the same points, bit for bit, has the same
// box: a drawing's texts repeat their characters at the same size and place in the line, and each
// is boxed several times while it is laid out, each time a whole flattening.
class SampledBoxMemo {
public:
    static SampledBoxMemo& OfThisThread() {
        thread_local SampledBoxMemo memo;
        return memo;
    }

    const SampledBox* Find(std::span<const ge::Point2d> points, std::uint64_t key) const {
        const auto it = entries_.find(key);
        if (it == entries_.end() || !SamePoints(it->second.points, points)) return nullptr;
        return &it->second.box;
    }

    void Keep(std::span<const ge::Point2d> points, std::uint64_t key, const SampledBox& box) {
        if (points.size() > kLongestKept) return;
        // Forgotten all at once when full: the texts of one drawing fill it again at once. The
        // points are bounded too, so a thread that boxed long chains once holds no more than a few MB.
        if (entries_.size() >= kMostKept || pointsKept_ + points.size() > kMostPointsKept) {
            entries_.clear();
            pointsKept_ = 0;
        }
        Entry& entry = entries_[key];
        pointsKept_ += points.size();
        pointsKept_ -= entry.points.size();
        entry.points.assign(points.begin(), points.end());
        entry.box = box;
    }

    static std::uint64_t KeyOf(std::span<const ge::Point2d> points) {
        std::uint64_t key = 0x9E3779B97F4A7C15ull ^ points.size();
        for (const ge::Point2d& p : points) {
            key = (key ^ std::bit_cast<std::uint64_t>(p.x)) * 0xFF51AFD7ED558CCDull;
            key ^= key >> 32;
            key = (key ^ std::bit_cast<std::uint64_t>(p.y)) * 0xC4CEB9FE1A85EC53ull;
            key ^= key >> 29;
        }
        return key;
    }

private:
    static constexpr std::size_t kMostKept = 4096;
    static constexpr std::size_t kLongestKept = 1024;
    static constexpr std::size_t kMostPointsKept = 256 * 1024;

    struct Entry {
        std::vector<ge::Point2d> points;
        SampledBox box;
    };

    // Bit for bit: a chain whose points differ by a sign of zero is sampled for itself.
    static bool SamePoints(const std::vector<ge::Point2d>& kept, std::span<const ge::Point2d> points) {
        return kept.size() == points.size() &&
               (points.empty() || std::memcmp(kept.data(), points.data(), points.size() * sizeof(ge::Point2d)) == 0);
    }

    std::unordered_map<std::uint64_t, Entry> entries_;
    std::size_t pointsKept_ = 0;
};

}  // namespace

HRESULT ReadBezierPoints(IUxGeBezier* bezier, std::vector<ge::Point2d>* points) {
    if (!bezier) return E_POINTER;
    return com::GuardCall([&] {
        if (const auto* ours = dynamic_cast<UxGeBezier*>(bezier)) {
            *points = ours->Points();
            return S_OK;
        }
        return ReadPointsOneByOne(bezier, &IUxGeBezier::GetCount, &IUxGeBezier::GetPoint, points);
    });
}

HRESULT UxGeBezier::Create(std::vector<ge::Point2d> points, IUxGeBezier** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto bezier = com::MakeObject<UxGeBezier>();
    if (bezier) bezier->f_.points = std::move(points);
    return HandOut(bezier, result);
}

HRESULT UxGeBezier::Create(std::vector<ge::Point2d> points, IUxGeCurve2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto bezier = com::MakeObject<UxGeBezier>();
    if (bezier) bezier->f_.points = std::move(points);
    return HandOut(bezier, result);
}

size_t UxGeBezier::Segments() const { return bezier::SegmentCount(f_.points.size()); }

void UxGeBezier::Changed() {
    MarkStale();
    length_.reset();
}

void UxGeBezier::SetPoints(std::vector<ge::Point2d> points) {
    f_.points = std::move(points);
    Changed();
}

double UxGeBezier::Length() {
    if (Segments() == 0) return 0.0;
    if (!length_) {
        // Sampled again rather than kept from the box's refresh: glyph outlines have their boxes
        // taken several times while they are laid out, and their lengths seldom.
        const HRESULT hr = com::GuardCall([&] {
            const auto samples = bezier::SampleBezier(f_.points, kFlattening);
            if (!samples) return E_INVALIDARG;
            length_ = polyline::Length(*samples);
            return S_OK;
        });
        if (FAILED(hr)) return NAN;
    }
    return *length_;
}

HRESULT UxGeBezier::RefreshCaches() {
    return com::GuardCall([&] {
        const auto take = [&](const SampledBox& sampled) {
            f_.bound = sampled.bound;
            // The area waits for its first question: a glyph outline has its box taken several
            // times while it is laid out, and its area seldom.
            f_.area = 0.0;
            f_.areaPending = sampled.encloses;
            f_.stale = false;
        };
        SampledBoxMemo& memo = SampledBoxMemo::OfThisThread();
        const std::uint64_t key = SampledBoxMemo::KeyOf(f_.points);
        if (const SampledBox* known = memo.Find(f_.points, key)) {
            take(*known);
            return S_OK;
        }
        // Lists kept by the thread: glyph outlines are sampled for their boxes several times in
        // each layout, and two lists made and freed each time were a good share of the work.
        // Lists grown by a huge chain are not kept.
        constexpr size_t kKeptSamples = size_t{1} << 16;
        thread_local std::vector<bezier::MarkedPoint> list;
        thread_local std::vector<ge::Point2d> samples;
        const bool sampled = bezier::SampleBezierInto(f_.points, kFlattening, list, samples);
        if (sampled) {
            const SampledBox box{
                BoxAround(samples),
                samples.size() >= 3 && DistanceBetween(samples.front(), samples.back()) <= kBezierClosingDistance};
            take(box);
            memo.Keep(f_.points, key, box);
        }
        if (samples.capacity() > kKeptSamples) {
            samples = {};
            list = {};
        }
        return sampled ? S_OK : E_INVALIDARG;
    });
}

template <class Change>
HRESULT UxGeBezier::ChangeEachPoint(Change&& change) {
    for (ge::Point2d& p : f_.points) p = change(p);
    Changed();
    return S_OK;
}

// --- IUxGeBezier

HRESULT UxGeBezier::GetPoint(LONG nIndex, IUxGePoint2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!IsIndexIn(nIndex, f_.points.size())) return S_OK;
    return UxGePoint2d::Create(f_.points[nIndex], pVal);
}

HRESULT UxGeBezier::SetPoint(LONG nIndex, IUxGePoint2d* pPt) {
    if (!pPt || !IsIndexIn(nIndex, f_.points.size())) return S_OK;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    if (FAILED(hr)) return hr;
    f_.points[nIndex] = xy;
    Changed();
    return S_OK;
}

HRESULT UxGeBezier::CopyPoints(std::vector<ge::Point2d>& points) {
    return com::GuardCall([&] {
        points.assign(f_.points.begin(), f_.points.end());
        return S_OK;
    });
}

HRESULT UxGeBezier::GetCount(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(f_.points.size());
    return S_OK;
}

HRESULT UxGeBezier::AddPoint(IUxGePoint2d* pPt) {
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    return FAILED(hr) ? hr : Add(xy.x, xy.y);
}

HRESULT UxGeBezier::Add(double X, double Y) {
    return com::GuardCall([&] {
        f_.points.push_back({X, Y});
        Changed();
        return S_OK;
    });
}

HRESULT UxGeBezier::Clear() {
    f_.points.clear();
    Changed();
    return S_OK;
}

HRESULT UxGeBezier::RemoveAt(LONG nIndex) {
    if (!IsIndexIn(nIndex, f_.points.size())) return S_OK;
    f_.points.erase(f_.points.begin() + nIndex);
    Changed();
    return S_OK;
}

// The points it drops belong to no segment: the caches stay as they are.
HRESULT UxGeBezier::Normalize(VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (f_.points.size() < 4) return S_OK;
    f_.points.resize(3 * Segments() + 1);
    *pRes = VARIANT_TRUE;
    return S_OK;
}

// --- IUxGeEntity2d

// A chain takes over no other geometry: use Clonefrom to copy another chain.
HRESULT UxGeBezier::setValue(IUxGeEntity2d*) { return S_OK; }

// Another chain with as many control points, each within the tolerance's equalPoint of this one's.
HRESULT UxGeBezier::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGeBezier>();
    std::vector<ge::Point2d> theirs;
    if (!other || FAILED(ReadBezierPoints(other.Get(), &theirs)) || theirs.size() != f_.points.size()) return S_OK;
    const double t = ReadTolerance(pTol).equalPoint;
    *pRes =
        ToVariantBool(std::equal(theirs.begin(), theirs.end(), f_.points.begin(), [t](ge::Point2d a, ge::Point2d b) {
            return std::fabs(a.x - b.x) <= t && std::fabs(a.y - b.y) <= t;
        }));
    return S_OK;
}

HRESULT UxGeBezier::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    HRESULT hr = ReadPoint(pPt, &point);
    if (FAILED(hr) || Segments() == 0) return hr;
    if (f_.stale && FAILED(hr = RefreshCaches())) return hr;
    if (!InBoxGrownBy(f_.bound, point, ReadTolerance(pTol).equalPoint)) return S_OK;
    return com::GuardCall([&] {
        const auto curve = bezier::ConvertBezierToAcGe(f_.points);
        *pRes = ToVariantBool(curve && curve->isOn(ToAcGePoint(point), MakeAcGeTol(pTol)));
        return S_OK;
    });
}

HRESULT UxGeBezier::CachedBox(Box* box) {
    if (Segments() == 0) return S_FALSE;
    if (f_.stale) {
        const HRESULT hr = RefreshCaches();
        if (FAILED(hr)) return hr;
    }
    *box = f_.bound;
    return S_OK;
}

HRESULT UxGeBezier::Move(double X, double Y) {
    return ChangeEachPoint([&](ge::Point2d p) { return ge::Point2d{p.x + X, p.y + Y}; });
}

HRESULT UxGeBezier::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    ge::Point2d c;
    const HRESULT hr = ReadPoint(pPt, &c);
    if (FAILED(hr)) return hr;
    return ChangeEachPoint([&](ge::Point2d p) {
        return ge::Point2d{c.x + xScale * (p.x - c.x), c.y + yScale * (p.y - c.y)};
    });
}

HRESULT UxGeBezier::Rotate(double Angle, IUxGePoint2d* pPoint) {
    if (!pPoint) return S_OK;
    ge::Point2d c;
    const HRESULT hr = ReadPoint(pPoint, &c);
    if (FAILED(hr)) return hr;
    return ChangeEachPoint([&](ge::Point2d p) { return p.rotateBy(Angle, c); });
}

HRESULT UxGeBezier::mirror(IUxGeLineSeg2d* pLine) {
    if (!pLine) return S_OK;
    ge::Point2d lineStart, lineEnd;
    const HRESULT hr = ReadSegmentEnds(pLine, &lineStart, &lineEnd);
    if (FAILED(hr)) return hr;
    return ChangeEachPoint([&](ge::Point2d p) { return p.mirror(ge::Line2d(lineStart, lineEnd)); });
}

// --- IUxGeCurve2d

// Uniform scaling of every control point about the point; a null point changes nothing.
HRESULT UxGeBezier::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    if (!pPt) return S_OK;
    ge::Point2d c;
    const HRESULT hr = ReadPoint(pPt, &c);
    if (FAILED(hr)) return hr;
    return ChangeEachPoint([&](ge::Point2d p) { return p.scaleBy(scaleFactor, c); });
}

HRESULT UxGeBezier::get_length(double* pVal) {
    if (!pVal) return E_POINTER;
    return com::GuardCall([&] {
        const double length = Length();
        if (std::isnan(length)) return E_INVALIDARG;
        *pVal = length;
        return S_OK;
    });
}

HRESULT UxGeBezier::reverseParam() {
    std::reverse(f_.points.begin(), f_.points.end());
    Changed();
    return S_OK;
}

template <class Query>
HRESULT UxGeBezier::QueryAcGe(Query&& query) const {
    return com::GuardCall([&] { return query(bezier::ConvertBezierToAcGe(f_.points).get()); });
}

// A chain without a segment lies infinitely far from every point.
HRESULT UxGeBezier::distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = std::numeric_limits<double>::infinity();
    if (!pPt) return E_INVALIDARG;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::Curve2d* curve) {
        if (curve) *pVal = curve->distanceTo(point, MakeAcGeTol(pTol));
        return S_OK;
    });
}

// A chain without a segment has no closest point: null.
HRESULT UxGeBezier::closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d point;
    const HRESULT hr = MakeAcGePoint(pPt, &point);
    if (FAILED(hr)) return hr;
    return QueryAcGe([&](const ge::Curve2d* curve) {
        if (!curve) return S_OK;
        return UxGePoint2d::Create(FromAcGePoint(curve->closestPointTo(point, MakeAcGeTol(pTol))), pRes);
    });
}

// The nearest points of two curves are not worked out: no point.
HRESULT UxGeBezier::closestPointToCurve(IUxGeCurve2d*, IUxGePoint2d*, IUxGeTol*, IUxGePoint2d** pRes) {
    return ReportNone(pRes);
}

HRESULT UxGeBezier::SplitCurveByLength(double lengthscale, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    return SplitAtLength(this, lengthscale, piece1, piece2);
}

// A chain without a segment has no offset: an empty set.
// Unlike the other curves, a Bezier wants somewhere to put the offsets.
HRESULT UxGeBezier::Buffer(double dis, BufferType type, IUxGeTol* pTol, ISet** pRes) {
    if (!pRes) return E_POINTER;
    return CurveSlots::Buffer(dis, type, pTol, pRes);
}

HRESULT UxGeBezier::WithCurve(const CurveQuery& query) const {
    return QueryAcGe([&](const ge::Curve2d* curve) { return query(curve); });
}

HRESULT UxGeBezier::isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (f_.points.empty()) return S_OK;
    const double tolerance = pTol ? ReadTolerance(pTol).equalPoint : kBezierClosingDistance;
    *pRes = ToVariantBool(DistanceBetween(f_.points.front(), f_.points.back()) <= tolerance);
    return S_OK;
}

// The exact area the segments enclose, positive for a chain that runs clockwise. While the
// caches are stale only the area is refreshed; the box waits for boundBlock.
HRESULT UxGeBezier::area(double* value, VARIANT_BOOL* pRes) {
    if (!value || !pRes) return E_POINTER;
    *value = 0.0;
    *pRes = VARIANT_FALSE;
    if (Segments() == 0 || DistanceBetween(f_.points.front(), f_.points.back()) > kBezierClosingDistance) return S_OK;
    if (f_.stale) {
        const auto samples = com::GuardCall([&] {
            const auto polyline = bezier::SampleBezier(f_.points, kFlattening);
            if (!polyline) return E_INVALIDARG;
            return polyline->size() >= 3 ? S_OK : S_FALSE;
        });
        if (samples != S_OK) return FAILED(samples) ? samples : S_OK;
        f_.area = bezier::EnclosedArea(f_.points);
    } else if (f_.areaPending) {
        f_.area = bezier::EnclosedArea(f_.points);
        f_.areaPending = false;
    }
    *value = f_.area;
    *pRes = VARIANT_TRUE;
    return S_OK;
}

HRESULT UxGeBezier::hasStartPoint(IUxGePoint2d** pStartPoint, VARIANT_BOOL* pRes) {
    if (!pStartPoint || !pRes) return E_POINTER;
    *pStartPoint = nullptr;
    *pRes = VARIANT_FALSE;
    if (Segments() == 0) return S_OK;
    const HRESULT hr = UxGePoint2d::Create(f_.points.front(), pStartPoint);
    if (SUCCEEDED(hr)) *pRes = VARIANT_TRUE;
    return hr;
}

HRESULT UxGeBezier::hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pPt = nullptr;
    *pRes = VARIANT_FALSE;
    if (Segments() == 0) return S_OK;
    const HRESULT hr = UxGePoint2d::Create(f_.points.back(), pPt);
    if (SUCCEEDED(hr)) *pRes = VARIANT_TRUE;
    return hr;
}

HRESULT UxGeBezier::CreateSampleArray(double step, IUxGePoint2dArray** result) const {
    return com::GuardCall([&] {
        auto samples = bezier::SampleBezier(f_.points, step);
        if (!samples) return E_INVALIDARG;
        return UxGePoint2dArray::Create(std::move(*samples), result);
    });
}

// The samples follow from the tolerance length / numSample, not from the count itself; a count
// that is not above zero gives no tolerance and is refused.
HRESULT UxGeBezier::getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) {
    if (!pPtArray) return E_POINTER;
    *pPtArray = nullptr;
    if (Segments() == 0) return S_OK;
    if (numSample <= 0) return E_INVALIDARG;
    const double length = Length();
    if (std::isnan(length)) return E_INVALIDARG;
    return CreateSampleArray(length / numSample, pPtArray);
}

HRESULT UxGeBezier::Densify(double step, VARIANT_BOOL, IUxGePoint2dArray** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    if (Segments() == 0) return S_OK;
    return CreateSampleArray(step, pRes);
}

HRESULT UxGeBezier::GetPointByParam(double param, IUxGePoint2d** pPt) {
    if (!pPt) return E_POINTER;
    *pPt = nullptr;
    if (f_.points.empty()) return S_OK;
    const double n = static_cast<double>(Segments());
    if (std::fabs(param) <= kParamSnap) return UxGePoint2d::Create(f_.points.front(), pPt);
    if (std::fabs(param - n) <= kParamSnap) return UxGePoint2d::Create(f_.points.back(), pPt);
    if (!(param >= 0.0 && param <= n)) return S_OK;
    const double k = std::floor(param);
    return UxGePoint2d::Create(bezier::SegmentAt(f_.points, static_cast<size_t>(k)).PointAt(param - k), pPt);
}

HRESULT UxGeBezier::GetTangentByParam(double param, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0.0;
    const size_t segments = Segments();
    const double n = static_cast<double>(segments);
    if (segments == 0) return S_OK;
    if (std::fabs(param) <= kParamSnap) {
        *pRes = bezier::SegmentAt(f_.points, 0).TangentAt(0.0);
    } else if (std::fabs(param - n) <= kParamSnap) {
        *pRes = bezier::SegmentAt(f_.points, segments - 1).TangentAt(1.0);
    } else if (param >= 0.0 && param <= n) {
        const double k = std::floor(param);
        *pRes = bezier::SegmentAt(f_.points, static_cast<size_t>(k)).TangentAt(param - k);
    }
    return S_OK;
}

// The first segment that has the point within max(tol, 0.001), its ends before its inside.
HRESULT UxGeBezier::GetParam(IUxGePoint2d* pPt, double tol, double* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = -1.0;
    if (!pPt) return S_OK;
    ge::Point2d point;
    const HRESULT hr = ReadPoint(pPt, &point);
    if (FAILED(hr)) return hr;
    const double within = tol > kFinestParamTolerance ? tol : kFinestParamTolerance;
    for (size_t k = 0; k < Segments(); ++k) {
        if (const auto t = ParamOnSegment(bezier::SegmentAt(f_.points, k), point, within)) {
            *pRes = static_cast<double>(k) + *t;
            break;
        }
    }
    return S_OK;
}

std::optional<double> UxGeBezier::ParamInSegment(size_t k, double length, double& along) const {
    const bezier::Segment s = bezier::SegmentAt(f_.points, k);
    if (bezier::IsStraight(s)) {
        const double chord = DistanceBetween(s.p0, s.p3);
        if (chord == 0.0) return std::nullopt;
        if (std::fabs(along + chord - length) < kParamSnap) return 1.0;
        if (length <= along + chord) return (length - along) / chord;
        along += chord;
        return std::nullopt;
    }
    const auto flattened = bezier::SampleBezier(std::span(f_.points).subspan(3 * k, 4), kFlattening);
    const double ell = flattened ? polyline::Length(*flattened) : 0.0;
    if (std::fabs(along + ell - length) < kParamSnap) return 1.0;
    if (length < along + ell) return ParamAlongCurvedSegment(s, ell, length - along);
    along += ell;
    return std::nullopt;
}

HRESULT UxGeBezier::GetParamByLength(double length, double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = -1.0;
    if (length < 0.0) return S_OK;
    if (length < kParamSnap) {
        *pVal = 0.0;
        return S_OK;
    }
    return com::GuardCall([&] {
        const double total = Length();
        const size_t segments = Segments();
        if (!(total > 0.0) || !(length <= total + kParamSnap)) return S_OK;
        if (std::fabs(length - total) <= kParamSnap) {
            *pVal = static_cast<double>(segments);
            return S_OK;
        }
        double along = 0.0;
        for (size_t k = 0; k < segments; ++k) {
            if (std::fabs(along - length) < kParamSnap) {
                *pVal = static_cast<double>(k);
                break;
            }
            if (const auto t = ParamInSegment(k, length, along)) {
                *pVal = static_cast<double>(k) + *t;
                break;
            }
        }
        return S_OK;
    });
}

// At either end one copy, outside the range nothing; at a joint the chains before and after it;
// inside a segment that segment cut by de Casteljau's construction.
HRESULT UxGeBezier::SplitCurveByParamOfPoint(double ParamOfPoint, ISet** pRetCurves) {
    if (!pRetCurves) return E_POINTER;
    *pRetCurves = nullptr;
    return com::GuardCall([&] {
        const double p = ParamOfPoint;
        const size_t segments = Segments();
        const double n = static_cast<double>(segments);
        const auto& P = f_.points;
        std::vector<std::vector<ge::Point2d>> pieces;
        if (std::fabs(p) <= kParamSnap || std::fabs(p - n) <= kParamSnap) {
            pieces.push_back(P);
        } else if (p >= 0.0 && p <= n) {
            const size_t k = static_cast<size_t>(std::trunc(p + kParamSnap));
            const auto from = [&](size_t first, size_t last) {
                return std::vector<ge::Point2d>(P.begin() + first, P.begin() + last + 1);
            };
            if (std::fabs(static_cast<double>(k) - p) < kParamSnap) {
                pieces.push_back(from(0, 3 * k));
                if (k < segments) pieces.push_back(from(3 * k, 3 * segments));
            } else {
                const double t = p - static_cast<double>(k);
                const bezier::Segment s = bezier::SegmentAt(P, k);
                const auto left = bezier::DeCasteljauStep(t, s.p0, s.p1, s.p2);
                const auto right = bezier::DeCasteljauStep(1 - t, s.p3, s.p2, s.p1);
                const ge::Point2d cut = s.PointAt(t);
                std::vector<ge::Point2d> first = from(0, 3 * k), second{cut, right.q, right.l};
                first.insert(first.end(), {left.l, left.q, cut});
                second.insert(second.end(), P.begin() + 3 * k + 3, P.begin() + 3 * segments + 1);
                pieces.push_back(std::move(first));
                pieces.push_back(std::move(second));
            }
        }
        std::vector<com::ComPtr<IUxGeCurve2d>> curves;
        for (auto& points : pieces) {
            com::ComPtr<IUxGeCurve2d> curve;
            const HRESULT hr = Create(std::move(points), curve.Put());
            if (FAILED(hr)) return hr;
            curves.push_back(std::move(curve));
        }
        return CreateSetOf(curves, pRetCurves);
    });
}

// --- IClone

HRESULT UxGeBezier::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeBezier>();
    if (!source || source.Get() == static_cast<IUxGeBezier*>(this)) return S_OK;
    return com::GuardCall([&] {
        if (const auto* ours = dynamic_cast<UxGeBezier*>(source.Get())) {
            f_ = ours->f_;
            TellBoxChanged();
            length_.reset();
            return S_OK;
        }
        std::vector<ge::Point2d> points;
        const HRESULT hr = ReadBezierPoints(source.Get(), &points);
        if (SUCCEEDED(hr)) SetPoints(std::move(points));
        return hr;
    });
}

// --- IPersistObject

HRESULT UxGeBezier::Write(IStream* pStream) { return WritePointChainRecord(pStream, f_.points); }

HRESULT UxGeBezier::Read(IStream* pStream, LONG) {
    return com::GuardCall([&] {
        std::vector<ge::Point2d> points;
        const HRESULT hr = ReadPointChainRecord(pStream, &points);
        if (SUCCEEDED(hr)) SetPoints(std::move(points));
        return hr;
    });
}

}  // namespace ux
