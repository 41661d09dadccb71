/*
 * Declares the settings object that an application creates and hands out through its interface.
 * Applications that share their data use the same object, so a value set through one is then seen
 * by the other.
 */
#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "platform/com/ComPtr.h"

namespace ux {

// The settings shared by one application's whole context. The closed-curve tolerance is one value
// for the whole process.
class SystemEnvironment : public UxObject<ISystemEnvironment> {
public:
    SystemEnvironment();

    HRESULT GetSnapTolerance(double* pTol) override;
    HRESULT SetSnapTolerance(double tol) override;
    HRESULT GetSimpleDrawArraySymbol(IUxSymbol** pVal) override;
    HRESULT get_ClosedTol(double* pVal) override;
    HRESULT put_ClosedTol(double newVal) override;
    HRESULT get_SupportFileFormat(LONG* pVal) override;
    HRESULT put_SupportFileFormat(LONG newVal) override;
    HRESULT GetArraySymbol(IUxSymbol** pVal) override;
    HRESULT get_ExternShxCalObj(IUxExternObj** pVal) override;
    HRESULT put_ExternShxCalObj(IUxExternObj* newVal) override;

private:
    // Starting value for a new object; SetSnapTolerance replaces it.
    double snapTolerance_ = 3.0;
    com::ComPtr<IUxSymbol> simpleArraySymbol_;
    com::ComPtr<IUxSymbol> arraySymbol_;
    LONG supportedFormats_ = AllFileFormat;
    // Empty until put_ExternShxCalObj sets it, so a reader must expect null.
    com::ComPtr<IUxExternObj> shxCalculator_;
};

}  // namespace ux
