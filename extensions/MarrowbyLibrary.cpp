// The object-extension library Marrowby as a component library: its application object, which
// starts and ends the library's module, and the exports built from its class table.
#include "extensions/attribbar/UxAttribEditManager.h"
#include "extensions/barcode/BarcodeEntity.h"
#include "extensions/barcode/CreateBarCodeCmd.h"
#include "extensions/marktext/CreateMarkTextCmd.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/MarrowbyClasses.h"
#include "extensions/text/MarrowbyModule.h"

namespace marrowby {

namespace {

// The classes built so far; the issues that build a class join its creator here.
constexpr BuiltClass kBuiltClasses[] = {
    {&CLSID_UxDbMarkText, &CreateUxDbMarkText},
    {&CLSID_CreateMarkTextCmd, &CreateCreateMarkTextCmd},
    {&CLSID_CreateBarCodeCmd, &CreateCreateBarCodeCmd},
    {&CLSID_UxDbBarCode, &CreateUxDbBarCode},
    {&CLSID_Create2DBarCodeCmd, &CreateCreate2DBarCodeCmd},
    {&CLSID_UxDb2DBarCode, &CreateUxDb2DBarCode},
    {&CLSID_UxAttribEditManager, &attribbar::CreateUxAttribEditManager},
};

const com::ServerDescription& MarrowbyServer() {
    static const std::vector<com::ClassEntry> entries = MakeClassEntries(kBuiltClasses);
    static const com::ServerDescription server{
        "Marrowby", &LIBID_MARROWBYLib,     "Marrowby 1.0 Type Library",
        entries,    &MarrowbyModule::Get(), &com::MakeClassFactory<MarrowbyModule>,
        0};
    return server;
}

// The library's only application object: constructed when the library is loaded into a process,
// destroyed when it is unloaded.
class CExtensionApp {
public:
    CExtensionApp() { StartLibrary(); }
    ~CExtensionApp() { EndLibrary(); }
    CExtensionApp(const CExtensionApp&) = delete;
    CExtensionApp& operator=(const CExtensionApp&) = delete;
};

const CExtensionApp theApp;

}  // namespace

}  // namespace marrowby

COM_DEFINE_SERVER_EXPORTS(marrowby::MarrowbyServer)
