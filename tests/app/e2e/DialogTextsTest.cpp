// Every dialog that the menus and the toolbars open, in English and in Chinese, on the program as
// it starts from a fresh data folder with a drawing imported and selected: no label, field, button,
// check box, radio button, group box, tab or shown combo item has a text wider than the room its
// control gives it, and no control is cut by the window or page it sits in. The layer list's
// columns are held to the same rule. The walk runs on a screen of 800 x 600: each window's frame lies
// inside the screen's room and every control of it shows whole, or scrolls into view whole. With ORVANE_SHOTS_DIR set,
// each dialog (each page of a tabbed one) is drawn into that folder (scripts/dialog-shots.sh).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/machine/Machine.h"
#include "app/machine/panel/LaserControlPanel.h"
#include "app/shell/frame/FrameToolbars.h"
#include "app/shell/program/ProgramSettings.h"
#include "commands/formats/FilePreviewDlg.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/DataFolder.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/widgets/CGridListCtrl.h"
#include "shell/widgets/CPageTabCtrl.h"
#include "tests/app/shell/frame/FrameTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kImportCommand = 7104;
// What opens no dialog of its own and would end or outlast the walk: Exit, the simulation's replay
// and the help browser.
const std::set<int> kLeftOut = {57665, 6070, 6080};
// Commands that would take the drawing or its selection from the commands after them: New, Open,
// Undo and Redo run last.
const std::set<int> kRunLast = {6030, 6060, 7029, 7030};

// A square and an arc that span most of the table, so that sizes have four digits.
constexpr const char* kDrawing =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n120\n20\n0\n10\n120\n20\n80\n10\n0\n20\n80\n"
    "0\nARC\n8\n0\n10\n970\n20\n540\n40\n30\n50\n0\n51\n180\n"
    "0\nENDSEC\n0\nEOF\n";

// The text's width as the control's font draws it, the '&' of a mnemonic left out.
int TextWidth(const QWidget& control, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, control.fontMetrics().size(Qt::TextShowMnemonic, line).width());
    return widest;
}

// The part of a rectangle of the control that shows, in its window's coordinates: clipped by every
// parent up to its window, and never past the viewport of a scrolled area (what scrolls into view
// is not cut).
QRect Shown(const QWidget& control, QRect rect) {
    for (const QWidget* widget = &control; widget; widget = widget->parentWidget()) {
        rect = rect.intersected(widget->rect());
        if (widget->isWindow()) break;
        const QWidget* parent = widget->parentWidget();
        if (parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent)
            break;
        rect.translate(widget->pos());
    }
    return rect;
}

std::string Name(const QWidget& control) {
    std::ostringstream name;
    name << control.metaObject()->className();
    if (const auto number = shell::ControlNumber(&control)) name << " " << *number;
    return name.str();
}

// Every text of the window that its control cuts, one line each.
class TextCheck {
public:
    explicit TextCheck(std::string where, bool allColumnsShown = false)
        : where_(std::move(where)), allColumnsShown_(allColumnsShown) {}

    void Window(QWidget& window) {
        for (QWidget* control : window.findChildren<QWidget*>())
            if (control->isVisibleTo(&window)) Control(*control);
    }

