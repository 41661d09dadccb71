#pragma once
// The mark text of the drawing and the suite's text-to-outline service: one or more lines of text
// in a TrueType or an SHX font, laid out in a rectangle or along an elliptical arc, as outline
// curves. The object keeps its text and settings, never its curves: Regenerate builds them anew
// from the settings and replays the moves, rotations, scalings and mirrorings recorded since the
// object was made.
//
// As the text-to-outline service (IUxDbMarkText), the DXF readers set font, size, spacing,
// alignment and placement and call ConvertToContour, which lays the text out in ContourMode: inline
// font codes and paragraph breaks of multi-line text are read, the settings are not written to
// Default.ini, and the curves come back as a new set the caller owns. A font that cannot be found
// shows no message: ConvertToContour answers S_FALSE with error info naming the fonts, and the
// curves of the lines it could draw.
//
// New objects take their settings from Default.ini (MarkTextSettings); every Regenerate outside
// ContourMode writes them back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/formats/model/MarkTextInterface.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "extensions/marktext/CharPlacement.h"
#include "extensions/marktext/GlyphGeometry.h"
#include "extensions/marktext/MarkTextSettings.h"
#include "extensions/marktext/OutlineDrawCache.h"
#include "extensions/text/MarrowbyModule.h"
#include "extensions/text/VariableText.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"

namespace marrowby {

// One recorded transformation, replayed after every layout. The record owns its point and line.
struct MarkTransform {
    static constexpr std::int32_t kScale = 0;   // point, x factor, y factor
    static constexpr std::int32_t kMove = 1;    // x offset, y offset
    static constexpr std::int32_t kRotate = 2;  // point, angle in radians
    static constexpr std::int32_t kMirror = 3;  // line

