#pragma once
// The attribute editor: it fills the attribute bar for the drawing's current selection and
// applies each edited value back to the selected entities.
//
// Several selected entities show as one (pages "Common" and "Group"); one entity shows the page of
// its kind, tried in this order: graphics, multi-geometry, group, text (with its second page
// "TextInfo"), image entity; an entity that edits itself (mark text, barcodes) is handed every call
// instead. Edits of position, size and angle are undo steps; switches, fill, array and image
// values are not. Values travel as text (AttribBarWriter.h).
//
// The text page offers the installed TrueType families, read from the font catalogue at the first
// text page and kept for the process, and the SHX fonts of the data folder's "shx" folder, looked
// up again at every fill.
//
// Refusals: an edit that would change an entity on a locked layer, scale a size of 0 (a vertical
// or horizontal line, a flat selection) or change the width alone of a selection that may not
// change shape freely (IsSelectionUnlocked) changes nothing, and its row shows the current value
// again. The height takes no such test. A refused width also fails with words that say why
// (kWidthAloneRefusedText), for the bar to show: the row snapping back tells the operator nothing.
//
// Every method returns a failure of the core or the bar as its HRESULT with error info; pages may
// then be filled only in part. The host reports it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/attrib/AttribBarWriter.h"
#include "commands/attrib/EditMapCaptions.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/base/library/KestrixModule.h"
#include "core/interfaces/LibraryContracts.h"

namespace kestrix {

// The words of a width refused for a selection that may not change shape freely.
inline constexpr int kWidthAloneRefusedText = 544;

// A bound box's limits.
struct AttribBox {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double Width() const { return xMax - xMin; }
    double Height() const { return yMax - yMin; }
};

// The bound of the application's selection; none for an empty selection.
std::optional<AttribBox> SelectionBox(IZvApplication* app);

class EditMap final : public com::Object<KestrixModule, IEditMap, IUxAttribEdit> {
public:
    EditMap() = default;

    HRESULT SetRefApplication(IDispatch* pRefApp) override;
    HRESULT SetFoucs(IUxAttribEditManager* pRefAttribEditBar) override;
    HRESULT LostFocus() override;
    HRESULT UpdateData(VARIANT_BOOL bSaveAndValidate) override;
    HRESULT OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) override;
    HRESULT SetActivePage(BSTR strPageCode) override;

    // The reference point of the box for a base-point code: 1 top-left, 2 top-right, 3 centre,
    // 4 bottom-left, 5 bottom-right; (0, 0) for any other code.
    static double BaseX(const AttribBox& box, LONG code);
    static double BaseY(const AttribBox& box, LONG code);

    static constexpr std::string_view kCommonPage = "Common";
    static constexpr std::string_view kGroupPage = "Group";
    static constexpr std::string_view kTextInfoPage = "TextInfo";

    // Appends the installed TrueType family names that the list does not hold yet (compared
    // without regard to case).
    static void ListTrueTypeFonts(std::vector<std::string>& list);
    // Rebuilds the SHX small-font and big-font lists from the fonts the application's SHX service
    // recognises; both stay empty without the service. E_POINTER without an application.
    void ListShxFonts();
    const std::vector<std::string>& ShxSmallFonts() const { return shxSmallFonts_; }
    const std::vector<std::string>& ShxBigFonts() const { return shxBigFonts_; }

    // Event types of OnDataChange besides the rebuilds.
    static constexpr LONG kEditEvent = 0;
    static constexpr LONG kPositionEvent = 3;

private:
    enum class Kind { kNone, kGraphics, kMultiGraphics, kGroup, kText, kImage, kSelfEditing };
    // What one selected entity is to the editor.
    struct Target {
        Kind kind = Kind::kNone;
        com::ComPtr<IUxDbEntity> entity;
        com::ComPtr<IUxAttribEdit> self;
    };
    // Which rows of page "Common" a single-entity kind shows, and what else belongs to its pages.
    enum class SizeRows { kBox, kBoxWithoutLock, kRadius, kEllipseRadii, kNone };
    enum class FillRows { kAll, kModeOnly, kNone };
    enum class Extra { kNone, kTextInfo, kImageAdjust };
    struct EntityPage {
        SizeRows size = SizeRows::kBox;
        FillRows fill = FillRows::kAll;
        Extra extra = Extra::kNone;
    };
    static const EntityPage kGroupEntityPage, kTextPage, kImagePage;
    enum class Axis { kX, kY };

