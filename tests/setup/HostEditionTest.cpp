// The host editions on fake host layouts: registry keys in the test's registry store and host
// folders in its own folder.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "setup/AcadInstaller.h"
#include "setup/CChooseEditionDlg.h"
#include "setup/CSetupDlg.h"
#include "setup/CorelInstaller.h"
#include "tests/setup/SetupTestSupport.h"
#include "tests/support/RunCommand.h"

namespace {

using namespace setup_test;
using setup::CSetupDlg;
using win::RegistryRoot;

// A test lays out the host's registry keys and folders, queues the answers for the dialogs to
// come, and then runs InstallEdition. Afterwards it compares AskedNumbers and the files that were
// copied.
class HostEditionTest : public SetupFixture {
protected:
    // "Setup" of the main dialog with the edition chosen.
    void InstallEdition(int edition) {
        StartSession();
        CSetupDlg dialog;
        dialog.Create();
        qobject_cast<QComboBox*>(dialog.GetDlgItem(CSetupDlg::kEditionList))->setCurrentIndex(edition);
        // The path is typed after the edition is chosen, so it is what the edit holds at the
        // click. It ends in "/", which must not reach the recorded path.
        qobject_cast<QLineEdit*>(dialog.GetDlgItem(CSetupDlg::kPathEdit))
            ->setText(QString::fromStdString(install_.string() + "/"));
        // click() emits its signal before it returns, so the install runs inside this call and the
        // answers to its dialogs must be queued beforehand.
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CSetupDlg::kSetupButton))->click();
    }

    // The choice list answered: the row chosen and Ok, or Cancel (row -1).
    static void AnswerChoice(int row, std::vector<QString>* offered = nullptr) {
        // Only queues the answer; the lambda runs when the dialog opens. The vector behind
        // "offered" therefore has to live until InstallEdition has returned.
        ui::ModalScript::Instance().Answer(IDOK, [row, offered](QDialog& dialog) {
            // The cast is unchecked, so the answer must be queued at the place where the choice
            // list is the next dialog.
            auto& choice = static_cast<setup::CChooseEditionDlg&>(dialog);
            auto* list = qobject_cast<QListWidget*>(choice.GetDlgItem(setup::CChooseEditionDlg::kEditionList));
            if (offered)
                for (int i = 0; i < list->count(); ++i) offered->push_back(list->item(i)->text());
            // Cancel is pressed with row 0 selected, so a selected row alone must not count as a
            // choice.
            list->setCurrentRow(std::max(row, 0));
            const int button = row < 0 ? setup::CChooseEditionDlg::kCancelButton : setup::CChooseEditionDlg::kOkButton;
            qobject_cast<QAbstractButton*>(choice.GetDlgItem(button))->click();
        });
    }

    // Registers one product under its release. Without a folder the AcadLocation is empty and the
    // returned path does not exist. A second call with the same release would overwrite the first
    // product, since the last part of the key is fixed.
    fs::path AddAcadProduct(const std::string& release, const std::string& name, bool withFolder = true) {
        const fs::path folder = root_ / ("acad " + name);
        if (withFolder) fs::create_directories(folder);
        const std::string key = "SOFTWARE\\Autodesk\\AutoCAD\\" + release + "\\ACAD-1:409";
        win::RegSetString(RegistryRoot::LocalMachine, key, "ProductName", name);
        win::RegSetString(RegistryRoot::LocalMachine, key, "AcadLocation", withFolder ? folder.string() : "");
        return folder;
    }

    void WriteAcadMedia() {
        // Each file holds its own name, so the text of an installed copy tells which media file it
        // came from.
        for (const char* file : {"Quorlin.arx", "acad.rx", "Quorlin_04.arx", "acad_04.rx"})
            WriteFile(media_ / file, file);
    }
};

TEST(AcadCodeTest, TheFirstKnownYearFromPositionTwoGivesTheCode) {
    struct Case {
        const char* name;
        int32_t code;
    };
    // "First" means first in the order of known years, not in the text: "AutoCAD 2004 upgrade from
    // 2002" gives 2, the code of 2002. A year at the very start is not seen, and an unknown one,
    // such as 2009, gives 0.
    for (const Case& c :
         {Case{"AUTOCAD 2004", 3}, Case{"AutoCAD 2000i", 1}, Case{"2004 AutoCAD", 0},
          Case{"AutoCAD 2004 upgrade from 2002", 2}, Case{"", 0}, Case{"AutoCAD 2008", 8}, Case{"AutoCAD 2009", 0}})
        EXPECT_EQ(setup::AcadCodeFromProductName(c.name), c.code) << c.name;
}