    std::int32_t kind = kMove;
    double first = 0.0;
    double second = 0.0;
    com::ComPtr<IUxGePoint2d> point;
    com::ComPtr<IUxGeLineSeg2d> line;
};

class UxDbMarkText;

// Whether the properties and the attribute pages give the text the counts `rows` by `columns`:
// counts that keep the drawing the text belongs to (in none, the text alone) within the bound of
// copies, and any change to no more copies than the text's stored counts give (ux::ArrayChangeTaken).
// A stored text keeps whatever counts it was written with, and can always be brought down from
// them. S_OK when taken; otherwise the reason is recorded for the caller and E_INVALIDARG returned.
HRESULT CheckMarkTextArray(UxDbMarkText& text, std::int32_t rows, std::int32_t columns);

class UxDbMarkText : public com::Object<MarrowbyModule, IUxDbMarkText, IClone, IUxDbEntity, IPersistObject, IPersist,
                                        IUxAttribEdit, IUxMarkTextService> {
    // The attribute pages edit the text's fields, layer, bounds and refresh directly.
    friend class MarkTextPages;

public:
    UxDbMarkText();
    // A new object with the settings and the variable text of `defaults`, Default.ini not read.
    struct TakeDefaults {};
    UxDbMarkText(const UxDbMarkText& defaults, TakeDefaults);
    ~UxDbMarkText() override;
    HRESULT FinalConstruct();

    // IUxDbMarkText
    HRESULT ConvertToContour(BSTR bstrText, IDispatch** pSet) override;
    HRESULT SetFontSize(double fHeight, double fWidth) override;
    HRESULT SetTextTransform(double x, double y, double fRotate, double fOblique) override;
    HRESULT SetFontStyle(BSTR bstrFontName, BSTR bstrBigFontName, int nFontType, LONG* pRet) override;
    HRESULT SetAlignType(int nType, LONG bSingleText) override;
    HRESULT SetRowSpace(double fRowScale) override;
    HRESULT IsContinue(LONG* bRet) override;
    HRESULT SetCharSpaceLength(double fSpaceLen) override;

    // IUxMarkTextService (MarkTextService.cpp)
    HRESULT MakeService(IUxDbMarkText** service) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

    // IClone: a deep copy (curves, frames and history cloned) without the attribute bar, which
    // belongs to the entity it was given to (MarkTextRecord.cpp).
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject (MarkTextRecord.cpp). Read takes a record only when it reads whole and every
    // count and geometry type in it makes sense; otherwise it fails (STG_E_DOCFILECORRUPT or the
    // stream's failure) and the entity stays as it was. Its regeneration writes no defaults.
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IUxDbEntity (MarkTextEntity.cpp)
    HRESULT get_type(UXDBTYPE* pVal) override;
    HRESULT get_Layer(IUxLayer** pVal) override;
    HRESULT put_Layer(IUxLayer* newVal) override;
    HRESULT get_Geometry(IUxGeEntity2d** pVal) override;
    HRESULT put_Geometry(IUxGeEntity2d* newVal) override;
    HRESULT get_UxAttribute(IExternAttrib** pVal) override;
    HRESULT put_UxAttribute(IExternAttrib* newVal) override;
    HRESULT get_AlignPosition(short* pVal) override;
    HRESULT put_AlignPosition(short newVal) override;
    HRESULT get_LockScale(VARIANT_BOOL* pVal) override;
    HRESULT put_LockScale(VARIANT_BOOL newVal) override;
    HRESULT get_Output(VARIANT_BOOL* pVal) override;
    HRESULT put_Output(VARIANT_BOOL newVal) override;
    HRESULT get_RotateAngle(double* pVal) override;
    HRESULT put_RotateAngle(double newVal) override;
    HRESULT get_IsArray(VARIANT_BOOL* pVal) override;
    HRESULT put_IsArray(VARIANT_BOOL newVal) override;
    HRESULT get_Row(LONG* pVal) override;
    HRESULT put_Row(LONG newVal) override;
    HRESULT get_Column(LONG* pVal) override;
    HRESULT put_Column(LONG newVal) override;
    HRESULT get_RowOffset(double* pVal) override;
    HRESULT put_RowOffset(double newVal) override;
    HRESULT get_ColumnOffset(double* pVal) override;
    HRESULT put_ColumnOffset(double newVal) override;
    HRESULT get_bFill(VARIANT_BOOL* pVal) override;
    HRESULT put_bFill(VARIANT_BOOL newVal) override;
    HRESULT get_FillMode(LONG* pVal) override;
    HRESULT put_FillMode(LONG newVal) override;
    HRESULT Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) override;
    HRESULT DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) override;
    HRESULT GetBound(IUxGeBound2d** pRes) override;
    HRESULT Move(double xOffset, double yOffset) override;
    // The angle is in degrees, as every caller gives it; the history keeps it in radians.
    HRESULT Rotate(IUxGePoint2d* pPt, double degrees) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT mirror(IUxGeLineSeg2d* pMirrorLine) override;
    HRESULT HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT Convert2BaseEntity(ISet** pSet) override;
    HRESULT Next(VARIANT nIndex, VARIANT_BOOL* pRes) override;
    HRESULT ShowProperty(IZvApplication* pRefApp) override;
    HRESULT HideProperty() override;
    HRESULT Exit() override;
    HRESULT GetExtension(IUxGeBound2d** pBound) override;
    HRESULT GetArrayBound(IUxGeBound2d** pRes) override;
    HRESULT get_FillAngle(double* pVal) override;
    HRESULT put_FillAngle(double newVal) override;
    HRESULT get_FillGap(double* pVal) override;
    HRESULT put_FillGap(double newVal) override;
    HRESULT get_OutEdge(VARIANT_BOOL* pVal) override;
    HRESULT put_OutEdge(VARIANT_BOOL newVal) override;
    HRESULT get_OffsetCWRow(double* pVal) override;
    HRESULT put_OffsetCWRow(double newVal) override;
    HRESULT get_OffsetCWCol(double* pVal) override;
    HRESULT put_OffsetCWCol(double newVal) override;
    // Not offered by the mark text.
    HRESULT Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double fXRotateCenter,
                  double fYRotateCenter, double fAngle) override;

    // IUxAttribEdit (MarkTextAttribEdit.cpp): the routing of the attribute bar's events.
    HRESULT SetRefApplication(IDispatch* pRefApp) override;
    HRESULT SetFoucs(IUxAttribEditManager* pRefAttribEditBar) override;
    HRESULT LostFocus() override;
    HRESULT UpdateData(VARIANT_BOOL bSaveAndValidate) override;
    HRESULT OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) override;
    HRESULT SetActivePage(BSTR strPageCode) override;

    // Rebuilds every outline from the text and the settings; outside ContourMode the settings
    // become the defaults of new mark text, unless `saveDefaults` is false (the regeneration
    // after Read: opening a project changes no defaults). Raises com::ComError when a core
    // object fails.
    void Regenerate(bool saveDefaults = true);
    // ClearContent: the variable text's lists, the frames, the lines, the history, the
    // placements and the application.
    void ClearContent();
    // The union of the bounds of every curve, with the frame's when asked or when no character has
    // an outline; none when there is nothing to bound.
    std::optional<Box> GetOutlineBound(bool withFrame) const;
    // The bound of the array of copies (Row and Column below 1 become 1); none without outlines.
    std::optional<Box> ComputeArrayBound();
    // 1 when no character has an outline set (also for no characters).
    std::int32_t AllOutlinesEmpty() const;
    // Every curve of every character, in character order, cloned into a new set.
    com::ComPtr<ISet> CloneOutlines() const;
    // The same curves themselves in a new set, the object left without outlines.
    com::ComPtr<ISet> TakeOutlines();

    // The settings and state, for the pages of the entity and for tests.
    MarkTextSettings& Settings() { return settings_; }
    VariableText& Text() { return variableText_; }
    std::vector<CharAdjustment>& CharAdjustments() { return charAdjustments_; }
    std::vector<MarkTransform>& TransformHistory() { return transformHistory_; }
    const std::vector<CharPlacement>& CharPlacements() const { return charPlacements_; }
    const std::vector<com::ComPtr<ISet>>& CharOutlines() const { return charOutlines_; }
    const std::vector<std::string>& TextLines() const { return textLines_; }
    std::int32_t ContourMode() const { return contourMode_; }
    std::int32_t NoOutlines() const { return noOutlines_; }
    void SetRefApplication(IZvApplication* application) { application_ = application; }
    IZvApplication* Application() const { return application_; }
    IUxAttribEditManager* EditManager() const { return editManager_; }
    // The boxes GetBound and GetArrayBound last gave: a regeneration refreshes them too.
    IUxGeBound2d* LastBound() const { return lastBound_.Get(); }
    IUxGeBound2d* LastArrayBound() const { return lastArrayBound_.Get(); }

    // The fields of the array and of the output side.
    std::int32_t Row = 1;
    std::int32_t Column = 1;
    double RowOffset = 0.0;
    double ColumnOffset = 0.0;
    std::int32_t Output = 1;
    std::int32_t LockScale = 1;
    double RotateAngle = 0.0;  // degrees
    std::int32_t FillMode = 0;
    std::int32_t bFill = 0;
    std::int32_t IsArray = 0;
    std::string ActivePage = "TEXTCONTEXT";
    double FillAngle = 0.0;
    double FillGap = 0.1;
    std::int32_t OutEdge = 1;
    short AlignPosition = 3;