    void Control(QWidget& control) {
        QStyle* style = control.style();
        if (auto* button = qobject_cast<QPushButton*>(&control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            Fits(control, button->text(), style->subElementRect(QStyle::SE_PushButtonContents, &option, button));
        } else if (auto* box = qobject_cast<QCheckBox*>(&control)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            Fits(control, box->text(), style->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
        } else if (auto* radio = qobject_cast<QRadioButton*>(&control)) {
            QStyleOptionButton option;
            option.initFrom(radio);
            option.text = radio->text();
            Fits(control, radio->text(), style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio));
        } else if (auto* label = qobject_cast<QLabel*>(&control)) {
            if (label->wordWrap() || !label->pixmap().isNull()) return;
            const int indent = std::max(label->indent(), 0);
            Fits(control, label->text(),
                 label->contentsRect().adjusted(label->margin() + indent, 0, -label->margin(), 0));
        } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.textAlignment = group->alignment();
            const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // The title's rectangle is as wide as its text: it must lie inside the box.
            Fits(control, group->title(), title.intersected(group->rect()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QMargins margins = edit->textMargins();
            // The line edit keeps a margin of 2 pixels on each side of its text.
            const QRect room = style->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .adjusted(margins.left() + 2, 0, -margins.right() - 2, 0);
            Fits(control, edit->displayText(), room, false);
        } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
            // The file dialogs' folder box shows the folder's path, as long as wherever the test's
            // folder lies makes it; a path longer than the box is shown from its start there.
            if (combo->objectName() == QLatin1String("lookInCombo")) return;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            QRect room = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            if (!combo->itemIcon(combo->currentIndex()).isNull()) room.adjust(combo->iconSize().width() + 4, 0, 0, 0);
            Fits(control, combo->currentText(), room, false);
        } else if (auto* tabs = qobject_cast<QTabBar*>(&control)) {
            const int space = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (tabs->tabText(tab).isEmpty()) Fail(control, "tab " + std::to_string(tab) + " has no label");
                // Tabs past the bar's end scroll into view with its arrows: each is held to its own room.
                FitsUnclipped(control, tabs->tabText(tab), tabs->tabRect(tab).adjusted(space / 2, 0, -space / 2, 0),
                              tab);
            }
        } else if (auto* header = qobject_cast<QHeaderView*>(&control)) {
            if (header->orientation() != Qt::Horizontal || !header->model()) return;
            const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section)) continue;
                const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
                const QRect rect(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                                 header->height());
                // A list of many columns scrolls them into view; one whose columns must all show as
                // it opens says so.
                if (allColumnsShown_)
                    Fits(control, text, rect.adjusted(margin, 0, -margin, 0), true, section);
                else
                    FitsUnclipped(control, text, rect.adjusted(margin, 0, -margin, 0), section);
            }
        }
    }

    const std::vector<std::string>& Failures() const { return failures_; }

private:
    // wholeControl: the control itself, not only its text, must not be cut.
    void Fits(QWidget& control, const QString& text, const QRect& room, bool wholeControl = true, int part = -1) {
        if (wholeControl && Shown(control, control.rect()).size() != control.size())
            return Fail(control, "cut by its window", text);
        if (text.isEmpty()) return;
        const QRect shown = Shown(control, room);
        const int needed = TextWidth(control, text);
        if (needed > shown.width())
            Fail(control,
                 (part >= 0 ? "part " + std::to_string(part) + " " : std::string()) + "needs " +
                     std::to_string(needed) + " px, has " + std::to_string(shown.width()),
                 text);
    }
    void FitsUnclipped(QWidget& control, const QString& text, const QRect& room, int part) {
        const int needed = TextWidth(control, text);
        if (needed > room.width())
            Fail(control,
                 "part " + std::to_string(part) + " needs " + std::to_string(needed) + " px, has " +
                     std::to_string(room.width()),
                 text);
    }
    void Fail(const QWidget& control, const std::string& what, const QString& text = {}) {
        failures_.push_back(where_ + ": " + Name(control) + " \"" + text.toStdString() + "\" " + what);
    }

    std::string where_;
    bool allColumnsShown_;
    std::vector<std::string> failures_;
};

// The window's frame off its screen's room, and every shown control that is not whole in its window
// (or in the scrolled area it sits in): what an operator could not reach.
std::vector<std::string> OutOfReach(QWidget& window, const std::string& where) {
    std::vector<std::string> failures;
    const QRect room = window.screen()->availableGeometry();
    if (!room.contains(window.frameGeometry())) {
        const QRect frame = window.frameGeometry();
        failures.push_back(where + ": frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                           "+" + std::to_string(frame.x()) + "+" + std::to_string(frame.y()) + " off the screen's " +
                           std::to_string(room.width()) + "x" + std::to_string(room.height()));
    }
    for (QWidget* control : window.findChildren<QWidget*>())
        if (control->isVisibleTo(&window) && Shown(*control, control->rect()).size() != control->size())
            failures.push_back(where + ": " + Name(*control) + " out of reach");
    return failures;
}

