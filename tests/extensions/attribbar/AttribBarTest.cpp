// The attribute bar on an offscreen frame: the edit manager made directly from its class, bound
// to the recording edited object of tests/support, driven by mouse presses and keys on its page
// lists as a person would; drop-down ticks are called directly instead of waiting for them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

#include "extensions/attribbar/CMultiTextDlg.h"
#include "extensions/attribbar/UxAttribEditManager.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "platform/ui/ModalRunner.h"
#include "shell/widgets/TabControl.h"
#include "tests/support/RecordingAttribEdit.h"

namespace {

using attribbar::CAttribList;
using testing_support::RecordingAttribEdit;
using Calls = std::vector<std::string>;

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_marrowby_attribbar";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// The result is a temporary that lives until the end of the full expression, long enough for the
// call it is an argument of.
com::Bstr B(const char* text) { return com::Bstr::FromUtf8(text); }

// A plain edited object: writes down the calls the bar makes of it and fills the bar on
// UpdateData, as the recording COM object does.
class RecordingPlainEdit final : public PlainAttribEdit {
public:
    Calls calls;
    std::function<void(IUxAttribEditManager&)> fill;

    HRESULT SetFoucs(IUxAttribEditManager* manager) override {
        calls.push_back("SetFoucs");
        // A plain pointer without a reference. UpdateData needs it to fill the bar, so nothing is
        // filled before SetFoucs has been called.
        bar_ = manager;
        return S_OK;
    }
    HRESULT LostFocus() override {
        calls.push_back("LostFocus");
        return S_OK;
    }
    HRESULT UpdateData(VARIANT_BOOL save) override {
        calls.push_back(save ? "UpdateData true" : "UpdateData false");
        if (fill && bar_) fill(*bar_);
        // Its answers are not looked at.
        return E_FAIL;
    }
    HRESULT OnDataChange(LONG eventType, BSTR page, BSTR code, BSTR value) override {
        // One string per report: event type, page, code and value, as in "OnDataChange 0 PLAIN ON
        // 1".
        calls.push_back("OnDataChange " + std::to_string(eventType) + " " + com::BstrToUtf8(page) + " " +
                        com::BstrToUtf8(code) + " " + com::BstrToUtf8(value));
        return E_FAIL;
    }
    HRESULT SetActivePage(BSTR page) override {
        calls.push_back("SetActivePage " + com::BstrToUtf8(page));
        return E_FAIL;
    }

private:
    IUxAttribEditManager* bar_ = nullptr;
};

class AttribBar : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        frame_ = new QMainWindow;
        frame_->resize(600, 500);
        manager_ = com::MakeObject<attribbar::UxAttribEditManager>();
        // Starts at -1 so that the 1 checked below can have come from Create alone.
        LONG made = -1;
        // The handle is the frame's QWidget pointer, so the cast to QWidget comes before the
        // reinterpretation. The 200 is the width the bar must come back with after it has been
        // hidden.
        manager_->Create(reinterpret_cast<OLE_HANDLE>(static_cast<QWidget*>(frame_)), 200, 400, 7616, 0, &made);
        ASSERT_EQ(made, 1);
        frame_->show();
        QApplication::processEvents();
        edited_ = com::MakeObject<RecordingAttribEdit>();
        // Runs again at every binding, so binding the object anew restores these rows and values.
        // FILL's -1 is the value of VARIANT_TRUE, a ticked box.
        edited_->fill = [](IUxAttribEditManager& bar) {
            bar.AddPage(B("MAIN"), B("Main"));
            bar.AddStringValue(B("MAIN"), B("NAME"), B("Name"), B("first"));
            bar.AddCheck(B("MAIN"), B("OUTPUT"), B("Output"), VARIANT_TRUE);
            bar.AddPage(B("MORE"), B("More"));
            bar.AddCheck(B("MORE"), B("FILL"), B("Fill"), -1);
            bar.AddButton(B("MORE"), B("ADD"), B("Add"), B("ADDTEXT"));
        };
        // Leaves two calls in the log, SetFoucs and UpdateData false, which is why tests read on
        // from index 2 or expect a size of 2.
        manager_->SetUxAttribObjectID(edited_.Get());
    }
    void TearDown() override {
        // Stopped here as well as anything else, since a failed assertion can leave a test early
        // with the script still running.
        ui::ModalScript::Instance().Stop();
        // The manager lets go first, while the edited object and the frame that holds its bar
        // still exist.
        manager_ = nullptr;
        edited_ = nullptr;
        delete frame_;
        // Widgets handed to deleteLater are not destroyed by a plain processEvents outside a loop,
        // so they are flushed here and do not survive into the next test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null when no page has exactly this code; tests rely on that to show that a page is gone.
    CAttribList* Page(const char* code) { return manager_->PageList(code); }
    // A left press and release in the list's rows area.
    static void ClickAt(CAttribList* list, QPoint at) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); }
    static QPoint CheckBoxOf(CAttribList* list, int row) {
        const QRect r = list->RowRect(row);
        // A little right of the middle of the value cell. In a row 200 wide with the divider at
        // 100 this is x = 100 + 50 + 7 = 157.
        return QPoint(list->Divider() + (r.width() - list->Divider()) / 2 + 7, r.center().y());
    }
    // Lays the bar out and paints it, so that the lists have their sizes and dividers.
    void Settle() {
        QApplication::processEvents();
        // Grabbing paints a page even while it is hidden behind the other tab. A page that does
        // not exist is passed over, as when a plain object has built pages of its own.
        for (const char* page : {"MAIN", "MORE"})
            if (CAttribList* list = Page(page)) list->viewport()->grab();
    }
    std::string Value(const char* page, const char* code) {
        com::Bstr value;
        // A missing page, a missing row and a row without text all read as an empty string, so
        // this cannot show by itself that a row exists.
        manager_->GetAttribValue(B(page), B(code), value.Out());
        return value.Utf8();
    }

    QMainWindow* frame_ = nullptr;
    com::ComPtr<attribbar::UxAttribEditManager> manager_;
    com::ComPtr<RecordingAttribEdit> edited_;
};