TEST(CorelCodeTest, TheFirstKnownVersionFromPositionTwoGivesTheCode) {
    struct Case {
        const char* path;
        int32_t code;  // -1: unsupported
    };
    // Versions 11 to 14 are accepted, 10 and 15 are not. "14.0" alone is refused too, because its
    // version stands at the very start, before the search begins.
    for (const Case& c : {Case{"SOFTWARE\\Corel\\CorelDRAW\\11.0", 0}, Case{"SOFTWARE\\Corel\\CorelDRAW\\13.0", 2},
                          Case{"SOFTWARE\\Corel\\CorelDRAW\\14.0", 3}, Case{"SOFTWARE\\Corel\\CorelDRAW\\10.0", -1},
                          Case{"SOFTWARE\\Corel\\CorelDRAW\\15.0", -1}, Case{"14.0", -1}, Case{"", -1}}) {
        // 0 is a valid code, for version 11, so success is told by the return value and the code
        // is compared only then.
        int32_t code = -1;
        const bool supported = setup::CorelCodeFromKeyPath(c.path, code);
        EXPECT_EQ(supported, c.code >= 0) << c.path;
        if (supported) {
            EXPECT_EQ(code, c.code) << c.path;
        }
    }
}

TEST_F(HostEditionTest, TheChosenAcadGetsThePlugInAndKeepsItsStartupList) {
    WriteAcadMedia();
    // Two usable products, so that the choice list appears; row 1 is the 2006 one.
    AddAcadProduct("R15.0", "AutoCAD 2002");
    const fs::path acad2006 = AddAcadProduct("R16.2", "AutoCAD 2006");
    WriteFile(acad2006 / "acad.rx", "host's own list");
    std::vector<QString> offered;
    AnswerChoice(1, &offered);

    InstallEdition(CSetupDlg::kAcadEdition);

    EXPECT_EQ(offered, (std::vector<QString>{"AutoCAD 2002", "AutoCAD 2006"}));
    // The choice list shows up as 0 among the asked numbers, before the message of success.
    EXPECT_EQ(AskedNumbers(), (std::vector<int>{0, setup::kSucceededMessage}));
    // The 2006 product gets the "_04" files. The plug-in keeps its media name, while the startup
    // list is installed as "acad.rx", the name the host's own list had.
    EXPECT_EQ(shell_test::ReadFileText(acad2006 / "Quorlin_04.arx"), "Quorlin_04.arx");
    EXPECT_EQ(shell_test::ReadFileText(acad2006 / "acad.rx"), "acad_04.rx");
    // The host's list was moved aside under ".bak" before being replaced.
    EXPECT_EQ(shell_test::ReadFileText(acad2006 / "acad.rx.bak"), "host's own list");
    EXPECT_EQ(win::GetPrivateProfileString("Install", "Path", "", acad2006 / "lasersetup.INI"), install_.string());
    // The plug-in files belong in the host's folder; none of the four may remain in the install
    // folder.
    for (const char* leftover : {"Quorlin.arx", "acad.rx", "Quorlin_04.arx", "acad_04.rx"})
        EXPECT_FALSE(fs::exists(install_ / leftover)) << leftover;
}

TEST_F(HostEditionTest, AnEarlierBackupOfTheStartupListIsKept) {
    WriteAcadMedia();
    const fs::path acad = AddAcadProduct("R16.2", "AutoCAD 2006");
    // Stands for a host whose list was replaced before: the backup already holds the older one.
    WriteFile(acad / "acad.rx", "second list");
    WriteFile(acad / "acad.rx.bak", "first list");
    InstallEdition(CSetupDlg::kAcadEdition);
    // One product: no choice list.
    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kSucceededMessage});
    // Overwriting it with the current list would lose the only copy of the first.
    EXPECT_EQ(shell_test::ReadFileText(acad / "acad.rx.bak"), "first list");
}

