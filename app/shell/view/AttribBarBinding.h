#pragma once
// Keeps the attribute bar showing the drawing's selection. The view owns one binding once the
// drawing's application and the frame's bar exist: it creates the attribute editor
// ("Kestrix.EditMap.1"), gives it the application and binds it to the bar.
//
// The core announces no change of the selection, so the view hands every tool message and every
// command to SelectionMayHaveChanged; after the current message the binding compares the selected
// ids with those it last bound and binds the editor again when they differ. Element events that
// touch a selected entity ask the editor for fresh rows, also after the current message: an edit
// in the bar fires element events while its row is still committing, and the bar must not be
// rebuilt from inside its own call. A moved entity rewrites the position rows (event 3); any
// other change rebuilds the pages (event 2).
//
// A failure of the editor is reported once through the program's message box; the bar reports
// the failures of its own calls itself.
#include <QObject>

#include <memory>
#include <vector>

#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/MapInterfaces.h"
#include "platform/com/ComPtr.h"

class QWidget;

namespace shell {}

namespace orvane {

using namespace ::shell;

class AttribBarBinding : public QObject {
public:
    // Null when the editor class cannot be created or either side is missing.
    static std::unique_ptr<AttribBarBinding> Create(IZvApplication* application, IUxAttribEditManager* bar,
                                                    QWidget* reportParent);
    ~AttribBarBinding() override;

    void SelectionMayHaveChanged();
    // The drawing was replaced (New, Open): the bar binds anew now, whatever the selection.
    void WorkReplaced();
    void ElementsChanged(const std::vector<LONG>& ids, MapChangeType type);

    IUxAttribEdit* Editor() const { return editor_.Get(); }

private:
    AttribBarBinding(IZvApplication* application, IUxAttribEditManager* bar, com::ComPtr<IUxAttribEdit> editor,
                     QWidget* reportParent);
    std::vector<LONG> SelectedIds() const;
    void CompareSelection();
    void Bind(std::vector<LONG> ids);
    void SendPendingChange();

    com::ComPtr<IZvApplication> application_;
    com::ComPtr<IUxAttribEditManager> bar_;
    com::ComPtr<IUxAttribEdit> editor_;
    QWidget* reportParent_;
    std::vector<LONG> bound_;
    bool comparePending_ = false;
    // 0 when no change is waiting; else the event type to send.
    LONG pendingEvent_ = 0;
};

}  // namespace orvane
