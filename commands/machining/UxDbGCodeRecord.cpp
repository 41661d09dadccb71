// The G-code path entity's record: the speed, the items (flag, kind and the curve's values) and
// the end marker. Every value is checked and every count is bounded by the bytes left, so a cut or
// damaged record fails its read with an error and leaves the entity without items.
#include <string>
#include <utility>

#include "commands/machining/UxDbGCode.h"
#include "core/base/StoredValues.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

// Goes into the error info as the source of a failed read.
constexpr char kGCodeSource[] = "Kestrix.UxDbGCode";
// The smallest stored item: its flag (I2) and its kind (I4).
constexpr uint32_t kMinItemBytes = (2 + 2) + ux::kMinI4Bytes;
// A stored point: three R8 values.
constexpr uint32_t kPointBytes = 3 * ux::kMinR8Bytes;

// The number of the ge::EntityId enumerator is what the record holds, so renumbering that enum
// would make stored paths unreadable.
LONG KindOf(const ge::Curve3d& curve) { return static_cast<LONG>(curve.type()); }

void WritePoint(ux::RecordWriter& writer, const ge::Point3d& p) { writer.R8(p.x).R8(p.y).R8(p.z); }
void WriteVector(ux::RecordWriter& writer, const ge::Vector3d& v) { writer.R8(v.x).R8(v.y).R8(v.z); }

// Writes the values only; the caller must have written the kind just before, since the reader
// picks its branch by it. The order of values here has to match the Read function of the same
// kind.
void WriteCurveData(ux::RecordWriter& writer, const ge::Curve3d& curve) {
    switch (curve.type()) {
    case ge::EntityId::kPolyline3d: {
        const auto& points = static_cast<const ge::Polyline3d&>(curve).points();
        // The count goes first, because nothing marks the end of the point list.
        writer.Count(static_cast<LONG>(points.size()));
        for (const ge::Point3d& p : points) WritePoint(writer, p);
        return;
    }
    case ge::EntityId::kLineSeg3d: {
        const auto& segment = static_cast<const ge::LineSeg3d&>(curve);
        WritePoint(writer, segment.startPoint());
        WritePoint(writer, segment.endPoint());
        return;
    }
    case ge::EntityId::kCircArc3d: {
        const auto& arc = static_cast<const ge::CircArc3d&>(curve);
        WritePoint(writer, arc.center());
        WriteVector(writer, arc.normal());
        WriteVector(writer, arc.refVec());
        writer.R8(arc.radius()).R8(arc.startAng()).R8(arc.endAng());
        return;
    }
    case ge::EntityId::kCompositeCrv3d: {
        const auto& members = static_cast<const ge::CompositeCurve3d&>(curve).curves();
        writer.Count(static_cast<LONG>(members.size()));
        for (const auto& member : members) {
            // Each member repeats the layout of an item without the clockwise flag: kind, then
            // data.
            writer.I4(KindOf(*member));
            WriteCurveData(writer, *member);
        }
        return;
    }
    default:
        return;
    }
}

// The result counts only while the reader is still Ok; callers test that before they keep anything
// built from it.
ge::Point3d ReadPoint(ux::RecordReader& reader) {
    ge::Point3d p;
    reader.R8(p.x).R8(p.y).R8(p.z);
    return p;
}

ge::Vector3d ReadVector(ux::RecordReader& reader) {
    ge::Vector3d v;
    reader.R8(v.x).R8(v.y).R8(v.z);
    return v;
}

// Only the first failure is reported. If the reader has already failed, its error and description
// stay, since later values are then meaningless anyway.
void Refuse(ux::RecordReader& reader, const char* what) {
    if (!reader.Ok()) return;
    com::SetErrorDescription(what, kGCodeSource, IID_IPersistObject);
    reader.Fail(STG_E_READFAULT);
}

ge::Curve3dPtr ReadPolyline(ux::RecordReader& reader) {
    LONG count = 0;
    // The second argument is the least size of one point, which lets the reader turn down a count
    // that the remaining bytes cannot hold before any point is stored.
    reader.Count(count, kPointBytes);
    std::vector<ge::Point3d> points;
    // A failed read ends the loop early. The shortened polyline is still returned, but ReadItems
    // drops it because the reader is no longer Ok.
    for (LONG index = 0; reader.Ok() && index < count; ++index) points.push_back(ReadPoint(reader));
    return std::make_unique<ge::Polyline3d>(std::move(points));
}

ge::Curve3dPtr ReadSegment(ux::RecordReader& reader) {
    const ge::Point3d start = ReadPoint(reader);
    const ge::Point3d end = ReadPoint(reader);
    return std::make_unique<ge::LineSeg3d>(start, end);
}

ge::Curve3dPtr ReadArc(ux::RecordReader& reader) {
    const ge::Point3d center = ReadPoint(reader);
    const ge::Vector3d normal = ReadVector(reader);
    const ge::Vector3d reference = ReadVector(reader);
    double radius = 0.0, start = 0.0, end = 0.0;
    reader.R8(radius).R8(start).R8(end);
    auto arc = std::make_unique<ge::CircArc3d>();
    // Ok() is asked first, so that a record cut short in the middle of an arc is not reported as
    // an arc with bad values.
    if (reader.Ok() && !arc->set(center, normal, reference, radius, start, end))
        Refuse(reader, "A G-code record holds an arc that describes no arc.");
    return arc;
}