TEST_F(AttribBar, DocksOnTheRightAndTheBindingBuildsThePagesWithTheFirstShown) {
    EXPECT_EQ(frame_->dockWidgetArea(manager_->Bar()), Qt::RightDockWidgetArea);
    EXPECT_EQ(edited_->calls, (Calls{"SetFoucs", "UpdateData false"}));
    ASSERT_EQ(manager_->Bar()->PageCount(), 2);
    EXPECT_TRUE(Page("MAIN")->isVisible());
    EXPECT_FALSE(Page("MORE")->isVisible());
    com::Bstr active;
    manager_->GetActivePage(active.Out());
    EXPECT_EQ(active.Utf8(), "MAIN");
    EXPECT_EQ(Value("MAIN", "NAME"), "first");
    EXPECT_EQ(Value("MAIN", "OUTPUT"), "") << "a check's state is no text";
    EXPECT_EQ(Value("NONE", "NAME"), "");
}

TEST_F(AttribBar, ACheckClickedTwiceReportsZeroThenOneWithTheSelectedPage) {
    manager_->Bar()->Tabs()->Tabs()->setCurrentIndex(1);  // the operator picks the second tab
    Settle();
    CAttribList* more = Page("MORE");
    ASSERT_TRUE(more->isVisible());
    // Taken after the tab pick, whose SetActivePage is already in the log at index 2, so the
    // comparison covers the clicks alone.
    const size_t from = edited_->calls.size();
    // The box starts ticked as -1. The first click reports 0 and the second 1, not the -1 it was
    // given.
    ClickAt(more, CheckBoxOf(more, 0));
    ClickAt(more, CheckBoxOf(more, 0));
    EXPECT_EQ(edited_->CallsFrom(from), (Calls{"OnDataChange 0 MORE FILL 0", "OnDataChange 0 MORE FILL 1"}));
    EXPECT_EQ(edited_->calls[2], "SetActivePage MORE") << "the tab pick is reported once";
}

TEST_F(AttribBar, RebindingTheSameObjectRebuildsItsPagesFromNothing) {
    // A row the object's fill does not make: if the binding kept old rows, MAIN would still have
    // three afterwards.
    manager_->AddStringValue(B("MAIN"), B("EXTRA"), B("Extra"), B("x"));
    ASSERT_EQ(Page("MAIN")->Count(), 3);
    manager_->SetUxAttribObjectID(edited_.Get());
    EXPECT_EQ(edited_->CallsFrom(2), (Calls{"LostFocus", "SetFoucs", "UpdateData false"}));
    ASSERT_EQ(manager_->Bar()->PageCount(), 2);
    EXPECT_EQ(Page("MAIN")->Count(), 2);
}

TEST_F(AttribBar, AValueSetFromOutsideReadsBackWithoutAReport) {
    manager_->SetAttribValue(B("MAIN"), B("NAME"), B("second"));
    EXPECT_EQ(Value("MAIN", "NAME"), "second");
    // Two calls are those of the binding in SetUp; a report of the new value would be a third.
    EXPECT_EQ(edited_->calls.size(), 2u);
}

