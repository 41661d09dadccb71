// Both machining entities in a project file: stored by ProgID in the project's stream, read back
// by an independent compound-file reader, and saved again byte for byte after reopening.
#include <fstream>

#include "core/Ux.h"
#include "tests/commands/machining/MachiningFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace kestrix_test {
namespace {

using MachiningProject = MachiningTest;

void Save(IZvApplication* app, const std::filesystem::path& file) {
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app->WriteFile(com::Bstr::FromUtf8(file.string()).Get(), nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
}

TEST_F(MachiningProject, BothEntitiesAreStoredByProgIdAndSavedAgainUnchanged) {
    testing_support::TempFolder folder;
    const auto first = folder.path() / "machining.uxp";
    {
        const auto app = Make<IZvApplication>(CLSID_ZvApplication);
        com::ComPtr<IUxMap> map;
        app->GetMap(map.Put());
        com::ComPtr<IUxDbObjectTable> shapes;
        map->get_ShapeTable(shapes.Put());
        const auto engrave = EngraveOn(Square(0, 0, 10), {{5, -2}, {5, 0}, {10, 0}});
        engrave->put_ImportPoint(Point({5, -2}).Get());
        const auto gcode = GCode();
        const auto arc = ge::CircArc3d(ge::Point3d(1, 2, 3), ge::Vector3d(0, 0, 1), 4);
        gcode->Add(&arc, VARIANT_TRUE);
        LONG id = -1;
        ASSERT_EQ(shapes->Add(static_cast<IUxDbEntity*>(engrave.Get()), &id), S_OK);
        ASSERT_EQ(shapes->Add(static_cast<IUxDbEntity*>(gcode.Get()), &id), S_OK);
        Save(app.Get(), first);
        VARIANT_BOOL done = VARIANT_FALSE;
        app->ExitInstance(&done);
    }
    // The project stores its own path, so the reopened one is saved again under the same name; the
    // container's time stamps change, the project's stream must not.
    const auto before = folder.path() / "before.uxp";
    std::filesystem::copy_file(first, before);
    {
        const auto app = Make<IZvApplication>(CLSID_ZvApplication);
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(app->ReadFile(com::Bstr::FromUtf8(first.string()).Get(), nullptr, 1000, &done), S_OK);
        ASSERT_EQ(done, VARIANT_TRUE);
        Save(app.Get(), first);
        app->ExitInstance(&done);
    }
    const auto script = folder.path() / "progids.py";
    std::ofstream(script) << "import olefile, sys\n"
                             "data = olefile.OleFileIO(sys.argv[1]).openstream('UX').read()\n"
                             "again = olefile.OleFileIO(sys.argv[2]).openstream('UX').read()\n"
                             "for name in ('Kestrix.UxDbMachineEngrave.1', 'Kestrix.UxDbGCode.1'):\n"
                             "    print(name, name.encode('utf-16-le') in data)\n"
                             "print('saved again unchanged', data == again)\n";
    const auto found =
        testing_support::RunCommand("/usr/bin/python3 " + testing_support::Quoted(script) + " " +
                                    testing_support::Quoted(before) + " " + testing_support::Quoted(first));
    EXPECT_EQ(found.value_or("python3-olefile missing"),
              "Kestrix.UxDbMachineEngrave.1 True\nKestrix.UxDbGCode.1 True\nsaved again unchanged True\n");
}

}  // namespace
}  // namespace kestrix_test
