#pragma once
// The view commands: the zoom tool (a dragged box, or a click that zooms in about the point), the
// pan tool (a dragged line that the drawing follows), and the one-shot zoom out, zoom to all and
// zoom to table. They change nothing but the window that the active view's display shows, and
// record nothing.
//
// Windows are (x1, x2, y1, y2) in map units, the order of IDisplayTransformation. A window of
// 0.01 map units or less across (zoom in) or of 10000 or more (zoom out) is never set; the view
// then stays as it was. A failed core call ends the command with its error (CoreCalls.h).
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"

namespace kestrix {

struct MapWindow {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Width() const { return x2 - x1; }
    double Height() const { return y2 - y1; }
};

// The window the view shows, fitted to the window's aspect.
MapWindow FittedWindowOf(IZvApplication* app);
// Sets the visible window and refreshes the view.
void ShowWindow(IZvApplication* app, const MapWindow& window);
// Repaints the active view.
void RefreshView(IZvApplication* app);

// The window k times as wide and as high as `window`, keeping (x, y) where it is.
MapWindow ScaleWindowAbout(const MapWindow& window, double x, double y, double k);

// A mouse tool of the view with its own cursor.
template <const CLSID& ClassId, class OwnInterface, int CursorNumber>
class ViewTool : public ToolObject<ClassId, OwnInterface, ICommand, ITool> {
protected:
    HRESULT CursorBody(OLE_HANDLE* pVal) override {
        return CommandDefaults::GetCursor(cursors_.Handle(CursorNumber), pVal);
    }

private:
    ToolCursors cursors_;
};

// Menu command 7014.
class ZoomInCmd final : public ViewTool<CLSID_ZoomInCmd, IZoomInCmd, kZoomInCursor> {
protected:
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
};

// Menu command 7015.
class MovePanCmd final : public ViewTool<CLSID_MovePanCmd, IMovePanCmd, kPanCursor> {
protected:
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
};

// Menu command 7013: one step of 1.25 about the centre.
class ZoomOutScaleCmd final : public CommandObject<CLSID_ZoomOutScaleCmd, IZoomOutScaleCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
};

// Menu command 7009 (F4): the drawing's bound, every object of it, with a margin of 5 %.
class ZoomWholeCmd final : public CommandObject<CLSID_ZoomWholeCmd, IZoomWholeCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
};

// Menu command 7010; the shell's new-project step also runs one of its own.
class ZoomWholeTableCmd final : public CommandObject<CLSID_ZoomWholeTableCmd, IZoomWholeTableCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
};

}  // namespace kestrix
