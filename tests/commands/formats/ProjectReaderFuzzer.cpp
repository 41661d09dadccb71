// libFuzzer entry for the project reader of the export and the import: the input is the bytes of
// the project stream ("UX"), put into a sound compound file and read through the factory's "uxp"
// row. A file the core cannot read must raise its error, never crash or give items.
#include <QApplication>

#include "commands/formats/FileFormatFactory.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "tests/core/FuzzSamples.h"
#include "tests/core/ProjectStreams.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

// A project holding the sample entities on a feature layer and on a system layer.
std::vector<Bytes> MakeSeeds() {
    auto app = com::CreateInstance<IZvApplication>(CLSID_ZvApplication);
    if (!app) Fault("the application object cannot be made");
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ILayerObjectTable> layers;
    map->get_ShapeTable(shapes.Put());
    map->get_LayerTable(layers.Put());
    std::vector<com::ComPtr<IUxLayer>> added;
    for (const auto& [code, type] : {std::pair{10, UxFeatureLayer}, std::pair{-100, UxSystemLayer}}) {
        auto layer = fuzz_samples::New<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerType(type);
        layers->Add(layer.Get());
        added.push_back(layer);
    }
    auto entities = fuzz_samples::Entities();
    for (std::size_t i = 0; i < entities.size(); ++i) {
        UXDBTYPE type{};
        if (FAILED(entities[i]->get_type(&type))) continue;
        entities[i]->put_Layer(added[i % 2].Get());
        LONG id = -1;
        shapes->Add(entities[i].Get(), &id);
    }
    const auto file = fuzz_support::UniqueFile(".uxp");
    VARIANT_BOOL done = VARIANT_FALSE;
    app->WriteFile(com::Bstr::FromUtf8(file.string()), nullptr, 1000, &done);
    app->ExitInstance(&done);
    return {fuzz_samples::ProjectStreamOf(file)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QApplication application(qtArgc, qtArgv);
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    ui::ModalScript::Instance().Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto file = fuzz_support::UniqueFile(".uxp");
    fuzz_samples::WriteProjectStream(file, Bytes(data, data + size));
    kestrix::FileFormatFactory factory;
    kestrix::ImportData summary;
    kestrix::GeoEntityList items;
    try {
        if (factory.CreateHandler(file.string())) {
            factory.ReadInfo(&summary);
            factory.Import(&summary, &items);
            if (summary.itemCount != static_cast<int32_t>(items.size())) Fault("the count is wrong");
        }
    } catch (const com::ComError& error) {
        if (!items.empty()) Fault("an unreadable project gave items");
        if (error.Description().empty()) Fault("an error without a description");
    }
    kestrix::FreeGeoEntityList(items);
    factory.Release();
    return 0;
}
