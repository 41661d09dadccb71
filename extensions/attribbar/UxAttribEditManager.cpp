/*
 * Links an edited object to a docked bar of tabbed pages and carries the operator's changes back
 * to that object. Binding an object releases the one bound before, empties the bar and calls the
 * new object, which fills it by calling AddPage and the row methods on this manager. Edits then
 * travel back through FireDataChange, and tab changes through OnPageChanged. The shared state is
 * pages_, whose entry k must describe tab k of the bar, because indexes pass between the two
 * unchanged. Create has to come first: without a bar no page is added, and row calls that name an
 * unknown page change nothing and still answer S_OK.
 */
#include "extensions/attribbar/UxAttribEditManager.h"

#include <QMainWindow>

#include <string>

#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"

namespace attribbar {

namespace {

// Numbers of texts fetched with LibraryString. The text of 1005 has its %s replaced by the result
// code, while 1010 is a lead-in followed by the object's own words.
constexpr int kFailureText = 1005;
constexpr int kRefusedText = 1010;
constexpr int kInformationCaption = 211;
constexpr const char* kManagerSource = "Marrowby.UxAttribEditManager";

// A call of the edited object failed while binding it: the caller gets its result, with words
// that name the call and carry the object's own, and the edited object's interface.
HRESULT BindingFailed(HRESULT hr, const char* call) {
    // Taken first, because SetErrorDescription below stores a new description built around these
    // words.
    const std::string said = com::TakeErrorDescription();
    com::SetErrorDescription("The edited object's " + std::string(call) + " failed with " + com::DescribeResult(hr) +
                                 (said.empty() ? "" : ": " + said),
                             kManagerSource, IID_IUxAttribEdit);
    return hr;
}

// The length is passed along, so fromUtf16 does not search for a terminating null.
QString Text(BSTR text) {
    const std::u16string_view view = com::BstrView(text);
    return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

// The result is a fresh allocation that needs an owner. Out parameters hand it to the caller; the
// other uses give it to com::Bstr::Adopt.
BSTR NewBstr(const QString& text) {
    return com::AllocBstr(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

// A null array or a failing count gives an empty list. Otherwise one entry is appended per index,
// so positions in the list match those in the array.
QStringList Choices(IArrayString* strings) {
    QStringList choices;
    LONG count = 0;
    if (!strings || FAILED(strings->GetCount(&count))) return choices;
    for (LONG k = 0; k < count; ++k) {
        com::Bstr choice;
        strings->GetAt(k, choice.Out());
        choices.push_back(Text(choice.Get()));
    }
    return choices;
}

// Follows the same rules as Choices. The cast keeps the bit pattern, so a LONG of -1 becomes
// 0xFFFFFFFF, and an element that GetAt leaves unwritten counts as 0.
std::vector<uint32_t> Colours(IArrayLong* colours) {
    std::vector<uint32_t> values;
    LONG count = 0;
    if (!colours || FAILED(colours->GetCount(&count))) return values;
    for (LONG k = 0; k < count; ++k) {
        LONG colour = 0;
        colours->GetAt(k, &colour);
        values.push_back(static_cast<uint32_t>(colour));
    }
    return values;
}

}  // namespace

UxAttribEditManager::UxAttribEditManager() = default;

// The bar is a child of the parent widget, which may have deleted it already; the QPointer is null
// then. Otherwise the owner is cleared before the delete, so that the bar cannot report to a
// manager that is being destroyed.
UxAttribEditManager::~UxAttribEditManager() {
    if (bar_) {
        bar_->SetOwner(nullptr);
        delete bar_.data();
    }
}

// A second call builds nothing and only reports that the bar exists. A parent that is not a
// QMainWindow still becomes the bar's parent, but the bar is then not docked.
HRESULT UxAttribEditManager::Create(OLE_HANDLE hParentWnd, LONG cx, LONG cy, UINT nID, UINT dwStyle, LONG* pRes) {
    if (!bar_) {
        auto* parent = reinterpret_cast<QWidget*>(hParentWnd);
        auto* frame = qobject_cast<QMainWindow*>(parent);
        auto* bar = new CAttribBar(parent);
        bar->SetOwner(this);
        bar->Create(frame, cx, cy, static_cast<int>(nID), dwStyle);
        bar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        if (frame) frame->addDockWidget(Qt::RightDockWidgetArea, bar);
        bar_ = bar;
    }
    if (pRes) *pRes = bar_ ? 1 : 0;
    return S_OK;
}

// ---- Binding ---------------------------------------------------------------------------------

void UxAttribEditManager::RemoveAllPages() {
    // Clearing pages_ deletes no widget, since its entries hold the lists only through QPointer;
    // removing the tabs is left to the bar.
    if (bar_) bar_->DeleteAllPages();
    pages_.clear();
}

HRESULT UxAttribEditManager::LetTheEditedObjectGo() {
    // Held through the call: the object may lose every other reference meanwhile, also from inside
    // its own LostFocus.
    const com::ComPtr<IUxAttribEdit> before = edited_;
    // Having nothing bound counts as success, so both binding methods can call this without a
    // check.
    if (!before) return S_OK;
    // An object that cannot let go stays bound with its pages.
    if (const HRESULT hr = before->LostFocus(); FAILED(hr)) return BindingFailed(hr, "LostFocus");
    return S_OK;
}

HRESULT UxAttribEditManager::SetUxAttribObjectID(IUxAttribEdit* pUxAttribEdit) {
    if (!bar_) return S_OK;
    // Comes before anything is changed, so a refusal returns with the old binding and its pages
    // intact.
    if (const HRESULT hr = LetTheEditedObjectGo(); FAILED(hr)) return hr;
    if (plain_) plain_->LostFocus();
    // Both pointers are cleared before the pages go. A tab change reported during the removal then
    // finds nobody bound, and the old object is not told of pages that are being torn down.
    edited_ = nullptr;
    plain_ = nullptr;
    RemoveAllPages();
    // Set before SetFoucs, so that Edited() and the report methods already see the new object
    // while it fills the bar. A null argument stops here and leaves the bar empty and unbound.
    edited_ = com::ComPtr<IUxAttribEdit>(pUxAttribEdit);
    if (edited_) {
        // A second reference for the length of the two calls: the object may rebind the bar from
        // inside SetFoucs, which would drop the one in edited_.
        const com::ComPtr<IUxAttribEdit> edited = edited_;
        if (const HRESULT hr = edited->SetFoucs(this); FAILED(hr)) return BindingFailed(hr, "SetFoucs");
        if (const HRESULT hr = edited->UpdateData(VARIANT_FALSE); FAILED(hr)) return BindingFailed(hr, "UpdateData");
    }
    bar_->update();
    return S_OK;
}

// The plain object is told first here; its answers are not looked at.
HRESULT UxAttribEditManager::SetAttribObjectID(PlainAttribEdit* pUxAttribEdit) {
    if (!bar_) return S_OK;
    if (plain_) plain_->LostFocus();
    if (const HRESULT hr = LetTheEditedObjectGo(); FAILED(hr)) return hr;
    edited_ = nullptr;
    plain_ = nullptr;
    RemoveAllPages();
    // A raw pointer, so the object must stay alive until another binding or DeleteAllPage removes
    // it from here.
    plain_ = pUxAttribEdit;
    if (plain_) {
        plain_->SetFoucs(this);
        // SetFoucs may already have bound another object in its place.
        if (plain_ == pUxAttribEdit) plain_->UpdateData(VARIANT_FALSE);
    }
    bar_->update();
    return S_OK;
}

// Drops both bindings without sending LostFocus, unlike the binding methods.
HRESULT UxAttribEditManager::DeleteAllPage() {
    RemoveAllPages();
    edited_ = nullptr;
    plain_ = nullptr;
    return S_OK;
}

// ---- Reports ---------------------------------------------------------------------------------

void UxAttribEditManager::ShowFailure(HRESULT hr) {
    // The edited object's own words say why it refused the change, and they are all the operator
    // needs; only an object that said nothing is named by its result code.
    QString text;
    // Takes whatever description is pending, so callers must clear older words before the call
    // whose failure they report.
    if (const std::string said = com::TakeErrorDescription(); !said.empty()) {
        text = QString::fromStdString(marrowby::LibraryString(kRefusedText) + " " + said);
    } else {
        text = QString::fromStdString(marrowby::LibraryString(kFailureText));
        // The cast to unsigned makes the code print as eight hex digits: E_FAIL reads 0x80004005.
        text.replace(QStringLiteral("%s"), QString::asprintf("0x%08X", static_cast<unsigned>(hr)));
    }
    MessageBox(nullptr, text, QString::fromStdString(marrowby::LibraryString(kInformationCaption)),
               MB_OK | MB_ICONWARNING);
}

void UxAttribEditManager::FireDataChange(int32_t eventType, const QString& code, const QString& value) {
    // With nobody bound the edit is not reported, and no strings are built for it.
    if (!edited_ && !plain_) return;
    // Kept alive through the call: the object may rebind the bar from inside it.
    const com::ComPtr<IUxAttribEdit> edited = edited_;
    // Remembered for comparison only: after the COM call it is used just when plain_ still holds
    // the same pointer.
    PlainAttribEdit* const plain = plain_;
    // Page, attribute and value are fixed before either object is called, so both receive the same
    // three strings even if the first call selects another page.
    com::Bstr page;
    GetActivePage(page.Out());
    const com::Bstr attribute = com::Bstr::Adopt(NewBstr(code));
    const com::Bstr newValue = com::Bstr::Adopt(NewBstr(value));
    if (edited) {
        com::TakeErrorDescription();  // words left from an earlier call are not this one's
        const HRESULT hr = edited->OnDataChange(eventType, page.Get(), attribute.Get(), newValue.Get());
        if (FAILED(hr)) ShowFailure(hr);
    }
    // Only while still bound: the COM object's report may have bound another in its place.
    if (plain && plain == plain_) plain->OnDataChange(eventType, page.Get(), attribute.Get(), newValue.Get());
}

void UxAttribEditManager::OnPageChanged(int index) {
    // Drops -1 for no tab, and also an index whose page is not in pages_ yet. AddPage gives the
    // list to the bar before it appends the entry, so a report of tab 2 while two pages are
    // recorded ends here.
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    const com::Bstr page = com::Bstr::Adopt(NewBstr(pages_[static_cast<size_t>(index)].code));
    const com::ComPtr<IUxAttribEdit> edited = edited_;
    if (plain_) plain_->SetActivePage(page.Get());
    // The plain object, told first here, may have rebound the bar. The page code would then belong
    // to the earlier binding, so the COM object is left alone.
    if (!edited || edited != edited_) return;
    // Discards older words, so that ShowFailure cannot present them as the reason for this
    // failure.
    com::TakeErrorDescription();
    const HRESULT hr = edited->SetActivePage(page.Get());
    if (FAILED(hr)) ShowFailure(hr);
}

// ---- Pages -----------------------------------------------------------------------------------

int UxAttribEditManager::FindPage(const QString& code) const {
    // Compares codes exactly, including case. AddPage refuses a code already present, so at most
    // one entry matches.
    for (size_t k = 0; k < pages_.size(); ++k)
        if (pages_[k].code == code) return static_cast<int>(k);
    return -1;
}

// Also null when the entry exists but its list widget has been deleted, because the QPointer
// clears itself.
CAttribList* UxAttribEditManager::PageList(const QString& code) const {
    const int index = FindPage(code);
    return index < 0 ? nullptr : pages_[static_cast<size_t>(index)].list.data();
}

HRESULT UxAttribEditManager::SetActivePage(BSTR strPageCode) {
    // An unknown code leaves the selection as it is and is not reported as an error.
    const int index = FindPage(Text(strPageCode));
    if (bar_ && index >= 0) bar_->SelectPage(index);
    return S_OK;
}

HRESULT UxAttribEditManager::GetActivePage(BSTR* strPageCode) {
    if (!strPageCode) return S_OK;
    int index = bar_ ? bar_->SelectedTab() : -1;
    // When the bar reports no selection, the first page counts as active. With no pages at all the
    // answer is an empty string.
    if (index < 0 && !pages_.empty()) index = 0;
    *strPageCode = NewBstr(index < 0 ? QString() : pages_[static_cast<size_t>(index)].code);
    return S_OK;
}

HRESULT UxAttribEditManager::AddPage(BSTR strPageCode, BSTR strTitle) {
    const QString code = Text(strPageCode);
    // A repeated code is ignored: the existing page keeps its title and its rows.
    if (!bar_ || FindPage(code) >= 0) return S_OK;
    auto* list = new CAttribList(*this);
    bar_->AddPage(list, Text(strTitle));
    // Appended at the end, so the page order here is the order of the AddPage calls.
    pages_.push_back({list, code});
    return S_OK;
}

HRESULT UxAttribEditManager::DeleteAttribPage(BSTR strPageCode) {
    const int index = FindPage(Text(strPageCode));
    if (!bar_ || index < 0) return S_OK;
    // The entry goes before the tab, so a tab change reported during DeletePage is looked up in
    // the shortened list. With pages A, B and C, deleting B leaves C at index 1, where a report of
    // new tab 1 finds it.
    pages_.erase(pages_.begin() + index);
    bar_->DeletePage(index);
    return S_OK;
}

// ---- Rows ------------------------------------------------------------------------------------

HRESULT UxAttribEditManager::AddTitle(BSTR strPageCode, BSTR strTitle) {
    // The pattern of the row methods: the page code is resolved on each call, and a code without a
    // page makes the call do nothing.
    if (CAttribList* list = PageList(Text(strPageCode))) list->AddTitle(Text(strTitle));
    return S_OK;
}

HRESULT UxAttribEditManager::AddStringValue(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, BSTR strValue) {
    if (CAttribList* list = PageList(Text(strPageCode)))
        list->AddStringValue(Text(strArribCode), Text(strTitle), Text(strValue));
    return S_OK;
}

HRESULT UxAttribEditManager::AddCheck(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, VARIANT_BOOL bCheckValue) {
    // VARIANT_TRUE is -1, so the flag is reduced to the 0 or 1 that the row takes.
    if (CAttribList* list = PageList(Text(strPageCode)))
        list->AddCheck(Text(strArribCode), Text(strTitle), bCheckValue != 0 ? 1 : 0);
    return S_OK;
}

HRESULT UxAttribEditManager::AddList(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, IArrayString* pStrings,
                                     BSTR lpszValue) {
    // A null pStrings still adds the row, with an empty list of choices.
    if (CAttribList* list = PageList(Text(strPageCode)))
        list->AddList(Text(strArribCode), Text(strTitle), Choices(pStrings), Text(lpszValue));
    return S_OK;
}

HRESULT UxAttribEditManager::AddMultiString(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, BSTR lpszValue) {
    if (CAttribList* list = PageList(Text(strPageCode)))
        list->AddMultiString(Text(strArribCode), Text(strTitle), Text(lpszValue));
    return S_OK;
}

HRESULT UxAttribEditManager::AddColor(BSTR strPageCode, BSTR strArribCode, uint32_t Color, VARIANT_BOOL bCheck) {
    if (CAttribList* list = PageList(Text(strPageCode))) list->AddColor(Text(strArribCode), Color, bCheck != 0 ? 1 : 0);
    return S_OK;
}

HRESULT UxAttribEditManager::AddColorList(BSTR strPageCode, BSTR strArribCode, BSTR lpszTitle, IArrayLong* pColorArray,
                                          LONG nCurColor) {
    // The current colour gets the same cast as the array elements, so equal LONG values stay
    // equal.
    if (CAttribList* list = PageList(Text(strPageCode)))
        list->AddColorList(Text(strArribCode), Text(lpszTitle), Colours(pColorArray), static_cast<uint32_t>(nCurColor));
    return S_OK;
}

HRESULT UxAttribEditManager::AddButton(BSTR strPageCode, BSTR strArribCode, BSTR lpszTitle, BSTR lpszValue) {
    if (CAttribList* list = PageList(Text(strPageCode)))
        list->AddButton(Text(strArribCode), Text(lpszTitle), Text(lpszValue));
    return S_OK;
}

HRESULT UxAttribEditManager::DeleteAttribValue(BSTR strPageCode, BSTR strArribCode) {
    if (CAttribList* list = PageList(Text(strPageCode))) list->DeleteAttribValue(Text(strArribCode));
    return S_OK;
}

HRESULT UxAttribEditManager::DeleteAllAttrib(BSTR strPageCode) {
    if (CAttribList* list = PageList(Text(strPageCode))) list->DeleteAllAttrib();
    return S_OK;
}

HRESULT UxAttribEditManager::GetAttribValue(BSTR strPageCode, BSTR strArribCode, BSTR* pRes) {
    if (!pRes) return S_OK;
    // An unknown page yields an empty string, not a null one, and the caller owns the string in
    // either case.
    const CAttribList* list = PageList(Text(strPageCode));
    *pRes = NewBstr(list ? list->GetAttribValue(Text(strArribCode)) : QString());
    return S_OK;
}

HRESULT UxAttribEditManager::SetAttribValue(BSTR strPageCode, BSTR strArribCode, BSTR strNewValue) {
    if (CAttribList* list = PageList(Text(strPageCode))) list->SetAttribValue(Text(strArribCode), Text(strNewValue));
    return S_OK;
}

HRESULT UxAttribEditManager::SetActiveAttrib(BSTR strPageCode, BSTR strArribCode) {
    if (CAttribList* list = PageList(Text(strPageCode))) list->SetActiveAttrib(Text(strArribCode));
    return S_OK;
}

HRESULT CreateUxAttribEditManager(REFIID riid, void** ppv) { return com::CreateObject<UxAttribEditManager>(riid, ppv); }

}  // namespace attribbar
