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
#include <vector>

#include "commands/formats/MarkTextInterface.h"
#include "core/interfaces/ApplicationInterfaces.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "extensions/marktext/CharPlacement.h"
#include "extensions/marktext/GlyphGeometry.h"
#include "extensions/marktext/MarkTextSettings.h"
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

class UxDbMarkText : public com::Object<MarrowbyModule, IUxDbMarkText, IPersist> {
public:
    UxDbMarkText();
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

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

    // Rebuilds every outline from the text and the settings. Raises com::ComError when a core
    // object fails.
    void Regenerate();
    // The union of the bounds of every curve, with the frame's when asked or when no character has
    // an outline; none when there is nothing to bound.
    std::optional<Box> GetOutlineBound(bool withFrame) const;
    // The bound of the array of copies (Row and Column below 1 become 1); none without outlines.
    std::optional<Box> ComputeArrayBound();
    // 1 when no character has an outline set (also for no characters).
    std::int32_t AllOutlinesEmpty() const;
    // Every curve of every character, in character order, cloned into a new set.
    com::ComPtr<ISet> CloneOutlines() const;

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

    // The fields of the array and of the output side that the array bound reads.
    std::int32_t Row = 1;
    std::int32_t Column = 1;
    double RowOffset = 0.0;
    double ColumnOffset = 0.0;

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
    IZvApplication* application_ = nullptr;  // not counted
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

    // Fonts looked for and not found since the last ConvertToContour answered.
    std::vector<std::string> missingFonts_;
};

HRESULT CreateUxDbMarkText(REFIID riid, void** ppv);

}  // namespace marrowby
