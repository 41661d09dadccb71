// The node markers the tool paints over the drawing: every node a small black square, the selected
// or picked nodes larger blue filled squares, the handles of a single selected Bezier anchor, the
// drag copy of a drag in progress and the snap marker. The markers are opaque; the drag copy and
// the snap marker stay inverted, so that the next rubber-band step still takes them away.
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/edit/nodes/BezierNodes.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "core/interfaces/DisplayInterfaces.h"

namespace kestrix {

namespace {

constexpr double kNodeSize = 2.0;
constexpr double kSelectedSize = 4.0;
constexpr double kHandleSize = 2.0;

// Points drawn with one symbol between StartDrawing and FinishDrawing. One core point, moved from
// node to node, serves them all, and an opaque marker is painted once per device pixel: a curve of
// many nodes shown small paints each of its few pixels once, not every node.
void DrawPoints(IDisplay* display, OLE_HANDLE hdc, IUxSymbol* symbol, const std::vector<ge::Point2d>& points,
                bool opaque = true) {
    // Needed before points.front() is read below, and it spares an empty drawing pass.
    if (points.empty()) return;
    const com::ComPtr<IDisplay> on(display);
    com::ComPtr<IDisplayTransformation> transformation;
    Call(on, &IDisplay::get_DisplayTransform, transformation.Put());
    std::unordered_set<uint64_t> painted;
    const auto point = NewPoint(points.front());
    Call(on, &IDisplay::StartDrawing, hdc, symbol);
    for (const ge::Point2d p : points) {
        if (opaque) {
            double x = 0, y = 0;
            Call(transformation, &IDisplayTransformation::FromMapPoint, p.x, p.y, &x, &y);
            // Both coordinates are rounded to whole pixels and packed into one key: (10.4, 20.6)
            // and (9.8, 21.2) both become (10, 21), so the second is skipped. The cast to 32
            // unsigned bits keeps a negative y from spilling into the half that holds x.
            const auto pixel = (static_cast<uint64_t>(static_cast<uint32_t>(std::lround(x))) << 32) |
                               static_cast<uint32_t>(std::lround(y));
            if (!painted.insert(pixel).second) continue;
        }
        Call(point, &IUxGePoint2d::set, p.x, p.y);
        Call(on, &IDisplay::DrawPoint, point.Get(), symbol, nullptr, 0.0, 0.0);
    }
    Call(on, &IDisplay::FinishDrawing, symbol);
}

void DrawLines(IDisplay* display, OLE_HANDLE hdc, IUxSymbol* symbol,
               const std::vector<std::pair<ge::Point2d, ge::Point2d>>& lines) {
    if (lines.empty()) return;
    const com::ComPtr<IDisplay> on(display);
    Call(on, &IDisplay::StartDrawing, hdc, symbol);
    for (const auto& [a, b] : lines) {
        const auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        Call(line, &IUxGeLineSeg2d::set, a.x, a.y, b.x, b.y);
        Call(on, &IDisplay::DrawLine, line.Get(), symbol, nullptr, 0.0, 0.0);
    }
    Call(on, &IDisplay::FinishDrawing, symbol);
}

void DrawCopy(IDisplay* display, OLE_HANDLE hdc, IUxSymbol* symbol, IUxGeEntity2d* copy) {
    // A null copy means that there is no drag to show.
    if (!copy) return;
    const com::ComPtr<IDisplay> on(display);
    Call(on, &IDisplay::StartDrawing, hdc, symbol);
    Call(on, &IDisplay::Draw, copy, symbol, nullptr, 0.0, 0.0);
    Call(on, &IDisplay::FinishDrawing, symbol);
}

// The symbols paint opaque while the markers are drawn, and invert again afterwards.
class OpaqueMarkers {
public:
    // Keeps plain pointers and takes no lasting reference, so both symbols must be non-null and
    // outlive this object.
    OpaqueMarkers(IUxSymbol* node, IUxSymbol* anchor) : symbols_{node, anchor} {
        for (IUxSymbol* symbol : symbols_)
            Call(com::ComPtr<IUxSymbol>(symbol), &IUxSymbol::put_RasterMode, SymR2_COPYPEN);
    }
    // Also runs when RefreshBody() returns from inside the block, so an early exit cannot leave
    // the symbols opaque. The result of the call is dropped, since a destructor must not throw.
    ~OpaqueMarkers() {
        for (IUxSymbol* symbol : symbols_) symbol->put_RasterMode(SymR2_NOTXORPEN);
    }
    OpaqueMarkers(const OpaqueMarkers&) = delete;
    OpaqueMarkers& operator=(const OpaqueMarkers&) = delete;

private:
    IUxSymbol* symbols_[2];
};

ge::Point2d NodeOf(IUxGeEntity2d* curve, int32_t n) {
    ge::Point2d p{0, 0};
    GetCurveNodePoint(curve, n, &p.x, &p.y);
    return p;
}

}  // namespace

// Here c is an index into all points of the chain, not the number of an anchor: 0, 3, 6 are
// accepted, while a handle index or a chain of three points or fewer draws nothing.
void EditCurveCmd::DrawBezierAnchorHandles(OLE_HANDLE hdc, IDisplay* display, IUxGeBezier* bezier, LONG c) {
    const std::vector<ge::Point2d> p = BezierPoints(bezier);
    const auto count = static_cast<LONG>(p.size());
    if (count <= 3 || c < 0 || c >= count || c % 3 != 0) return;
    const auto at = [&](LONG i) { return p[static_cast<size_t>(i)]; };
    // Guards the neighbours of an inner anchor when the list does not end on a whole span. With
    // six points and c = 3, point 6 is missing, so the line from 6 to 5 is left out while handle 5
    // is still drawn.
    const auto exists = [&](LONG i) { return i >= 0 && i < count; };
    std::vector<std::pair<ge::Point2d, ge::Point2d>> lines;
    std::vector<ge::Point2d> handles;
    const auto addLine = [&](LONG a, LONG b) {
        if (exists(a) && exists(b)) lines.emplace_back(at(a), at(b));
    };
    const auto addHandle = [&](LONG i) {
        if (exists(i)) handles.push_back(at(i));
    };
    // An end anchor has one span, so both handles of that span are shown, each tied to its own
    // anchor.
    if (c == 0) {
        addLine(0, 1);
        addLine(3, 2);
        addHandle(1);
        addHandle(2);
    } else if (c == count - 1) {
        addLine(c, c - 1);
        addLine(c - 3, c - 2);
        addHandle(c - 1);
        addHandle(c - 2);
    } else {
        // An inner anchor shows the handles of both its spans. For c = 3 in seven points the lines
        // are 3-2, 3-4, 0-1 and 6-5, with squares on 2, 4, 1 and 5.
        addLine(c, c - 1);
        addLine(c, c + 1);
        addLine(c - 3, c - 2);
        addLine(c + 3, c + 2);
        for (const LONG i : {c - 1, c + 1, c - 2, c + 2}) addHandle(i);
    }
    // Lines first, so that the handle squares are painted over their ends.
    DrawLines(display, hdc, rubberSymbol_.Get(), lines);
    Call(anchorSymbol_, &IUxSymbol::put_PointSize, kHandleSize);
    DrawPoints(display, hdc, anchorSymbol_.Get(), handles);
}

HRESULT EditCurveCmd::RefreshBody(OLE_HANDLE hdc) {
    if (!application_ || !IsNodeEditable()) return S_OK;
    const auto geometry = GetEditedGeometry();
    if (!geometry) return S_OK;
    const auto display = DisplayOf(App());
    std::vector<ge::Point2d> nodes, selected;
    // Chosen inside the block but drawn after it, when the opaque mode has ended.
    com::ComPtr<IUxGeEntity2d> copy;
    {
        const OpaqueMarkers opaque(nodeSymbol_.Get(), anchorSymbol_.Get());
        const auto curve = geometry.As<IUxGeCurve2d>();
        switch (KindOf(geometry.Get())) {
        case UxBezierCurve2dType: {
            const auto bezier = As<IUxGeBezier>(geometry.Get());
            const std::vector<ge::Point2d> points = BezierPoints(bezier.Get());
            // A chain without a whole span shows nothing.
            if (points.size() < 4) return S_OK;
            // Only anchors get a marker here, hence the step of three; handles appear through
            // DrawBezierAnchorHandles().
            for (size_t i = 0; i < points.size(); i += 3) nodes.push_back(points[i]);
            for (const LONG i : selectedNodes_)
                if (i >= 0 && static_cast<size_t>(i) < points.size())
                    selected.push_back(points[static_cast<size_t>(i)]);
            if (bezierCopy_) copy = bezierCopy_.As<IUxGeEntity2d>();
            break;
        }
        case UxCircArc2dType: {
            VARIANT_BOOL closed = VARIANT_FALSE;
            Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
            com::ComPtr<IUxGePoint2d> centre;
            Call(As<IUxGeCircArc2d>(geometry.Get()), &IUxGeCircArc2d::get_center, centre.Put());
            const ge::Point2d arcNodes[4] = {NodeOf(geometry.Get(), 0), NodeOf(geometry.Get(), 1),
                                             NodeOf(geometry.Get(), 2), Coordinates(centre.Get())};
            nodes = {arcNodes[0]};
            // On a full circle the middle and end nodes are left out, so only the start node and
            // the centre are marked.
            if (closed == VARIANT_FALSE) nodes.insert(nodes.end(), {arcNodes[1], arcNodes[2]});
            nodes.push_back(arcNodes[3]);
            // pickedIndex_ counts from 1: 1 to 3 are the arc's nodes and 4 its centre, at
            // arcNodes[3]. Other values, such as 0, highlight nothing.
            if (pickedIndex_ >= 1 && pickedIndex_ <= 4) selected.push_back(arcNodes[pickedIndex_ - 1]);
            if (arcCopy_) copy = arcCopy_.As<IUxGeEntity2d>();
            break;
        }
        case UxPolyline2dType:
        case UxLine2dType: {
            nodes = NodePointsOf(geometry.Get());
            const bool line = KindOf(geometry.Get()) == UxLine2dType;
            // For a line, index 0 is the start and a different value is taken as the end, so no
            // range check is needed. For a polyline an index outside the node list is skipped.
            for (const LONG i : selectedNodes_)
                if (line || (i >= 0 && static_cast<size_t>(i) < nodes.size()))
                    selected.push_back(nodes[line ? (i == 0 ? 0 : 1) : static_cast<size_t>(i)]);
            if (polylineCopy_ && !line) copy = polylineCopy_.As<IUxGeEntity2d>();
            if (lineCopy_ && line) copy = lineCopy_.As<IUxGeEntity2d>();
            break;
        }
        case UxCompositeCurve2dType: {
            const auto composite = As<IUxGeCompositeCurve2d>(geometry.Get());
            const auto points = CollectCurvePoints(composite.Get());
            LONG count = 0;
            Call(points, &IUxGePoint2dArray::GetCount, &count);
            for (LONG i = 0; i < count; ++i) {
                com::ComPtr<IUxGePoint2d> point;
                Call(points, &IUxGePoint2dArray::GetAt, i, point.Put());
                nodes.push_back(Coordinates(point.Get()));
            }
            for (const KeyedPointList& record : compositeSelection_) {
                const auto member = Member(composite.Get(), record.key);
                // A record whose member cannot be had is passed over, and the remaining ones are
                // still marked.
                if (!member) continue;
                for (const int32_t n : record.items)
                    selected.push_back(NodeOf(As<IUxGeEntity2d>(member.Get()).Get(), n));
            }
            if (compositeCopy_) copy = compositeCopy_.As<IUxGeEntity2d>();
            break;
        }
        default:
            return S_OK;
        }
        Call(nodeSymbol_, &IUxSymbol::put_PointSize, kNodeSize);
        // The small squares go first, so the larger ones of the selected nodes cover them.
        DrawPoints(display.Get(), hdc, nodeSymbol_.Get(), nodes);
        Call(anchorSymbol_, &IUxSymbol::put_PointSize, kSelectedSize);
        DrawPoints(display.Get(), hdc, anchorSymbol_.Get(), selected);
        // Handles are shown for exactly one selected node; with several, only the squares appear.
        if (KindOf(geometry.Get()) == UxBezierCurve2dType && selectedNodes_.size() == 1)
            DrawBezierAnchorHandles(hdc, display.Get(), As<IUxGeBezier>(geometry.Get()).Get(), selectedNodes_.front());
        // DrawBezierAnchorHandles() uses the same symbol and leaves it at the handle size, so the
        // size for selected nodes is set again.
        Call(anchorSymbol_, &IUxSymbol::put_PointSize, kSelectedSize);
    }
    DrawCopy(display.Get(), hdc, curveSymbol_.Get(), copy.Get());
    // With `opaque` false the pixel test is skipped and the point is drawn as it is.
    if (snapShown_) DrawPoints(display.Get(), hdc, snapSymbol_.Get(), {{snapX_, snapY_}}, false);
    return S_OK;
}

}  // namespace kestrix
