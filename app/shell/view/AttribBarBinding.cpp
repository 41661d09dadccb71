/*
 * Carries changes of the drawing to the attribute editor and its bar. bound_ holds the ids of the
 * last binding: selection checks compare with it, and element events are filtered by it. Both are
 * gathered and handled once from a zero timer, whereas WorkReplaced binds at once and drops a
 * waiting element change.
 */
#include "app/shell/view/AttribBarBinding.h"

#include <QTimer>

#include <algorithm>
#include <memory>

#include "app/shell/program/SlotGuard.h"
#include "app/shell/view/ViewAccess.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr char16_t kEditorProgId[] = u"Kestrix.EditMap.1";
constexpr LONG kRewritePositions = 3;
constexpr LONG kRebuildPages = 2;

com::ComPtr<IUxAttribEdit> CreateEditor() {
    CLSID classId{};
    com::ComPtr<IUxAttribEdit> editor;
    // The class is created only once its id has been found; either failure gives null.
    if (FAILED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(kEditorProgId), &classId)) ||
        FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IUxAttribEdit::iid, editor.PutVoid())))
        return nullptr;
    return editor;
}

}  // namespace

std::unique_ptr<AttribBarBinding> AttribBarBinding::Create(IZvApplication* application, IUxAttribEditManager* bar,
                                                           QWidget* reportParent) {
    if (!application || !bar) return nullptr;
    auto editor = CreateEditor();
    if (!editor) return nullptr;
    // The editor must know its application before the constructor hands it to the bar.
    if (FAILED(editor->SetRefApplication(application))) return nullptr;
    return std::unique_ptr<AttribBarBinding>(new AttribBarBinding(application, bar, std::move(editor), reportParent));
}

AttribBarBinding::AttribBarBinding(IZvApplication* application, IUxAttribEditManager* bar,
                                   com::ComPtr<IUxAttribEdit> editor, QWidget* reportParent)
    : application_(application), bar_(bar), editor_(std::move(editor)), reportParent_(reportParent) {
    GuardSlot(reportParent_, [this] {
        bound_ = SelectedIds();
        com::ThrowIfFailed(bar_->SetUxAttribObjectID(editor_.Get()), IID_IUxAttribEditManager);
    });
}

AttribBarBinding::~AttribBarBinding() {
    // The bound editor and the bar hold each other, and the editor holds the drawing: let go of both.
    bar_->DeleteAllPage();
    editor_->SetRefApplication(nullptr);
}

std::vector<LONG> AttribBarBinding::SelectedIds() const {
    const auto selection = SelectionOf(ActiveViewOf(application_.Get()).Get());
    LONG count = 0;
    com::ThrowIfFailed(selection->get_Count(&count), IID_ISelection);
    std::vector<LONG> ids(static_cast<size_t>(std::max<LONG>(count, 0)));
    for (LONG k = 0; k < count; ++k)
        com::ThrowIfFailed(selection->GetSelect(k, &ids[static_cast<size_t>(k)]), IID_ISelection);
    return ids;
}

void AttribBarBinding::SelectionMayHaveChanged() {
    // However many messages come before the timer fires, one comparison follows.
    if (comparePending_) return;
    comparePending_ = true;
    // With this as the timer's context, Qt drops the call if the binding is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before comparing, so a message that arrives during the comparison can queue
        // another.
        comparePending_ = false;
        GuardSlot(reportParent_, [this] { CompareSelection(); });
    });
}

void AttribBarBinding::CompareSelection() {
    auto ids = SelectedIds();
    // The order counts too: the same entities as 3, 7 and then 7, 3 are bound again.
    if (ids != bound_) Bind(std::move(ids));
}

void AttribBarBinding::WorkReplaced() {
    GuardSlot(reportParent_, [this] { Bind(SelectedIds()); });
}

void AttribBarBinding::Bind(std::vector<LONG> ids) {
    // Stored before the bar is called: if that call fails, later comparisons see no difference and
    // do not repeat the failure at every message.
    bound_ = std::move(ids);
    // A fresh binding fills the bar anew; a change waiting for the old selection has no rows to go to.
    pendingEvent_ = 0;
    com::ThrowIfFailed(bar_->SetUxAttribObjectID(editor_.Get()), IID_IUxAttribEditManager);
}

void AttribBarBinding::ElementsChanged(const std::vector<LONG>& ids, MapChangeType type) {
    const bool touchesSelection = std::any_of(ids.begin(), ids.end(), [this](LONG id) {
        return std::find(bound_.begin(), bound_.end(), id) != bound_.end();
    });
    if (!touchesSelection) return;
    const LONG event = type == ChangeType_MoveGeo ? kRewritePositions : kRebuildPages;
    // Noted before pendingEvent_ changes, since a waiting event already has its timer. A move
    // followed by a layer change turns 3 into 2 under that one timer; in the reverse order it
    // stays 2.
    const bool queued = pendingEvent_ != 0;
    // A rebuild also rewrites the positions, so it wins over a move in the same message.
    if (pendingEvent_ != kRebuildPages) pendingEvent_ = event;
    if (queued) return;
    QTimer::singleShot(0, this, [this] { GuardSlot(reportParent_, [this] { SendPendingChange(); }); });
}

void AttribBarBinding::SendPendingChange() {
    const LONG event = pendingEvent_;
    // Taken and cleared before the editor is called, so an element event fired during the call
    // queues a new timer.
    pendingEvent_ = 0;
    // Zero here means that a new binding dropped the change after the timer was set.
    if (event == 0) return;
    com::Bstr page;
    com::ThrowIfFailed(bar_->GetActivePage(page.Out()), IID_IUxAttribEditManager);
    const com::Bstr none = com::Bstr::FromUtf8("");
    com::ThrowIfFailed(editor_->OnDataChange(event, page.Get(), none.Get(), none.Get()), IID_IUxAttribEdit);
}

}  // namespace orvane
