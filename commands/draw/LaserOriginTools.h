#pragma once
// The laser origin and the data reference position: two point markers that the drawing keeps on
// system layers (-100, the work's logical origin, and -200), and the tools that place them.
//
// A marker is the first entity, in drawing order, whose layer is a system layer with the marker's
// code; when that entity's geometry is no point, there is no marker position. The markers' layers
// are locked, so no editing command moves them; only these tools do (and the shell, which sets the
// logical origin).
//
// Placing a marker refuses a point off the table, widened by 0.1 on every side with the edges
// counted in; a click must lie strictly inside the table itself. The table is the view
// background's BackWidth × BackHeight from its origin, around it with IsCenterCoordinate. A marker
// is drawn inverting straight onto the view's window, so that a second drawing wipes it: every
// move is bracketed by two toggles.
//
// The two tools (MoveLaserOrgPositionCmd here, SetDataReferencePositionCmd in its own header)
// share one body, MarkerTool, and one dialog, MarkerPositionDialog; MarkerToolTraits says where
// they differ. Each listens to the map's events from OnCreate to Exit and keeps its marker on the
// chosen anchor of the data's extent while the drawing changes ("ResponseEvent" of its settings
// section, read at every event, turns that off).
//
// Failed core calls raise the wrapper's error (CoreCalls.h); the command slots' guard turns it into
// the slot's result.
#include <QCursor>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "commands/base/CommandObject.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/ConnectionPoints.h"
#include "shell/localisation/TemplateDialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kestrix {

constexpr LONG kLaserOriginLayerCode = -100;
constexpr LONG kReferenceLayerCode = -200;

// ---- Shared operations --------------------------------------------------------------------------

// True when some entity of the drawing lies on a feature layer. IDs without an entity and
// entities without a layer are passed over.
bool HasFeatureData(IUxMap* map);

// The markers by layer code; the laser-origin names below are these with -100.
com::ComPtr<IUxDbEntity> FindPositionMarker(IZvApplication* app, LONG layerCode);
// False, with the outputs untouched, when there is no marker or its geometry is no point.
bool GetMarkerPosition(IZvApplication* app, LONG layerCode, double* x, double* y);
// Moves the marker to (x, y) when the point lies on the widened table and the marker exists; with
// notify the map then fires ChangeType_TechnicsStopPoint. No redraw, no undo record.
bool SetMarkerPosition(IZvApplication* app, LONG layerCode, double x, double y, bool notify);
// Places the marker on anchor 1..9 of the selection's bound (relative to selection) or of the
// drawing's array bound. Nothing happens for another anchor, without feature data or without a box.
void MoveMarkerToAnchor(IZvApplication* app, LONG layerCode, LONG anchor, bool relativeToSelection, bool notify);
// Draws the marker with its layer's symbol, set to the inverting pen for good, onto the view's
// window; a second call restores the window. Without a marker, or a window, nothing is drawn.
void ToggleMarker(IZvApplication* app, LONG layerCode);

com::ComPtr<IUxDbEntity> FindLaserOriginMarker(IZvApplication* app);
bool GetLaserOrigin(IZvApplication* app, double* x, double* y);
bool SetLaserOrigin(IZvApplication* app, double x, double y, bool notify);
void MoveLaserOriginToAnchor(IZvApplication* app, LONG anchor, bool relativeToSelection, bool notify);
void ToggleLaserOriginMarker(IZvApplication* app);

// The table's rectangle and origin, from the active view's background.
struct TableFrame {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double originX = 0, originY = 0;
};
TableFrame ReadTableFrame(IZvApplication* app);

// The anchors 1..9: left-top, centre-top, right-top, left-centre, ..., right-down.
constexpr int kAnchorCount = 9;
// The anchor's radio button in both dialogs.
constexpr std::array<int, kAnchorCount> kAnchorRadios = {247, 249, 252, 255, 258, 261, 264, 267, 270};

// Anchor n's point of a box: rows top, centre, down; columns left, centre, right. None for an n
// outside 1..9.
std::optional<std::pair<double, double>> AnchorPointOf(LONG anchor, double xMin, double xMax, double yMin, double yMax);

