#pragma once
// The command library's class table: its 68 creatable classes in the order the library lists them,
// with the strings that each command answers through ICommand. The ProgIDs of a class are
// "Kestrix.<Class>.1" and "Kestrix.<Class>"; "Kestrix.UxDbGCode.1" and "Kestrix.UxDbMachineEngrave.1"
// name two entity classes inside project files, so no row is ever renamed.
#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

#include "commands/base/library/KestrixIdentifiers.h"
#include "platform/com/Server.h"

namespace kestrix {

struct KestrixClass {
    const CLSID* clsid;
    const char* className;
    // What ICommand's Name, Category and Tooltip answer; null where the class writes nothing.
    const char16_t* name;
    const char16_t* category;
    const char16_t* tooltip;
    // False for the classes that answer their own dual interface but refuse IDispatch itself.
    bool answersDispatch;
};

// Name, category and tooltip of each class; the 11 classes of KESTRIX_CLASS_NO_DISPATCH refuse IDispatch.
#define KESTRIX_CLASS(cls, name, category, tooltip) \
    { &CLSID_##cls, #cls, name, category, tooltip, true }
#define KESTRIX_CLASS_NO_DISPATCH(cls, name, category, tooltip) \
    { &CLSID_##cls, #cls, name, category, tooltip, false }

inline constexpr KestrixClass kKestrixClasses[] = {
    KESTRIX_CLASS(ImportFileData, u"importfile", u"File", nullptr),
    KESTRIX_CLASS(PreViewCmd, u"preview", u"File", nullptr),
    KESTRIX_CLASS(ChangeLayerCmd, u"Layer10", u"Layer", nullptr),
    KESTRIX_CLASS(EditCurveCmd, u"Edit", u"graphics", nullptr),
    KESTRIX_CLASS(ElementAlignCmd, u"align", u"graphics", nullptr),
    KESTRIX_CLASS(ElementOrderCmd, u"order", u"graphics", nullptr),
    KESTRIX_CLASS(MapArrayCmd, u"map array", u"graphics operate", nullptr),
    KESTRIX_CLASS(MirrorElementHCmd, u"hmirror", u"edit", nullptr),
    KESTRIX_CLASS(MoveLaserOrgPositionCmd, u"move laser position", u"graphics operate", nullptr),
    KESTRIX_CLASS(MirrorElementVCmd, u"vertical mirror", u"graphics operate", nullptr),
    KESTRIX_CLASS(MoveDataToTableCenterCmd, u"MoveToTableCenter", u"Graphics", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(MovePanCmd, u"pan", u"graphics operate", nullptr),
    KESTRIX_CLASS(MoveTableCmd, u"move table", u"graphics operate", nullptr),
    KESTRIX_CLASS(NewBezierCurveCmd, u"newbezier", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(NewCreateLineCmd, u"polyline", u"graphics operate", nullptr),
    KESTRIX_CLASS(NewEllipseCmd, u"ellipse", u"graphics operate", nullptr),
    KESTRIX_CLASS(NewEnvelopeCmd, u"createbound", u"graphics operate", nullptr),
    KESTRIX_CLASS(RedoCmd, u"redo", u"graphics operate", nullptr),
    KESTRIX_CLASS(ReverseColorCmd, u"reversecolor", u"graphics", nullptr),
    KESTRIX_CLASS(RotationElementCmd, u"rotate", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(SelectCommand, u"select", u"graphics operate", nullptr),
    KESTRIX_CLASS(SetSelectedElementSizeCmd, u"scale", u"graphics operate", nullptr),
    KESTRIX_CLASS(UndoCmd, u"undo", u"graphics operate", nullptr),
    KESTRIX_CLASS(ZoomInCmd, u"zoom in", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(ZoomOutScaleCmd, u"zoom out", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(ZoomWholeCmd, u"whole", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(ZoomWholeTableCmd, u"zoom to table", u"graphics operate", nullptr),
    KESTRIX_CLASS(RefreshViewCmd, u"refresh", u"graphics", nullptr),
    KESTRIX_CLASS(ArrayCopyElementCmd, u"ArrayCopy", u"graphics operate", nullptr),
    KESTRIX_CLASS(CombineNearestLineCmd, u"combineline", u"graphics", nullptr),
    KESTRIX_CLASS(CreateTextCmd, u"CreateText", u"graphics", nullptr),
    KESTRIX_CLASS(ConvertText2CurveCmd, u"convert2curve", u"graphics", nullptr),
    KESTRIX_CLASS(BufferCmd, u"buffer", u"edit", nullptr),
    KESTRIX_CLASS(SmoothLineCmd, u"smoothline", u"edit", nullptr),
    KESTRIX_CLASS(ExportFileCmd, nullptr, nullptr, nullptr),
    KESTRIX_CLASS(CheckDataOverlapCmd, u"checkdata", u"Edit", nullptr),
    KESTRIX_CLASS(EditTextCmd, u"edittext", u"edit", nullptr),
    KESTRIX_CLASS(Convert2CurveCmd, u"convert2curve", u"graphics", nullptr),
    KESTRIX_CLASS(DitherImageCmd, u"ditherImage", u"edit", nullptr),
    KESTRIX_CLASS(NewMarkerCmd, u"newmarker", u"graphics operate", nullptr),
    KESTRIX_CLASS(AdjustRelativePosCmd, u"RelativePosition", u"graphics operate", nullptr),
    KESTRIX_CLASS(EditMap, nullptr, nullptr, nullptr),
    KESTRIX_CLASS(SimpleRotationCmd, u"simpleRotate", u"edit", nullptr),
    KESTRIX_CLASS(ModifyTechnicsPathCmd, u"modifyimportpoint", u"technics", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(Create3PointArcCmd, u"3PointArc", u"graphics", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(ExtendLineCmd, u"Move Object", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(MoveObjectCmd, u"Move Object", u"graphics operate", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(SelectNoMoveCommand, u"select", u"graphics operate", nullptr),
    KESTRIX_CLASS(SimpleMoveLaserOrgPositionCmd, u"simplelaserposition", u"graphics operate", nullptr),
    KESTRIX_CLASS(SplitCurveByPointCmd, u"SplitCurveByPoint", u"graphics operate", nullptr),
    KESTRIX_CLASS(LayerPropCmd, u"LayerProp", u"graphics operate", nullptr),
    KESTRIX_CLASS(SetDataReferencePositionCmd, u"Set reference position", u"graphics operate", nullptr),
    KESTRIX_CLASS(CreateGroupCmd, nullptr, nullptr, u"Create Group Object"),
    KESTRIX_CLASS(UnGroupCmd, nullptr, nullptr, u"UnGroup Object"),
    KESTRIX_CLASS(CreateCombineCmd, nullptr, nullptr, u"Create Combine Object"),
    KESTRIX_CLASS(UnCombineCmd, nullptr, nullptr, u"UnCombine Object"),
    KESTRIX_CLASS(UxDbGCode, nullptr, nullptr, nullptr),
    KESTRIX_CLASS(UxDbMachineEngrave, nullptr, nullptr, nullptr),
    KESTRIX_CLASS(CalLeadInOutLineCmd, u"CalLeadinoutline", u"technics", nullptr),
    KESTRIX_CLASS(ShxExternObj, nullptr, nullptr, nullptr),
    KESTRIX_CLASS(MoveDataByNodeCmd, u"MoveDataByNode", u"Edit", nullptr),
    KESTRIX_CLASS(UnGroupPolylineCmd, nullptr, nullptr, u"UnGroup Object"),
    KESTRIX_CLASS(ReverseMapDataCmd, u"ReverseData", u"Edit", nullptr),
    KESTRIX_CLASS(CheckDataCloseCmd, u"checkdataclose", u"Edit", nullptr),
    KESTRIX_CLASS_NO_DISPATCH(MeasureCmd, u"Measure", u"View", nullptr),
    KESTRIX_CLASS(ClipBoardCopyCmd, u"Copy", u"Edit", nullptr),
    KESTRIX_CLASS(ClipBoardCutCmd, u"Cut", u"Edit", nullptr),
    KESTRIX_CLASS(ClipBoardPasteCmd, u"Paste", u"Edit", nullptr),
};

#undef KESTRIX_CLASS
#undef KESTRIX_CLASS_NO_DISPATCH

static_assert(std::size(kKestrixClasses) == 68);

// The row of a class, found while compiling: a command class names its own class identifier, and
// its constexpr member holding the row makes the lookup a compile-time one. (Not consteval: clang
// does not take an immediate call in the static member of a class template.)
constexpr const KestrixClass& KestrixClassOf(const CLSID& clsid) {
    for (const KestrixClass& row : kKestrixClasses)
        if (*row.clsid == clsid) return row;
    throw std::logic_error("not a class of the command library");
}

// The row of a class at run time; null for a class of another library.
const KestrixClass* FindKestrixClass(REFCLSID clsid);

using com::BuiltClass;

// The server entries of the 68 rows in table order (see com::MakeClassEntries).
std::vector<com::ClassEntry> MakeClassEntries(std::span<const BuiltClass> built);

}  // namespace kestrix
