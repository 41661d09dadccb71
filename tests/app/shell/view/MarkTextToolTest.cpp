// Create Mark Text (command 7628) in the program's view: chosen from the menu, one click, the
// property sheet answered; the text in the drawing, on the bar, in the undo stack and in the saved
// work.
#include <QDialog>
#include <QFileDialog>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/services/ProjectServices.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UndoInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/Stream.h"
#include "tests/app/shell/view/ViewTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace view_test;
namespace fs = std::filesystem;

// The tests start the command by its menu number, click one point of the map and read the outcome
// back through the interfaces of the drawing, the selection and the undo stack, not from what is
// painted. MarkTexts finds the ids, Shape turns an id into its entity, and RecordHolds searches
// what that entity writes of itself. Sheets and file dialogs are answered from a script, so each
// answer has to be queued before the click or command that opens its dialog.
constexpr int kCreateMarkText = 7628;

class MarkTextToolTest : public ViewTest {
protected:
    // The ids of the mark texts in the drawing (an undone creation leaves the shape table, not the
    // drawing).
    std::vector<LONG> MarkTexts() const {
        com::ComPtr<ISysObjectTable> drawing;
        Map()->get_SystemTable(drawing.Put());
        LONG count = 0;
        drawing->get_Count(&count);
        std::vector<LONG> ids;
        for (LONG i = 0; i < count; ++i) {
            LONG id = 0;
            drawing->GetID(i, &id);
            // An undone text still has its id in this table, but Shape gives null for it, so it is
            // not counted; the cast then drops shapes of other kinds.
            const com::ComPtr<IUxDbEntity> entity = Shape(id);
            if (entity && entity.As<IUxDbMarkText>()) ids.push_back(id);
        }
        return ids;
    }
    com::ComPtr<IUxDbEntity> Shape(LONG id) const {
        com::ComPtr<IUxDbObjectTable> shapes;
        Map()->get_ShapeTable(shapes.Put());
        com::ComPtr<IUxDbEntity> entity;
        shapes->FindObject(id, entity.Put());
        return entity;
    }
    std::vector<LONG> Selected() const {
        com::ComPtr<ISelection> selection;
        ActiveView()->get_Selection(selection.Put());
        LONG count = 0;
        selection->get_Count(&count);
        std::vector<LONG> ids;
        for (LONG i = 0; i < count; ++i) {
            // Set afresh for each index, so a GetSelect that writes nothing leaves -1 in the list,
            // not the id before it.
            LONG id = -1;
            selection->GetSelect(i, &id);
            ids.push_back(id);
        }
        return ids;
    }
    // Whether the entity's stored record carries the text.
    static bool RecordHolds(IUxDbEntity* entity, const std::u16string& text) {
        // The entity is written to memory and the raw bytes are searched for the text's UTF-16
        // form, two bytes a character: "ABC" is looked for as 6 bytes in a row. An entity that
        // cannot be written counts as not holding the text.
        auto stream = com::CreateMemoryStream();
        com::ComPtr<IPersistObject> persist = com::ComPtr<IUxDbEntity>(entity).As<IPersistObject>();
        if (!persist || FAILED(persist->Write(stream.Get()))) return false;
        const std::vector<BYTE> bytes = com::ReadAllBytes(stream.Get());
        const auto* wanted = reinterpret_cast<const BYTE*>(text.data());
        return std::search(bytes.begin(), bytes.end(), wanted, wanted + text.size() * 2) != bytes.end();
    }
    // The next sheet gets the text and answers `answer`.
    static void AnswerSheet(int answer, const char* text) {
        // The lambda keeps only the pointer and runs when the sheet opens, so the text must live
        // until then; the tests pass literals.
        ui::ModalScript::Instance().Answer(answer, [text](QDialog& sheet) {
            if (auto* box = sheet.findChild<QPlainTextEdit*>()) box->setPlainText(QString::fromUtf8(text));
        });
    }
    std::string BarValue(const char* page, const char* code) const {
        com::Bstr value;
        frame_->AttribEditManager()->GetAttribValue(com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get(),
                                                    value.Out());
        return value.Utf8();
    }
};