struct Language {
    const char* name;
    const char* locale;
};

class DialogTextsTest : public frame_test::FrameTest, public testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        locale_ = std::make_unique<shell_test::ScopedEnvironment>("LC_ALL", GetParam().locale);
        FrameTest::SetUp();
        // The smallest screen the program is used on; ctest gives it to the offscreen platform, and
        // scripts/dialog-shots.sh to its X server.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        ASSERT_TRUE(screen.width() <= 800 && screen.height() <= 600)
            << "the walk wants a screen of 800 x 600, not " << screen.width() << " x " << screen.height();
        LeaveTheSidesToTheProgram();
        SeedTheShippedSettings();
        drv::SimulatedBoard::Reset();
        app_ = std::make_unique<orvane::CTarvelApp>();
        ASSERT_EQ(app_->InitInstance(), 1);
        // The frame takes the screen, as an operator's window on a small screen does.
        Frame().showMaximized();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        ASSERT_TRUE(
            QTest::qWaitFor([] { return dynamic_cast<machine::Machine&>(*g_Machine).Panel().enabled != 0; }, 4000));
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
    }
    void TearDown() override {
        if (app_) {
            app_->ExitInstance();
            app_.reset();
        }
        FrameTest::TearDown();
        locale_.reset();
    }

    orvane::CMainFrame& Frame() { return *app_->MainFrame(); }

    // The command numbers of the menus' items and the toolbars' buttons, each once, in the order
    // an operator meets them.
    std::vector<int> Commands() {
        std::vector<int> numbers;
        std::set<int> seen;
        const auto add = [&](QAction* action) {
            const int number = shell::ControlNumber(action).value_or(0);
            if (number != 0 && !action->menu() && seen.insert(number).second) numbers.push_back(number);
        };
        std::vector<QMenu*> menus;
        for (QAction* action : Frame().menuBar()->actions())
            if (action->menu()) menus.push_back(action->menu());
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            for (QAction* action : menu->actions()) {
                if (action->menu()) menus.push_back(action->menu());
                add(action);
            }
        }
        for (const orvane::ToolbarDefinition& bar : orvane::FrameToolbars())
            for (QAction* action : Frame().Toolbar(bar.barNumber)->actions()) add(action);
        std::stable_partition(numbers.begin(), numbers.end(), [](int number) { return !kRunLast.count(number); });
        return numbers;
    }

    // Checks the dialog, every page of a tabbed one, and draws each when pictures are asked for.
    void Check(QWidget& dialog, const std::string& where) {
        dialog.show();
        QApplication::processEvents();
        // The page host has no meta-object of its own: findChild would take any widget for it.
        shell::CPageTabCtrl* pages = nullptr;
        for (QWidget* child : dialog.findChildren<QWidget*>())
            if (!pages) pages = dynamic_cast<shell::CPageTabCtrl*>(child);
        const int pageCount = pages ? pages->PageCount() : 1;
        for (int page = 0; page < pageCount; ++page) {
            if (pages) pages->SelectPage(page);
            QApplication::processEvents();
            const std::string name = where + (pages ? "-page" + std::to_string(page) : std::string());
            TextCheck check(name);
            check.Window(dialog);
            failures_.insert(failures_.end(), check.Failures().begin(), check.Failures().end());
            const std::vector<std::string> unreached = OutOfReach(dialog, name);
            failures_.insert(failures_.end(), unreached.begin(), unreached.end());
            Shoot(dialog, name);
        }
        dialog.hide();
    }
    void Shoot(QWidget& window, const std::string& name) const {
        const char* folder = std::getenv("ORVANE_SHOTS_DIR");
        if (!folder || !*folder) return;
        window.grab().save(
            QString::fromStdString((fs::path(folder) / (name + "_" + GetParam().name + ".png")).string()));
    }
    static std::string Where(int command, QWidget& dialog) {
        std::string where = "menu" + std::to_string(command);
        if (auto* made = dynamic_cast<shell::TemplateDialog*>(&dialog))
            where += "-dialog" + std::to_string(made->TemplateNumber());
        else
            where += std::string("-") + (dynamic_cast<kestrix::CFilePreviewDlg*>(&dialog)
                                             ? "CFilePreviewDlg"
                                             : dialog.metaObject()->className());
        return where;
    }

    std::unique_ptr<shell_test::ScopedEnvironment> locale_;
    std::unique_ptr<orvane::CTarvelApp> app_;
    std::vector<std::string> failures_;
};