// The type word of the next stored value, without reading it; VT_EMPTY at the end.
VARTYPE NextStoredType(IStream* stream) {
    // A seek by zero from the current place only asks for the position, which is needed to return
    // after the peek.
    ULARGE_INTEGER here{};
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &here))) return VT_EMPTY;
    VARTYPE type = VT_EMPTY;
    ULONG read = 0;
    if (FAILED(stream->Read(&type, sizeof type, &read)) || read != sizeof type) type = VT_EMPTY;
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(here.QuadPart);
    // Goes back even after a short or failed read, so that the reader continues at the value that
    // was only looked at.
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    return type;
}

ge::Curve3dPtr ReadComposite(ux::RecordReader& reader) {
    LONG count = 0;
    // A member may consist of its kind alone, so the smallest member is one I4 and not a kind with
    // points.
    reader.Count(count, ux::kMinI4Bytes);
    std::vector<ge::Curve3dPtr> members;
    for (LONG index = 0; reader.Ok() && index < count; ++index) {
        LONG kind = 0;
        reader.I4(kind);
        if (!reader.Ok()) break;
        switch (static_cast<ge::EntityId>(kind)) {
        case ge::EntityId::kPolyline3d:
            members.push_back(ReadPolyline(reader));
            break;
        case ge::EntityId::kCircArc3d:
            members.push_back(ReadArc(reader));
            break;
        case ge::EntityId::kLineSeg3d:
            // Earlier records stored a member segment as its kind alone; its points follow only
            // in records that carry segments.
            if (NextStoredType(reader.Stream()) == VT_R8) members.push_back(ReadSegment(reader));
            break;
        default:
            break;
        }
    }
    return std::make_unique<ge::CompositeCurve3d>(std::move(members));
}

// The curve of one stored item; null for a kind that carries no data.
ge::Curve3dPtr ReadCurve(ux::RecordReader& reader, LONG kind) {
    switch (static_cast<ge::EntityId>(kind)) {
    case ge::EntityId::kPolyline3d:
        return ReadPolyline(reader);
    case ge::EntityId::kLineSeg3d:
        return ReadSegment(reader);
    case ge::EntityId::kCircArc3d:
        return ReadArc(reader);
    case ge::EntityId::kCompositeCrv3d:
        return ReadComposite(reader);
    default:
        return nullptr;
    }
}

}  // namespace

// The layout is speed, item count, then flag, kind and data for each item, then the end marker.
// Read takes the values in exactly this order, so a change here needs the same change there.
HRESULT UxDbGCode::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        ux::RecordWriter writer(pStream);
        writer.R8(speed_).Count(static_cast<LONG>(items_.size()));
        for (const GCodeItem& item : items_) {
            writer.I2(item.clockwise).I4(KindOf(*item.curve));
            WriteCurveData(writer, *item.curve);
        }
        writer.End();
        return writer.Result();
    });
}

// Appends the items read so far even if a later one fails; Read passes a local list and throws it
// away in that case.
void UxDbGCode::ReadItems(ux::RecordReader& reader, std::vector<GCodeItem>* items) {
    LONG count = 0;
    reader.Count(count, kMinItemBytes);
    for (LONG index = 0; reader.Ok() && index < count; ++index) {
        GCodeItem item;
        LONG kind = 0;
        reader.I2(item.clockwise).I4(kind);
        if (!reader.Ok()) return;
        item.curve = ReadCurve(reader, kind);
        // A kind without data gives a null curve and is skipped without failing the read, so the
        // list can end up shorter than the stored count.
        if (reader.Ok() && item.curve) items->push_back(std::move(item));
    }
}

HRESULT UxDbGCode::Read(IStream* pStream, LONG) {
    // Runs before the null check, so every failing path leaves no items. It also marks the box
    // stale, which the success path needs because it replaces items_ without touching the flag.
    Clear();
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        ux::RecordReader reader(pStream);
        // Speed and items are gathered in locals and handed over only after the end marker was
        // read, so a failed read keeps the earlier speed.
        double speed = speed_;
        std::vector<GCodeItem> items;
        reader.R8(speed);
        ReadItems(reader, &items);
        reader.End();
        if (!reader.Ok()) {
            // A precise message, such as the one Refuse sets for an arc, is kept; the general one
            // is used only when no other was given.
            const std::string why = com::TakeErrorDescription();
            com::SetErrorDescription(why.empty() ? "The G-code record is damaged or cut short." : why, kGCodeSource,
                                     IID_IPersistObject);
            return reader.Result();
        }
        // From here on nothing can fail: the whole record was read and both values are taken over
        // together.
        speed_ = speed;
        items_ = std::move(items);
        return S_OK;
    });
}

}  // namespace kestrix
