// libFuzzer entry: the input is one stored entity record, read by the machine-engrave entity and
// by the G-code path entity; whatever reads is written and read again.
#include <numbers>

#include "commands/machining/UxDbGCode.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/Runtime.h"
#include "tests/support/FuzzSupport.h"

namespace {

// The points are added in the order given and nothing closes the curve, so a closed contour has to
// repeat its first point, as the seed triangle does with (0, 0).
com::ComPtr<IUxGePolyline2d> Polyline(std::initializer_list<std::pair<double, double>> points) {
    auto polyline = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const auto& [x, y] : points) polyline->Add(x, y);
    return polyline;
}

fuzz_support::Bytes RecordOf(IPersistObject* object) {
    auto stream = com::CreateMemoryStream();
    object->Write(stream.Get());
    return com::ReadAllBytes(stream.Get());
}

// Three seeds: an engrave entity with nothing set, the same entity with contour and path, and a
// G-code entity with two curves. The first record must be taken before put_Geometry, because both
// engrave records come from one object.
std::vector<fuzz_support::Bytes> Seeds() {
    const auto engrave = com::MakeObject<kestrix::UxDbMachineEngrave>();
    const auto fresh = RecordOf(engrave.Get());
    engrave->put_Geometry(Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}).As<IUxGeEntity2d>().Get());
    com::ComPtr<IDispatch> set;
    engrave->GetTechnicGeometrySet(set.Put());
    set.As<ISet>()->Add(Polyline({{5, -1}, {5, 0}, {10, 0}}).Get());
    const auto gcode = com::MakeObject<kestrix::UxDbGCode>();
    std::vector<ge::Curve3dPtr> members;
    // The polyline ends at (1, 1, 1), where the line segment starts, so the composite is one
    // connected curve.
    members.push_back(std::make_unique<ge::Polyline3d>(std::vector<ge::Point3d>{{0, 0, 0}, {1, 1, 1}}));
    members.push_back(std::make_unique<ge::LineSeg3d>(ge::Point3d(1, 1, 1), ge::Point3d(2, 0, 0)));
    const ge::CompositeCurve3d composite(std::move(members));
    const ge::CircArc3d arc(ge::Point3d(0, 0, 0), ge::Vector3d(0, 0, 1), ge::Vector3d(1, 0, 0), 3, 0, std::numbers::pi);
    gcode->Add(&composite, VARIANT_FALSE);
    gcode->Add(&arc, VARIANT_TRUE);
    return {fresh, RecordOf(engrave.Get()), RecordOf(gcode.Get())};
}

template <class Entity>
void ReadAndRewrite(const std::uint8_t* data, std::size_t size) {
    const auto entity = com::MakeObject<Entity>();
    if (!entity) return;
    auto stream = com::CreateMemoryStream(fuzz_support::Bytes(data, data + size));
    // A refused record is a normal outcome for arbitrary input; only what was accepted goes on to
    // be written.
    if (FAILED(entity->Read(stream.Get(), 1000))) return;
    const auto again = com::MakeObject<Entity>();
    // The result of the second read is not compared, so this step reports through a crash or a
    // sanitizer only.
    again->Read(com::CreateMemoryStream(RecordOf(entity.Get())).Get(), 1000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both entities get the same bytes, so one corpus serves both readers.
    ReadAndRewrite<kestrix::UxDbMachineEngrave>(data, size);
    ReadAndRewrite<kestrix::UxDbGCode>(data, size);
    return 0;
}
