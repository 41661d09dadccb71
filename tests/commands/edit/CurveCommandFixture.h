#pragma once
// The joining, splitting and checking commands on the drawing tools' application: polylines and
// lines on its layers, the commands handed the application, their dialogs answered through the
// modal script, and the stored records of objects read back to check that undo restores them.
#include <QTimer>

#include <map>
#include <memory>
#include <string>

#include "commands/base/library/KestrixModule.h"
#include "commands/edit/check/CheckDataOptionsDlg.h"
#include "platform/com/ErrorInfo.h"
#include "shell/progress/CProcessingDlg.h"
#include "tests/commands/draw/TransformCommandFixture.h"
#include "tests/core/CoreTestSupport.h"

namespace kestrix_test {

// What the operator sets in the data check's dialog before pressing Check.
struct DataCheckChoices {
    bool selfIntersect = false, overlap = false, closed = false, intersect = false;
    const char* overlapTolerance = "0.01";
    const char* intersectTolerance = "0";
};

class CurveCommandFixture : public TransformCommandFixture {
protected:
    // Opens the data check's dialog, sets the choices, presses Check and closes it; answers the
    // result line.
    template <class Tool>
    std::string RunDataCheck(const com::ComPtr<Tool>& tool, const DataCheckChoices& choices) {
        using Dlg = kestrix::CheckDataOptionsDlg;
        std::string result;
        AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
            const std::pair<int, bool> boxes[] = {{Dlg::kSelfIntersectBox, choices.selfIntersect},
                                                  {Dlg::kOverlapBox, choices.overlap},
                                                  {Dlg::kClosedBox, choices.closed},
                                                  {Dlg::kIntersectBox, choices.intersect}};
            for (const auto& [control, on] : boxes) Button(dialog, control)->setChecked(on);
            Edit(dialog, Dlg::kOverlapTolerance)->setText(choices.overlapTolerance);
            Edit(dialog, Dlg::kIntersectTolerance)->setText(choices.intersectTolerance);
            Button(dialog, Dlg::kCheckButton)->click();
            result = dialog.GetDlgItem(Dlg::kResultLine)->property("text").toString().toStdString();
        });
        EXPECT_EQ(tool->OnClick(), S_OK);
        return result;
    }

    LONG AddPolyline(const Points& points, IUxLayer* layer = nullptr) {
        return Add(Polyline(points), layer ? layer : open_.Get());
    }
    core_test::Bytes Record(LONG id) { return core_test::RecordOf(Entity(id).Get()); }
    std::map<LONG, core_test::Bytes> Records(const std::vector<LONG>& ids) {
        std::map<LONG, core_test::Bytes> records;
        for (LONG id : ids) records[id] = Record(id);
        return records;
    }
    std::vector<LONG> Order() { return kestrix::DrawingOrder(system_.Get()); }

    bool IsClosed(LONG id) {
        VARIANT_BOOL closed = VARIANT_FALSE;
        GeometryOf(id).As<IUxGeCurve2d>()->isClosed(nullptr, &closed);
        return closed != VARIANT_FALSE;
    }

    // Clicks the command with its dialog filled by `fill` and OK pressed; true when OK was refused
    // with "Please enter a number." and the dialog stayed open (it is then cancelled).
    template <class Command>
    bool RefusedOnOk(const com::ComPtr<Command>& command, const std::function<void(shell::TemplateDialog&)>& fill) {
        bool stillOpen = false;
        AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
            fill(dialog);
            Button(dialog, IDOK)->click();
            stillOpen = dialog.result() == 0;
        });
        ui::ModalScript::Instance().Answer(IDOK);
        EXPECT_EQ(command->OnClick(), S_OK);
        const auto& asked = ui::ModalScript::Instance().Asked();
        return stillOpen && asked.size() >= 2 && asked[asked.size() - 2].text.toStdString() == "Please enter a number.";
    }

    // Whether the last failed call left a description in the error info (and clears it).
    static bool TakeErrorInfo() {
        com::ComPtr<IErrorInfo> info;
        return GetErrorInfo(0, info.Put()) == S_OK && info;
    }

    // The number of " *" marks that end the text.
    static int TrailingMarks(const std::string& text) {
        int marks = 0;
        for (size_t end = text.size(); end >= 2 && text.compare(end - 2, 2, " *") == 0; end -= 2) ++marks;
        return marks;
    }

    // Presses Cancel in the progress window once it shows `marks` marks: a repeating timer looks at
    // the window while the command pumps it.
    void CancelProgressAt(int marks) {
        canceller_ = std::make_unique<QTimer>();
        QObject::connect(canceller_.get(), &QTimer::timeout, [marks] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = dynamic_cast<shell::CProcessingDlg*>(widget);
                    window && window->isVisible() && TrailingMarks(window->m_text) == marks)
                    window->m_cancel = 1;
        });
        canceller_->start(0);
    }

    // The library's localisation manager, which its windows need, for the tests that use them.
    struct LibraryStarted {
        LibraryStarted() { kestrix::StartLibrary(); }
        ~LibraryStarted() { kestrix::EndLibrary(); }
    };

    std::unique_ptr<QTimer> canceller_;
};

}  // namespace kestrix_test
