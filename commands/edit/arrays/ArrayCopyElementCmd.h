#pragma once
// Copies the selected entities into a grid of rows and columns, each copy on its source's layer,
// as one undo step. The cells lie at multiples of the selection's width and height plus the gaps;
// negative counts grow the grid to the left and below. With "SupportSPath" every second row is
// made from its far end, so the copies are cut in a serpentine.
//
// A grid of more than kAskAboveClones copies is asked about once; a progress window shows the run
// and its Cancel keeps what was made, recorded as the one step.
#include <functional>

#include "commands/base/CommandObject.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

struct ArrayCopyRequest;
class CreationStep;

class ArrayCopyElementCmd final : public CommandObject<CLSID_ArrayCopyElementCmd, IArrayCopyElementCmd, ICommand> {
public:
    static constexpr double kAskAboveClones = 10000;

    // Makes the copies of the selected ids for the request into the step; `cancelled` is asked
    // now and then and stops the run when it answers true.
    static void MakeCopies(IZvApplication* app, const IdList& selected, const ArrayCopyRequest& request,
                           bool serpentine, CreationStep& step, const std::function<bool()>& cancelled);

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