// The anchor number that a settings value names: 0, text that is no number, and any number outside
// 1..9 (a hand-edited file) count as 1.
LONG AnchorFromSetting(const std::string& value);

// ---- What tells the two tools apart -------------------------------------------------------------

class MarkerPositionDialog;

struct MarkerToolTraits {
    LONG layerCode;
    // The settings section, the key of the anchor ("ResponseEvent" sits beside it).
    const char* section;
    const char* anchorKey;
    int dialogNumber;
    // The controls localised besides the radios, the label 272 and OK.
    int extraControl;
    // Whether the dialog has the check box 1043 "Relative To selection".
    bool hasSelectionBox;
    // Whether following the drawing with the dialog open announces the move.
    bool notifyWhileFollowing;
    // Whether the anchors 1 and 2 first announce a map-property change to every listener.
    bool announceTopAnchors;
    std::unique_ptr<MarkerPositionDialog> (*makeDialog)(IZvApplication* app, QWidget* parent);
};

extern const MarkerToolTraits kLaserOriginTool;

// ---- The dialog ---------------------------------------------------------------------------------

// The modeless dialog of a marker tool: nine anchor radios, the position relative to the table
// origin in two edits (each change moves the marker), and OK, which keeps the anchor in the
// settings and hides the dialog. Esc and the close box only hide it.
class MarkerPositionDialog : public shell::TemplateDialog {
public:
    MarkerPositionDialog(IZvApplication* app, const MarkerToolTraits& traits, QWidget* parent);

    // The anchor of the checked radio, kept; with none checked the kept one stays.
    LONG ReadAnchorFromRadios();
    LONG Anchor() const { return anchor_; }
    // Checks the kept anchor's radio and no other.
    void CheckAnchorRadio();
    // Writes the marker's position relative to the table origin into the edits ("%.2f"); without a
    // marker the edits keep their texts.
    void FillEdits();

protected:
    bool OnInitDialog() override;
    void reject() override;

private:
    void Localize();
    void ConnectControls();
    void OnEditChange();
    void OnAnchorClicked(LONG anchor);
    void OnOK();
    // The marker position that the edits give, relative to the table origin.
    std::pair<double, double> PositionFromEdits();

    com::ComPtr<IZvApplication> app_;
    const MarkerToolTraits& traits_;
    LONG anchor_ = 1;
    std::array<QRadioButton*, kAnchorCount> radios_{};
    QCheckBox* selectionBox_ = nullptr;
    QLineEdit* editX_ = nullptr;
    QLineEdit* editY_ = nullptr;
    // The edits' texts as last read.
    std::string textX_, textY_;
    // Cleared while the dialog writes its edits, so that the moves they cause draw nothing.
    bool markerDrawn_ = true;
};

class COriginPositionDlg final : public MarkerPositionDialog {
public:
    COriginPositionDlg(IZvApplication* app, QWidget* parent);
};

// ---- The tools' shared body ---------------------------------------------------------------------

// The cursor of the marker tools: a circle with a cross through it, its hot spot at the centre.
// Made at the first request, since a cursor needs the GUI.
class MarkerCursor {
public:
    OLE_HANDLE Handle();

private:
    std::unique_ptr<QCursor> cursor_;
};

// Places the marker where the window point (pixels) maps to, when that lies strictly inside the
// table, between two toggles; the dialog, when given, shows the new position before the second.
void PlaceMarkerAtClick(IZvApplication* app, LONG layerCode, LONG x, LONG y, MarkerPositionDialog* dialogToFill);

class MarkerTool {
public:
    explicit MarkerTool(const MarkerToolTraits& traits) : traits_(traits) {}
    ~MarkerTool();
    MarkerTool(const MarkerTool&) = delete;
    MarkerTool& operator=(const MarkerTool&) = delete;

    // Listens to the application's map with the sink; a step that fails leaves the tool deaf.
    void Subscribe(IZvApplication* app, IUnknown* sink);
    void Unsubscribe();
    // Opens the dialog: only with a marker and feature data; it is made at the first opening.
    void OpenDialog(IZvApplication* app);
    // The click placement, while the dialog is shown.
    void OnMouseUp(IZvApplication* app, LONG x, LONG y);
    // Keeps the marker on its anchor after a change of the drawing.
    void RespondToChange(IZvApplication* app, MapChangeType change);

