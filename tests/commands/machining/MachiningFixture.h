#pragma once
// The two machining entities made directly from the library's classes, registered in process
// under their ProgIDs so that records and projects can name them; core geometry comes from
// libUx.so by class identifier.
#include <gtest/gtest.h>

#include "commands/machining/UxDbGCode.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/Runtime.h"
#include "tests/commands/base/CoreCurves.h"

namespace kestrix_test {

using core_test::Bytes;
using core_test::RecordOf;

class MachiningTest : public testing::Test {
protected:
    void SetUp() override {
        com::RegisterProcessClass(CLSID_UxDbMachineEngrave, "Kestrix.UxDbMachineEngrave.1",
                                  &com::CreateObject<kestrix::UxDbMachineEngrave>);
        com::RegisterProcessClass(CLSID_UxDbGCode, "Kestrix.UxDbGCode.1", &com::CreateObject<kestrix::UxDbGCode>);
    }
    void TearDown() override {
        com::RevokeClass(CLSID_UxDbMachineEngrave);
        com::RevokeClass(CLSID_UxDbGCode);
    }

public:
    static com::ComPtr<kestrix::UxDbMachineEngrave> Engrave() { return com::MakeObject<kestrix::UxDbMachineEngrave>(); }
    static com::ComPtr<kestrix::UxDbGCode> GCode() { return com::MakeObject<kestrix::UxDbGCode>(); }

    // The counter-clockwise square (x, y)-(x + side, y + side), closed, as a polyline.
    static Curve Square(double x, double y, double side) {
        return Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
    }

    // An engrave entity on `contour` whose path is the polyline `path`.
    static com::ComPtr<kestrix::UxDbMachineEngrave> EngraveOn(const Curve& contour, const Points& path) {
        auto entity = Engrave();
        entity->put_Geometry(contour.As<IUxGeEntity2d>().Get());
        if (!path.empty()) PathSet(entity.Get())->Add(Polyline(path).Get());
        return entity;
    }

    static com::ComPtr<ISet> PathSet(kestrix::UxDbMachineEngrave* entity) {
        com::ComPtr<IDispatch> set;
        EXPECT_EQ(entity->GetTechnicGeometrySet(set.Put()), S_OK);
        return set.As<ISet>();
    }

    static Points PathPoints(kestrix::UxDbMachineEngrave* entity, LONG index = 0) {
        com::ComPtr<IUnknown> item;
        PathSet(entity)->GetAt(index, item.Put());
        return PolylinePoints(item.As<IUxGeCurve2d>().Get());
    }

    static LONG PathCount(kestrix::UxDbMachineEngrave* entity) {
        LONG count = -1;
        PathSet(entity)->get_Count(&count);
        return count;
    }
};

}  // namespace kestrix_test
