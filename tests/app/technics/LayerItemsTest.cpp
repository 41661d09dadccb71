// The items the readers collect from a machine-engrave entity of a layer, on probes over the
// core's own entities made by class identifier from libUx.so.
#include <gtest/gtest.h>

#include "app/technics/planning/PlanningGeometry.h"
#include "platform/com/ErrorInfo.h"
#include "tests/commands/base/ProbeEntity.h"
#include "tests/core/CoreTestSupport.h"

namespace {

// An object that answers the machine-engrave interface but is no document entity.
class EngraveOnly : public com::Object<com::NoModule, IUxDbMachineEngrave> {
public:
    HRESULT GetTechnicGeometrySet(IDispatch** pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        return S_OK;
    }
};

// A machine-engrave entity whose geometry is missing.
class GeometrylessProbe : public kestrix_test::EngraveProbe {
public:
    using EngraveProbe::EngraveProbe;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        return S_OK;
    }
};

// The probe's technics set holds the points (i, i); its own geometry is the point (7, 8).
TEST(CollectLayerGeoEntities, OneItemPerTechnicsGeometryOrTheEntityItself) {
    struct Case {
        int members;
        std::vector<double> xs;  // xMin of each item made, in order
    };
    for (const Case& c : {Case{0, {7.0}}, Case{3, {0.0, 1.0, 2.0}}}) {
        const auto probe = com::MakeObject<kestrix_test::EngraveProbe>(c.members);
        ASSERT_EQ(probe->put_Geometry(core_test::MakePoint(7, 8).As<IUxGeEntity2d>().Get()), S_OK);
        kestrix::GeoEntityList items;
        items.push_back(std::make_unique<kestrix::GeoImageEntity>("before.bmp"));
        technics::CollectLayerGeoEntities(items, probe.Get(), 0.05);
        ASSERT_EQ(items.size(), c.xs.size() + 1) << c.members;
        EXPECT_EQ(items.front()->itemKind, kestrix::kGeoImageItem);
        for (size_t i = 0; i < c.xs.size(); ++i) {
            ASSERT_TRUE(items[i + 1]);
            EXPECT_EQ(items[i + 1]->itemKind, kestrix::kGeoCurveItem);
            EXPECT_EQ(items[i + 1]->xMin, c.xs[i]) << c.members << " item " << i;
        }
    }
}

TEST(CollectLayerGeoEntities, NothingWithoutGeometryAndNoDocumentEntityIsRaised) {
    kestrix::GeoEntityList items;
    technics::CollectLayerGeoEntities(items, com::MakeObject<GeometrylessProbe>(3).Get(), 0.05);
    EXPECT_TRUE(items.empty());
    const auto engraveOnly = com::MakeObject<EngraveOnly>();
    for (IUxDbMachineEngrave* entity :
         {static_cast<IUxDbMachineEngrave*>(engraveOnly.Get()), static_cast<IUxDbMachineEngrave*>(nullptr)}) {
        try {
            technics::CollectLayerGeoEntities(items, entity, 0.05);
            ADD_FAILURE() << "no error raised";
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.Result(), E_POINTER);
        }
        EXPECT_TRUE(items.empty());
    }
}

}  // namespace
