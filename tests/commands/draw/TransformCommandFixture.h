#pragma once
// The transform commands' tests: the drawing tools' application, with rectangles and lines made
// in it, plain commands handed the application, and the dialogs of the library answered through
// the modal script after a fill of their controls by number.
#include <QAbstractButton>
#include <QLineEdit>

#include <functional>

#include "commands/base/DrawingAccess.h"
#include "shell/localisation/TemplateDialog.h"
#include "tests/commands/draw/DrawingToolFixture.h"

namespace kestrix_test {

class TransformCommandFixture : public DrawingToolFixture {
protected:
    // A closed polyline around the box, from its lower-left corner counter-clockwise.
    LONG AddRectangle(XY low, XY high, IUxLayer* layer = nullptr) {
        return Add(Polyline({low, {high.x, low.y}, high, {low.x, high.y}, low}), layer ? layer : open_.Get());
    }
    LONG AddLine(XY from, XY to, IUxLayer* layer = nullptr) { return Add(Line(from, to), layer ? layer : open_.Get()); }

    // A geometry entity of any geometry (a point, an envelope) on the layer.
    LONG AddGeometry(IUxGeEntity2d* geometry, IUxLayer* layer = nullptr) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(geometry);
        return AddEntity(entity.Get(), layer ? layer : open_.Get());
    }
    LONG AddPoint(XY at) { return AddGeometry(Point(at).As<IUxGeEntity2d>().Get()); }
    LONG AddEnvelope(XY low, XY high) {
        auto box = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        box->set(low.x, high.x, low.y, high.y);
        return AddGeometry(box.As<IUxGeEntity2d>().Get());
    }

    // The start and end of a line object.
    Points Ends(LONG id) {
        auto curve = GeometryOf(id).As<IUxGeCurve2d>();
        return {Start(curve.Get()), End(curve.Get())};
    }

    // A plain command handed the application.
    template <class Command>
    com::ComPtr<Command> MakeCommand() {
        auto command = com::MakeObject<Command>();
        EXPECT_EQ(command->OnCreate(app_.Get()), S_OK);
        return command;
    }

    template <class Command>
    static bool IsEnabled(const com::ComPtr<Command>& command) {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        EXPECT_EQ(command->get_Enabled(&enabled), S_OK);
        return enabled != VARIANT_FALSE;
    }

    // The next modal dialog answers `answer` after `fill` has worked its controls.
    static void AnswerDialog(int answer, std::function<void(shell::TemplateDialog&)> fill = {}) {
        ui::ModalScript::Instance().Answer(answer, [fill](QDialog& dialog) {
            if (fill) fill(static_cast<shell::TemplateDialog&>(dialog));
        });
    }
    static QLineEdit* Edit(shell::TemplateDialog& dialog, int number) {
        return qobject_cast<QLineEdit*>(dialog.GetDlgItem(number));
    }
    static QAbstractButton* Button(shell::TemplateDialog& dialog, int number) {
        return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(number));
    }
    static std::string Text(shell::TemplateDialog& dialog, int number) {
        auto* edit = Edit(dialog, number);
        return edit ? edit->text().toStdString() : std::string("no edit");
    }

    // Undoes one step; false when there was none.
    bool UndoOnce() {
        if (!CanUndo()) return false;
        return undo_->Undo() == S_OK;
    }

    // The element events of the type, in order.
    std::vector<std::vector<LONG>> ElementEvents(MapChangeType type) {
        std::vector<std::vector<LONG>> found;
        for (const MapEvent& e : Events())
            if (e.element && e.type == type) found.push_back(e.ids);
        return found;
    }
};

}  // namespace kestrix_test
