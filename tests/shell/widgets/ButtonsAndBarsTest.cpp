// The hold button's press and release messages, the colour toolbar's swatches, the docking bar's
// edge drag, and the pages of the tab docking bar and the page tab control.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/widgets/CDockingBar.h"
#include "shell/widgets/CFlatToolBar.h"
#include "shell/widgets/CHoldButton.h"
#include "shell/widgets/COptionPage.h"
#include "shell/widgets/CPageTabCtrl.h"
#include "shell/widgets/CTabDockingBar.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

namespace shell {
namespace {

using ui::WindowMessage;
using widget_test::ProcessEvents;

// --- Hold button ---

class HoldButtonTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent_.resize(300, 200);
        button_.setGeometry(10, 10, 80, 30);
        // This number comes back as the second value of each expected message.
        SetControlNumber(&button_, 1166);
        parent_.show();
    }
    // Delivers the event straight to the button, even for points outside its 80 by 30 area. As in
    // real Qt events, the held buttons are those after the event, so a release passes none.
    void Send(QEvent::Type type, const QPoint& point, Qt::MouseButtons held) {
        QMouseEvent event(type, point, button_.mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&button_, &event);
    }

    // Members are destroyed in reverse order, so the button leaves its parent before the parent
    // goes. Otherwise the parent would try to delete a child that is not on the heap.
    QWidget parent_;
    CHoldButton button_{&parent_};
    widget_test::MessageLog log_{button_};
};

TEST_F(HoldButtonTest, ReleaseOnTheButtonGivesOneReleaseMessage) {
    Send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_TRUE(log_.Messages().empty());  // posted, not sent
    ProcessEvents();
    // 1134 answers the press and 1135 its end. Take has to empty the log as well, since the next
    // check expects the release message alone.
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1134, 1166, 0}}));
    Send(QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    // A move outside after the release must not count as sliding off and bring a second 1135.
    Send(QEvent::MouseMove, {200, 5}, Qt::NoButton);
    ProcessEvents();
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1135, 1166, 0}}));
}

TEST_F(HoldButtonTest, SlidingOffGivesTheReleaseAtOnceAndOnlyOnce) {
    Send(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // x = 20 is still on the button and gives nothing; x = 200 is past its width of 80 and ends
    // the press while the mouse button is still down.
    Send(QEvent::MouseMove, {20, 5}, Qt::LeftButton);
    Send(QEvent::MouseMove, {200, 5}, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(log_.Take(), (std::vector<WindowMessage>{{1134, 1166, 0}, {1135, 1166, 0}}));
    Send(QEvent::MouseMove, {300, 5}, Qt::LeftButton);
    // The real release arrives after the press has already been ended, so it must stay silent.
    Send(QEvent::MouseButtonRelease, {300, 5}, Qt::NoButton);
    ProcessEvents();
    EXPECT_TRUE(log_.Messages().empty());
}

// --- Colour toolbar ---

class FlatToolBarTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        for (int i = 0; i < 3; ++i) bar_.addAction(QString("layer %1").arg(i));
        bar_.Colors() = {0x0000FF, 0x00FF00};  // red and green as COLORREFs; the third has none
        bar_.resize(200, 40);
        bar_.show();
        ProcessEvents();
    }
    // Renders the bar afresh and drops the alpha byte. QRgb keeps red in the high colour byte and
    // COLORREF in the low one, so the colour set as 0x0000FF is read back as 0xFF0000.
    QRgb Pixel(const QPoint& point) { return bar_.grab().toImage().pixel(point) & 0xFFFFFF; }
    QWidget* Button(int index) const { return bar_.widgetForAction(bar_.actions()[index]); }

    CFlatToolBar bar_;
};

