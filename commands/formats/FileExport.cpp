#include "commands/formats/FileExport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "commands/base/library/KestrixModule.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/dxf/DxfTemplateWriter.h"
#include "commands/formats/io/ExportText.h"
#include "commands/formats/io/FixedDecimals.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/AtomicFile.h"

namespace kestrix {

namespace {

constexpr double kPlotterUnitsPerMillimetre = 40.0;

// The points of each polyline the item gives under the default discretisation, handed to `visit`
// in turn without copying the polylines' own.
template <class Visit>
void ForEachContour(GeoEntity& item, Visit visit) {
    if (item.itemKind != kGeoCurveItem && item.itemKind != kGeoVertexListItem) return;
    const DiscretizeOptions options;
    CurveList curves;
    item.ToPolylines(options, curves);
    for (const auto& curve : curves) {
        if (!curve) continue;
        if (const auto* polyline = dynamic_cast<const ge::Polyline2d*>(curve.get())) {
            visit(polyline->points());
        } else {
            PointArray points;
            if (DiscretizeCurve(curve.get(), options.tolerance, options.MinPointNum, points)) visit(points);
        }
    }
}

// The plotter coordinate: truncated toward zero, kept inside the 32-bit range, 0 for NaN.
int64_t PlotterUnits(double millimetres) {
    const double units = std::trunc(millimetres * kPlotterUnitsPerMillimetre);
    if (std::isnan(units)) return 0;
    return static_cast<int64_t>(
        std::clamp(units, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

void AppendPlotterInteger(ExportText& out, int64_t value) {
    constexpr size_t kDigits = 24;
    char* at = out.Room(kDigits);
    out.Advance(std::to_chars(at, at + kDigits, value).ptr);
}

constexpr std::string_view kHpglHeader =
    "IN; \r\nVS32,1;\r\nVS32,2;\r\nVS32,3;\r\nVS32,4;\r\nVS32,5;\r\nVS32,6;\r\nVS32,7;\r\nVS32,8;\r\nWU0;\r\n"
    "PW0.350,1;\r\nPW0.350,2;\r\nPW0.350,3;\r\nPW0.350,4;\r\nPW0.350,5;\r\nPW0.350,6;\r\nPW0.350,7;\r\nPW0.350,8;\r\n";

constexpr std::string_view kPlateHeader =
    "@(#) 1.0 Rorazere  : Sun Oct 14 10:23:55 2007\r\n@(#) PLATESIZE 1400.00 X 1000.00 X 1.00  AL\r\n";
constexpr std::string_view kPlateTrailer = "@(#)T 1\r\n@(#)P F1.a\r\n@(#)N 1\r\n";

void AppendPlatePoint(ExportText& out, std::string_view tag, const ge::Point2d& point, std::string_view rest) {
    out.Append(tag);
    out.Append("  ");
    out.Advance(WriteFixedDecimals(out.Room(kFixedDecimalsRoom), point.x, 10));
    out.Append("  ");
    out.Advance(WriteFixedDecimals(out.Room(kFixedDecimalsRoom), point.y, 10));
    out.Append(rest);
}

// The text a writer makes into `out`, gathered whole.
template <class Write>
std::string WholeText(Write write) {
    std::string whole;
    ExportText out(whole);
    write(out);
    out.Finish();
    return whole;
}

}  // namespace

void WriteHpglText(const GeoEntityList& items, ExportText& out) {
    out.Append(kHpglHeader);
    std::vector<int32_t> pens;
    int32_t lastColour = -1;
    for (const auto& item : items) {
        if (item->itemKind != kGeoCurveItem && item->itemKind != kGeoVertexListItem) continue;
        if (item->colourKey != lastColour) {
            auto pen = std::find(pens.begin(), pens.end(), item->colourKey);
            if (pen == pens.end()) pen = pens.insert(pens.end(), item->colourKey);
            out.Append("SP");
            AppendPlotterInteger(out, pen - pens.begin() + 1);
            out.Append(";\r\n");
            lastColour = item->colourKey;
        }
        bool first = true;
        ForEachContour(*item, [&](const PointArray& points) {
            if (first) out.Append("LT;\r\n");
            first = false;
            for (size_t i = 0; i < points.size(); ++i) {
                out.Append(i == 0 ? "PU" : "PD");
                AppendPlotterInteger(out, PlotterUnits(points[i].x));
                out.Put(' ');
                AppendPlotterInteger(out, PlotterUnits(points[i].y));
                out.Append("\r\n");
            }
        });
    }
    out.Append("SP0;\r\n");
}

std::string HpglText(const GeoEntityList& items) {
    return WholeText([&](ExportText& out) { WriteHpglText(items, out); });
}

void WritePlateCuttingText(GeoEntityList& items, ExportText& out) {
    const DiscretizeOptions options;
    for (const auto& item : items) item->Analyse(options.tolerance);
    // The areas sorted beside the items' places, and the items moved once after: comparing through
    // the items themselves reached into memory all over the heap at every step of the sort.
    struct AreaOf {
        double area;
        size_t place;
    };
    std::vector<AreaOf> order;
    order.reserve(items.size());
    for (size_t k = 0; k < items.size(); ++k) order.push_back({std::fabs(items[k]->enclosedArea), k});
    std::stable_sort(order.begin(), order.end(), [](const AreaOf& a, const AreaOf& b) { return a.area > b.area; });
    GeoEntityList sorted;
    sorted.reserve(items.size());
    for (const AreaOf& entry : order) sorted.push_back(std::move(items[entry.place]));
    items.swap(sorted);
    out.Append(kPlateHeader);
    // The "a" record is the plate: the largest item's outline. When that item writes nothing (an
    // image, or a list of items without area led by one) no other contour stands in for it.
    for (size_t k = 0; k < items.size(); ++k) {
        bool plate = k == 0;
        ForEachContour(*items[k], [&](const PointArray& points) {
            for (size_t i = 0; i < points.size(); ++i) {
                if (i == 0) {
                    AppendPlatePoint(out, plate ? "a" : "c", points[i], " 7000.000  1  1  1  1  1  1\r\n");
                    out.Append("v 0.00 0.00 0.00  0 0.00\r\n");
                } else {
                    AppendPlatePoint(out, "d", points[i], "  0\r\n");
                }
            }
            plate = false;
        });
    }
    out.Append(kPlateTrailer);
}

std::string PlateCuttingText(GeoEntityList& items) {
    return WholeText([&](ExportText& out) { WritePlateCuttingText(items, out); });
}

template <class Prepare, class WriteText>
int FileFormatFactory::Export(const std::string& path, Prepare prepare, WriteText writeText) {
    exportError.clear();
    GeoEntityList items;
    struct FreeItems {
        GeoEntityList& items;
        ~FreeItems() { FreeGeoEntityList(items); }
    } freeItems{items};
    leftOutPictures.clear();
    ReadAll(&items);
    if (items.empty()) {
        exportError = LibraryString(kNothingToExportText);
        return 0;
    }
    // None of the three formats holds a picture: the operator hears which were left out.
    for (const auto& item : items) {
        if (item->itemKind != kGeoImageItem) continue;
        const std::int32_t object = std::atoi(item->GetParam("MACHINE_DATA", "GEO_OID", "0").c_str());
        if (std::find(leftOutPictures.begin(), leftOutPictures.end(), object) == leftOutPictures.end())
            leftOutPictures.push_back(object);
    }
    if (!prepare()) return 0;
    // The text goes to the file as it is made: held whole, a large drawing's text was the largest
    // block of the export, taken fresh from the system at every export.
    const auto replaced = win::ReplaceFileAtomically(path, [&](int fd) {
        ExportText out(fd);
        writeText(items, out);
        return out.Finish();
    });
    if (!replaced) {
        exportError = LibraryString(kExportWriteText) + " " + replaced.message;
        return 0;
    }
    return 1;
}

int FileFormatFactory::ExportDxf(const std::string& path) {
    // The templates are read and checked before the file is touched, so that a damaged one leaves
    // it as it was.
    DxfTemplateWriter writer(DxfTemplateFolder());
    return Export(
        path, [&] { return writer.ReadTemplates(exportError); },
        [&](const GeoEntityList& items, ExportText& out) { WriteDxfItems(writer, items, out); });
}

int FileFormatFactory::ExportHpgl(const std::string& path) {
    return Export(
        path, [] { return true; }, [](const GeoEntityList& items, ExportText& out) { WriteHpglText(items, out); });
}

int FileFormatFactory::ExportPlateText(const std::string& path) {
    return Export(
        path, [] { return true; }, [](GeoEntityList& items, ExportText& out) { WritePlateCuttingText(items, out); });
}

}  // namespace kestrix