TEST_F(AttribBar, PagesAndRowsFollowTheirCodesExactly) {
    // A second page with a code in use changes nothing, not even the title.
    manager_->AddPage(B("MAIN"), B("Other title"));
    EXPECT_EQ(manager_->Bar()->PageCount(), 2);
    EXPECT_EQ(manager_->Bar()->Tabs()->Tabs()->tabText(0).toStdString(), "Main");
    EXPECT_EQ(manager_->PageList("main"), nullptr);
    // Null choices are accepted and the empty value stays empty. With choices present an empty
    // value would show the first of them.
    manager_->AddList(B("MAIN"), B("SIDE"), B("Side"), nullptr, B(""));
    EXPECT_EQ(Value("MAIN", "SIDE"), "");
    manager_->DeleteAttribValue(B("MAIN"), B("NAME"));
    EXPECT_EQ(Page("MAIN")->FindItem("NAME"), -1);
    manager_->DeleteAttribPage(B("MAIN"));
    EXPECT_EQ(manager_->Bar()->PageCount(), 1);
    // Asks whether the page would show if the bar did, so the answer does not depend on the bar
    // itself being on screen.
    EXPECT_TRUE(Page("MORE")->isVisibleTo(manager_->Bar()));
}

TEST_F(AttribBar, PagesSelectedFromCodeAreNotReportedAndTheTabsFillTheBar) {
    attribbar::CAttribBar* bar = manager_->Bar();
    manager_->SetActivePage(B("MORE"));
    EXPECT_EQ(bar->SelectedTab(), 1);
    EXPECT_TRUE(Page("MORE")->isVisibleTo(bar));
    EXPECT_FALSE(Page("MAIN")->isVisibleTo(bar));
    // Setting the index that is already current emits no change signal, so neither this nor the
    // selection from code is reported.
    bar->Tabs()->Tabs()->setCurrentIndex(1);  // the selected tab again: nothing
    EXPECT_EQ(edited_->calls.size(), 2u);
    QApplication::processEvents();
    // What the tabs leave of the client area in height, which depends on whether the bar is docked
    // or floating.
    const auto tabHeight = [bar] { return bar->Client()->height() - bar->Tabs()->height(); };
    EXPECT_EQ(tabHeight(), 18) << "docked at a side";
    bar->setFloating(true);
    bar->resize(260, 500);
    QApplication::processEvents();
    EXPECT_EQ(tabHeight(), 14) << "floating";
}

// The bar takes no room while it has no pages, and comes back at its own width beside another
// bar, not squeezed to its least width.
TEST_F(AttribBar, TheBarIsHiddenWithoutPagesAndComesBackAtItsWidth) {
    attribbar::CAttribBar* bar = manager_->Bar();
    manager_->DeleteAllPage();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Beside another bar and the frame's centre, as the program docks it.
    frame_->hide();
    frame_->resize(900, 500);
    frame_->setCentralWidget(new QWidget);
    auto* neighbour = new QDockWidget(frame_);
    neighbour->setWidget(new QWidget);
    // Competes for the room: a bar that lost its own width would be laid out at its least width
    // beside this one.
    neighbour->setMinimumWidth(300);
    frame_->addDockWidget(Qt::RightDockWidgetArea, neighbour);
    frame_->splitDockWidget(neighbour, bar, Qt::Horizontal);
    frame_->show();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    manager_->SetUxAttribObjectID(edited_.Get());
    QApplication::processEvents();
    // The first round can post further layout events; the second handles those before the width is
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 200);
}

// An object released by everyone else is still held by the bar; once the bar lets it go, nothing
// calls it again.
TEST_F(AttribBar, AnObjectReleasedElsewhereIsNeverCalledAfterItGoes) {
    bool released = false;
    // The object sets this flag when it goes. The flag is declared first and so is still there
    // when the last reference is dropped.
    edited_->released = &released;
    manager_->SetUxAttribObjectID(edited_.Get());
    edited_ = nullptr;
    EXPECT_FALSE(released) << "the bar holds its own reference";
    // Drops the binding together with the pages, and with it the last reference to the object.
    manager_->DeleteAllPage();
    EXPECT_TRUE(released);
    auto next = com::MakeObject<RecordingAttribEdit>();
    manager_->SetUxAttribObjectID(next.Get());
    EXPECT_EQ(next->calls, (Calls{"SetFoucs", "UpdateData false"}));
    // The new object has no fill, so a page here would be one left over from the object before it.
    EXPECT_EQ(manager_->Bar()->PageCount(), 0);
}

