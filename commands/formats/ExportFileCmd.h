#pragma once
// Menu command 7105: writes the drawing to a DXF, HPGL (.plt) or plate-cutting (.a) file that the
// operator names in a save dialog. The drawing is saved as a temporary project in a folder of
// its own inside the process's private temporary folder, read back through the project reader,
// and written by the factory's writer of the file's extension; the folder goes with everything in
// it on every path. Any other extension writes nothing.
//
// A failure (the temporary project not written or not read back, nothing to export, a DXF
// template missing or damaged, the file not written) leaves a file already there as it was and
// comes back as the click's failed result with a description, for the host's one report.
// Enabled while an application is held.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

// The command's own interface, with no members of its own.
struct IExportFileCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IExportFileCmd);

protected:
    ~IExportFileCmd() = default;
};

namespace kestrix {

class ExportFileCmd final : public CommandObject<CLSID_ExportFileCmd, IExportFileCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        return CommandDefaults::EnabledIfApplication(application_, pVal);
    }
};

}  // namespace kestrix
