/*
 * Two independent lists are built here: Entities() holds drawing entities with geometry attached,
 * and Values() holds the remaining objects as plain IUnknown pointers. Both draw on the same small
 * builders, so a shape such as the arc turns up once inside an entity and once on its own. The
 * contents are fixed and no state is shared, so each call makes new objects and the order of calls
 * does not matter. A class that cannot be created makes its list shorter and is not reported, so a
 * caller should not count on a fixed length or index.
 */
#pragma once
// Objects of the core library's stored classes with some content, made by class identifier from
// libUx.so: the seeds of the record and project fuzzers are their records.
#include <utility>
#include <vector>

#include "core/Ux.h"
#include "platform/com/Runtime.h"

namespace fuzz_samples {

template <class I>
com::ComPtr<I> New(REFCLSID clsid) {
    return com::CreateInstance<I>(clsid);
}

inline com::ComPtr<IUxGePoint2d> Point(double x, double y) {
    auto point = New<IUxGePoint2d>(CLSID_UxGePoint2d);
    if (point) point->set(x, y);
    return point;
}

// Points are added in list order. Nothing closes the line: a closed outline repeats its first
// point at the end.
inline com::ComPtr<IUxGeEntity2d> Polyline(std::initializer_list<std::pair<double, double>> points) {
    auto line = New<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    if (!line) return nullptr;
    for (const auto& [x, y] : points) line->Add(x, y);
    return line.As<IUxGeEntity2d>();
}

// The callers here pass four points, as many as one cubic Bezier takes.
inline com::ComPtr<IUxGeEntity2d> Bezier(std::initializer_list<std::pair<double, double>> points) {
    auto bezier = New<IUxGeBezier>(CLSID_UxGeBezier);
    if (!bezier) return nullptr;
    for (const auto& [x, y] : points) bezier->Add(x, y);
    return bezier.As<IUxGeEntity2d>();
}

inline com::ComPtr<IUxGeEntity2d> Segment(double x1, double y1, double x2, double y2) {
    auto line = New<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    if (line) line->set(x1, y1, x2, y2);
    return line.As<IUxGeEntity2d>();
}

inline com::ComPtr<IUxGeEntity2d> Arc() {
    auto arc = New<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    // The three points lie on the circle of radius 10 about the origin. They are temporaries that
    // live until the end of this statement, so the raw pointers hold for the length of the call.
    if (arc) arc->set3Point(Point(10, 0).Get(), Point(0, 10).Get(), Point(-10, 0).Get());
    return arc.As<IUxGeEntity2d>();
}

inline com::ComPtr<IUxGeEntity2d> Ellipse() {
    auto ellipse = New<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    if (ellipse) ellipse->setCenterAxisAngle(Point(5, 5).Get(), 30, 8, 3, 0, 4, VARIANT_FALSE);
    return ellipse.As<IUxGeEntity2d>();
}

// The two parts join into a loop: the polyline ends at (10, 10), where the Bezier starts, and the
// Bezier ends at (0, 0), where the polyline began.
inline com::ComPtr<IUxGeEntity2d> Composite() {
    auto composite = New<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    if (!composite) return nullptr;
    VARIANT_BOOL added = VARIANT_FALSE;
    composite->AddCurve(Polyline({{0, 0}, {10, 0}, {10, 10}}).As<IUxGeCurve2d>().Get(), &added);
    composite->AddCurve(Bezier({{10, 10}, {5, 15}, {0, 15}, {0, 0}}).As<IUxGeCurve2d>().Get(), &added);
    return composite.As<IUxGeEntity2d>();
}

// The font names need the SHX interface and the height the general one, so the same object is
// addressed through both.
inline com::ComPtr<IUxTextStyle> ShxStyle() {
    auto shx = New<IUxShxTextStyle>(CLSID_UxShxTextStyle);
    if (shx) shx->SetShxFontName(com::Bstr(u"txt"), com::Bstr(u"gbcbig"));
    auto style = shx.As<IUxTextStyle>();
    if (style) style->put_FontHeight(5);
    return style;
}

inline com::ComPtr<IUxCharItem> Char(LONG code, IUxTextStyle* style) {
    auto item = New<IUxCharItem>(CLSID_UxCharItem);
    if (!item) return nullptr;
    item->put_CharItem(code);
    item->put_TextStyle(style);
    return item;
}

// Entities of every kind but the group (which needs a map), with their geometries.
inline std::vector<com::ComPtr<IUxDbEntity>> Entities() {
    std::vector<com::ComPtr<IUxDbEntity>> entities;
    // An entity without geometry is still listed, but one that could not be made is not. The
    // returned pointer refers to the listed object, so what a caller sets on it afterwards shows
    // in the list.
    const auto add = [&](REFCLSID clsid, com::ComPtr<IUxGeEntity2d> geometry) {
        auto entity = New<IUxDbEntity>(clsid);
        if (!entity) return entity;
        if (geometry) entity->put_Geometry(geometry.Get());
        entities.push_back(entity);
        return entity;
    };
    add(CLSID_UxDbGraphics, Polyline({{0, 0}, {20, 0}, {20, 10}, {0, 0}}));
    add(CLSID_UxDbGraphics, Composite());
    add(CLSID_UxDbGraphics, Arc());
    add(CLSID_UxDbGraphics, Ellipse());
    add(CLSID_UxDbGraphics, Segment(1, 2, 3, 4));
    if (auto arrayed = add(CLSID_UxDbGraphics, Bezier({{0, 0}, {1, 2}, {3, 2}, {4, 0}}))) {
        arrayed->put_IsArray(VARIANT_TRUE);
        arrayed->put_Row(2);
        arrayed->put_Column(3);
        arrayed->put_RowOffset(5);
        arrayed->put_ColumnOffset(6);
        arrayed->put_RotateAngle(15);
    }
    if (auto multi = New<IUxDbMultiGraphics>(CLSID_UxDbMultiGraphics)) {
        multi->Add(Segment(0, 0, 5, 5).Get());
        multi->Add(Arc().Get());
        entities.push_back(multi.As<IUxDbEntity>());
    }
    if (auto text = New<IUxDbText>(CLSID_UxDbText)) {
        // Held in a local so that both characters refer to one style object. The second character
        // code is above 0xFF and does not fit in a byte.
        const auto style = ShxStyle();
        text->Add(Char('A', style.Get()).Get());
        text->Add(Char(0x4E2D, style.Get()).Get());
        auto entity = text.As<IUxDbEntity>();
        if (entity) entity->put_Geometry(Segment(0, 0, 30, 0).Get());
        entities.push_back(entity);
    }
    if (auto image = New<IUxDbImage>(CLSID_UxDbImage)) {
        com::ComPtr<IImageDibManage> manager;
        image->GetDibManage(manager.Put());
        com::Variant rows;
        // The type is set only once the array exists, so a failed allocation never leaves a
        // variant that claims an array it lacks. The size follows from the DIB layout: 2 pixels of
        // 3 bytes make 6, padded to 8 per row, and two rows make 16.
        rows.parray = SafeArrayCreateVector(VT_UI1, 0, 16);
        if (rows.parray) {
            rows.vt = VT_ARRAY | VT_UI1;
            void* bytes = nullptr;
            if (SUCCEEDED(SafeArrayAccessData(rows.parray, &bytes))) {
                // Steps of 17 spread the bytes over the full range, from 0 to 15 * 17 = 255. The
                // array stays locked until the unaccess call, which has to come before anything
                // frees it.
                for (int i = 0; i < 16; ++i) static_cast<uint8_t*>(bytes)[i] = static_cast<uint8_t>(i * 17);
                SafeArrayUnaccessData(rows.parray);
            }
            if (manager) manager->ConstructDib(2, 2, 24, rows);
        }
        auto bound = New<IUxGeBound2d>(CLSID_UxGeBound2d);
        if (bound) bound->set(0, 2, 0, 2);
        auto entity = image.As<IUxDbEntity>();
        if (entity && bound) entity->put_Geometry(bound.As<IUxGeEntity2d>().Get());
        entities.push_back(entity);
    }
    add(CLSID_UxDbBarcode, Segment(0, 0, 1, 1));
    // The multi-graphics, text and image branches list the result of As unchecked, so null entries
    // are dropped here and callers can use each pointer directly.
    std::erase_if(entities, [](const auto& entity) { return !entity; });
    return entities;
}

// One object with content of each stored class that is no entity.
inline std::vector<com::ComPtr<IUnknown>> Values() {
    std::vector<com::ComPtr<IUnknown>> values;
    // Takes any smart pointer type, hence the template keyword before As. Null is filtered before
    // the conversion, and a live COM object always answers for IUnknown.
    const auto keep = [&](auto object) {
        if (object) values.push_back(object.template As<IUnknown>());
    };
    keep(Point(1.5, -2));
    if (auto vector = New<IUxGeVector2d>(CLSID_UxGeVector2d)) {
        vector->set(3, 4);
        keep(vector);
    }
    if (auto points = New<IUxGePoint2dArray>(CLSID_UxGePoint2dArray)) {
        points->AddXY(0, 0);
        points->AddXY(1, 1);
        points->AddXY(2, 0);
        keep(points);
    }
    if (auto bound = New<IUxGeBound2d>(CLSID_UxGeBound2d)) {
        bound->set(0, 10, -5, 5);
        keep(bound);
    }
    // Asked for as IUnknown because nothing is set on it: it is listed in the state it has when
    // new, like the NURBS curve, the symbol and the background below.
    keep(New<IUnknown>(CLSID_UxGeTol));
    keep(Segment(0, 0, 3, 4));
    keep(Polyline({{0, 0}, {1, 0}, {1, 1}}));
    keep(Arc());
    keep(Ellipse());
    keep(New<IUnknown>(CLSID_UxGeNurbCurve2d));
    keep(Bezier({{0, 0}, {1, 2}, {3, 2}, {4, 0}}));
    keep(Composite());
    if (auto longs = New<IArrayLong>(CLSID_ArrayLong)) {
        longs->Add(1);
        longs->Add(-2);
        keep(longs);
    }
    if (auto doubles = New<IArrayDouble>(CLSID_ArrayDouble)) {
        doubles->Add(0.5);
        keep(doubles);
    }
    if (auto strings = New<IArrayString>(CLSID_ArrayString)) {
        strings->Add(com::Bstr(u"one"));
        strings->Add(com::Bstr(u""));
        keep(strings);
    }
    // Two different classes go into one set. Both pointers are temporaries released at the end of
    // their statements, so nothing in this function keeps those objects afterwards.
    if (auto set = New<ISet>(CLSID_Set)) {
        set->Add(Point(1, 1).Get());
        set->Add(Segment(0, 0, 1, 1).Get());
        keep(set);
    }
    if (auto layer = New<IUxLayer>(CLSID_UxLayer)) {
        layer->put_LayerCode(7);
        layer->put_LayerName(com::Bstr(u"Cut"));
        keep(layer);
    }
    if (auto attributes = New<IExternAttrib>(CLSID_ExternAttrib)) {
        attributes->SetAttrib(com::Bstr(u"name"), com::Bstr(u"value"));
        keep(attributes);
    }
    keep(New<IUnknown>(CLSID_UxSymbol));
    keep(New<IUnknown>(CLSID_BackGround));
    keep(ShxStyle());
    if (auto trueType = New<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle)) {
        trueType->put_FontName(com::Bstr(u"DejaVu Sans"));
        keep(trueType);
    }
    keep(Char('B', ShxStyle().Get()));
    return values;
}

}  // namespace fuzz_samples