    LONG SelectedCount() const;
    Target SelectedTarget() const;
    static Target Classify(com::ComPtr<IUxDbEntity> entity);
    void HandOn(const Target& target) const;
    EntityPage PageOf(const Target& target) const;

    // Multiple selection.
    void FillGroupPage(bool save);
    void ApplyGroupChange(LONG event, std::string_view code, std::string_view value);
    void ApplySelectionSize(Axis axis, std::string_view value);

    // One entity of a core kind.
    void FillMultiGraphicsPage(IUxDbEntity* entity, bool save);
    void ApplyMultiGraphicsChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value);
    void FillGraphicsPage(IUxDbEntity* entity, bool save);
    void ApplyGraphicsChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value);
    void FillGroupEntityPage(IUxDbEntity* entity, bool save);
    void ApplyGroupEntityChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value);
    void FillTextPage(IUxDbEntity* entity, bool save);
    void ApplyTextChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value);
    void FillImagePage(IUxDbEntity* entity, bool save);
    void ApplyImageChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value);
    SizeRows SizeRowsOf(IUxDbEntity* entity) const;

    void FillEntityPage(IUxDbEntity* entity, const EntityPage& page);
    void ApplyEntityChange(IUxDbEntity* entity, const EntityPage& page, LONG event, std::string_view code,
                           std::string_view value);
    bool ApplyCommonEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code, std::string_view value);
    // The edits write their rows back under the codes the editor gave them, whatever the case of
    // the code that came in: the bar finds its rows by exact code.
    void ApplyEntitySize(IUxDbEntity* entity, Axis axis, std::string_view value);
    void ApplyEntityAngle(IUxDbEntity* entity, std::string_view value);
    void ApplyPosition(Axis axis, LONG baseCode, std::string_view value);
    static std::string_view SizeCode(Axis axis);
    // Whether a size along the axis may be typed for the selection: the width only while the
    // selection may change shape freely. Where it may not, the row shows `old` again and the edit
    // fails with kWidthAloneRefusedText.
    void CheckSizeAxis(Axis axis, std::string_view code, double old);
    void RewritePositions(const AttribBox& box, LONG baseCode);
    void AddBasePointRows(AttribBarWriter& rows, LONG baseCode);

    // Radius rows of arcs.
    void AddRadiusRows(AttribBarWriter& rows, IUxDbEntity* entity, SizeRows size);
    bool ApplyRadiusEdit(IUxDbEntity* entity, std::string_view code, std::string_view value);

    // Fill and array rows.
    void AddFillRows(AttribBarWriter& rows, IUxDbEntity* entity, FillRows fill);
    void AddArrayRows(AttribBarWriter& rows, IUxDbEntity* entity);
    bool ApplyFillEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code, std::string_view value);
    bool ApplyArrayEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code, std::string_view value);
    void RefillEntityPage(IUxDbEntity* entity, const EntityPage& page);

    // Page "TextInfo" of a text.
    void AddTextInfoPage(IUxDbEntity* entity);

    // Image-adjust rows of an image.
    void AddImageRows(AttribBarWriter& rows, IUxDbEntity* entity);
    bool ApplyImageEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code, std::string_view value);
    // The change event of an image's settings: its ID as changed geometry, then a redraw.
    void FireChangeEvent(IUxDbEntity* entity);
    // A new ID list holding the entity's ID in the shape table.
    com::ComPtr<IArrayLong> IdListOf(IUxDbEntity* entity) const;

    AttribBarWriter Rows(std::string_view page) const { return AttribBarWriter(bar_.Get(), page); }
    void RefreshView() const;
    void MarkMapModified() const;
    void RecordEntityTransform(IUxDbEntity* entity, REFCLSID operation, double bx, double by, double a, double b);

    com::ComPtr<IUxAttribEditManager> bar_;
    com::ComPtr<IZvApplication> app_;
    LONG selectionBaseCode_ = 3;
    bool selectionLockScale_ = true;
    std::string currentPage_ = "Common";
    EditMapCaptions captions_;
    std::vector<std::string> trueTypeFonts_;
    std::vector<std::string> shxSmallFonts_;
    std::vector<std::string> shxBigFonts_;
};

}  // namespace kestrix