protected:
    // The frame the layout uses: EllipseFrame when bEllipse, else RectFrame.
    com::ComPtr<IUxGeEntity2d> CurrentFrame() const;

    MarkTextSettings settings_;
    VariableText variableText_;
    CharPlacement formatTemplate_;
    std::vector<CharAdjustment> charAdjustments_;
    std::vector<MarkTransform> transformHistory_;
    std::vector<std::string> textLines_;
    std::vector<CharPlacement> charPlacements_;
    std::vector<com::ComPtr<ISet>> charOutlines_;
    com::ComPtr<IUxGePoint2d> frameCenter_;
    com::ComPtr<IUxGePolyline2d> rectFrame_;
    com::ComPtr<IUxGeEllipArc2d> ellipseFrame_;
    IZvApplication* application_ = nullptr;        // not counted
    IUxAttribEditManager* editManager_ = nullptr;  // not counted
    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IUxGeBound2d> lastBound_;
    com::ComPtr<IUxGeBound2d> lastArrayBound_;

    // The text-to-outline service's state.
    std::int32_t contourMode_ = 0;
    std::int32_t contourAlign_ = 0;
    std::int32_t singleText_ = 0;
    std::string baseFontName_;
    std::string baseBigFontName_;
    std::int32_t baseFontType_ = 0;
    std::int32_t noOutlines_ = 0;

