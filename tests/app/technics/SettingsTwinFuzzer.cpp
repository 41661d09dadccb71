// libFuzzer entry: the input is the settings twin of a work (WORK.ini) as the laser data side reads
// it: bound to the work (the array, layer order and change level of its keys), the output data
// file beside it replayed copy by copy through its split blocks and layer filters on a counting
// display, and its work time estimated. The output data file is the replay fixture of the
// simulation's tests, so every read of the twin meets lists of several blocks and layers.
//
// A twin binds to a work of at least one copy; a replay of a readable file, with nobody asking it
// to stop, replays every copy and gives every window context back; the estimate is never negative.
#include <QApplication>

#include <filesystem>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/technics/LaserDataApp.h"
#include "core/Ux.h"
#include "platform/com/Object.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Fault;

// The replay draws every piece of every copy; a twin of more copies than this is bound and
// estimated, not replayed, so that one input takes milliseconds.
constexpr std::size_t kMostCopiesReplayed = 16;

// A work of no layers of its own: what is replayed is the output data file.
class EmptyWork : public technics::WorkSource {
public:
    bool Open(const std::string&, IZvApplication*, int32_t) override { return true; }
    int ReadInfo(kestrix::ImportData&) override { return 1; }
    int ReadItems(int32_t, kestrix::GeoEntityList&) override { return 1; }
};

// Counts what is drawn and checks that it is drawn on a lent window context.
class CountingDisplay : public com::Object<com::NoModule, IDisplay> {
public:
    HRESULT DrawLine(IUxGeLineSeg2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Drawn(); }
    HRESULT DrawPoint(IUxGePoint2d*, IUxSymbol*, IExternAttrib*, double, double) override { return Drawn(); }
    HRESULT GetWndDC(OLE_HANDLE* ndc) override {
        ++lent_;
        *ndc = kWindowContext;
        return S_OK;
    }
    HRESULT ReleaseWndDC(OLE_HANDLE ndc) override {
        if (ndc != kWindowContext) Fault("a window context that was not lent came back");
        --lent_;
        return S_OK;
    }
    HRESULT get_hdc(OLE_HANDLE* pVal) override {
        *pVal = hdc_;
        return S_OK;
    }
    HRESULT put_hdc(OLE_HANDLE newVal) override {
        hdc_ = newVal;
        return S_OK;
    }
    bool Settled() const { return lent_ == 0 && hdc_ == 0; }