TEST_F(HostEditionTest, LongRegistryValuesAreReadWhole) {
    // The search is called directly here, without InstallEdition, so the test starts the session
    // itself.
    StartSession();
    // 13 + 300 = 313 characters, more than a buffer of 256 would hold.
    const std::string name = "AutoCAD 2006 " + std::string(300, 'x');
    // Two parts of 150 characters make the path long while each stays under the usual limit of 255
    // for one file name.
    const fs::path folder = root_ / std::string(150, 'f') / std::string(150, 'g');
    fs::create_directories(folder);
    const std::string key = "SOFTWARE\\Autodesk\\AutoCAD\\R16.2\\ACAD-1:409";
    win::RegSetString(RegistryRoot::LocalMachine, key, "ProductName", name);
    win::RegSetString(RegistryRoot::LocalMachine, key, "AcadLocation", folder.string());
    std::vector<setup::AcadProduct> products;
    ASSERT_TRUE(setup::FindAcadProducts(products));
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].name, name);
    EXPECT_EQ(products[0].folder, folder.string());
    // The year near the start of the long name still gives the code of 2006.
    EXPECT_EQ(products[0].code, 6);
}

// The name picks the layout inside the test and also becomes the test's name, so the two places
// must agree.
struct AcadFailureCase {
    const char* name;
    std::vector<int> messages;
};

class AcadFailure : public HostEditionTest, public testing::WithParamInterface<AcadFailureCase> {};

TEST_P(AcadFailure, EndsInAFailedInstall) {
    const std::string name = GetParam().name;
    WriteAcadMedia();
    // Nothing is registered for this case: the empty registry is the cause of the failure.
    if (name == "NoAcad") {
    } else if (name == "CancelledChoice") {
        AddAcadProduct("R15.0", "AutoCAD 2002");
        AddAcadProduct("R16.2", "AutoCAD 2006");
        // Two products are needed here, as a single one would be taken without a question.
        AnswerChoice(-1);
    } else if (name == "PlugInMissingFromTheMedia") {
        // AutoCAD 2002 takes the plain files, so this is the one it misses; the "_04" files stay
        // on the media.
        fs::remove(media_ / "Quorlin.arx");
        // The product without a folder is passed over without a word.
        AddAcadProduct("R16.2", "AutoCAD 2006", false);
        // The only product left to choose, which is why the expected messages have no 0 for a
        // choice list.
        AddAcadProduct("R15.0", "AutoCAD 2002");
    }
    InstallEdition(CSetupDlg::kAcadEdition);
    EXPECT_EQ(AskedNumbers(), GetParam().messages);
}

// The messages go from the cause to the outcome: each list ends in kFailedMessage, after the
// message that tells what went wrong.
INSTANTIATE_TEST_SUITE_P(
    Causes, AcadFailure,
    testing::Values(AcadFailureCase{"NoAcad",
                                    {setup::kInstallAcadMessage, setup::kAcadInfoFailedMessage, setup::kFailedMessage}},
                    AcadFailureCase{"CancelledChoice", {0, setup::kAcadInfoFailedMessage, setup::kFailedMessage}},
                    AcadFailureCase{"PlugInMissingFromTheMedia", {setup::kCopyFailedMessage, setup::kFailedMessage}}),
    [](const testing::TestParamInfo<AcadFailureCase>& info) { return info.param.name; });

// Adds fake CorelDRAW installs: a program folder, and a workspace below "home" for each user a
// test needs.
class CorelEditionTest : public HostEditionTest {
protected:
    // CorelDRAW of that version run once by the user "u" of a fake profile root.
    void AddCorel(const std::string& version, bool runOnce = true) {
        // "SOFTWARE" here and "Software" in the next call name the same key, since paths ignore
        // case.
        win::RegCreateKey(RegistryRoot::LocalMachine, "SOFTWARE\\Corel\\CorelDRAW\\" + version);
        // ConfigDir names "Config", while the macro is expected in "Draw" beside it: the program
        // folder is the parent of this value.
        win::RegSetString(RegistryRoot::LocalMachine, "Software\\Corel\\CorelDRAW\\" + version, "ConfigDir",
                          (Program() / "Config").string());
        // The GMS folder exists for every version, so a macro missing from it means that none was
        // copied there.
        fs::create_directories(Program() / "Draw/GMS");
        fs::create_directories(Workspace("u") / "_default");
        // This value marks the version as run. It names a file in the workspace folder, and the
        // copies are expected in "_default" next to that file.
        if (runOnce)
            win::RegSetString(RegistryRoot::CurrentUser, "Software\\Corel\\CorelDraw\\" + version + "\\CorelDRAW",
                              "LastWorkspaceUsed", (Workspace("u") / "workspace.xml").string());
    }
    fs::path Program() const { return root_ / "corel"; }
    fs::path Workspace(const std::string& user) const { return root_ / "home" / user / ".corel/ws"; }