TEST_F(AttribBar, AButtonReportsOnlyAReleaseAfterAPressOnItsFace) {
    manager_->Bar()->Tabs()->Tabs()->setCurrentIndex(1);
    Settle();
    CAttribList* more = Page("MORE");
    const QRect button = more->RowRect(1);
    const size_t from = edited_->calls.size();
    // At x = 10 the press is left of the divider, on the button's name and not on its face, so it
    // selects the row and reports nothing.
    ClickAt(more, QPoint(10, button.center().y()));  // selects the row, on its name
    // A release with no press before it, on the FILL row; it must not toggle the check either.
    QTest::mouseRelease(more->viewport(), Qt::LeftButton, {}, QPoint(10, more->RowRect(0).center().y()));
    EXPECT_EQ(edited_->CallsFrom(from), Calls{}) << "stray releases run nothing";
    // Twenty pixels right of the divider is on the button's face. The report carries the text
    // given to AddButton as the value.
    ClickAt(more, QPoint(more->Divider() + 20, button.center().y()));
    EXPECT_EQ(edited_->CallsFrom(from), Calls{"OnDataChange 0 MORE ADD ADDTEXT"});
}

// An object that says why it refused is heard in its words alone; one that says nothing, by its
// result code.
TEST_F(AttribBar, AFailingReportIsShownOnceAndTheRowKeepsTheOperatorsValue) {
    const struct {
        HRESULT answer;
        const char* said;
        const char* shown;
    } cases[] = {
        {E_FAIL, "", "The change could not be made: the edited object answered 0x80004005."},
        {E_INVALIDARG, "An array of 1001 x 1000 makes more than 1,000,000 copies, the most a drawing may.",
         "The change could not be made: An array of 1001 x 1000 makes more than 1,000,000 copies, the most a "
         "drawing may."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Records the message box instead of letting it block the test. Started anew in each
        // round, so one prompt is expected both times.
        ui::ModalScript::Instance().Start();
        edited_->answer = c.answer;
        edited_->said = c.said;
        // Binding again ticks OUTPUT anew. Without it the second round would begin with the box
        // left clear by the first, and the click would set 1 instead of 0.
        manager_->SetUxAttribObjectID(edited_.Get());  // the rows as the object gives them
        Settle();
        CAttribList* main = Page("MAIN");
        ClickAt(main, CheckBoxOf(main, 1));
        // The object refused the change, yet the row keeps the cleared state the click gave it.
        EXPECT_EQ(main->Item(1).flag, 0);
        const auto& asked = ui::ModalScript::Instance().Asked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front().kind, ui::AskedPrompt::Kind::MessageBox);
        EXPECT_EQ(asked.front().text.toStdString(), c.shown);
    }
}

