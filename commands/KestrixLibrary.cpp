// The command library Kestrix as a component library: its application object, which starts and
// ends the library's module, and the exports built from its class table.
#include "commands/attrib/EditMap.h"
#include "commands/base/library/KestrixClasses.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/LaserOriginTools.h"
#include "commands/draw/MeasureCmd.h"
#include "commands/draw/PreViewCmd.h"
#include "commands/draw/ShxExternObj.h"
#include "commands/draw/UndoRedoCommands.h"
#include "commands/draw/ZoomCommands.h"
#include "commands/draw/select/SelectCommand.h"
#include "commands/draw/select/SelectNoMoveCommand.h"
#include "commands/draw/shapes/Create3PointArcCmd.h"
#include "commands/draw/shapes/NewBezierCurveCmd.h"
#include "commands/draw/shapes/NewCreateLineCmd.h"
#include "commands/draw/shapes/NewEllipseCmd.h"
#include "commands/draw/shapes/NewEnvelopeCmd.h"
#include "commands/draw/shapes/NewMarkerCmd.h"
#include "commands/draw/text/ConvertToCurveCommands.h"
#include "commands/draw/text/CreateTextCmd.h"
#include "commands/draw/text/EditTextCmd.h"
#include "commands/draw/transform/AdjustRelativePosCmd.h"
#include "commands/draw/transform/MirrorCommands.h"
#include "commands/draw/transform/MoveDataByNodeCmd.h"
#include "commands/draw/transform/MoveDataToTableCenterCmd.h"
#include "commands/draw/transform/MoveObjectCmd.h"
#include "commands/draw/transform/MoveTableCmd.h"
#include "commands/draw/transform/RotationCommands.h"
#include "commands/draw/transform/SetDataReferencePositionCmd.h"
#include "commands/draw/transform/SetSelectedElementSizeCmd.h"
#include "commands/edit/arrange/ClipboardCommands.h"
#include "commands/edit/arrange/ElementAlignCmd.h"
#include "commands/edit/arrange/ElementOrderCmd.h"
#include "commands/edit/arrange/GroupCommands.h"
#include "commands/edit/arrange/LayerCommands.h"
#include "commands/edit/arrange/ReverseCommands.h"
#include "commands/edit/arrays/ArrayCopyElementCmd.h"
#include "commands/edit/arrays/MapArrayCmd.h"
#include "commands/edit/check/CheckDataCloseCmd.h"
#include "commands/edit/check/CheckDataOverlapCmd.h"
#include "commands/edit/curves/BufferCmd.h"
#include "commands/edit/curves/CombineNearestLineCmd.h"
#include "commands/edit/curves/ExtendLineCmd.h"
#include "commands/edit/curves/SmoothLineCmd.h"
#include "commands/edit/curves/SplitCurveByPointCmd.h"
#include "commands/edit/images/DitherImageCmd.h"
#include "commands/edit/nodes/EditCurveCmd.h"
#include "commands/formats/ExportFileCmd.h"
#include "commands/formats/ImportFileData.h"
#include "commands/machining/CalLeadInOutLineCmd.h"
#include "commands/machining/ModifyTechnicsPathCmd.h"
#include "commands/machining/UxDbGCode.h"
#include "commands/machining/UxDbMachineEngrave.h"