    // The suffix goes behind the extension, as in "DrawUIConfig.xml_CN". The text is again the
    // file's own full name.
    void WriteCorelMedia(const std::string& suffix) {
        for (const char* file : {"DrawUIConfig.xml", "GlobalMacros.gms", "DrawUIConfig_13.xml", "GlobalMacros_13.gms",
                                 "DrawUIConfig_14.xml", "GlobalMacros_14.gms"})
            WriteFile(media_ / (file + suffix), file + suffix);
    }
};

struct CorelCase {
    const char* version;
    // Whatever its source, the file is always installed as DrawUIConfig.xml; the text inside shows
    // which one was taken.
    const char* workspaceSource;  // the source of the workspace's DrawUIConfig.xml
    const char* macroSource;
    bool gmsFolder;  // the macro also in "GMS"
};

class CorelVersions : public CorelEditionTest, public testing::WithParamInterface<CorelCase> {};

TEST_P(CorelVersions, CopyTheVersionsFilesIntoTheWorkspaceAndTheProgram) {
    WriteCorelMedia("");
    AddCorel(GetParam().version);
    InstallEdition(CSetupDlg::kCorelEdition);
    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kSucceededMessage});
    EXPECT_EQ(shell_test::ReadFileText(Workspace("u") / "_default/DrawUIConfig.xml"), GetParam().workspaceSource);
    EXPECT_EQ(shell_test::ReadFileText(Program() / "Draw/GlobalMacros.gms"), GetParam().macroSource);
    // Compared with the flag both ways, so a macro copied there for 12.0 or 13.0 also fails the
    // test.
    EXPECT_EQ(fs::exists(Program() / "Draw/GMS/GlobalMacros.gms"), GetParam().gmsFolder);
}

INSTANTIATE_TEST_SUITE_P(Versions, CorelVersions,
                         testing::Values(CorelCase{"12.0", "DrawUIConfig.xml", "GlobalMacros.gms", false},
                                         CorelCase{"13.0", "DrawUIConfig_13.xml", "GlobalMacros_13.gms", false},
                                         CorelCase{"14.0", "DrawUIConfig_14.xml", "GlobalMacros_14.gms", true}),
                         [](const testing::TestParamInfo<CorelCase>& info) {
                             // Takes the two digits before the dot, giving "Version12", because a
                             // test name may hold no dot.
                             return std::string("Version") + info.param.version[0] + info.param.version[1];
                         });

// "tip" is the setting that decides whether the question is asked, "answer" the button that closes
// it. "installed" is the text expected in the workspace's file, which names its source.
struct LanguageCase {
    const char* name;
    const char* tip;
    int answer;  // 0: no question
    bool chineseOnMedia;
    std::vector<int> messages;
    const char* installed;  // the workspace file afterwards, or null
};

class CorelLanguage : public CorelEditionTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(CorelLanguage, TheQuestionChoosesTheChineseFiles) {
    WriteFile(media_ / "syscfg.INI", std::string("[Setup]\r\nTipSetupChineseLanguage=") + GetParam().tip + "\r\n");
    WriteCorelMedia("");
    // The plain files are on the media in any case, so a failed Chinese install cannot be put down
    // to an empty media folder.
    if (GetParam().chineseOnMedia) WriteCorelMedia("_CN");
    AddCorel("12.0");
    // With 0 nothing is queued, as no question is expected.
    if (GetParam().answer) ui::ModalScript::Instance().Answer(GetParam().answer);
    InstallEdition(CSetupDlg::kCorelEdition);
    EXPECT_EQ(AskedNumbers(), GetParam().messages);
    const fs::path installed = Workspace("u") / "_default/DrawUIConfig.xml";
    if (GetParam().installed)
        EXPECT_EQ(shell_test::ReadFileText(installed), GetParam().installed);
    else
        EXPECT_FALSE(fs::exists(installed));
}