TEST_F(FlatToolBarTest, ButtonsAreSwatchesInsetByFour) {
    const QRect first = bar_.ButtonRect(0);
    ASSERT_FALSE(first.isEmpty());
    // The swatch begins exactly 4 pixels in: (4, 4) has the colour and (3, 3) does not yet.
    EXPECT_EQ(Pixel(first.topLeft() + QPoint(4, 4)), 0xFF0000u);
    EXPECT_NE(Pixel(first.topLeft() + QPoint(3, 3)), 0xFF0000u);
    EXPECT_EQ(Pixel(bar_.ButtonRect(1).center()), 0x00FF00u);
    const QRgb third = Pixel(bar_.ButtonRect(2).center());
    EXPECT_NE(third, 0xFF0000u);
    EXPECT_NE(third, 0x00FF00u);
    EXPECT_EQ(bar_.HitTest(bar_.ButtonRect(1).center()), 1);
}

TEST_F(FlatToolBarTest, ADisabledButtonsSwatchIsFadedIntoTheBar) {
    bar_.actions()[0]->setEnabled(false);
    ProcessEvents();
    const QColor faded = QColor::fromRgb(Pixel(bar_.ButtonRect(0).center()));
    const QColor background = bar_.palette().color(QPalette::Button);
    EXPECT_NE(faded.rgb() & 0xFFFFFF, 0xFF0000u);
    // The exact shade depends on the palette, so only relations are checked. Pure red has no
    // green, so a green above half the background's shows that the bar's colour was mixed in,
    // while red must still lead.
    EXPECT_GT(faded.red(), faded.green());
    EXPECT_GT(faded.green(), background.green() / 2);
    bar_.actions()[0]->setEnabled(true);
    ProcessEvents();
    EXPECT_EQ(Pixel(bar_.ButtonRect(0).center()), 0xFF0000u);
}

