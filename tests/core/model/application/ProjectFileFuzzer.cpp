// libFuzzer entry for the project reader: the input is the bytes of the project stream ("UX"),
// put into a sound compound file by the storage writer and read by an application object's
// ReadFile, as a project is opened. The application holds a sample project before every input:
// a file that fails to read must leave it exactly as it was, and a file that reads must save to a
// file that reads back and saves the same bytes again.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/interfaces/DocumentInternals.h"
#include "platform/com/ErrorInfo.h"
#include "tests/core/FuzzSamples.h"
#include "tests/core/ProjectStreams.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

bool Read(IZvApplication* app, const std::filesystem::path& file) {
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(app->ReadFile(com::Bstr::FromUtf8(file.string()), nullptr, 1000, &done))) Fault("ReadFile failed");
    com::TakeErrorDescription();
    return done == VARIANT_TRUE;
}

// The project stream of what the application saves now.
Bytes Saved(IZvApplication* app) {
    static const std::filesystem::path file = fuzz_support::UniqueFile(".uxp");
    VARIANT_BOOL done = VARIANT_FALSE;
    if (FAILED(app->WriteFile(com::Bstr::FromUtf8(file.string()), nullptr, 1000, &done)) || !done)
        Fault("the application cannot save its project: " + com::TakeErrorDescription());
    return fuzz_samples::ProjectStreamOf(file);
}

// What a failed read must not change: the map's and the work table's records and the visible
// bounds, taken in memory (saving a file for each input would cost more than reading it).
Bytes State(IZvApplication* app) {
    auto stream = com::CreateMemoryStream();
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    const auto owner = com::ComPtr<IZvApplication>(app).As<IUxMapOwner>();
    com::ComPtr<IBackGround> background;
    com::ComPtr<IDisplayTransformation> transformation;
    if (owner) owner->GetBackGround(background.Put());
    if (owner) owner->GetDisplayTransformation(transformation.Put());
    const auto mapRecord = map.As<IPersistObject>();
    const auto backgroundRecord = background.As<IPersistObject>();
    if (!mapRecord || !backgroundRecord || !transformation) Fault("the application's parts cannot be reached");
    if (FAILED(mapRecord->Write(stream.Get())) || FAILED(backgroundRecord->Write(stream.Get())))
        Fault("the application's document cannot be written");
    double bounds[4] = {};
    transformation->GetVisibleBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    stream->Write(bounds, sizeof bounds, nullptr);
    return com::ReadAllBytes(stream.Get());
}

// The application's map filled with layers and entities of every kind, a group among them.
void FillSampleProject(IZvApplication* app) {
    com::ComPtr<IUxMap> map;
    app->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ILayerObjectTable> layers;
    map->get_ShapeTable(shapes.Put());
    map->get_LayerTable(layers.Put());
    std::vector<com::ComPtr<IUxLayer>> added;
    for (const LONG code : {1, 7, 12}) {
        auto layer = fuzz_samples::New<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerName(com::Bstr(code == 7 ? u"Cut" : u"Mark"));
        layers->Add(layer.Get());
        added.push_back(layer);
    }
    map->put_CurrentLayer(added[1].Get());
    std::vector<LONG> ids;
    auto entities = fuzz_samples::Entities();
    // The barcode placeholder has no type and is never stored in a map.
    std::erase_if(entities, [](const auto& entity) {
        UXDBTYPE type{};
        return FAILED(entity->get_type(&type));
    });
    for (std::size_t i = 0; i < entities.size(); ++i) {
        entities[i]->put_Layer(i % 4 == 3 ? nullptr : added[i % 3].Get());
        LONG id = -1;
        shapes->Add(entities[i].Get(), &id);
        ids.push_back(id);
    }
    if (auto group = fuzz_samples::New<IUxDbGroup>(CLSID_UxDbGroup)) {
        group->SetRefMap(map.Get());
        group->Add(ids.front());
        group->Add(ids.back());
        LONG id = -1;
        shapes->Add(group.As<IUxDbEntity>().Get(), &id);
    }
}

com::ComPtr<IZvApplication> NewApplication() {
    auto app = com::CreateInstance<IZvApplication>(CLSID_ZvApplication);
    if (!app) Fault("the application object cannot be made");
    return app;
}

void Exit(IZvApplication* app) {
    VARIANT_BOOL done = VARIANT_FALSE;
    app->ExitInstance(&done);
}

std::vector<Bytes> MakeSeeds() {
    std::vector<Bytes> seeds;
    auto app = NewApplication();
    seeds.push_back(Saved(app.Get()));
    FillSampleProject(app.Get());
    seeds.push_back(Saved(app.Get()));
    Exit(app.Get());
    return seeds;
}

// The application every input is read into, holding the sample project, and that project's file.
struct Session {
    com::ComPtr<IZvApplication> app = NewApplication();
    std::filesystem::path sample = fuzz_support::UniqueFile(".uxp");
    std::filesystem::path input = fuzz_support::UniqueFile(".uxp");
    std::filesystem::path resaved = fuzz_support::UniqueFile(".uxp");
    Bytes sampleState;

    Session() {
        FillSampleProject(app.Get());
        fuzz_samples::WriteProjectStream(sample, Saved(app.Get()));
        if (!Read(app.Get(), sample)) Fault("the sample project does not read");
        sampleState = State(app.Get());
    }
};

Session& TheSession() {
    static Session session;
    return session;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Session& session = TheSession();
    IZvApplication* app = session.app.Get();
    fuzz_samples::WriteProjectStream(session.input, Bytes(data, data + size));
    if (!Read(app, session.input)) {
        if (State(app) != session.sampleState) Fault("a project that fails to read changed the document");
        return 0;
    }
    const Bytes first = Saved(app);
    fuzz_samples::WriteProjectStream(session.resaved, first);
    if (!Read(app, session.resaved)) Fault("a project saved after reading does not read");
    if (Saved(app) != first) Fault("a project read back saves other bytes");
    if (!Read(app, session.sample) || State(app) != session.sampleState) Fault("the sample project reads otherwise");
    return 0;
}
