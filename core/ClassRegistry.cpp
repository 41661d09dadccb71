/*
 * Describes the COM server of the Ux library: which classes it offers, how each is created and
 * which module object they share. The class table pairs every CLSID with its names and a creator
 * function, and UxServer bundles that table with the type library, the module and the class
 * factory maker. The export macro at the end receives UxServer itself and so reaches all the rest
 * through it. The long include list is needed because each creator is instantiated from its
 * class's full definition. To offer another class, include its header, add a row and raise the
 * asserted row count.
 */
#include "core/ClassRegistry.h"

#include "core/ManagerClasses.h"
#include "core/base/UxModule.h"
#include "core/geometry/Topo.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGeCircArc2d.h"
#include "core/geometry/UxGeCompositeCurve2d.h"
#include "core/geometry/UxGeContext.h"
#include "core/geometry/UxGeEllipArc2d.h"
#include "core/geometry/UxGeLineSeg2d.h"
#include "core/geometry/UxGeNurbCurve2d.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "core/geometry/UxGePolyline2d.h"
#include "core/geometry/UxGeTol.h"
#include "core/geometry/UxGeVector2d.h"
#include "core/geometry/collections/ArrayDouble.h"
#include "core/geometry/collections/ArrayLong.h"
#include "core/geometry/collections/ArrayString.h"
#include "core/geometry/collections/Set.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/application/SystemEnvironment.h"
#include "core/model/application/ZvApplication.h"
#include "core/model/commands/BatchOperation.h"
#include "core/model/commands/ChangeOrderOperation.h"
#include "core/model/commands/CommandItem.h"
#include "core/model/commands/CommandManager.h"
#include "core/model/commands/CreateObjectOperation.h"
#include "core/model/commands/DeleteObjectOperation.h"
#include "core/model/commands/ModifyImageOperation.h"
#include "core/model/commands/ModifyOperations.h"
#include "core/model/commands/TransformOperations.h"
#include "core/model/commands/UndoRedoOperationStack.h"
#include "core/model/control/Map.h"
#include "core/model/document/ExternAttrib.h"
#include "core/model/document/LayerObjectTable.h"
#include "core/model/document/ObjectTables.h"
#include "core/model/document/UxLayer.h"
#include "core/model/drawing/BackGround.h"
#include "core/model/drawing/Display.h"
#include "core/model/drawing/DisplayTransformation.h"
#include "core/model/drawing/UxSymbol.h"
#include "core/model/entities/UxDbBarcode.h"
#include "core/model/entities/UxDbGraphics.h"
#include "core/model/entities/UxDbGroup.h"
#include "core/model/entities/UxDbMultiGraphics.h"
#include "core/model/entities/image/ImageDibManage.h"
#include "core/model/entities/image/UxDbImage.h"
#include "core/model/entities/text/UxCharItem.h"
#include "core/model/entities/text/UxDbText.h"
#include "core/model/entities/text/UxShxTextStyle.h"
#include "core/model/entities/text/UxTrueTypeTextStyle.h"
#include "core/model/tools/DataTool.h"
#include "core/model/view/Selection.h"
#include "core/model/view/UxView.h"
#include "core/model/view/feedback/MoveFeedback.h"
#include "core/model/view/feedback/NewBezierFeedback.h"
#include "core/model/view/feedback/NewEnvelopeFeedback.h"
#include "core/model/view/feedback/NewLineFeedback.h"
#include "core/model/view/feedback/ResizeFeedback.h"
#include "core/model/view/feedback/RotationFeedback.h"
#include "core/model/view/feedback/RubberEnvelope.h"
#include "core/model/view/feedback/RubberLine.h"

