// The scan lines of a QR code and a DataMatrix whose module (0.5 mm) is a whole number of line
// steps (0.1 mm), so that every module edge lies on a line: each line burns exactly the modules of
// its module row, and the burnt module grid is the encoder's. A line on the edge that two rows of
// modules share burnt the exclusive-or of the rows, and neither code decoded once engraved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "extensions/barcode/DataMatrixBarcode.h"
#include "extensions/barcode/QrCodeBarcode.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/ModalRunner.h"

namespace {

constexpr double kModule = 0.5;
constexpr double kStep = 0.1;
constexpr int kLinesPerModule = 5;

struct ModuleRun {
    double x0, x1, y0, y1;
};

// The runs of dark modules the encoder hands out, as the output reads them: closed outlines.
std::vector<ModuleRun> RunsOf(const kestrix::GeoEntityList& items) {
    std::vector<ModuleRun> runs;
    for (const auto& item : items) {
        const ge::Polyline2d* outline = technics::PolylineOfItem(*item);
        EXPECT_NE(outline, nullptr);
        if (!outline) continue;
        ModuleRun run{1e9, -1e9, 1e9, -1e9};
        for (const ge::Point2d& p : outline->points()) {
            run.x0 = std::min(run.x0, p.x), run.x1 = std::max(run.x1, p.x);
            run.y0 = std::min(run.y0, p.y), run.y1 = std::max(run.y1, p.y);
        }
        runs.push_back(run);
    }
    return runs;
}

// Row r (0 at the bottom) of the module grid, "1" dark, as the runs cover the modules' middles.
std::string EncodedRow(const std::vector<ModuleRun>& runs, int r, int columns, double x0, double y0) {
    std::string row(static_cast<size_t>(columns), '0');
    const double y = y0 + (r + 0.5) * kModule;
    for (int c = 0; c < columns; ++c) {
        const double x = x0 + (c + 0.5) * kModule;
        for (const ModuleRun& run : runs)
            if (run.x0 < x && x < run.x1 && run.y0 < y && y < run.y1) row[static_cast<size_t>(c)] = '1';
    }
    return row;
}

// The modules a line burns: "1" where a stretch covers the whole module, "0" where none touches
// it, "?" where a stretch ends inside it.
std::string BurntRow(const std::vector<double>& xs, int columns, double x0) {
    std::string row(static_cast<size_t>(columns), '0');
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        for (int c = 0; c < columns; ++c) {
            const double left = x0 + c * kModule, right = left + kModule;
            const double overlap = std::min(right, xs[k + 1]) - std::max(left, xs[k]);
            if (overlap >= kModule - 1e-9)
                row[static_cast<size_t>(c)] = '1';
            else if (overlap > 1e-9)
                row[static_cast<size_t>(c)] = '?';
        }
    }
    return row;
}

struct MatrixCase {
    const char* name;
    marrowby::CMatrixBarcode* encoder;
    std::string text;
};

TEST(ScanLineBarcode, ModuleEdgesOnTheLinesBurnTheEncodersGrid) {
    ui::ModalScript::Instance().Start();
    marrowby::CBarcodeQrCode qr;
    marrowby::CBarcodeDataMatrix dataMatrix;
    const MatrixCase cases[] = {{"QR code", &qr, "ORVANE-0.5MM-0123456789"},
                                {"DataMatrix", &dataMatrix, "Orvane 0.5 mm 0123456789"}};
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.encoder->OnDataChange("BARCODE", "ENCODETYPE", "ASCII");  // QR's default takes digits only
        c.encoder->SetModuleSize(kModule, kModule);
        c.encoder->SetQuietZoneAndInvert(0.0, 0);
        ISet* made = nullptr;
        ASSERT_EQ(c.encoder->Encode(c.text, &made), 1);
        const auto outlines = com::ComPtr<ISet>::Adopt(made);
        kestrix::GeoEntityList items;
        kestrix::ConvertCurveSetToGeoEntities(items, outlines.Get(), 0.05);
        ASSERT_FALSE(items.empty());
        const std::vector<ModuleRun> runs = RunsOf(items);

        technics::ScanLineGenerator generator;
        generator.step = kStep;
        std::vector<kestrix::GeoEntity*> pointers;
        for (const auto& item : items) pointers.push_back(item.get());
        generator.Load(pointers);
        const double x0 = generator.xmin, y0 = generator.ymin;
        const int columns = static_cast<int>(std::lround((generator.xmax - x0) / kModule));
        const int rows = static_cast<int>(std::lround((generator.ymax - y0) / kModule));
        ASSERT_GT(rows, 10);
        std::vector<std::vector<std::string>> burnt(static_cast<size_t>(rows));
        int lines = 0, outside = 0;
        ASSERT_EQ(generator.Run([&](double y, std::span<const technics::ScanCrossing> crossings) {
            ++lines;
            std::vector<double> xs;
            for (const auto& crossing : crossings) xs.push_back(crossing.x);
            const int r = static_cast<int>(std::floor((y - y0) / kModule + 1e-9));
            if (r < 0 || r >= rows) {
                ++outside;
                return;
            }
            burnt[static_cast<size_t>(r)].push_back(BurntRow(xs, columns, x0));
        }),
                  1);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(lines, rows * kLinesPerModule);
        int wrongRows = 0;
        for (int r = 0; r < rows; ++r) {
            const std::string encoded = EncodedRow(runs, r, columns, x0, y0);
            const auto& rowLines = burnt[static_cast<size_t>(r)];
            // A row without a dark module has no line at all.
            if (encoded.find('1') == std::string::npos) continue;
            const bool whole = rowLines.size() == static_cast<size_t>(kLinesPerModule) &&
                               std::all_of(rowLines.begin(), rowLines.end(),
                                           [&](const std::string& burntRow) { return burntRow == encoded; });
            if (!whole && wrongRows++ < 3) {
                std::string seen;
                for (const std::string& line : rowLines) seen += "\n  " + line;
                ADD_FAILURE() << "module row " << r << " encoded\n  " << encoded << "\nburnt" << seen;
            }
        }
        EXPECT_EQ(wrongRows, 0) << "of " << rows << " module rows";
        kestrix::FreeGeoEntityList(items);
    }
    ui::ModalScript::Instance().Stop();
}

}  // namespace