// A failing call of the edited object while binding goes back to the caller with its result and
// words naming the call and IUxAttribEdit; the steps after it are left out: an object that cannot
// let go stays bound with its pages, and one that fails SetFoucs is bound but not asked to fill.
TEST_F(AttribBar, AFailingCallWhileBindingIsRaisedAndEndsTheBinding) {
    struct Case {
        const char* call;
        bool byTheOldObject;
        Calls newCalls;
        int pages;
    };
    const Case cases[] = {
        {"LostFocus", true, {}, 2},
        {"SetFoucs", false, {"SetFoucs"}, 0},
        {"UpdateData", false, {"SetFoucs", "UpdateData false"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The first case makes edited_ fail LostFocus. That is undone here, before the object is
        // bound for the next case.
        edited_->failing.clear();
        ASSERT_EQ(manager_->SetUxAttribObjectID(edited_.Get()), S_OK);
        auto next = com::MakeObject<RecordingAttribEdit>();
        next->fill = edited_->fill;
        (c.byTheOldObject ? edited_->failing : next->failing)[c.call] = E_ACCESSDENIED;
        EXPECT_EQ(manager_->SetUxAttribObjectID(next.Get()), E_ACCESSDENIED);
        EXPECT_EQ(next->calls, c.newCalls);
        // When the old object cannot let go it stays bound; otherwise the new one is bound
        // although its own call failed. The cast gives both arms of the conditional one pointer
        // type.
        EXPECT_EQ(manager_->Edited(), c.byTheOldObject ? static_cast<IUxAttribEdit*>(edited_.Get()) : next.Get());
        // A failing UpdateData still leaves two pages, because the object fills the bar before it
        // answers. A failing SetFoucs leaves none, since the old pages are gone and no fill was
        // asked for.
        EXPECT_EQ(manager_->Bar()->PageCount(), c.pages);
        com::ComPtr<IErrorInfo> info;
        // Reading the thread's error object also clears it, so a round cannot pass on the error
        // raised in the one before.
        ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
        GUID raisedBy{};
        info->GetGUID(&raisedBy);
        EXPECT_EQ(com::GuidToString(raisedBy), com::GuidToString(IID_IUxAttribEdit));
        com::Bstr description;
        info->GetDescription(description.Out());
        EXPECT_NE(description.Utf8().find(c.call), std::string::npos) << description.Utf8();
        // Ends the binding without calling LostFocus, so the next round starts with nobody bound
        // and the object of this round is let go.
        manager_->DeleteAllPage();
    }
}

// A plain object is bound as a COM object is: the one bound before lets go, the pages go, and the
// new one fills the bar and hears every edit and tab pick; binding a COM object lets it go again.
TEST_F(AttribBar, APlainObjectIsBoundToldAndLetGoAsTheComObjectIs) {
    // Lives on the stack and has no reference count, so it must be unbound before the test
    // returns; the last DeleteAllPage does that.
    RecordingPlainEdit plain;
    plain.fill = [](IUxAttribEditManager& bar) {
        bar.AddPage(B("PLAIN"), B("Plain"));
        bar.AddCheck(B("PLAIN"), B("ON"), B("On"), VARIANT_FALSE);
        bar.AddPage(B("OTHER"), B("Other"));
    };
    // Succeeds although this object answers E_FAIL to UpdateData: the answers of a plain object do
    // not stop a binding, unlike those of a COM object.
    ASSERT_EQ(manager_->SetAttribObjectID(&plain), S_OK);
    EXPECT_EQ(edited_->CallsFrom(2), Calls{"LostFocus"});
    EXPECT_EQ(plain.calls, (Calls{"SetFoucs", "UpdateData false"}));
    // One kind of object is bound at a time, so while the plain one is there the COM one reads as
    // null, and the reverse further down.
    EXPECT_EQ(manager_->Edited(), nullptr);
    EXPECT_EQ(manager_->PlainEdited(), &plain);
    ASSERT_EQ(manager_->Bar()->PageCount(), 2);
    EXPECT_EQ(Page("MAIN"), nullptr);

    Settle();
    CAttribList* page = Page("PLAIN");
    ClickAt(page, CheckBoxOf(page, 0));
    manager_->Bar()->Tabs()->Tabs()->setCurrentIndex(1);
    // ON starts clear, so a single click reports 1. The tab pick follows with the code of the
    // page, not its title.
    EXPECT_EQ(plain.calls, (Calls{"SetFoucs", "UpdateData false", "OnDataChange 0 PLAIN ON 1", "SetActivePage OTHER"}));
    EXPECT_EQ(edited_->calls.size(), 3u) << "the COM object let go hears nothing more";

    ASSERT_EQ(manager_->SetUxAttribObjectID(edited_.Get()), S_OK);
    EXPECT_EQ(plain.calls.back(), "LostFocus");
    EXPECT_EQ(manager_->PlainEdited(), nullptr);
    EXPECT_NE(Page("MAIN"), nullptr);

    manager_->SetAttribObjectID(&plain);
    manager_->DeleteAllPage();
    EXPECT_EQ(manager_->PlainEdited(), nullptr) << "both bindings are dropped, without telling";
    // The last call is still the one from the binding: dropping through DeleteAllPage does not
    // send LostFocus.
    EXPECT_EQ(plain.calls.back(), "UpdateData false");
}

// An early-binding caller outside reaches each operation by its place in the table, so the places
// are those of the published order: IUnknown's three, IDispatch's four, then the bar's own.
TEST(AttribBarWithoutWindow, TheManagersOperationsKeepTheirPublishedPlaces) {
    // The Itanium C++ ABI, which every compiler of this platform follows, represents a pointer to
    // a virtual member function as one plus the byte offset of its slot in the table.
    const auto slotOf = [](auto member) {
        // The representation has two words, the slot and an adjustment of the this pointer. Any
        // other size would make the reading below meaningless, so it stops the build.
        static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t));
        std::ptrdiff_t words[2];
        // A member function pointer cannot be cast to an integer, so its bytes are copied out.
        std::memcpy(words, &member, sizeof(words));
        // With pointers of 8 bytes the eighth slot is stored as 1 + 7 * 8 = 57, and (57 - 1) / 8
        // gives back 7.
        return static_cast<int>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
    };
    using M = IUxAttribEditManager;
    // The order of the entries is the contract under test: position k must sit in slot 7 + k, so
    // Create is 7 and SetActiveAttrib, the last, is 27. Moving, inserting or removing a virtual
    // method in the interface shifts all that follow it.
    const std::pair<const char*, int> places[] = {
        {"Create", slotOf(&M::Create)},
        {"SetUxAttribObjectID", slotOf(&M::SetUxAttribObjectID)},
        {"SetAttribObjectID", slotOf(&M::SetAttribObjectID)},
        {"SetActivePage", slotOf(&M::SetActivePage)},
        {"GetActivePage", slotOf(&M::GetActivePage)},
        {"AddPage", slotOf(&M::AddPage)},
        {"AddTitle", slotOf(&M::AddTitle)},
        {"AddStringValue", slotOf(&M::AddStringValue)},
        {"AddCheck", slotOf(&M::AddCheck)},
        {"AddList", slotOf(&M::AddList)},
        {"AddMultiString", slotOf(&M::AddMultiString)},
        {"AddColor", slotOf(&M::AddColor)},
        {"AddColorList", slotOf(&M::AddColorList)},
        {"AddButton", slotOf(&M::AddButton)},
        {"DeleteAttribValue", slotOf(&M::DeleteAttribValue)},
        {"DeleteAttribPage", slotOf(&M::DeleteAttribPage)},
        {"DeleteAllAttrib", slotOf(&M::DeleteAllAttrib)},
        {"DeleteAllPage", slotOf(&M::DeleteAllPage)},
        {"GetAttribValue", slotOf(&M::GetAttribValue)},
        {"SetAttribValue", slotOf(&M::SetAttribValue)},
        {"SetActiveAttrib", slotOf(&M::SetActiveAttrib)},
    };
    constexpr int kFirstOwnSlot = 3 + 4;
    for (int k = 0; k < static_cast<int>(std::size(places)); ++k)
        EXPECT_EQ(places[k].second, kFirstOwnSlot + k) << places[k].first;
    // Invoke is the last of IDispatch's four and takes slot 6, which confirms that the bar's own
    // methods start directly after it.
    EXPECT_EQ(slotOf(&M::Invoke), kFirstOwnSlot - 1);
    static_assert(sizeof(PlainAttribEdit*) == sizeof(void*));
}