    OLE_HANDLE Cursor() { return cursor_.Handle(); }
    MarkerPositionDialog* Dialog() const { return dialog_.data(); }

private:
    const MarkerToolTraits& traits_;
    // The dialog is a child of the view's window and goes with it when the window goes first.
    QPointer<MarkerPositionDialog> dialog_;
    com::ComPtr<IConnectionPoint> connection_;
    DWORD cookie_ = 0;
    MarkerCursor cursor_;
};

// The COM side of a marker tool: ICommand and ITool on top of MarkerTool, and the map's events.
template <const CLSID& ClassId, class OwnInterface>
class MarkerToolObject : public ToolObject<ClassId, OwnInterface, IUxMapEvent, ICommand, ITool> {
    using Base = ToolObject<ClassId, OwnInterface, IUxMapEvent, ICommand, ITool>;

public:
    explicit MarkerToolObject(const MarkerToolTraits& traits) : tool_(traits) {}

    // Leaves the map's events, as Exit does.
    HRESULT RemoveEvent() override {
        return Base::Guard([&] {
            tool_.Unsubscribe();
            return S_OK;
        });
    }

    HRESULT NewDocument() final { return Respond(ChangeType_NewDoc); }
    HRESULT OpenDocument(BSTR) final { return Respond(ChangeType_OpenDoc); }
    HRESULT MapChanged(MapChangeType nEventType) final { return Respond(nEventType); }
    HRESULT ElementEvent(IArrayLong*, MapChangeType nEventType) final { return Respond(nEventType); }
    HRESULT LayerEvent(ISet*, MapChangeType nEventType) final { return Respond(nEventType); }

    MarkerPositionDialog* Dialog() const { return tool_.Dialog(); }

protected:
    HRESULT OnCreateBody(IZvApplication* pApp) override {
        CommandDefaults::KeepApplication(this->application_, pApp);
        tool_.Unsubscribe();
        if (pApp) tool_.Subscribe(pApp, static_cast<IUxMapEvent*>(this));
        return S_OK;
    }
    HRESULT ExitBody() override {
        tool_.Unsubscribe();
        return S_OK;
    }
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override {
        *pVal =
            this->application_ && HasFeatureData(MapOf(this->application_.Get()).Get()) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT OnClickBody() override {
        if (this->application_) tool_.OpenDialog(this->application_.Get());
        return S_OK;
    }
    HRESULT CursorBody(OLE_HANDLE* pVal) override { return CommandDefaults::GetCursor(tool_.Cursor(), pVal); }
    HRESULT OnMouseUpBody(LONG, LONG, LONG X, LONG Y) override {
        if (this->application_) tool_.OnMouseUp(this->application_.Get(), X, Y);
        return S_OK;
    }

private:
    HRESULT Respond(MapChangeType change) {
        return Base::Guard([&] {
            if (this->application_) tool_.RespondToChange(this->application_.Get(), change);
            return S_OK;
        });
    }
    MarkerTool tool_;
};

// ---- The laser-origin tools ---------------------------------------------------------------------

// Menu command 7040: the dialog "Set origin position", click placement while it is shown, and the
// origin kept on its anchor ("TechnicsOrign" "StopPosition") while the drawing changes.
class MoveLaserOrgPositionCmd final : public MarkerToolObject<CLSID_MoveLaserOrgPositionCmd, IMoveLaserOrgPositionCmd> {
public:
    MoveLaserOrgPositionCmd() : MarkerToolObject(kLaserOriginTool) {}
};

// Places the origin where the operator clicks on the table; nothing more.
class SimpleMoveLaserOrgPositionCmd final
    : public ToolObject<CLSID_SimpleMoveLaserOrgPositionCmd, ISimpleMoveLaserOrgPositionCmd, ICommand, ITool> {
protected:
    HRESULT CursorBody(OLE_HANDLE* pVal) override { return CommandDefaults::GetCursor(cursor_.Handle(), pVal); }
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;

private:
    MarkerCursor cursor_;
};

}  // namespace kestrix