namespace kestrix {

namespace {

// The classes built so far. The class table lives below the folders that hold the classes, so
// their creators are joined to it here.
const BuiltClass kBuiltClasses[] = {
    {&CLSID_MoveLaserOrgPositionCmd, &com::CreateObject<MoveLaserOrgPositionCmd>},
    {&CLSID_NewBezierCurveCmd, &com::CreateObject<NewBezierCurveCmd>},
    {&CLSID_NewCreateLineCmd, &com::CreateObject<NewCreateLineCmd>},
    {&CLSID_NewEllipseCmd, &com::CreateObject<NewEllipseCmd>},
    {&CLSID_NewEnvelopeCmd, &com::CreateObject<NewEnvelopeCmd>},
    {&CLSID_NewMarkerCmd, &com::CreateObject<NewMarkerCmd>},
    {&CLSID_Create3PointArcCmd, &com::CreateObject<Create3PointArcCmd>},
    {&CLSID_SelectCommand, &com::CreateObject<SelectCommand>},
    {&CLSID_SelectNoMoveCommand, &com::CreateObject<SelectNoMoveCommand>},
    {&CLSID_SimpleMoveLaserOrgPositionCmd, &com::CreateObject<SimpleMoveLaserOrgPositionCmd>},
    {&CLSID_SetDataReferencePositionCmd, &com::CreateObject<SetDataReferencePositionCmd>},
    {&CLSID_ZoomInCmd, &com::CreateObject<ZoomInCmd>},
    {&CLSID_MovePanCmd, &com::CreateObject<MovePanCmd>},
    {&CLSID_ZoomOutScaleCmd, &com::CreateObject<ZoomOutScaleCmd>},
    {&CLSID_ZoomWholeCmd, &com::CreateObject<ZoomWholeCmd>},
    {&CLSID_ZoomWholeTableCmd, &com::CreateObject<ZoomWholeTableCmd>},
    {&CLSID_UndoCmd, &com::CreateObject<UndoCmd>},
    {&CLSID_RedoCmd, &com::CreateObject<RedoCmd>},
    {&CLSID_RefreshViewCmd, &com::CreateObject<RefreshViewCmd>},
    {&CLSID_MoveDataToTableCenterCmd, &com::CreateObject<MoveDataToTableCenterCmd>},
    {&CLSID_MeasureCmd, &com::CreateObject<MeasureCmd>},
    {&CLSID_MoveTableCmd, &com::CreateObject<MoveTableCmd>},
    {&CLSID_ConvertText2CurveCmd, &com::CreateObject<ConvertText2CurveCmd>},
    {&CLSID_Convert2CurveCmd, &com::CreateObject<Convert2CurveCmd>},
    {&CLSID_ShxExternObj, &com::CreateObject<ShxExternObj>},
    {&CLSID_MirrorElementHCmd, &com::CreateObject<MirrorElementHCmd>},
    {&CLSID_MirrorElementVCmd, &com::CreateObject<MirrorElementVCmd>},
    {&CLSID_RotationElementCmd, &com::CreateObject<RotationElementCmd>},
    {&CLSID_SimpleRotationCmd, &com::CreateObject<SimpleRotationCmd>},
    {&CLSID_SetSelectedElementSizeCmd, &com::CreateObject<SetSelectedElementSizeCmd>},
    {&CLSID_MoveObjectCmd, &com::CreateObject<MoveObjectCmd>},
    {&CLSID_MoveDataByNodeCmd, &com::CreateObject<MoveDataByNodeCmd>},
    {&CLSID_AdjustRelativePosCmd, &com::CreateObject<AdjustRelativePosCmd>},
    {&CLSID_CreateTextCmd, &com::CreateObject<CreateTextCmd>},
    {&CLSID_EditTextCmd, &com::CreateObject<EditTextCmd>},
    {&CLSID_ImportFileData, &com::CreateObject<ImportFileData>},
    {&CLSID_PreViewCmd, &com::CreateObject<PreViewCmd>},
    {&CLSID_EditCurveCmd, &com::CreateObject<EditCurveCmd>},
    {&CLSID_UxDbMachineEngrave, &com::CreateObject<UxDbMachineEngrave>},
    {&CLSID_UxDbGCode, &com::CreateObject<UxDbGCode>},
    // Joining, splitting and checking curves.
    {&CLSID_CombineNearestLineCmd, &com::CreateObject<CombineNearestLineCmd>},
    {&CLSID_SplitCurveByPointCmd, &com::CreateObject<SplitCurveByPointCmd>},
    {&CLSID_CheckDataOverlapCmd, &com::CreateObject<CheckDataOverlapCmd>},
    {&CLSID_CheckDataCloseCmd, &com::CreateObject<CheckDataCloseCmd>},
    // Offset, smoothing, extending and the halftone picture.
    {&CLSID_BufferCmd, &com::CreateObject<BufferCmd>},
    {&CLSID_SmoothLineCmd, &com::CreateObject<SmoothLineCmd>},
    {&CLSID_ExtendLineCmd, &com::CreateObject<ExtendLineCmd>},
    {&CLSID_DitherImageCmd, &com::CreateObject<DitherImageCmd>},
    // Automatic lead lines.
    {&CLSID_CalLeadInOutLineCmd, &com::CreateObject<CalLeadInOutLineCmd>},
    // The technics path editing tool.
    {&CLSID_ModifyTechnicsPathCmd, &com::CreateObject<ModifyTechnicsPathCmd>},
    // Grouping, layers, the clipboard, aligning and reversing.
    {&CLSID_CreateGroupCmd, &com::CreateObject<CreateGroupCmd>},
    {&CLSID_UnGroupCmd, &com::CreateObject<UnGroupCmd>},
    {&CLSID_CreateCombineCmd, &com::CreateObject<CreateCombineCmd>},
    {&CLSID_UnCombineCmd, &com::CreateObject<UnCombineCmd>},
    {&CLSID_UnGroupPolylineCmd, &com::CreateObject<UnGroupPolylineCmd>},
    {&CLSID_ChangeLayerCmd, &com::CreateObject<ChangeLayerCmd>},
    {&CLSID_LayerPropCmd, &com::CreateObject<LayerPropCmd>},
    {&CLSID_ClipBoardCopyCmd, &com::CreateObject<ClipBoardCopyCmd>},
    {&CLSID_ClipBoardCutCmd, &com::CreateObject<ClipBoardCutCmd>},
    {&CLSID_ClipBoardPasteCmd, &com::CreateObject<ClipBoardPasteCmd>},
    {&CLSID_ElementAlignCmd, &com::CreateObject<ElementAlignCmd>},
    {&CLSID_ReverseColorCmd, &com::CreateObject<ReverseColorCmd>},
    {&CLSID_ReverseMapDataCmd, &com::CreateObject<ReverseMapDataCmd>},
    // The output order tool and the array commands.
    {&CLSID_ElementOrderCmd, &com::CreateObject<ElementOrderCmd>},
    {&CLSID_ArrayCopyElementCmd, &com::CreateObject<ArrayCopyElementCmd>},
    {&CLSID_MapArrayCmd, &com::CreateObject<MapArrayCmd>},
    // The export to DXF, HPGL and plate-cutting text.
    {&CLSID_ExportFileCmd, &com::CreateObject<ExportFileCmd>},
    // The attribute editor.
    {&CLSID_EditMap, &com::CreateObject<EditMap>},
};

// Answers the one description of this library, built on the first call and shared by every later
// one. Both objects are function-local statics, so the language guarantees that they are built
// once even if several threads make the first call together, and callers may keep the reference
// while the library stays loaded.
const com::ServerDescription& KestrixServer() {
    // This has to come before the description, whose initializer reads it. Being static as well,
    // it is destroyed after the description, since statics go in the reverse order of their
    // construction. The array above is all this file passes on, so a creator takes part only if it
    // has a row there.
    static const std::vector<com::ClassEntry> entries = MakeClassEntries(kBuiltClasses);
    // The values are matched by position, so their order has to follow the fields of
    // ServerDescription. The module's address is stored here, not a copy, so the object behind
    // KestrixModule::Get() must live as long as this description. The module and the class factory
    // both name KestrixModule and belong together: a change of module type has to be made in both
    // places.
    static const com::ServerDescription server{"Kestrix", &LIBID_KESTRIXLib,     "Kestrix 1.0 Type Library",
                                               entries,   &KestrixModule::Get(), &com::MakeClassFactory<KestrixModule>,
                                               0};
    return server;
}

// The library's only application object: constructed when the library is loaded into a process,
// destroyed when it is unloaded.
class CKestrixApp {
public:
    // Runs during the initialization of the library's globals, before any caller can use the
    // exports. Globals of other source files may not be constructed yet at this point, as the
    // language sets no order between files, so StartLibrary must not depend on them. No handler
    // surrounds the call: an exception leaving the constructor of a global object ends the process
    // through std::terminate.
    CKestrixApp() { StartLibrary(); }
    // Runs while the library's statics are being destroyed. If KestrixServer was first called
    // after this object was constructed, its description and entries are already gone by now,
    // because destruction reverses construction, so EndLibrary must not use them. A destructor is
    // noexcept by default, so an exception from EndLibrary would also end the process.
    ~CKestrixApp() { EndLibrary(); }
    // A copy would skip StartLibrary yet still call EndLibrary when destroyed, ending the library
    // twice for one start. Declaring this also keeps the compiler from supplying a move
    // constructor, so moves are refused too.
    CKestrixApp(const CKestrixApp&) = delete;
    // Assignment is ruled out with copying: the object holds no data, and its lifetime is all that
    // counts.
    CKestrixApp& operator=(const CKestrixApp&) = delete;
};

// Nothing refers to this object by name; it exists for what its constructor and destructor do, and
// without it this file would call neither StartLibrary nor EndLibrary. It has to stay at namespace
// scope: as a local static it would start the library only when its function was first called.
const CKestrixApp theApp;

}  // namespace

}  // namespace kestrix

// The macro receives the function's name, not its result, so the description is still built on the
// first call and not here. KestrixServer sits in an unnamed namespace, which the qualified name
// can reach from outside kestrix but only within this source file, so this line cannot move to
// another one.
COM_DEFINE_SERVER_EXPORTS(kestrix::KestrixServer)