// Yes without the Chinese files fails and does not fall back to the plain ones, so the workspace
// stays without the file. A tip of "0" installs the plain files without asking.
INSTANTIATE_TEST_SUITE_P(
    Answers, CorelLanguage,
    testing::Values(LanguageCase{"YesCopiesTheChineseFiles",
                                 "1",
                                 IDYES,
                                 true,
                                 {setup::kChineseQuestion, setup::kSucceededMessage},
                                 "DrawUIConfig.xml_CN"},
                    LanguageCase{"YesWithoutThemFails",
                                 "1",
                                 IDYES,
                                 false,
                                 {setup::kChineseQuestion, setup::kCopyFailedMessage, setup::kFailedMessage},
                                 nullptr},
                    LanguageCase{"NoCopiesThePlainFiles",
                                 "1",
                                 IDNO,
                                 true,
                                 {setup::kChineseQuestion, setup::kSucceededMessage},
                                 "DrawUIConfig.xml"},
                    LanguageCase{"ZeroAsksNothing", "0", 0, true, {setup::kSucceededMessage}, "DrawUIConfig.xml"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST_F(CorelEditionTest, AVersionNeverRunEndsWithoutAnOutcome) {
    WriteCorelMedia("");
    // Installed but without LastWorkspaceUsed, so there is no workspace to copy into.
    AddCorel("12.0", false);
    InstallEdition(CSetupDlg::kCorelEdition);
    // One message and then the end: neither the message of success nor that of failure follows,
    // and the install folder is not there afterwards.
    EXPECT_EQ(AskedNumbers(), std::vector<int>{127});
    EXPECT_FALSE(fs::exists(install_));
}

TEST_F(CorelEditionTest, WithoutASupportedVersionTheInstallFails) {
    struct Case {
        std::vector<const char*> versions;
        std::vector<int> messages;
    };
    // The order matters, because keys made in one round stay in the registry: the round without
    // versions has to come first. In the second round each unsupported version brings a message of
    // its own.
    for (const Case& c :
         {Case{{}, {setup::kInstallCorelMessage, setup::kCorelInfoFailedMessage, setup::kFailedMessage}},
          Case{{"10.0", "15.0"},
               {setup::kCorelVersionMessage, setup::kCorelVersionMessage, setup::kCorelInfoFailedMessage,
                setup::kFailedMessage}}}) {
        // Started anew for each round, since the numbers are compared with the messages of that
        // round alone.
        ui::ModalScript::Instance().Start();
        for (const char* version : c.versions)
            win::RegCreateKey(RegistryRoot::LocalMachine, std::string("SOFTWARE\\Corel\\CorelDRAW\\") + version);
        InstallEdition(CSetupDlg::kCorelEdition);
        EXPECT_EQ(AskedNumbers(), c.messages) << c.versions.size();
        // Ends this round's session before the next InstallEdition starts another.
        session_.reset();
    }
}

// The flag is what the installer is told about its rights; the account that really runs the test
// does not matter.
struct RightsCase {
    const char* name;
    bool superuser;
};

class OtherUsers : public CorelEditionTest, public testing::WithParamInterface<RightsCase> {};

TEST_P(OtherUsers, OnlyTheSuperuserServesOtherProfilesAndNeverThroughALink) {
    WriteCorelMedia("");
    AddCorel("12.0");
    // A complete profile of another user, the one that may be served, and only for the superuser.
    fs::create_directories(Workspace("other") / "_default");
    // Must be taken for the current user's own and passed over, since names are compared without
    // regard to case.
    fs::create_directories(Workspace("U") / "_default");  // the current user's but for the letter case
    fs::create_directories(root_ / "home/bare");          // no workspace
    // The link's target has a full workspace, so nothing but the link itself keeps it from being
    // served.
    fs::create_directories(root_ / "elsewhere/.corel/ws/_default");
    fs::create_symlink(root_ / "elsewhere", root_ / "home/linked");
    // Replaces both the question about the superuser and the root under which profiles are looked
    // for, so that the search stays inside the test's folder.
    setup::SetOtherUsersSeam({[superuser = GetParam().superuser] { return superuser; }, root_.path().string()});

    InstallEdition(CSetupDlg::kCorelEdition);

    EXPECT_EQ(AskedNumbers(), std::vector<int>{setup::kSucceededMessage});
    EXPECT_TRUE(fs::exists(Workspace("u") / "_default/DrawUIConfig.xml"));
    EXPECT_EQ(fs::exists(Workspace("other") / "_default/DrawUIConfig.xml"), GetParam().superuser);
    // Other users get the workspace file only; the macro goes into the program's folder.
    EXPECT_FALSE(fs::exists(Workspace("other") / "_default/GlobalMacros.gms"));
    EXPECT_FALSE(fs::exists(Workspace("U") / "_default/DrawUIConfig.xml"));
    // A profile without a workspace is not given one.
    EXPECT_FALSE(fs::exists(root_ / "home/bare/.corel"));
    EXPECT_FALSE(fs::exists(root_ / "elsewhere/.corel/ws/_default/DrawUIConfig.xml"));
}

// The ordinary cases, run as the superuser beside another run of them, write nothing into the
// other run's folders. They once asked the system whether they were the superuser, took the
// system's temporary folder for the folder of the profiles, and copied the workspace files into
// the other runs' fake home folders (their cases then failed at random). This program runs them
// again in a mount namespace of its own, whose temporary folder is a folder of this case, beside
// the fake home of another run.
TEST_F(CorelEditionTest, TheOrdinaryCasesLeaveAnotherRunsFolderAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser's run could reach other folders";
    // Becomes /tmp inside the namespace, so the other run's home appears there as
    // /tmp/other-run/home/u.
    const fs::path temporary = root_ / "tmp";
    const fs::path otherRun = temporary / "other-run/home/u/.corel/ws/_default";
    fs::create_directories(otherRun);
    // The path of the running test program, which is started a second time below with a filter.
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    // The folder bound over /tmp would hide a program built in a checkout under /tmp.
    if (program.starts_with("/tmp/")) GTEST_SKIP() << "the program lies under /tmp, which the case hides";
    // In the inner shell "$0" is the folder and "$1" the program, passed as arguments so their
    // paths need no second quoting. Private propagation keeps the mount inside the namespace. The
    // shard variables are removed because an inherited shard would run only some of the cases. The
    // filter leaves this test out, so it does not start itself again.
    const std::string command =
        "timeout 300 unshare --mount --propagation private sh -c 'mount --bind \"$0\" /tmp && "
        "TMPDIR=/tmp exec env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE \"$1\" "
        "--gtest_filter=\"*/CorelVersions.*:*/CorelLanguage.*\"' " +
        testing_support::Quoted(temporary) + " " + testing_support::Quoted(program) + " 2>/dev/null";
    // Tries the same mount with no program behind it, so a system that forbids it leads to a skip,
    // and a failure of the real run counts as one.
    const std::optional<std::string> probe = testing_support::RunCommand(
        "timeout 60 unshare --mount --propagation private sh -c 'mount --bind \"$0\" /tmp' " +
        testing_support::Quoted(temporary) + " 2>/dev/null");
    if (!probe) GTEST_SKIP() << "no mount namespace of its own can be made here";
    const std::optional<std::string> run = testing_support::RunCommand(command);
    ASSERT_TRUE(run) << "the cases failed in their own namespace";
    // Three versions and four language cases make seven. The number has to follow when either
    // table changes; it also catches a filter that matches nothing, which would pass without
    // running a case.
    EXPECT_NE(run->find("[  PASSED  ] 7 tests."), std::string::npos) << *run;
    // Nothing else writes here, so a single entry would come from the cases just run.
    EXPECT_TRUE(fs::is_empty(otherRun)) << "a case wrote into another run's home folder";
}

// Both values run under any account, because the test supplies the answer about the superuser
// itself.
INSTANTIATE_TEST_SUITE_P(Rights, OtherUsers,
                         testing::Values(RightsCase{"Superuser", true}, RightsCase{"OtherUser", false}),
                         [](const testing::TestParamInfo<RightsCase>& info) { return info.param.name; });

}  // namespace