TEST_F(MarkTextToolTest, OneClickPlacesTheTextSelectedOnTheBarAndInTheSavedWork) {
    MakeView();
    frame_->OnCommand(kCreateMarkText);
    ASSERT_EQ(CurrentTool().Get(), CommandObject(kCreateMarkText).Get());
    QTest::mouseClick(view_->MapWindow(), Qt::RightButton, Qt::NoModifier, {300, 300});
    // Events still waiting after the click are run first, so that a text placed late would be
    // counted too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(MarkTexts().empty());  // another button places nothing

    AnswerSheet(IDOK, "ABC");
    ClickMap({300, 300});
    const std::vector<LONG> placed = MarkTexts();
    ASSERT_EQ(placed.size(), 1u);
    // Whole lists are compared: the new text is selected and nothing else is.
    EXPECT_EQ(Selected(), placed);
    com::ComPtr<IUxLayer> layer, current;
    Shape(placed[0])->get_Layer(layer.Put());
    Map()->get_CurrentLayer(current.Put());
    EXPECT_EQ(layer.Get(), current.Get());
    EXPECT_TRUE(RecordHolds(Shape(placed[0]).Get(), u"ABC"));
    // One placement ends the tool, which is why a second text needs the command again.
    EXPECT_EQ(CurrentTool().Get(), CommandObject(orvane::kSelectCommand).Get());

    // The bar shows the text's own four pages.
    QCoreApplication::processEvents();
    ASSERT_NE(frame_->AttribEditManager(), nullptr);
    EXPECT_EQ(BarValue("TEXTCONTEXT", "TEXT"), "ABC");
    for (const auto& [page, code] :
         {std::pair{"COMMON", "BOUNDX"}, std::pair{"ARRAYPAGE", "RECTWIDTH"}, std::pair{"VARIANTTEXTPAGE", "STEP"}})
        EXPECT_FALSE(BarValue(page, code).empty()) << page;

    testing_support::TempFolder folder;
    const fs::path saved = folder / "text.uxp";
    AnswerFileDialog(saved);
    frame_->OnCommand(6050);
    ASSERT_TRUE(fs::exists(saved));
    // The drawing is emptied before the file is opened, so the text found afterwards comes from
    // the file and not from memory.
    frame_->OnCommand(6030);
    EXPECT_TRUE(MarkTexts().empty());
    AnswerFileDialog(saved);
    frame_->OnCommand(6060);
    const std::vector<LONG> reopened = MarkTexts();
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_TRUE(RecordHolds(Shape(reopened[0]).Get(), u"ABC"));
}

TEST_F(MarkTextToolTest, OneUndoStepTakesTheTextOutAndCancelStillPlacesOne) {
    MakeView();
    com::ComPtr<IUndoRedoOperationStack> undo;
    g_ZvApplication->GetUndoRedoOperationStack(undo.Put());
    frame_->OnCommand(kCreateMarkText);
    AnswerSheet(IDOK, "ABC");
    ClickMap({300, 300});
    ASSERT_EQ(MarkTexts().size(), 1u);
    undo->Undo();
    EXPECT_TRUE(MarkTexts().empty());
    // Starts as true, so the check fails if CanUndo writes nothing. False after one Undo means
    // that the whole creation was a single step.
    VARIANT_BOOL more = VARIANT_TRUE;
    undo->CanUndo(&more);
    EXPECT_EQ(more, VARIANT_FALSE);

    frame_->OnCommand(kCreateMarkText);
    // The text is typed even though the sheet is cancelled: the click still leaves one mark text,
    // and its record must not hold what was typed.
    AnswerSheet(IDCANCEL, "XYZ");
    ClickMap({300, 300});
    const std::vector<LONG> placed = MarkTexts();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FALSE(RecordHolds(Shape(placed[0]).Get(), u"XYZ"));
}

}  // namespace