TEST_F(FlatToolBarTest, PressSinksAndHoverRaisesTheButton) {
    const QRect button = bar_.ButtonRect(1);
    const QColor dark = bar_.palette().color(QPalette::Dark);
    const QColor light = bar_.palette().color(QPalette::Light);
    // The mouse events go to the action's own widget, in its coordinates, while the state is asked
    // of the bar.
    QTest::mousePress(Button(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar_.PressedButton(), 1);
    // Sunken means dark at the top left and light at the bottom right. The raised look under hover
    // has light at the top left.
    EXPECT_EQ(Pixel(button.topLeft()), dark.rgb() & 0xFFFFFF);
    EXPECT_EQ(Pixel(button.bottomRight()), light.rgb() & 0xFFFFFF);
    QTest::mouseRelease(Button(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar_.PressedButton(), -1);
    // The move has no button held and is sent by hand, so the test does not depend on where the
    // real cursor is.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Button(0)->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Button(0), &move);
    EXPECT_EQ(bar_.HoverButton(), 0);
    EXPECT_EQ(Pixel(bar_.ButtonRect(0).topLeft()), light.rgb() & 0xFFFFFF);
    EXPECT_EQ(Pixel(bar_.ButtonRect(0).center()), 0xFF0000u);
}

// --- Docking bars ---

class DockingBarTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        frame_.setCentralWidget(new QWidget);
        frame_.resize(1000, 700);
        // A fatal failure in SetUp keeps the test body from running on a bar that was not created.
        ASSERT_TRUE(bar_->Create(&frame_, 260, 600, 32789));
        frame_.addDockWidget(Qt::RightDockWidgetArea, bar_);
        frame_.show();
        ProcessEvents();
    }
    // Drags the edge from its centre by the offset (in screen pixels).
    void DragEdge(const QPoint& offset) {
        QWidget* body = bar_->widget();
        // The press has to land on the edge strip, otherwise no tracking starts.
        const QPoint from = bar_->EdgeRect().center();
        const auto send = [&](QEvent::Type type, const QPoint& point, Qt::MouseButtons held) {
            QMouseEvent event(type, point, body->mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(body, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        ASSERT_TRUE(bar_->IsTracking());
        // Stopping half way makes the bar handle two moves in one drag, so steps that were added
        // up wrongly would show in the final width.
        send(QEvent::MouseMove, from + offset / 2, Qt::LeftButton);
        send(QEvent::MouseMove, from + offset, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + offset, Qt::NoButton);
        EXPECT_FALSE(bar_->IsTracking());
        ProcessEvents();
    }

    QMainWindow frame_;
    // Needs no delete: docking makes the bar a child of frame_, which destroys its children.
    CTabDockingBar* bar_ = new CTabDockingBar;
};

TEST_F(DockingBarTest, BarDocksAtTheRightWithItsEdgeOnTheLeft) {
    EXPECT_EQ(ControlNumber(bar_), 32789);
    EXPECT_EQ(bar_->DockBarNumber(), CDockingBar::kRightDockBar);
    EXPECT_FALSE(bar_->IsHorzDocked());
    // The strip is 6 wide and covers x 0 to 5, so the client starts at 6.
    EXPECT_EQ(bar_->EdgeRect(), QRect(0, 0, 6, bar_->widget()->height()));
    EXPECT_EQ(bar_->Client()->geometry().left(), 6);
    EXPECT_EQ(bar_->width(), 260);
    EXPECT_EQ(bar_->VertDockedSize().width(), 260);
}

TEST_F(DockingBarTest, EdgeDragTowardTheCentreWidensAndTheOtherWayStopsAt200) {
    const int before = bar_->width();
    // On the right side a move to the left widens, 260 + 50 = 310, and the vertical 7 has no
    // effect. The second drag would lead to 310 - 400 = -90 and is held at 200.
    DragEdge({-50, 7});
    EXPECT_EQ(bar_->VertDockedSize().width(), before + 50);
    EXPECT_EQ(bar_->width(), before + 50);
    DragEdge({400, 0});
    EXPECT_EQ(bar_->VertDockedSize().width(), 200);
    EXPECT_EQ(bar_->width(), 200);
}

TEST_F(DockingBarTest, FloatingBarHasNoEdge) {
    bar_->setFloating(true);
    ProcessEvents();
    EXPECT_EQ(bar_->DockBarNumber(), 0);
    EXPECT_TRUE(bar_->EdgeRect().isEmpty());
    EXPECT_EQ(bar_->Client()->geometry(), bar_->widget()->rect());
    // (2, 2) would lie on the edge strip of a bar docked at the right, so this press shows that a
    // floating bar does not start a drag there.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), bar_->widget()->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar_->widget(), &press);
    EXPECT_FALSE(bar_->IsTracking());
}

TEST_F(DockingBarTest, PagesWithCaptionsGetTabs) {
    auto* first = new QWidget;
    auto* second = new QWidget;
    bar_->AddPage(first, "Layers");
    bar_->AddPage(second, "Control");
    ProcessEvents();
    TabControl* tabs = bar_->Tabs();
    EXPECT_EQ(ControlNumber(tabs), 32788);
    EXPECT_EQ(FindControl(bar_, 32788), tabs);
    EXPECT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(first->parentWidget(), tabs);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    const QRect tab = tabs->GetItemRect(0);
    // The page is inset by 4 on each side, hence width - 8, and starts 8 below the tab.
    // QRect::bottom() is the last row inside the rectangle, so the + 1 steps to the first row
    // under it.
    EXPECT_EQ(first->geometry(), QRect(4, tab.bottom() + 1 + 8, tabs->width() - 8, tabs->height() - 30));
    tabs->SetCurSel(1);
    EXPECT_EQ(bar_->CurrentPage(), 1);
    // A page that is left is disabled as well as hidden.
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(second->isVisible());
    bar_->RemoveAllPages();
    EXPECT_TRUE(bar_->Pages().empty());
    EXPECT_EQ(tabs->GetItemCount(), 0);
}

TEST_F(DockingBarTest, PageWithoutCaptionFillsTheBarAlone) {
    auto* panel = new QWidget;
    bar_->AddPage(panel, "");
    ProcessEvents();
    EXPECT_FALSE(bar_->TabsShown());
    EXPECT_FALSE(bar_->Tabs()->isVisible());
    // The lone page hangs on the client itself instead of the tab control, and a strip of 30
    // pixels stays free below it.
    EXPECT_EQ(panel->parentWidget(), bar_->Client());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, bar_->Client()->width(), bar_->Client()->height() - 30));
    DragEdge({-40, 0});
    // The expected rectangle is computed again from the client's new size, so the page must have
    // followed the drag.
    EXPECT_EQ(panel->geometry(), QRect(0, 0, bar_->Client()->width(), bar_->Client()->height() - 30));
}

// --- Page tab control ---

class PageTabTest : public widget_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        for (int number : {101, 102}) {
            DialogTemplate page{number, kEnglishLanguage, "page", 100, 50, {}};
            // The edit control gets the page number plus 900: page 101 has control 1001, which a
            // later test looks up.
            page.controls.push_back({ControlKind::Edit, number + 900, "", 5, 5, 40, 12});
            ASSERT_TRUE(resources_.AddDialog(page));
        }
        tabs_.resize(300, 200);
        tabs_.show();
    }

    ResourceCatalogue resources_;
    CPageTabCtrl tabs_;
};

