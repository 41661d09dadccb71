#pragma once
// A picture entity of the core on a bitmap written for it, and the picture path it holds.
#include <QImage>

#include <string>

#include "core/interfaces/ImageInterfaces.h"
#include "platform/com/Bstr.h"
#include "tests/commands/base/CoreCurves.h"

namespace formats_test {

// A picture entity of a 4 x 2 bitmap on (0, 0)-(4, 2).
inline com::ComPtr<IUxDbEntity> Picture(const std::string& file) {
    QImage bitmap(4, 2, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    EXPECT_TRUE(bitmap.save(QString::fromStdString(file), "BMP"));
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbImage);
    auto bound = core_test::Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    bound->set(0, 4, 0, 2);
    entity->put_Geometry(bound.As<IUxGeEntity2d>().Get());
    entity.As<IUxDbImage>()->put_ImagePath(com::Bstr::FromUtf8(file).Get());
    return entity;
}

inline std::string PicturePath(IUxDbEntity* entity) {
    com::Bstr path;
    com::ComPtr<IUxDbEntity>(entity).As<IUxDbImage>()->get_ImagePath(path.Out());
    return path.Utf8();
}

}  // namespace formats_test