TEST_P(DialogTextsTest, EveryDialogOfTheMenusAndToolbarsShowsItsTextsWhole) {
    // The drawing comes in through the import dialog and stays selected for the commands.
    const fs::path drawing = DataFolder() / "drawing.dxf";
    shell_test::WriteFileText(drawing, kDrawing);
    ui::ModalScript::Instance().Answer(IDOK, [drawing](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(drawing.string()));
    });
    Frame().FindCommandAction(kImportCommand)->trigger();
    ASSERT_EQ(ui::ModalScript::Instance().Pending(), 0u);

    std::set<std::string> checked;
    std::set<QWidget*> windowsBefore;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) windowsBefore.insert(window);
    for (int command : Commands()) {
        if (kLeftOut.count(command)) continue;
        Frame().UpdateCommandUI();
        QAction* action = Frame().FindCommandAction(command);
        if (!action || !action->isEnabled()) continue;
        // Each dialog is checked as it opens and is cancelled; message boxes answer Cancel too.
        for (int answers = 0; answers < 4; ++answers)
            ui::ModalScript::Instance().Answer(IDCANCEL, [&, command](QDialog& dialog) {
                const std::string where = Where(command, dialog);
                checked.insert(where);
                Check(dialog, where);
            });
        action->trigger();
        QApplication::processEvents();
        ui::ModalScript::Instance().Start();
        // A window that stays open beside the frame is checked, then closed.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || windowsBefore.count(window) || qobject_cast<QMenu*>(window)) continue;
            const std::string where = Where(command, *window);
            checked.insert(where);
            Check(*window, where);
            window->close();
        }
        // The drawing tools are let go of, as Esc does.
        QTest::keyClick(Frame().centralWidget(), Qt::Key_Escape);
    }

    // The layer list of the panel: every column's title shows whole without scrolling.
    auto& panel = dynamic_cast<machine::CDialogBarLaserLayerMgrFrom&>(*Frame().Panel());
    TextCheck layers("layer list", true);
    for (QHeaderView* header : panel.LayerList()->findChildren<QHeaderView*>()) layers.Control(*header);
    failures_.insert(failures_.end(), layers.Failures().begin(), layers.Failures().end());

    // The walk reached the dialogs it is about.
    for (const char* dialog : {"menu6010-dialog141", "menu7033-dialog128", "menu7104-CFilePreviewDlg"})
        EXPECT_TRUE(checked.count(dialog)) << dialog;
    EXPECT_GE(checked.size(), 15u);
    std::string report;
    for (const std::string& failure : failures_) report += "\n  " + failure;
    EXPECT_TRUE(failures_.empty()) << failures_.size() << " texts cut or controls out of reach:" << report;
    std::string seen;
    for (const std::string& where : checked) seen += " " + where;
    RecordProperty("dialogs", seen);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogTextsTest,
                         testing::Values(Language{"en", "C.UTF-8"}, Language{"zh", "zh_CN.UTF-8"}),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
