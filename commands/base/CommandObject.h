#pragma once
// The shape every command class of the library shares. A command lists its interfaces with its
// own dual interface first, then IUxMapEvent where it listens to the map, then ICommand and, for a
// tool, ITool, and derives from CommandObject or ToolObject with its own class identifier:
//
//     class ZoomWholeCmd final : public kestrix::CommandObject<CLSID_ZoomWholeCmd, IZoomWholeCmd, ICommand> {
//     protected:
//         HRESULT OnClickBody() override;
//     };
//
// The base answers every slot of ICommand and ITool. Each slot refuses a null out-pointer with
// E_POINTER and then runs its body under com::GuardCall, so that whatever a body throws (the
// wrapper error of a failed core call, std::bad_alloc, ...) comes back as the slot's HRESULT with a
// description in the error info, and nothing is thrown across the library's boundary. A class
// writes the bodies it needs; the others are the shared CommandDefaults, and Name, Category and
// Tooltip answer the strings of the class's row in the class table. The 11 classes whose row lacks
// IDispatch refuse it.
#include "commands/base/CommandDefaults.h"
#include "commands/base/library/KestrixClasses.h"
#include "commands/base/library/KestrixModule.h"

namespace kestrix {

template <const CLSID& ClassId, class... Interfaces>
class CommandObject : public com::Object<KestrixModule, Interfaces...> {
public:
    static constexpr const KestrixClass& kClass = KestrixClassOf(ClassId);

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IDispatch && !kClass.answersDispatch) {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return com::Object<KestrixModule, Interfaces...>::QueryInterface(riid, ppv);
    }

    HRESULT OnCreate(IZvApplication* pApp) final {
        return Guard([&] { return OnCreateBody(pApp); });
    }
    HRESULT OnClick() final {
        return Guard([&] { return OnClickBody(); });
    }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) final {
        return Guard(pVal, [&] { return EnabledBody(pVal); });
    }
    HRESULT get_Checked(VARIANT_BOOL* pVal) final {
        return Guard(pVal, [&] { return CheckedBody(pVal); });
    }
    HRESULT get_Name(BSTR* pVal) final {
        return Guard(pVal, [&] { return NameBody(pVal); });
    }
    HRESULT get_Category(BSTR* pVal) final {
        return Guard(pVal, [&] { return CategoryBody(pVal); });
    }
    HRESULT get_Bitmap(OLE_HANDLE* pVal) final {
        return Guard(pVal, [&] { return BitmapBody(pVal); });
    }
    HRESULT get_Tooltip(BSTR* pVal) final {
        return Guard(pVal, [&] { return TooltipBody(pVal); });
    }
    HRESULT Exit() final {
        return Guard([&] { return ExitBody(); });
    }

protected:
    virtual HRESULT OnCreateBody(IZvApplication* pApp) { return CommandDefaults::KeepApplication(application_, pApp); }
    virtual HRESULT OnClickBody() { return CommandDefaults::IgnoreClick(); }
    virtual HRESULT EnabledBody(VARIANT_BOOL* pVal) { return CommandDefaults::AlwaysEnabled(pVal); }
    virtual HRESULT CheckedBody(VARIANT_BOOL* pVal) { return CommandDefaults::NoValue(pVal); }
    virtual HRESULT NameBody(BSTR* pVal) { return RowString(kClass.name, pVal); }
    virtual HRESULT CategoryBody(BSTR* pVal) { return RowString(kClass.category, pVal); }
    virtual HRESULT BitmapBody(OLE_HANDLE* pVal) { return CommandDefaults::NoValue(pVal); }
    virtual HRESULT TooltipBody(BSTR* pVal) { return RowString(kClass.tooltip, pVal); }
    virtual HRESULT ExitBody() { return CommandDefaults::Exit(); }

    template <class Body>
    static HRESULT Guard(Body&& body) noexcept {
        return com::GuardCall(std::forward<Body>(body));
    }
    template <class Out, class Body>
    static HRESULT Guard(Out* out, Body&& body) noexcept {
        if (!out) return E_POINTER;
        return com::GuardCall(std::forward<Body>(body));
    }

    // The application the command works on: null until OnCreate.
    com::ComPtr<IZvApplication> application_;

private:
    static HRESULT RowString(const char16_t* text, BSTR* pVal) {
        return text ? CommandDefaults::WriteString(text, pVal) : CommandDefaults::NoValue(pVal);
    }
};

// A command that is also a tool: ITool's slots on top of ICommand's, guarded alike.
template <const CLSID& ClassId, class... Interfaces>
class ToolObject : public CommandObject<ClassId, Interfaces...> {
    using Base = CommandObject<ClassId, Interfaces...>;

public:
    HRESULT get_Cursor(OLE_HANDLE* pVal) final {
        return Base::Guard(pVal, [&] { return CursorBody(pVal); });
    }
    HRESULT OnMouseDown(LONG button, LONG shift, LONG X, LONG Y) final {
        return Base::Guard([&] { return OnMouseDownBody(button, shift, X, Y); });
    }
    HRESULT OnMouseMove(LONG button, LONG shift, LONG X, LONG Y) final {
        return Base::Guard([&] { return OnMouseMoveBody(button, shift, X, Y); });
    }
    HRESULT OnMouseUp(LONG button, LONG shift, LONG X, LONG Y) final {
        return Base::Guard([&] { return OnMouseUpBody(button, shift, X, Y); });
    }
    HRESULT OnDblClick() final {
        return Base::Guard([&] { return OnDblClickBody(); });
    }
    HRESULT OnKeyDown(LONG keyCode, LONG shift) final {
        return Base::Guard([&] { return OnKeyDownBody(keyCode, shift); });
    }
    HRESULT OnKeyUp(LONG keyCode, LONG shift) final {
        return Base::Guard([&] { return OnKeyUpBody(keyCode, shift); });
    }
    HRESULT Refresh(OLE_HANDLE hdc) final {
        return Base::Guard([&] { return RefreshBody(hdc); });
    }
    HRESULT Deactivate(VARIANT_BOOL* pRes) final {
        return Base::Guard(pRes, [&] { return DeactivateBody(pRes); });
    }

protected:
    virtual HRESULT CursorBody(OLE_HANDLE* pVal) { return CommandDefaults::GetCursor(cursor_, pVal); }
    virtual HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) {
        return CommandDefaults::IgnoreMouse(button, shift, X, Y);
    }
    virtual HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) {
        return CommandDefaults::IgnoreMouse(button, shift, X, Y);
    }
    virtual HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) {
        return CommandDefaults::IgnoreMouse(button, shift, X, Y);
    }
    virtual HRESULT OnDblClickBody() { return CommandDefaults::IgnoreClick(); }
    virtual HRESULT OnKeyDownBody(LONG keyCode, LONG shift) { return CommandDefaults::IgnoreKey(keyCode, shift); }
    virtual HRESULT OnKeyUpBody(LONG keyCode, LONG shift) { return CommandDefaults::IgnoreKey(keyCode, shift); }
    virtual HRESULT RefreshBody(OLE_HANDLE hdc) { return CommandDefaults::IgnoreRefresh(hdc); }
    virtual HRESULT DeactivateBody(VARIANT_BOOL* pRes) { return CommandDefaults::NoValue(pRes); }

    // The cursor the tool shows now (a platform/ui cursor handle); 0 for none.
    OLE_HANDLE cursor_ = 0;
};

}  // namespace kestrix
