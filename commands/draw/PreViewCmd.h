#pragma once
// The preview command ("preview"): a file-open dialog with a picture of the file under the cursor,
// limited to the formats set, and the preview service behind it: SetDataFileName reads any drawing
// file through the format handlers, and Draw paints what was read, fitted with 5 % margins, into a
// rectangle of a host's device context. The current drawing is never touched.
//
// A file that cannot be opened leaves the previous preview in place; no copy of it is made beside
// the original. A file without a handler, or one its reader refuses, leaves an empty preview.
#include <optional>
#include <string>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/formats/PreviewPainting.h"
#include "commands/formats/model/ImportModel.h"

namespace kestrix {

class PreViewCmd final : public CommandObject<CLSID_PreViewCmd, IPreViewCmd, ICommand> {
public:
    PreViewCmd();
    ~PreViewCmd() override;

    HRESULT SetSupportFileFormat(LONG nFileFormat) override;
    HRESULT GetPreviewFileName(BSTR* pName) override;
    HRESULT SetDataFileName(BSTR strFileName) override;
    HRESULT Draw(OLE_HANDLE nDC, OLE_HANDLE nWnd, LONG nLeft, LONG nRight, LONG nTop, LONG nBottom) override;

    int32_t SupportedFormats() const { return supportedFormats_; }
    const GeoEntityList& Items() const { return items_; }
    // The box of the loaded items; nothing when no item gave one.
    const std::optional<PreviewBound>& Bound() const { return bound_; }

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        return CommandDefaults::EnabledIfApplication(application_, pVal);
    }
    HRESULT CheckedBody(VARIANT_BOOL* pVal) override { return CommandDefaults::NotChecked(pVal); }
    HRESULT BitmapBody(OLE_HANDLE* pVal) override {
        *pVal = 0;
        return S_OK;
    }

private:
    void Load(const std::string& path);
    void ClearPreview();

    int32_t supportedFormats_ = AllFileFormat;
    std::string fileName_;
    ImportData importData_;
    GeoEntityList items_;
    std::optional<PreviewBound> bound_;
};

}  // namespace kestrix