    HRESULT get_DisplayTransform(IDisplayTransformation**) override { return E_NOTIMPL; }
    HRESULT get_hWnd(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hWnd(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT StartDrawing(OLE_HANDLE, IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT FinishDrawing(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT DrawPolyline(IUxGePolyline2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawBound(IUxGeBound2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT Draw(IUxGeEntity2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawCircle(IUxGeCircArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT IsInnerRect(IUxGeBound2d*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DrawEllipArc(IUxGeEllipArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d*, IUxSymbol*, IExternAttrib*, double, double) override {
        return E_NOTIMPL;
    }
    HRESULT DrawBezier(IUxGeBezier*, IUxSymbol*, IExternAttrib*, double, double) override { return E_NOTIMPL; }
    HRESULT DrawPolygon(ISet*, IUxSymbol*, double, double) override { return E_NOTIMPL; }
    HRESULT GetDisableSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT GetSimpleArraySymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT GetAnchorSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) override { return E_NOTIMPL; }

private:
    static constexpr OLE_HANDLE kWindowContext = 0x5150;

    HRESULT Drawn() {
        if (hdc_ != kWindowContext) Fault("drawn outside a lent window context");
        return S_OK;
    }

    OLE_HANDLE hdc_ = 0;
    int lent_ = 0;
};

// Twins as the data side writes them: the keys of a bound work, split blocks, layers switched
// off, an array of copies; and one of a work never bound.
std::vector<fuzz_support::Bytes> Seeds() {
    const std::string data =
        "[Technics_Laser_Data]\r\nModifyTechCFG=0\r\nLayersNumber=3\r\nLayerColor_0=1\r\n"
        "LayerColor_1=2\r\nLayerColor_2=3\r\n";
    const std::string work =
        "ExportRows=1\r\nExportColumns=1\r\nExportRowSpace=0.00000\r\nExportColumnSpace=0.00000\r\n"
        "ExportRowCW=0.00000\r\nExportColumnCW=0.00000\r\nLogicOrgPositionX=0.00000\r\n"
        "LogicOrgPositionY=0.00000\r\nMinX=0.00000\r\nMaxX=110.00000\r\nMinY=0.00000\r\n"
        "MaxY=310.00000\r\n";
    return {fuzz_support::BytesOf(data + work),
            fuzz_support::BytesOf(data + work +
                                  "SPLITBLOCK_NUMBER=3\r\nSPLITBLOCK_NUMBER_0=0.00000\r\n"
                                  "SPLITBLOCK_NUMBER_1=50.00000\r\nSPLITBLOCK_NUMBER_2=100.00000\r\n"
                                  "[TechnicsLayers_2]\r\nTechnicsNeedOutput=0\r\n"),
            fuzz_support::BytesOf("[Technics_Laser_Data]\r\nExportRows=2\r\nExportColumns=3\r\nExportRowSpace=5.5\r\n"
                                  "ExportColumnSpace=-2\r\nExportRowCW=1\r\nExportColumnCW=1\r\nMaxX=10\r\nMaxY=10\r\n"
                                  "SPLITBLOCK_NUMBER=2\r\nSPLITBLOCK_NUMBER_1=1e5\r\n"),
            fuzz_support::BytesOf("[TechnicsLayers_1]\r\nTechnicsNeedOutput=1\r\n[TechnicsLayers_3]\r\n"
                                  "TechnicsNeedOutput=0\r\n")};
}

struct Setting {
    std::filesystem::path work;
    std::filesystem::path twin;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<shell::ResourceManager> resources;
};

// Never destroyed: at exit the objects it holds would outlive what they lean on (the application,
// the card registry).
Setting& TheSetting() {
    static Setting* const setting = new Setting;
    return *setting;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    fuzz_support::UsePrivateDataFolder();
    // The replay lets the window work between steps; the estimate shows its box (answered at once).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    Setting& setting = TheSetting();
    setting.application = std::make_unique<QApplication>(qtArgc, qtArgv);
    setting.resources = orvane::MakeProgramResourceManager();
    setting.resources->Init(shell::kProgramModuleWord);
    g_ResourceManager = setting.resources.get();
    // No pause between the replay's steps.
    orvane::WriteProfileString("Laser", "AutoSimulateSpeed", "0");
    setting.work = fuzz_support::Folder() / "WORK.MAP";
    setting.twin = orvane::WorkNameWithExtension(setting.work.string(), orvane::kSettingsFileExtension);
    std::filesystem::copy_file(REPLAY_FIXTURE,
                               orvane::WorkNameWithExtension(setting.work.string(), orvane::kOutputFileExtension));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Setting& setting = TheSetting();
    ui::ModalScript::Instance().Start();
    technics::LaserDataApp app(std::make_unique<EmptyWork>());
    app.Init();
    fuzz_support::WriteFile(setting.twin, std::span<const std::uint8_t>(data, size));
    if (app.SetWork(setting.work.string()) != 1) Fault("a twin could not be bound");
    if (app.arrayOffsets.empty()) Fault("a work of no copies");
    if (app.arrayOffsets.size() <= kMostCopiesReplayed) {
        const auto display = com::MakeObject<CountingDisplay>();
        if (app.RunSimulation(display.Get()) != 1) Fault("a replay that nobody stopped did not end");
        if (!display->Settled()) Fault("a window context was kept");
    }
    if (app.EstimateWorkTime() < 0) Fault("a negative work time");
    // Not Exit: it would keep this twin's array in the program's settings for the next input.
    ui::ModalScript::Instance().Stop();
    return 0;
}