// Callers ask for an interface by these values, so a changed digit would leave existing callers
// unable to get it.
TEST(AttribBarWithoutWindow, TheContractsHaveTheirOwnIdentifiers) {
    EXPECT_EQ(com::GuidToString(IID_IUxAttribEdit), "{A8E5BF19-2428-48C6-996D-A44309970881}");
    EXPECT_EQ(com::GuidToString(IID_IUxAttribEditManager), "{18F74CC3-A1F9-44A2-87EF-1F0BD65F6CBD}");
}

TEST(AttribBarWithoutWindow, MethodsBeforeCreateDoNothing) {
    EnsureApplication();
    auto manager = com::MakeObject<attribbar::UxAttribEditManager>();
    auto edited = com::MakeObject<RecordingAttribEdit>();
    EXPECT_EQ(manager->AddPage(B("MAIN"), B("Main")), S_OK);
    // Answers S_OK, but with no bar to fill the object is not told anything, not even SetFoucs.
    EXPECT_EQ(manager->SetUxAttribObjectID(edited.Get()), S_OK);
    EXPECT_TRUE(edited->calls.empty());
    com::Bstr active;
    EXPECT_EQ(manager->GetActivePage(active.Out()), S_OK);
    EXPECT_EQ(active.Utf8(), "");
}

// ---- The page list alone ------------------------------------------------------------------------

class ReportLog : public attribbar::AttribListOwner {
public:
    void FireDataChange(int32_t, const QString& code, const QString& value) override {
        // Keeps code and value and leaves out the event type, so an edit reads as "NAME=firstX".
        reports.push_back(code.toStdString() + "=" + value.toStdString());
    }
    Calls reports;
};

class AttribList : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override {
        host_ = new QWidget;
        host_->resize(220, 300);
        // The host owns the list and deletes it in TearDown; the log is a member of the fixture
        // and outlives both.
        list_ = new CAttribList(log_, host_);
        // Wide enough that the rows area is exactly 200 once the scroll bar and frame are taken
        // off. The 16 rows do not fit in a height of 160, so the scroll bar is there; the pixel
        // positions used below depend on both.
        list_->setGeometry(0, 0, 200 + list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth(), 160);
        host_->show();
        QApplication::processEvents();
        list_->AddStringValue("NAME", "Name", "first");
        // The value differs in case from its choice "Right", which the preselection test relies
        // on.
        list_->AddList("SIDE", "Side", {"Left", "Right"}, "right");
        list_->AddColorList("COLOUR", "Colour", {0x0000FF, 0xFF0000}, 0x0000FF);
        list_->AddMultiString("NOTE", "Note", "a");
        for (int k = 0; k < 12; ++k) list_->AddStringValue(QString("ROW%1").arg(k), "Row", "v");
        // Painting once gives the list its divider before a test presses relative to it.
        list_->viewport()->grab();
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        delete host_;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QPoint At(int row, int x) const { return QPoint(x, list_->RowRect(row).center().y()); }
    void Press(int row, int x) { QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, At(row, x)); }

    ReportLog log_;
    QWidget* host_ = nullptr;
    CAttribList* list_ = nullptr;
};

