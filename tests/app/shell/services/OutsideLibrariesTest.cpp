// The stand-alone controller's library bound over its simulated copy in the program's folder:
// every forwarder passes its arguments on (paths as text, the file name in a terminated buffer);
// libraries that lack their init entry, are not named by an absolute path, or that others could
// replace (the file or its folder writable by all) are refused with the load message. The
// simulated libraries export plain names only.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/Kmx50LsDriver.h"
#include "app/shell/services/TrustedLibrary.h"
#include "platform/drivers/kmx40ra.h"
#include "platform/win/DataFolder.h"
#include "tests/app/shell/services/SimulatedKmx50.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace {

namespace fs = std::filesystem;

using OutsideLibraryTest = technics_test::TechnicsTest;

// The link's progress window needs the application object.
[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

fs::path ProgramLibrary(const char* name) { return win::ProgramFolder() / name; }
// VariantLibrary("partial", "libkmx40ra.so") gives variants/partial/libkmx40ra.so under the
// program's folder; the file keeps its usual name, so only the folder tells a variant from the
// full library.
fs::path VariantLibrary(const char* variant, const char* name) {
    return win::ProgramFolder() / "variants" / variant / name;
}

using shell_test::SimulatedKmx50;

TEST_F(OutsideLibraryTest, TheStandAloneLibraryOfTheProgramFolderGetsEveryCallUnchanged) {
    orvane::Kmx50LsDriver driver;
    // Binding has to come before SimulatedKmx50: its dlopen uses RTLD_NOLOAD, which yields a
    // handle only for a library already in the process and null otherwise.
    ASSERT_EQ(driver.Bind(), 0);
    ASSERT_TRUE(driver.IsBound());
    SimulatedKmx50 library;
    ASSERT_NE(library.handle, nullptr);
    // The 7 set here is the count that GetFileNum must hand back through its second argument.
    library.SetAnswer("file_count", 7);
    library.SetAnswer("Kmx50_open_link", 0);

    EXPECT_EQ(driver.OnComm(0), 0);
    EXPECT_EQ(driver.OpenLink(3, 115200), 0);
    EXPECT_EQ(driver.InitBoard(), 0);
    EXPECT_EQ(driver.CompileWorkFile("/work/a b.txt"), 0);
    EXPECT_EQ(driver.DownloadWorkFile("/work/a b.txt"), 0);
    int32_t first = -1, count = -1;
    EXPECT_EQ(driver.GetFileNum(&first, &count), 0);
    EXPECT_EQ(count, 7);
    int32_t size = 0;
    std::string name;
    EXPECT_EQ(driver.OpenFile(2, &size, &name), 0);
    EXPECT_EQ(size, 200);
    EXPECT_EQ(name, "WORK2");
    EXPECT_EQ(driver.ControlFunc(4), 0);
    EXPECT_EQ(driver.DelFile(3), 0);
    EXPECT_EQ(driver.DelAllFile(), 0);
    EXPECT_EQ(driver.CloseLink(1), 0);
    // The whole log is compared, so nothing that Bind might log may appear in it. Output arguments
    // leave no trace: GetFileNum logs empty brackets and OpenFile only the index 2.
    const std::vector<std::string> expected{"Kmx50_on_comm(0)",
                                            "Kmx50_open_link(3,115200)",
                                            "Kmx50_init_board()",
                                            "Kmx50_compile_work_file(/work/a b.txt)",
                                            "Kmx50_download_work_file(/work/a b.txt)",
                                            "Kmx50_get_file_num()",
                                            "Kmx50_open_file(2)",
                                            "Kmx50_control_func(4)",
                                            "Kmx50_del_file(3)",
                                            "Kmx50_del_all_file()",
                                            "Kmx50_close_link(1)"};
    EXPECT_EQ(library.Log(), expected);

    // A name that fills the whole buffer comes back terminated, one byte shorter.
    library.SetAnswer("name_length", 300);
    EXPECT_EQ(driver.OpenFile(1, &size, &name), 0);
    // 255 characters and the terminator make 256 bytes, so the simulated name of 300 is cut.
    EXPECT_EQ(name, std::string(255, 'N'));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(OutsideLibraryTest, TheStandAloneLinkOpensOnlyWhenAskedAndARefusedLinkNamesItsPort) {
    // OpenKmx50Link takes no driver argument, so the global driver is bound here, and unbound at
    // the end so that the next test starts without it.
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    SimulatedKmx50 library;
    ASSERT_NE(library.handle, nullptr);
    // This setting supplies the port: the 3 turns up again in the logged open call and in the
    // message.
    orvane::WriteProfileString("ApplicationSetting", "Kmx50PortNumber", "3");
    // The log is read once into a local because each Log() call returns a new vector, and both
    // iterators must come from the same one.
    const auto calledSince = [&](std::size_t from) {
        const auto log = library.Log();
        return std::vector<std::string>(log.begin() + static_cast<long>(from), log.end());
    };
    std::size_t before = library.Log().size();
    // The link functions answer 1 for success and 0 for failure, unlike the driver, where 0 is
    // success and -1 failure. Not asking for the link counts as success and reaches no entry.
    EXPECT_EQ(orvane::OpenKmx50Link(0), 1);
    EXPECT_TRUE(calledSince(before).empty());

    library.SetAnswer("Kmx50_open_link", -1);
    before = library.Log().size();
    EXPECT_EQ(orvane::OpenKmx50Link(1), 0);
    // After the refused open nothing more is called: the log ends at Kmx50_open_link, with no
    // Kmx50_init_board behind it.
    EXPECT_EQ(calledSince(before), (std::vector<std::string>{"Kmx50_on_comm(0)", "Kmx50_open_link(3,115200)"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Open motion card error ! (port 3)"}));
    g_Kmx50LsDriver.Unbind();
}

TEST_F(OutsideLibraryTest, ControlCodesGoToTheControllerOnlyOverTheLinkAndAlone) {
    ASSERT_EQ(g_Kmx50LsDriver.Bind(), 0);
    SimulatedKmx50 library;
    ASSERT_NE(library.handle, nullptr);
    const std::size_t before = library.Log().size();
    // With the link flag 0 the code 1 is dropped yet the answer is still 1, so the log below holds
    // only 5 and 16. The 2.5 given with code 16 does not reach the library either.
    EXPECT_EQ(orvane::Kmx50LinkControl(0, 1), 1);
    EXPECT_EQ(orvane::Kmx50LinkControl(1, 5), 1);
    EXPECT_EQ(orvane::Kmx50LinkControl(1, 16, 2.5), 1);
    const auto log = library.Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(before), log.end()),
              (std::vector<std::string>{"Kmx50_control_func(5)", "Kmx50_control_func(16)"}));
    g_Kmx50LsDriver.Unbind();
}

TEST_F(OutsideLibraryTest, RefusedLibrariesLeaveEveryForwarderAnsweringMinusOne) {
    testing_support::TempFolder place;
    struct Case {
        const char* name;
        fs::path library;
        fs::perms filePerms;  // of the copy in `place`, when the library is copied there
        fs::perms folderPerms;
        bool binds;
    };
    // The copy sits in a subfolder so that a row can change the folder's permissions without
    // touching the temporary folder itself.
    const fs::path copy = place / "lib" / "libkmx50ls.so";
    // The first row is the control: the same copy binds with 0755 on file and folder, so the
    // refusals of the other copies come from the permissions alone. 0666 and 0777 both carry the
    // write bit for others (2), which 0755 lacks.
    const Case cases[] = {
        {"a copy only its owner can change", copy, fs::perms(0755), fs::perms(0755), true},
        {"without Kmx50_init_board", VariantLibrary("without_init", "libkmx50ls.so"), fs::perms::none, fs::perms::none,
         false},
        {"a file anybody can write", copy, fs::perms(0666), fs::perms(0755), false},
        {"in a folder anybody can write", copy, fs::perms(0755), fs::perms(0777), false},
        {"a relative path", fs::path("libkmx50ls.so"), fs::perms::none, fs::perms::none, false},
        {"no file", place / "none" / "libkmx50ls.so", fs::perms::none, fs::perms::none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Five rows are refused and each expects exactly one message, so the message record has to
        // start afresh for every row.
        ui::ModalScript::Instance().Start();
        if (c.library == copy) {
            // copy_file without an overwrite option throws when the target exists, so the previous
            // row's copy goes first, and its permissions with it.
            fs::remove_all(copy.parent_path());
            fs::create_directories(copy.parent_path());
            fs::copy_file(ProgramLibrary("libkmx50ls.so"), copy);
            // Permissions are set explicitly because a new folder's mode depends on the process's
            // umask and the copied file takes over the source's mode.
            fs::permissions(copy, c.filePerms);
            fs::permissions(copy.parent_path(), c.folderPerms);
        }
        orvane::Kmx50LsDriver driver;
        EXPECT_EQ(driver.Bind(c.library), c.binds ? 0 : -1);
        EXPECT_EQ(driver.IsBound(), c.binds);
        EXPECT_EQ(Messages().size(), c.binds ? 0u : 1u);
        if (!c.binds) {
            int32_t first = 0, count = 0, size = 0;
            std::string name;
            EXPECT_EQ(driver.InitBoard(), -1);
            EXPECT_EQ(driver.OpenLink(1, 115200), -1);
            EXPECT_EQ(driver.GetFileNum(&first, &count), -1);
            EXPECT_EQ(driver.OpenFile(1, &size, &name), -1);
            EXPECT_EQ(driver.CompileWorkFile("x"), -1);
        }
        // This overload throws when the path does not exist. Rows that copy nothing rely on an
        // earlier row having made the folder, so a copying row must stay first in the table.
        fs::permissions(copy.parent_path(), fs::perms(0755), fs::perm_options::replace);
    }
}

// The names nm -D lists as defined by the library.
std::set<std::string> ExportedNames(const fs::path& library) {
    std::set<std::string> names;
    // The single quotes keep a path with blanks together as one argument of the shell command.
    const std::string command = "nm -D --defined-only '" + library.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // A failed start gives an empty set, as does an nm that prints nothing; the caller must check
    // for that.
    if (!pipe) return names;
    std::array<char, 512> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe)) {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The name follows the last blank: "0000000000001139 T Kmx50_init_board" gives
        // "Kmx50_init_board". Without a blank, rfind returns npos, npos + 1 wraps to 0 and the
        // whole line is kept.
        names.insert(text.substr(text.rfind(' ') + 1));
    }
    pclose(pipe);
    return names;
}

TEST(SimulatedLibraryExportTest, NmListsThePlainNamesOfEveryEntry) {
    // The macro list turns each entry of the header into its name as text, so this list follows
    // the header by itself.
    const std::vector<std::string> ra = {
#define KMX40RA_NAME(name) #name,
        KMX40RA_ENTRIES(KMX40RA_NAME)
#undef KMX40RA_NAME
    };
    // This list is kept by hand, so a new entry of the library has to be added here too.
    const std::vector<std::string> kmx50 = {
        "Kmx50_init_board",        "Kmx50_on_comm",      "Kmx50_open_link",          "Kmx50_close_link",
        "Kmx50_compile_work_file", "Kmx50_del_all_file", "Kmx50_download_work_file", "Kmx50_get_file_num",
        "Kmx50_open_file",         "Kmx50_control_func", "Kmx50_del_file",           "Kmx50_get_identity"};
    struct Case {
        fs::path library;
        const std::vector<std::string>* names;
        // Entries the variant must not export; a name listed here fails the test if it does
        // appear.
        std::set<std::string> missing;
    };
    const Case cases[] = {
        {ProgramLibrary("libkmx40ra.so"), &ra, {}},
        {VariantLibrary("without_init", "libkmx40ra.so"), &ra, {"ra_init_board"}},
        {VariantLibrary("partial", "libkmx40ra.so"), &ra, {"ra_change_speed_ontime", "ra_get_output"}},
        {ProgramLibrary("libkmx50ls.so"), &kmx50, {}},
        {VariantLibrary("without_init", "libkmx50ls.so"), &kmx50, {"Kmx50_init_board"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library.string());
        const auto exported = ExportedNames(c.library);
        ASSERT_FALSE(exported.empty());
        // The check runs from the list to the library only, so further exports such as the
        // Kmx50_sim_ helpers are allowed.
        for (const auto& name : *c.names) EXPECT_EQ(exported.count(name), c.missing.count(name) ? 0u : 1u) << name;
        // nm writes a versioned symbol as name@version or name@@version, so an '@' shows that the
        // name is not plain.
        for (const auto& name : exported) EXPECT_EQ(name.find('@'), std::string::npos) << name;
    }
}

}  // namespace
