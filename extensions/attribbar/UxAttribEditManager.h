#pragma once
// The attribute bar as a component: pages of typed rows that an edited object (IUxAttribEdit)
// builds and is told about. Binding an object tells the one bound before LostFocus, removes every
// page, and asks the new one (SetFoucs, then UpdateData(false)) to fill the bar again; each edit
// the operator makes goes back through OnDataChange with the selected page's code, and each tab
// picked through SetActivePage.
//
// The edited object is held counted, so that an object deleted elsewhere is never called after
// its release. A plain edited object (SetAttribObjectID) is bound beside it the same way, is told
// the same things, and is neither counted nor asked for its answers. Every method answers S_OK; before Create they do
// nothing. A failing call of the edited object inside a window message is shown once in a message box and goes no
// further.
#include <QPointer>
#include <QString>

#include <vector>

#include "core/interfaces/LibraryContracts.h"
#include "extensions/attribbar/CAttribBar.h"
#include "extensions/attribbar/CAttribList.h"
#include "extensions/text/MarrowbyModule.h"

namespace attribbar {

class UxAttribEditManager final : public com::Object<marrowby::MarrowbyModule, IUxAttribEditManager>,
                                  public AttribListOwner,
                                  public AttribBarOwner {
public:
    UxAttribEditManager();
    ~UxAttribEditManager() override;

    // hParentWnd holds the frame's QWidget*; the bar docks at its right edge (left and right
    // allowed). *pRes is 1 when the bar exists, 0 when it could not be made.
    HRESULT Create(OLE_HANDLE hParentWnd, LONG cx, LONG cy, UINT nID, UINT dwStyle, LONG* pRes) override;
    HRESULT SetUxAttribObjectID(IUxAttribEdit* pUxAttribEdit) override;
    HRESULT SetAttribObjectID(PlainAttribEdit* pUxAttribEdit) override;
    HRESULT SetActivePage(BSTR strPageCode) override;
    HRESULT GetActivePage(BSTR* strPageCode) override;
    HRESULT AddPage(BSTR strPageCode, BSTR strTitle) override;
    HRESULT AddTitle(BSTR strPageCode, BSTR strTitle) override;
    HRESULT AddStringValue(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, BSTR strValue) override;
    HRESULT AddCheck(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, VARIANT_BOOL bCheckValue) override;
    HRESULT AddList(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, IArrayString* pStrings,
                    BSTR lpszValue) override;
    HRESULT AddMultiString(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, BSTR lpszValue) override;
    HRESULT AddColor(BSTR strPageCode, BSTR strArribCode, uint32_t Color, VARIANT_BOOL bCheck) override;
    HRESULT AddColorList(BSTR strPageCode, BSTR strArribCode, BSTR lpszTitle, IArrayLong* pColorArray,
                         LONG nCurColor) override;
    HRESULT AddButton(BSTR strPageCode, BSTR strArribCode, BSTR lpszTitle, BSTR lpszValue) override;
    HRESULT DeleteAttribValue(BSTR strPageCode, BSTR strArribCode) override;
    HRESULT DeleteAttribPage(BSTR strPageCode) override;
    HRESULT DeleteAllAttrib(BSTR strPageCode) override;
    HRESULT DeleteAllPage() override;
    HRESULT GetAttribValue(BSTR strPageCode, BSTR strArribCode, BSTR* pRes) override;
    HRESULT SetAttribValue(BSTR strPageCode, BSTR strArribCode, BSTR strNewValue) override;
    HRESULT SetActiveAttrib(BSTR strPageCode, BSTR strArribCode) override;

    void FireDataChange(int32_t eventType, const QString& code, const QString& value) override;
    void OnPageChanged(int index) override;

    CAttribBar* Bar() const { return bar_; }
    // The page's list; null for a code that names no page.
    CAttribList* PageList(const QString& code) const;
    IUxAttribEdit* Edited() const { return edited_.Get(); }
    PlainAttribEdit* PlainEdited() const { return plain_; }

private:
    struct AttribPage {
        QPointer<CAttribList> list;
        QString code;
    };

    int FindPage(const QString& code) const;
    void RemoveAllPages();
    // Tells the COM object LostFocus; its failure keeps it bound with its pages and is returned.
    HRESULT LetTheEditedObjectGo();
    // The failure of a call made inside a window message, shown once.
    static void ShowFailure(HRESULT hr);

    com::ComPtr<IUxAttribEdit> edited_;
    PlainAttribEdit* plain_ = nullptr;
    std::vector<AttribPage> pages_;
    QPointer<CAttribBar> bar_;
};

HRESULT CreateUxAttribEditManager(REFIID riid, void** ppv);

}  // namespace attribbar