TEST_F(AttribList, InPlaceEditingCases) {
    struct Case {
        const char* name;
        int pressX;         // where the name row is pressed
        const char* typed;  // typed after the press
        std::function<void()> then;
        Calls reports;
        bool open;  // the box still open afterwards
    };
    // With the divider at 100, x = 150 presses the value cell and x = 20 the name cell. Pressing
    // row 4 reports the edited row and opens a box on ROW0, so a box is still open there.
    const Case cases[] = {
        {"enter reports once",
         150,
         "X",
         [this] {
             // Enter reports and leaves the box open with its text selected. The second Enter
             // finds nothing changed and adds no report.
             QTest::keyClick(list_->EditBox(), Qt::Key_Return);
             EXPECT_EQ(list_->EditBox()->selectedText().toStdString(), "firstX");
             QTest::keyClick(list_->EditBox(), Qt::Key_Return);
         },
         {"NAME=firstX"},
         true},
        {"escape closes silently", 150, "X", [this] { QTest::keyClick(list_->EditBox(), Qt::Key_Escape); }, {}, false},
        {"another row pressed reports the edited row", 150, "X", [this] { Press(4, 150); }, {"NAME=firstX"}, true},
        {"scrolling discards", 150, "X", [this] { list_->verticalScrollBar()->setValue(2); }, {}, false},
        {"typed over the name-cell selection",
         20,
         "new",
         [this] { QTest::keyClick(list_->EditBox(), Qt::Key_Return); },
         {"NAME=new"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scrolling case leaves the list at 2, where row 0 is out of view, and earlier cases
        // leave another name, so position and value are reset before the log is cleared.
        list_->verticalScrollBar()->setValue(0);
        list_->SetAttribValue("NAME", "first");
        log_.reports.clear();
        Press(0, c.pressX);
        ASSERT_TRUE(list_->EditBox());
        // A press on the name selects the whole text, so typing replaces it and gives "new". A
        // press on the value puts the caret after the five letters of "first", so typing appends.
        if (c.pressX < list_->Divider())
            EXPECT_EQ(list_->EditBox()->selectedText().toStdString(), "first");
        else
            EXPECT_EQ(list_->EditBox()->cursorPosition(), 5);
        QTest::keyClicks(list_->EditBox(), c.typed);
        c.then();
        EXPECT_EQ(log_.reports, c.reports);
        EXPECT_EQ(list_->EditBox() != nullptr, c.open);
        // Closes a box left open without reporting its text, so the next case starts with none.
        list_->EndEdit(false);
    }
}

TEST_F(AttribList, AChoiceMatchedWithoutCaseIsPreselectedAndPickingItReportsIt) {
    list_->AddList("EMPTY", "Empty", {"A", "B"}, "");
    EXPECT_EQ(list_->GetAttribValue("EMPTY").toStdString(), "A") << "an empty value shows the first choice";
    Press(1, 150);
    ASSERT_TRUE(list_->ChoiceDropDown());
    EXPECT_EQ(list_->ChoiceDropDown()->currentRow(), 1);
    EXPECT_EQ(list_->Item(1).flag, 1) << "the row looks open";
    auto* drop = list_->ChoiceDropDown();
    QTest::mouseClick(drop->viewport(), Qt::LeftButton, {}, drop->visualItemRect(drop->item(1)).center());
    // The pick is reported although that choice was already the preselected one, and with the
    // spelling of the choice instead of the value's "right". Colours behave differently: picking
    // the current one is not reported.
    EXPECT_EQ(log_.reports, Calls{"SIDE=Right"});
    // Asked of the list and not of the local pointer, since the pick closes the drop-down.
    EXPECT_FALSE(list_->ChoiceDropDown());
    EXPECT_EQ(list_->Item(1).flag, 0);
}

TEST_F(AttribList, AColourPickReportsOnlyANewColourAsADecimalNumber) {
    // Entry 0 is the current colour and reports nothing; entry 1 is 0xFF0000, 255 * 65536 =
    // 16711680. The log is not cleared between them, which works because the silent entry comes
    // first.
    for (const auto& [entry, reports] : {std::pair{0, Calls{}}, {1, Calls{"COLOUR=16711680"}}}) {
        Press(2, 150);
        auto* drop = list_->ColourDropDown();
        ASSERT_TRUE(drop);
        QTest::mouseClick(drop->viewport(), Qt::LeftButton, {}, drop->visualItemRect(drop->item(entry)).center());
        EXPECT_EQ(log_.reports, reports) << entry;
    }
}

TEST_F(AttribList, TheDropDownsTickClosesItWhenTheCursorIsOutside) {
    Press(1, 150);
    auto* drop = list_->ChoiceDropDown();
    ASSERT_TRUE(drop);
    QCursor::setPos(drop->mapToGlobal(drop->rect().center()));
    // The tick looks at where the cursor is at that moment, so the cursor is placed first and the
    // result does not depend on a timer.
    drop->Tick();
    EXPECT_TRUE(list_->ChoiceDropDown()) << "inside: stays";
    // Near the lower right corner of the host, well below the list, which ends at 160. Closing
    // this way counts as no choice, so the log stays empty.
    QCursor::setPos(host_->mapToGlobal(QPoint(210, 290)));
    drop->Tick();
    EXPECT_FALSE(list_->ChoiceDropDown());
    EXPECT_EQ(list_->Item(1).flag, 0);
    EXPECT_TRUE(log_.reports.empty());
}

TEST_F(AttribList, TheTextDialogJoinsLinesAndItsCancelOpensTheEditBox) {
    ui::ModalScript::Instance().Start();
    const QRect row = list_->RowRect(3);
    // Seven pixels in from the right edge lands on the button that opens the dialog; a press
    // elsewhere in the row would not.
    const QPoint ellipsis(row.right() - 7, row.center().y());
    // Queued before the click, because the click does not return until the dialog has closed.
    ui::ModalScript::Instance().Answer(IDOK, [](QDialog& d) {
        auto& dialog = static_cast<attribbar::CMultiTextDlg&>(d);
        dialog.TextBox()->setPlainText("one\ntwo");
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(IDOK))->click();
    });
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, ellipsis);
    // The dialog's text has bare line feeds; the report joins the lines with a carriage return and
    // a line feed.
    EXPECT_EQ(log_.reports, Calls{"NOTE=one\r\ntwo"});
    EXPECT_FALSE(list_->EditBox());
    ui::ModalScript::Instance().Answer(IDCANCEL);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, ellipsis);
    // Cancelling goes over to editing in the row and reports nothing, so the count stays at the
    // one report from before.
    EXPECT_TRUE(list_->EditBox());
    EXPECT_EQ(log_.reports.size(), 1u);
}