TEST_F(PageTabTest, SixteenPagesAtMost) {
    // The vector owns the pages and the control receives plain pointers. It is local to the test,
    // so the pages go before the fixture's control does.
    std::vector<std::unique_ptr<COptionPage>> pages;
    for (int i = 0; i < 16; ++i) {
        pages.push_back(std::make_unique<COptionPage>(resources_, 101));
        EXPECT_EQ(tabs_.AddPage("page", pages.back().get(), 101), 1);
    }
    COptionPage extra(resources_, 102);
    // The seventeenth page is refused with 0 and the count stays at 16.
    EXPECT_EQ(tabs_.AddPage("extra", &extra, 102), 0);
    EXPECT_EQ(tabs_.PageCount(), 16);
    EXPECT_EQ(tabs_.GetItemCount(), 0);  // nothing is created before CreatePages
}

TEST_F(PageTabTest, PagesAreCreatedAsChildrenAndSelected) {
    // With no page added there is nothing to create, and the call reports failure.
    EXPECT_FALSE(tabs_.CreatePages());
    // These pages become children of tabs_ but live on the stack. They are destroyed at the end of
    // the test, before the fixture, and so leave their parent in time.
    COptionPage speed(resources_, 101);
    COptionPage power(resources_, 102);
    // Saving a page that has not been created yet counts as success.
    EXPECT_EQ(speed.SavePage(), 1);
    tabs_.AddPage("Speed", &speed, 101);
    tabs_.AddPage("Power", &power, 102);
    ASSERT_TRUE(tabs_.CreatePages());
    EXPECT_EQ(speed.parentWidget(), &tabs_);
    EXPECT_FALSE(speed.isWindow());
    EXPECT_NE(speed.GetDlgItem(1001), nullptr);
    EXPECT_TRUE(speed.isVisible());
    EXPECT_FALSE(power.isVisible());
    // The result is the index that was current before the call: 0 here, and 1 when page 1 is
    // selected again. Indexes outside the two pages give -1.
    EXPECT_EQ(tabs_.SelectPage(1), 0);
    EXPECT_TRUE(power.isVisible());
    EXPECT_FALSE(speed.isVisible());
    EXPECT_EQ(tabs_.GetCurSel(), 1);
    EXPECT_EQ(tabs_.SelectPage(1), 1);
    EXPECT_EQ(tabs_.SelectPage(2), -1);
    EXPECT_EQ(tabs_.SelectPage(-1), -1);
    // A click on a tab shows its page; the keyboard moves the tab only.
    QTest::mouseClick(tabs_.Tabs(), Qt::LeftButton, {}, tabs_.Tabs()->tabRect(0).center());
    EXPECT_EQ(tabs_.CurrentPage(), 0);
    EXPECT_TRUE(speed.isVisible());
    // Changing the index directly moves the tab without a click, as the keyboard does, so the tab
    // bar stands at 1 while page 0 stays shown.
    tabs_.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(tabs_.CurrentPage(), 0);
    EXPECT_TRUE(speed.isVisible());
}

}  // namespace
}  // namespace shell