private:
    // The entity's steps (MarkTextEntity.cpp).
    // Records a transform; a move right after a move becomes one record.
    void Record(MarkTransform record);
    // Applies a record to the current frame (not a mirror) and to every cached curve.
    void ApplyToFrameAndCurves(const MarkTransform& record);
    void DrawOutlines(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset);
    void DrawFrame(IDisplay* display) const;
    void DrawArrayCopies(IDisplay* display, double xOffset, double yOffset);
    HRESULT DrawWith(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset);
    void TellBar(const char* page, const char* code, const std::string& value) const;
    // Every curve of every character in order.
    template <class Visit>
    void ForEachCurve(Visit&& visit) const;
    // The copy Clone makes, taken into this entity (MarkTextRecord.cpp).
    void CopyFrom(const UxDbMarkText& source);

    // Regenerate's steps (MarkTextLayout.cpp).
    void ReleaseOutlines();
    void SplitTextLines();
    void BuildGlyphOutlines();
    void ScaleGlyph(ISet* set, std::size_t characterNumber) const;
    void FitLinesToHeight();
    void MeasureGlyphs(std::vector<bool>& measured);
    void LayoutRectangle();
    void BuildRectFrame();
    void LayoutEllipse();
    void PlaceOnEllipse();
    void ApplyCharAdjustments();
    void MoveGlyph(const CharPlacement& placement, ISet* set) const;
    void RotateGlyph(const CharPlacement& placement, ISet* set) const;
    void AlignContour();
    void ApplyItalics();
    void ReplayTransforms();
    void RefreshView();
    std::optional<Box> UnionOfOutlines(std::size_t first, std::size_t last) const;
    CharPlacement MakeTemplate() const;

    // The service's steps (MarkTextService.cpp).
    // SetFontStyle without the COM boundary: 1 when the font was found, else 0.
    LONG SelectFont(const std::string& name, const std::string* bigName, std::int32_t type);
    // The line without its font code, its font selected; empty when its font cannot be found.
    std::string ApplyInlineFont(const std::string& line);
    void NoteMissingFont(const std::string& name);
    // S_FALSE with the missing-font message as error info when fonts were missing, else S_OK.
    HRESULT ReportMissingFonts();

    // Made with another object's defaults: FinalConstruct reads no Default.ini.
    bool defaultsTaken_ = false;
    // Made for one conversion (MakeService): ConvertToContour hands its curves over instead of
    // copying curves it would throw away with itself.
    bool handsOver_ = false;
    // What a redraw hands the display; forgotten whenever the outlines change.
    OutlineDrawCache drawCache_;
    // Fonts looked for and not found since the last ConvertToContour answered.
    std::vector<std::string> missingFonts_;
};

HRESULT CreateUxDbMarkText(REFIID riid, void** ppv);

}  // namespace marrowby