TEST_F(AttribList, TheDividerStartsAtHalfTheWidthAndADragSplitsEveryRowThere) {
    // Finds the divider in the painted picture and not from the list's own figure. The grid colour
    // is read at the row's top left pixel, then a line two pixels lower is searched for it,
    // leaving out 20 pixels at both ends. Gives -1 when no such pixel is found.
    const auto dividerOf = [&](const QImage& image, int row) {
        const int y = list_->RowRect(row).top() + 2;
        const QRgb grid = image.pixel(0, list_->RowRect(row).top());
        for (int x = 20; x < image.width() - 20; ++x)
            if (image.pixel(x, y) == grid) return x;
        return -1;
    };
    ASSERT_EQ(list_->viewport()->width(), 200);
    EXPECT_EQ(list_->Divider(), 100);
    QImage image = list_->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) EXPECT_EQ(dividerOf(image, row), 100) << row;
    QWidget* rows = list_->viewport();
    const auto move = [rows](QPoint to, Qt::MouseButtons held) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), QPointF(rows->mapToGlobal(to)), Qt::NoButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(rows, &event);
    };
    // One pixel off the divider at 100 and still near enough. The move without a button has to
    // come before the press, or the press would count as one on the row.
    move(At(0, 101), Qt::NoButton);  // within reach: the divider is armed
    QTest::mousePress(rows, Qt::LeftButton, {}, At(0, 101));
    EXPECT_EQ(list_->SelectedRow(), -1) << "a press on the divider selects nothing";
    move(At(0, 40), Qt::LeftButton);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, At(0, 40));
    EXPECT_EQ(list_->Divider(), 40);
    image = list_->viewport()->grab().toImage();
    // Checked in several rows, since the divider belongs to the list and not to the row it was
    // dragged in.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(dividerOf(image, row), 40) << row;
}

}  // namespace
