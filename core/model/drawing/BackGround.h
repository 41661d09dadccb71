/*
 * Declares the background object that a view draws behind its content, together with its saved
 * settings and laser marker. Callers reach it through IBackGround for settings and drawing, and
 * through IPersistObject for storing; the remaining public methods serve code that holds the class
 * itself. Whatever is saved or shared between views lies in one settings struct, apart from the
 * COM objects used for drawing.
 */
#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/model/drawing/BackGroundSettings.h"

namespace ux {

class BackGround : public UxObject<IBackGround, IPersistObject> {
public:
    // Creates the symbols and the laser point; it must have succeeded before anything is drawn or
    // the laser is moved.
    HRESULT FinalConstruct();

    // IBackGround
    HRESULT get_BackWidth(LONG* pVal) override;
    HRESULT put_BackWidth(LONG newVal) override;
    HRESULT get_BackHeight(LONG* pVal) override;
    HRESULT put_BackHeight(LONG newVal) override;
    HRESULT get_GridWidth(LONG* pVal) override;
    HRESULT put_GridWidth(LONG newVal) override;
    HRESULT get_GridHeight(LONG* pVal) override;
    HRESULT put_GridHeight(LONG newVal) override;
    HRESULT SetOrignPosition(double X, double Y) override;
    HRESULT GetOrignPosition(double* X, double* Y) override;
    HRESULT Draw(IDisplay* pDisplay) override;
    // Draws on the window at once, outside the normal redraw, and changes the display's context
    // only for the length of the call.
    HRESULT SetLaserPosition(IDisplay* pScrDsp, double X, double Y) override;
    HRESULT get_BackGroundColor(OLE_COLOR* pVal) override;
    HRESULT put_BackGroundColor(OLE_COLOR newVal) override;
    HRESULT get_TableBoxColor(OLE_COLOR* pVal) override;
    HRESULT put_TableBoxColor(OLE_COLOR newVal) override;
    HRESULT get_TableGridColor(OLE_COLOR* pVal) override;
    HRESULT put_TableGridColor(OLE_COLOR newVal) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT get_DrawGrid(VARIANT_BOOL* pVal) override;
    HRESULT put_DrawGrid(VARIANT_BOOL newVal) override;
    HRESULT get_GridSymbol(IUxSymbol** pVal) override;
    HRESULT get_IsCenterCoordinate(VARIANT_BOOL* pVal) override;
    HRESULT put_IsCenterCoordinate(VARIANT_BOOL newVal) override;
    HRESULT get_TableBoxLineWidth(LONG* pVal) override;
    HRESULT put_TableBoxLineWidth(LONG newVal) override;
    HRESULT get_CenterLineColor(LONG* pVal) override;
    HRESULT put_CenterLineColor(LONG newVal) override;
    // Also switches the grid symbol to dots, which put_IsCenterCoordinate does not do.
    HRESULT SetCenterCoordinateMode() override;
    HRESULT get_DrawLaserPoint(VARIANT_BOOL* pVal) override;
    HRESULT put_DrawLaserPoint(VARIANT_BOOL newVal) override;
    HRESULT get_DrawFrameGrid(VARIANT_BOOL* pVal) override;
    HRESULT put_DrawFrameGrid(VARIANT_BOOL newVal) override;
    HRESULT get_DrawText(VARIANT_BOOL* pVal) override;
    HRESULT put_DrawText(VARIANT_BOOL newVal) override;
    HRESULT get_FrameType(SHORT* pVal) override;
    HRESULT put_FrameType(SHORT newVal) override;
    HRESULT get_TextSize(double* pVal) override;
    HRESULT put_TextSize(double newVal) override;
    HRESULT GetLaserSymbol(IUxSymbol** pRet) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    // Replaces the settings only when the whole read succeeds; on failure the old ones remain.
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // For the view: the laser marker at the laser position, when DrawLaserPoint is on.
    HRESULT DrawLaserMarker(IDisplay* pDisplay);
    // For the application's sharing of settings between views: every stored setting; the symbols
    // and the laser position stay.
    const BackGroundSettings& Settings() const { return settings_; }
    // Copies by value, so later changes in one view do not reach the other until this is called
    // again.
    void ShareSettingsFrom(const BackGroundSettings& settings) { settings_ = settings; }

private:
    // A field added here is shared automatically, but is saved only once Write and Read both
    // handle it.
    BackGroundSettings settings_;
    // Holds the grid's line type, which is therefore neither saved nor shared with the settings.
    com::ComPtr<IUxSymbol> gridSymbol_;
    com::ComPtr<IUxSymbol> laserSymbol_;
    // Where the marker was last placed; SetLaserPosition needs the old value to remove the marker
    // before it overwrites it.
    com::ComPtr<IUxGePoint2d> laserPosition_;
};

}  // namespace ux
