// libFuzzer entry: the input is a whole route file, read through the factory with the
// machine-engrave entity registered in the process; the closing of a path's ends is also run on
// the input's numbers taken as the ends of a line, an arc and a line.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/formats/drill/RouteImporter.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "platform/com/Runtime.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    return {fuzz_support::BytesOf("M48\nT1C2.0\nT2C0.8\n%\nG41\nT1\nG00X0.0Y0.0\nG01X10.0Y0.0\nX10.0Y10.0\nX0.0Y10.0\n"
                                  "X0.0Y-2.0\nM16\nG42\nG00X20.0Y0.0\nG03X30.0Y0.0I5.0J0.0\nG01X30.0Y10.0\n"
                                  "G02X20.0Y10.0R5.0\nG01X20.0Y-1.0\nT2\nG40\nG02X20.0Y0.0I5.0J0.0\nG33X5Y5A2\n"
                                  "X0.0Y0.0G85X10.0Y0.0\nX0.0Y0.0G84X3.0Y0.0\nD03\nM30\n"),
            fuzz_support::BytesOf("G41*T3*G01X1Y1*X1Y1*X2Y1*X1Y1*G02X1Y1I1J0*G91*X1Y1*G42*T1C0*X-1Y0*M16")};
}

double RouteFuzzDistance(const ge::Point2d& a, const ge::Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// An arc, replaced or not, stays on its circle, and keeps the end that joins the middle line unless
// its far end lies on that line too (the closing cannot tell its ends apart then). The ends are
// checked at sizes where an arc's computed ends lie far within the tolerance of the points it was
// made from.
void CheckClosedArc(const ge::Entity2d& before, const ge::Curve2d& after, const ge::LineSeg2d& middle,
                    const ge::Point2d& joint, const ge::Point2d& far) {
    if (before.type() != ge::EntityId::kCircArc2d) return;
    if (after.type() != ge::EntityId::kCircArc2d) fuzz_support::Fault("a replaced arc is no arc");
    const auto& was = static_cast<const ge::CircArc2d&>(before);
    const auto& is = static_cast<const ge::CircArc2d&>(after);
    const double scale = 1.0 + std::max({std::fabs(was.center().x), std::fabs(was.center().y), was.radius()});
    if (RouteFuzzDistance(is.center(), was.center()) > 1e-9 * scale ||
        std::fabs(is.radius() - was.radius()) > 1e-9 * scale)
        fuzz_support::Fault("a replaced arc left its circle");
    if (scale > 1e4 || middle.isOn(far)) return;
    if (std::min(RouteFuzzDistance(is.startPoint(), joint), RouteFuzzDistance(is.endPoint(), joint)) > 1e-9)
        fuzz_support::Fault("a replaced arc lost the end that joins the path");
}

// The closing on its own, with ends from the input: line, line, arc or arc, line, line.
void CloseFromBytes(const std::uint8_t* data, std::size_t size) {
    double v[9] = {};
    if (size < sizeof v) return;
    std::memcpy(v, data, sizeof v);
    for (double value : v)
        if (!std::isfinite(value) || std::fabs(value) > 1e6) return;
    const ge::Point2d a(v[0], v[1]), b(v[2], v[3]), c(v[4], v[5]), d(v[6], v[7]);
    for (int order = 0; order < 4; ++order) {
        std::vector<ge::CurvePtr> segments;
        segments.push_back(order & 1 ? ge::CurvePtr(kestrix::MakeArcFromBulge(a, b, v[8]))
                                     : std::make_unique<ge::LineSeg2d>(a, b));
        segments.push_back(std::make_unique<ge::LineSeg2d>(b, c));
        segments.push_back(order & 2 ? ge::CurvePtr(kestrix::MakeArcFromBulge(c, d, -v[8]))
                                     : std::make_unique<ge::LineSeg2d>(c, d));
        if (!segments.front() || !segments.back()) continue;
        const auto firstBefore = segments.front()->copy(), lastBefore = segments.back()->copy();
        kestrix::CloseRouteContour(segments, std::fabs(v[8]));
        if (segments.size() != 3) fuzz_support::Fault("the closing changed the number of segments");
        for (const auto& s : segments)
            if (!s) fuzz_support::Fault("the closing left a null segment");
        const ge::LineSeg2d middle(b, c);
        CheckClosedArc(*firstBefore, *segments.front(), middle, b, a);
        CheckClosedArc(*lastBefore, *segments.back(), middle, c, d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                              &com::CreateObject<kestrix::UxDbMachineEngrave>);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CloseFromBytes(data, size);
    formats_fuzz::ReadThroughTheFactory(data, size, ".rou");
    return 0;
}
