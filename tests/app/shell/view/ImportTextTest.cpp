// DXF text through the menu's Import, as the operator imports a drawing: TEXT becomes outline
// curves of the drawing, laid out by the object-extension library's mark text; the command
// library's reader passes MTEXT over with its one message.
#include <QFileDialog>

#include <algorithm>
#include <filesystem>

#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "tests/app/shell/view/ViewTestSupport.h"
#include "tests/commands/formats/DxfTestText.h"

namespace {

using namespace view_test;
using formats_test::Pairs;
using formats_test::Section;
namespace fs = std::filesystem;

struct Span {
    double low, high;
};

// A millimetre drawing: TEXT "Tall" 5 high standing on y = 0, TEXT "Row" 3 high on y = −20, and an
// MTEXT of two rows.
std::string TextDrawing() {
    const std::string header = Section("HEADER", Pairs({{9, "$INSUNITS"}, {70, "4"}}));
    const std::string styles = Section(
        "TABLES", Pairs({{0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "DJV"}, {70, "0"}, {40, "0"}, {41, "1"},
                         {3, "DejaVuSans.ttf"}, {4, ""}, {0, "ENDTAB"}}));
    const std::string entities = Section(
        "ENTITIES", Pairs({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "5"}, {1, "Tall"}, {7, "DJV"},
                           {0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "-20"}, {40, "3"}, {1, "Row"}, {7, "DJV"},
                           {0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "50"}, {40, "4"}, {71, "1"}, {44, "1"},
                           {1, "AB\\PCD"}, {7, "DJV"}}));
    return header + styles + entities + Pairs({{0, "EOF"}});
}

class ImportTextTest : public ViewTest {
protected:
    // The vertical extents of the drawing's curves merged where they overlap: one per row of text.
    static std::vector<Span> Rows() {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        com::ComPtr<IUxDbObjectTable> shapes;
        map->get_ShapeTable(shapes.Put());
        LONG count = 0;
        shapes->get_Count(&count);
        std::vector<Span> spans;
        for (LONG i = 0; i < count; ++i) {
            LONG id = 0;
            shapes->GetID(i, &id);
            com::ComPtr<IUxDbEntity> entity;
            shapes->FindObject(id, entity.Put());
            com::ComPtr<IUxGeBound2d> bound;
            if (entity) entity->GetBound(bound.Put());
            if (!bound) continue;
            double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
            bound->get(&xMin, &xMax, &yMin, &yMax);
            // The drawing's markers are points.
            if (xMax > xMin || yMax > yMin) spans.push_back({yMin, yMax});
        }
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.high > b.high; });
        std::vector<Span> rows;
        for (const Span& span : spans) {
            if (!rows.empty() && span.high >= rows.back().low) rows.back().low = std::min(rows.back().low, span.low);
            else rows.push_back(span);
        }
        return rows;
    }
};

TEST_F(ImportTextTest, TheMenusImportPutsTextRowsOfTheirHeights) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path file = folder / "text.dxf";
    shell_test::WriteFileText(file, TextDrawing());
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [file](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.setDirectory(QString::fromStdString(file.parent_path().string()));
        files.selectFile(QString::fromStdString(file.filename().string()));
    });
    frame_->OnCommand(7104);
    // The file dialog, then the one message of the MTEXT.
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[1].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_TRUE(Asked()[1].text.contains("MTEXT")) << Asked()[1].text.toStdString();
    const std::vector<Span> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Each row is its entity's height, where the entity stands: 17 from the top of "Row" to the
    // foot of "Tall".
    EXPECT_NEAR(rows[0].high - rows[0].low, 5.0, 0.01);
    EXPECT_NEAR(rows[1].high - rows[1].low, 3.0, 0.01);
    EXPECT_NEAR(rows[0].low - rows[1].high, 17.0, 0.01);
}

}  // namespace