namespace ux {

// The module is a local static, built on the first call, so code running during static
// initialisation of another source file can call this without depending on the order in which
// files are initialised. Every caller gets the same object, and UxServer hands out the address of
// that same one. Returning a copy or keeping a second module would split the state that the server
// and its classes are meant to share.
com::Module& UxModule::Get() {
    static com::Module module;
    return module;
}

namespace {

// Gives one function pointer per class: Creator<UxLayer> is the address of
// com::CreateObject<UxLayer>. Naming it in a row is what instantiates the creation code, so a
// class that CreateObject cannot build fails at compile time and not when a client asks for it. As
// a constexpr value it needs no run-time set-up before the table can use it.
template <class T>
constexpr com::CreateInstanceFunction Creator = &com::CreateObject<T>;

// Every row stays in the table; a class that is not built yet has no creator, answers
// CLASS_E_CLASSNOTAVAILABLE and is not registered.
#define UX_CLASS(name, creator) \
    { &CLSID_##name, #name, #name, creator }

// UX_CLASS makes the CLSID symbol and both strings from the one name it is given: UX_CLASS(Topo,
// ...) yields CLSID_Topo and "Topo" twice. Renaming a class in such a row therefore also changes
// the strings clients may know it by, and odd spellings such as BarCodeManger have to stay for
// that reason. A row whose strings must differ from the C++ name is written out by hand, as for
// NewBezierFeedback. Map is written out too, since it alone sets the fifth field, which the macro
// leaves at its default.
const com::ClassEntry kClasses[] = {
    UX_CLASS(UxGeContext, Creator<UxGeContext>),
    UX_CLASS(UxGePoint2d, Creator<UxGePoint2d>),
    UX_CLASS(UxGeVector2d, Creator<UxGeVector2d>),
    UX_CLASS(UxGePoint2dArray, Creator<UxGePoint2dArray>),
    UX_CLASS(UxGeTol, Creator<UxGeTol>),
    UX_CLASS(UxGeBound2d, Creator<UxGeBound2d>),
    UX_CLASS(Set, Creator<Set>),
    UX_CLASS(ArrayLong, Creator<ArrayLong>),
    UX_CLASS(ArrayDouble, Creator<ArrayDouble>),
    UX_CLASS(ArrayString, Creator<ArrayString>),
    UX_CLASS(UxGePolyline2d, Creator<UxGePolyline2d>),
    UX_CLASS(UxGeLineSeg2d, Creator<UxGeLineSeg2d>),
    UX_CLASS(UxGeCircArc2d, Creator<UxGeCircArc2d>),
    UX_CLASS(UxGeEllipArc2d, Creator<UxGeEllipArc2d>),
    UX_CLASS(UxGeNurbCurve2d, Creator<UxGeNurbCurve2d>),
    UX_CLASS(UxGeBezier, Creator<UxGeBezier>),
    UX_CLASS(UxGeCompositeCurve2d, Creator<UxGeCompositeCurve2d>),
    UX_CLASS(Topo, Creator<Topo>),
    UX_CLASS(ZvApplication, Creator<ZvApplication>),
    UX_CLASS(SystemEnvironment, Creator<SystemEnvironment>),
    UX_CLASS(UxDbObjectTable, Creator<UxDbObjectTable>),
    UX_CLASS(SysObjectTable, Creator<SysObjectTable>),
    UX_CLASS(UxLayer, Creator<UxLayer>),
    UX_CLASS(LayerObjectTable, Creator<LayerObjectTable>),
    UX_CLASS(ExternAttrib, Creator<ExternAttrib>),
    UX_CLASS(BackGround, Creator<BackGround>),
    UX_CLASS(UxSymbol, Creator<UxSymbol>),
    UX_CLASS(Display, Creator<Display>),
    UX_CLASS(DisplayTransformation, Creator<DisplayTransformation>),
    UX_CLASS(UxView, Creator<UxView>),
    UX_CLASS(Selection, Creator<Selection>),
    UX_CLASS(CommandManager, Creator<CommandManager>),
    UX_CLASS(CommandItem, Creator<CommandItem>),
    {&CLSID_Map, "Map", "Map", Creator<Map>, true},
    UX_CLASS(MoveFeedback, Creator<MoveFeedback>),
    // The ProgID keeps the lower-case spelling the class was first registered with.
    {&CLSID_NewBezierFeedback, "newBezierFeedback", "newBezierFeedback", Creator<NewBezierFeedback>},
    UX_CLASS(NewEnvelopeFeedback, Creator<NewEnvelopeFeedback>),
    UX_CLASS(NewLineFeedback, Creator<NewLineFeedback>),
    UX_CLASS(ResizeFeedback, Creator<ResizeFeedback>),
    UX_CLASS(RotationFeedback, Creator<RotationFeedback>),
    UX_CLASS(RubberEnvelope, Creator<RubberEnvelope>),
    UX_CLASS(RubberLine, Creator<RubberLine>),
    UX_CLASS(UxDbGraphics, Creator<UxDbGraphics>),
    UX_CLASS(UxDbGroup, Creator<UxDbGroup>),
    UX_CLASS(UxDbMultiGraphics, Creator<UxDbMultiGraphics>),
    UX_CLASS(UxDbBarcode, Creator<UxDbBarcode>),
    UX_CLASS(UxTrueTypeTextStyle, Creator<UxTrueTypeTextStyle>),
    UX_CLASS(UxShxTextStyle, Creator<UxShxTextStyle>),
    UX_CLASS(UxCharItem, Creator<UxCharItem>),
    UX_CLASS(UxDbText, Creator<UxDbText>),
    UX_CLASS(UndoRedoOperationStack, Creator<UndoRedoOperationStack>),
    UX_CLASS(BatchOperation, Creator<BatchOperation>),
    UX_CLASS(CreateObjectOperation, Creator<CreateObjectOperation>),
    UX_CLASS(DeleteObjectOperation, Creator<DeleteObjectOperation>),
    UX_CLASS(MirrorOperation, Creator<MirrorOperation>),
    UX_CLASS(ModifyUxDbGraphicsOperation, Creator<ModifyUxDbGraphicsOperation>),
    UX_CLASS(ModifyElementOperation, Creator<ModifyElementOperation>),
    UX_CLASS(ModifyImageOperation, Creator<ModifyImageOperation>),
    UX_CLASS(MoveObjectGroupOperation, Creator<MoveObjectGroupOperation>),
    UX_CLASS(RotationObjectOperation, Creator<RotationObjectOperation>),
    UX_CLASS(ScaleObjectGroupOperation, Creator<ScaleObjectGroupOperation>),
    UX_CLASS(ChangeOrderOperation, Creator<ChangeOrderOperation>),
    UX_CLASS(ImageDibManage, Creator<ImageDibManage>),
    UX_CLASS(UxDbImage, Creator<UxDbImage>),
    UX_CLASS(DataTool, Creator<DataTool>),
    UX_CLASS(BarCodeManger, Creator<BarCodeManger>),
    UX_CLASS(UxTextManage, Creator<UxTextManage>),
};

#undef UX_CLASS

// Adding or dropping a row stops the build until this number is changed as well, so a class cannot
// vanish from the server through a careless edit or merge. It checks the count only: a row
// replaced by another, or entered twice in place of one, still passes.
static_assert(std::size(kClasses) == 67);

// The bitmap resource of the Map control's toolbox entry.
constexpr int kMapToolboxBitmap = 170;

}  // namespace

// Builds the description on the first call and returns the same object from then on, so references
// to it stay valid while the library is loaded. The initialiser goes by position, so its values
// must keep the order of the fields in com::ServerDescription. Initialising it calls
// UxModule::Get, which creates the module if nothing has used it yet. MakeClassFactory takes
// UxModule as its template argument, tying the factories to the module that is also listed here.
const com::ServerDescription& UxServer() {
    static const com::ServerDescription server{"Ux",
                                               &LIBID_UXLib,
                                               "Ux 1.0 Type Library",
                                               kClasses,
                                               &UxModule::Get(),
                                               &com::MakeClassFactory<UxModule>,
                                               kMapToolboxBitmap};
    return server;
}

}  // namespace ux

// Stands outside namespace ux, hence the qualified name. It is given the function and not its
// result, so the macro's code can ask for the description when it needs it.
COM_DEFINE_SERVER_EXPORTS(ux::UxServer)
