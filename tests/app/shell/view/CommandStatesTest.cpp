// The frame's periodic update of the drawing commands' states while the program stands idle: with
// nothing changing, no tick asks a command for its state (some walk the whole drawing or the whole
// selection to answer), whatever the drawing holds; after a change of the drawing or of the
// selection the next tick asks again, and the menu follows.
#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <utility>
#include <vector>

#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/view/ViewTestSupport.h"

namespace {

using namespace view_test;

constexpr int kArrayOutputCommand = 7100;  // enabled while the drawing holds an object
constexpr int kSizeCommand = 7033;         // enabled while something is selected
// Long enough for three ticks of the frame's update.
constexpr int kIdleMilliseconds = 700;
constexpr int kSettleMilliseconds = 3000;
// Before the change every tick asked every command: no three ticks in a row were ever quiet.
constexpr int kQuietBoundMilliseconds = 30000;

// A command standing in for another: it answers as the other does and counts the asks of its state.
class StateCounter final : public com::Object<com::NoModule, ICommand> {
public:
    StateCounter(com::ComPtr<ICommand> inner, int* asked) : inner_(std::move(inner)), asked_(asked) {}

    HRESULT OnCreate(IZvApplication* app) override { return inner_->OnCreate(app); }
    HRESULT OnClick() override { return inner_->OnClick(); }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override {
        ++*asked_;
        return inner_->get_Enabled(pVal);
    }
    HRESULT get_Checked(VARIANT_BOOL* pVal) override { return inner_->get_Checked(pVal); }
    HRESULT get_Name(BSTR* pVal) override { return inner_->get_Name(pVal); }
    HRESULT get_Category(BSTR* pVal) override { return inner_->get_Category(pVal); }
    HRESULT get_Bitmap(OLE_HANDLE* pVal) override { return inner_->get_Bitmap(pVal); }
    HRESULT get_Tooltip(BSTR* pVal) override { return inner_->get_Tooltip(pVal); }
    HRESULT Exit() override { return inner_->Exit(); }

private:
    com::ComPtr<ICommand> inner_;
    int* asked_;
};

class CommandStatesTest : public ViewTest {
protected:
    void TearDown() override {
        PutCommandsBack();
        ViewTest::TearDown();
    }

    // Every registered command that is not a tool answers through a counter from now on (a
    // tool's identity decides its checked state, so tools stay as they are).
    void CountStateAsks() {
        LONG count = 0;
        Commands()->GetCommandItemCount(&count);
        for (LONG k = 0; k < count; ++k) {
            com::ComPtr<ICommandItem> item;
            Commands()->GetCommandItem(k, item.Put());
            com::ComPtr<ICommand> command;
            if (item) item->get_RefCommand(command.Put());
            if (!command || command.As<ITool>()) continue;
            item->put_RefCommand(com::MakeObject<StateCounter>(command, &asked_).Get());
            counted_.emplace_back(item, command);
        }
        ASSERT_GT(counted_.size(), 10u);
    }
    void PutCommandsBack() {
        for (auto& [item, command] : counted_) item->put_RefCommand(command.Get());
        counted_.clear();
    }

    bool Enabled(int number) const {
        QAction* action = frame_->FindCommandAction(number);
        EXPECT_NE(action, nullptr) << number;
        return action && action->isEnabled();
    }
    // Waits, bounded, for the frame's update to show the command's state.
    bool ComesToShow(int number, bool enabled) const {
        return QTest::qWaitFor([&] { return Enabled(number) == enabled; }, kSettleMilliseconds);
    }

    // Waits, bounded, until the commands' states are not asked for three ticks in a row.
    bool QuietTicks() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kQuietBoundMilliseconds) {
            const int before = asked_;
            QTest::qWait(kIdleMilliseconds);
            if (asked_ == before) return true;
        }
        return false;
    }

    void SelectAll(const std::vector<LONG>& ids) const {
        com::ComPtr<ISelection> selection;
        ActiveView()->get_Selection(selection.Put());
        for (LONG id : ids) selection->Add(id);
    }

    int asked_ = 0;
    std::vector<std::pair<com::ComPtr<ICommandItem>, com::ComPtr<ICommand>>> counted_;
};

com::ComPtr<IUxDbEntity> IdleTestLine(double x, double y) {
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(kestrix_test::Line({x, y}, {x + 4, y + 3}).As<IUxGeEntity2d>().Get());
    return entity;
}

TEST_F(CommandStatesTest, IdleTicksAskNoCommandStateUntilTheDrawingOrTheSelectionChanges) {
    const struct {
        const char* name;
        int lines;
        LONG rows, columns;  // of the first line's array
        bool selected;       // all of it, as an import leaves it
    } cases[] = {
        {"an empty drawing", 0, 1, 1, false},
        {"15,000 lines, selected", 15000, 1, 1, true},
        {"a line in an array of 1,000 x 1,000", 1, 1000, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutCommandsBack();
        frame_.reset();
        MakeView();
        ASSERT_TRUE(ComesToShow(kArrayOutputCommand, false));
        // Drawn through the drawing's own tables, as an import leaves it; the frame then brings
        // every state up to date once.
        std::vector<LONG> ids;
        if (c.lines > 0) {
            const auto layer = frame_test::AddCutLayer(5);
            for (int k = 0; k < c.lines; ++k) {
                auto line = IdleTestLine(6.0 * (k % 150), 5.0 * (k / 150));
                if (k == 0 && (c.rows > 1 || c.columns > 1)) {
                    line->put_IsArray(VARIANT_TRUE);
                    line->put_Row(c.rows);
                    line->put_Column(c.columns);
                }
                ids.push_back(frame_test::AddOnLayer(line.Get(), layer.Get()));
            }
        }
        if (c.selected) SelectAll(ids);
        frame_->UpdateCommandUI();
        ASSERT_EQ(Enabled(kArrayOutputCommand), c.lines > 0);
        ASSERT_EQ(Enabled(kSizeCommand), c.selected);

        // What start-up and the first paint of the drawing left to answer is answered by the
        // first ticks; from then on three ticks in a row ask nothing, and three more neither.
        CountStateAsks();
        ASSERT_TRUE(QuietTicks());
        const int settled = asked_;
        QTest::qWait(kIdleMilliseconds);
        EXPECT_EQ(asked_, settled);

        // A click on an empty place of the drawing: the selection may have changed, and the next
        // tick asks; the selection is empty then.
        // The selection tool's press follows a rubber box until the button comes up.
        QWidget* window = view_->MapWindow();
        const QPoint empty(5, 5);
        QTimer::singleShot(0, window, [window, empty] { QTest::mouseRelease(window, Qt::LeftButton, {}, empty); });
        QTest::mousePress(window, Qt::LeftButton, {}, empty);
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked_ > 0; }, kSettleMilliseconds));
        EXPECT_TRUE(ComesToShow(kSizeCommand, false));
        EXPECT_TRUE(Enabled(kArrayOutputCommand) == (c.lines > 0));
        // And once the change is answered, the ticks are quiet again.
        EXPECT_TRUE(QuietTicks());
    }
}

}  // namespace
