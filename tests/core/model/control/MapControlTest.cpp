// The Map control, created by class identifier from libUx.so, with its window embedded in a host
// widget on the offscreen platform and driven by QTest: input reaches a fake tool through the
// command manager and the container through the control's events, the wheel zooms, and the paint
// shows the view.
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/interfaces/DeviceHandles.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/ErrorInfo.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/WindowMessages.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;
using Journal = std::vector<std::string>;

// With the visible bounds that many tests set, -100 to 100 on both axes, this side gives one map
// unit per pixel, which keeps the expected numbers readable.
constexpr int kSide = 200;
// The frame line test counts pixels by exact equality with this colour, so nothing else painted in
// that test may use it.
constexpr gdi::COLORREF kFrameLineColour = gdi::RGB(30, 30, 31);
constexpr gdi::COLORREF kToolMarkColour = gdi::RGB(200, 0, 0);

// QApplication keeps referring to argc and argv for as long as it lives, so these are static
// rather than locals. A second call finds the existing instance and does nothing, which lets
// several suites share one application.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_core_map_control";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// Builds the journal's text for a call, so that whole sequences compare as strings:
// Call("tool.OnMouseDown", {0, 5, 10, 20}) gives "tool.OnMouseDown(0,5,10,20)". Without arguments
// the brackets stay, while entries pushed as bare names, such as "tool.Cursor", have none.
std::string Call(const std::string& name, std::initializer_list<long long> args = {}) {
    std::string text = name + "(";
    for (auto it = args.begin(); it != args.end(); ++it) text += (it == args.begin() ? "" : ",") + std::to_string(*it);
    return text + ")";
}

// QRgb and COLORREF order their channels differently, so the pixel is rebuilt channel by channel
// before it is compared with a gdi::RGB value. Alpha is dropped.
gdi::COLORREF PixelOf(const QImage& image, int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    return gdi::RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// The order x1, x2, y1, y2 is that of GetVisibleBounds and SetVisibleBounds, and the test tables
// fill the struct by position, so the fields must not be reordered.
struct Bounds {
    double x1, x2, y1, y2;
};

// The tolerance is absolute. It also serves the very narrow windows of the wheel tests: a step
// from a half width of 0.00001 to 0.000008 moves a bound by 0.000002, two thousand times the
// tolerance.
void ExpectBounds(const Bounds& actual, const Bounds& expected) {
    EXPECT_NEAR(actual.x1, expected.x1, 1e-9);
    EXPECT_NEAR(actual.x2, expected.x2, 1e-9);
    EXPECT_NEAR(actual.y1, expected.y1, 1e-9);
    EXPECT_NEAR(actual.y2, expected.y2, 1e-9);
}

// A tool that writes its calls into the journal; its Refresh marks a square of the screen, and
// `onMouseDown` runs inside OnMouseDown for tools that act on the control while they handle it.
class FakeTool : public com::Object<com::NoModule, ICommand, ITool> {
public:
    // Only a reference to the journal is kept, so the journal must outlive the tool.
    explicit FakeTool(Journal& journal) : journal_(journal) {}

    // When empty, OnMouseDown answers S_OK. A test sets it to make the tool fail or to release the
    // control in the middle of the call.
    std::function<HRESULT()> onMouseDown;
    // Counts Refresh calls, including those whose handle yields no device context.
    int refreshed = 0;

    HRESULT OnCreate(IZvApplication*) override { return S_OK; }
    HRESULT OnClick() override { return S_OK; }
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override {
        *pVal = VARIANT_TRUE;
        return S_OK;
    }
    // The descriptive getters refuse and leave their output unwritten; the tests need no name,
    // category, bitmap or tooltip from this tool.
    HRESULT get_Checked(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Category(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Bitmap(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_Tooltip(BSTR*) override { return E_NOTIMPL; }
    HRESULT Exit() override { return S_OK; }

    // Offers no cursor of its own, but records the question, so a click test can check that it
    // comes before the container hears of WM_SETCURSOR.
    HRESULT get_Cursor(OLE_HANDLE* pVal) override {
        journal_.push_back("tool.Cursor");
        *pVal = 0;
        return S_OK;
    }
    HRESULT OnMouseDown(LONG button, LONG shift, LONG x, LONG y) override {
        // The entry is written before the callback runs, so the call is on record even when the
        // callback fails or drops the last reference to the control.
        journal_.push_back(Call("tool.OnMouseDown", {button, shift, x, y}));
        return onMouseDown ? onMouseDown() : S_OK;
    }
    HRESULT OnMouseMove(LONG button, LONG shift, LONG x, LONG y) override {
        journal_.push_back(Call("tool.OnMouseMove", {button, shift, x, y}));
        return S_OK;
    }
    HRESULT OnMouseUp(LONG button, LONG shift, LONG x, LONG y) override {
        journal_.push_back(Call("tool.OnMouseUp", {button, shift, x, y}));
        return S_OK;
    }
    HRESULT OnDblClick() override {
        journal_.push_back("tool.OnDblClick");
        return S_OK;
    }
    HRESULT OnKeyDown(LONG keyCode, LONG shift) override {
        journal_.push_back(Call("tool.OnKeyDown", {keyCode, shift}));
        return S_OK;
    }
    HRESULT OnKeyUp(LONG keyCode, LONG shift) override {
        journal_.push_back(Call("tool.OnKeyUp", {keyCode, shift}));
        return S_OK;
    }
    HRESULT Refresh(OLE_HANDLE hdc) override {
        // Counted instead of journaled: paints would otherwise add entries to the journals that
        // tests compare in full. The square covers pixels 50 to 59 both ways, since a GDI
        // rectangle leaves out its right and bottom edges, so a test can sample it at (55, 55).
        ++refreshed;
        if (gdi::DeviceContext* dc = ux::ToDeviceContext(hdc))
            dc->FillRect(gdi::RECT{50, 50, 60, 60}, gdi::CreateSolidBrush(kToolMarkColour));
        return S_OK;
    }
    HRESULT Deactivate(VARIANT_BOOL*) override { return S_OK; }

private:
    Journal& journal_;
};

// The container's side: the control's events, written into the same journal as the tool's calls.
class EventSink : public com::Object<com::NoModule, _IMapEvents, IMapToolEvents> {
public:
    explicit EventSink(Journal& journal) : journal_(journal) {}

    // Held without a reference, for comparing identity only; it must not be called through after
    // the event.
    IDisplay* lastDisplay = nullptr;
    OLE_HANDLE lastDc = 0;
    HRESULT lastFailure = S_OK;
    std::string lastFailureText;

    HRESULT MapChanged(MapChangeType type) override {
        journal_.push_back(Call("event.MapChanged", {type}));
        return S_OK;
    }
    HRESULT ElementEvent(IArrayLong* ids, MapChangeType type) override {
        // The count stays -1 when no array is passed, which tells that case from an empty array.
        LONG count = -1;
        if (ids) ids->GetCount(&count);
        journal_.push_back(Call("event.ElementEvent", {count, type}));
        return S_OK;
    }
    void TranslateMsg(LONG uMsg, LONG low, LONG high, LONG lParam) override {
        journal_.push_back(Call("event.TranslateMsg", {uMsg, low, high, lParam}));
    }
    HRESULT BeforeRefreshEvent(IDisplay* display, OLE_HANDLE ndc) override { return Refreshed("Before", display, ndc); }
    HRESULT AfterRefreshEvent(IDisplay* display, OLE_HANDLE ndc) override { return Refreshed("After", display, ndc); }
    // The journal gets a fixed text, so tests can check the position and number of failures there
    // and look up the code and description in the two fields. Without error information the
    // description is not asked for.
    HRESULT ToolFailed(HRESULT hr, IErrorInfo* info) override {
        journal_.push_back("event.ToolFailed");
        lastFailure = hr;
        com::Bstr text;
        if (info) info->GetDescription(text.Out());
        lastFailureText = text.Utf8();
        return S_OK;
    }

private:
    // Shared by both refresh events. The later event overwrites the display and device context of
    // the earlier one, so after a full refresh the fields hold what the "After" event passed.
    HRESULT Refreshed(const std::string& when, IDisplay* display, OLE_HANDLE ndc) {
        journal_.push_back("event." + when + "RefreshEvent");
        lastDisplay = display;
        lastDc = ndc;
        return S_OK;
    }

    Journal& journal_;
};

// A control made by class identifier with its window in a shown host, a fake tool current in its
// command manager, and a sink on both of its event sources.
class MapControl : public testing::Test {
protected:
    // Qt needs the application before the first widget, and SetUp makes one at once. This runs
    // once for each suite built on the fixture, and repeated calls are harmless.
    static void SetUpTestSuite() { EnsureApplication(); }

    // Order matters here: the window is embedded and shown first, then the tool is made current
    // and the sinks are connected, and a first paint is taken. Clearing the journal last means
    // that each test starts from an empty one, whatever the preparation wrote.
    void SetUp() override {
        host_ = new QWidget;
        // The host is larger than the window, which sits at (10, 10) and so leaves a margin on
        // every side: 10 pixels at the left and top, 30 at the right and bottom.
        host_->resize(kSide + 40, kSide + 40);
        ASSERT_EQ(com::CreateInstance(CLSID_Map, &map_), S_OK);
        QWidget* window = nullptr;
        ASSERT_EQ(map_.As<IMapWindow>()->GetWindow(host_, &window), S_OK);
        window_ = window;
        ASSERT_TRUE(window_);
        window_->setGeometry(10, 10, kSide, kSide);
        host_->show();
        // Handles the events that showing the host has queued before the tool and the sinks are in
        // place.
        QCoreApplication::processEvents();

        com::ComPtr<IDispatch> dispatch;
        ASSERT_EQ(map_->GetApplication(dispatch.Put()), S_OK);
        application_ = dispatch.As<IZvApplication>();
        ASSERT_TRUE(application_);
        application_->GetCommandManager(commands_.Put());
        commands_->Add(tool_.Get(), 7001);
        commands_->put_CurrentTool(tool_.Get());
        Connect(_IMapEvents::iid, eventCookie_);
        Connect(IMapToolEvents::iid, toolCookie_);
        Paint();
        journal_.clear();
    }

    // The fixture's references go first, so the control is released while its host still exists,
    // and deleting the host then takes any child window that is left. No event loop runs here, so
    // deferred deletions have to be delivered by hand or they would spill into the next test.
    void TearDown() override {
        application_ = nullptr;
        commands_ = nullptr;
        map_ = nullptr;
        delete host_;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The same sink object is advised at both event sources, so their events and the tool's calls
    // land in one journal in the order in which they happen.
    void Connect(REFIID events, DWORD& cookie) {
        com::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(map_.As<IConnectionPointContainer>()->FindConnectionPoint(events, point.Put()), S_OK);
        ASSERT_EQ(point->Advise(sink_->DefaultInterface(), &cookie), S_OK);
    }

    // The window as a paint shows it.
    QImage Paint() { return window_->grab().toImage(); }

    // Asks the application anew on each call, as do Display and Transformation, which build on it.
    // A test that ends the application must therefore fetch what it needs beforehand.
    com::ComPtr<IUxView> View() {
        com::ComPtr<IUxView> view;
        application_->GetActiveView(view.Put());
        return view;
    }
    com::ComPtr<IDisplay> Display() {
        com::ComPtr<IDisplay> display;
        View()->get_Display(display.Put());
        return display;
    }
    com::ComPtr<IDisplayTransformation> Transformation() {
        com::ComPtr<IDisplayTransformation> transformation;
        Display()->get_DisplayTransform(transformation.Put());
        return transformation;
    }

    // Reads the bounds from the transformation, so it shows the effect of a wheel event and not
    // just the values a test put in.
    Bounds Visible() {
        Bounds b{};
        Transformation()->GetVisibleBounds(&b.x1, &b.x2, &b.y1, &b.y2);
        return b;
    }

    // One wheel event at the client position, `notches` steps of the wheel (negative: towards the
    // user).
    void Wheel(QPoint client, int notches) {
        // Qt measures a wheel notch as 120 units of angle, the same as WHEEL_DELTA, so three
        // notches make one event with a vertical delta of 360. sendEvent delivers directly, so the
        // zoom has been handled when Wheel returns.
        const QPoint global = window_->mapToGlobal(client);
        QWheelEvent event(client, global, QPoint(), QPoint(0, notches * WHEEL_DELTA), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window_, &event);
    }

    // Whatever mouse moves the platform adds on the way to a click.
    static Journal WithoutMouseMoves(Journal journal) {
        // The comma after the message number keeps the prefix from matching a longer number that
        // begins with the same digits. The journal comes in by value, so the fixture's own copy
        // keeps its moves.
        const std::string moveEvent = "event.TranslateMsg(" + std::to_string(WM_MOUSEMOVE) + ",";
        std::erase_if(journal, [&](const std::string& entry) {
            return entry.rfind("tool.OnMouseMove", 0) == 0 || entry.rfind(moveEvent, 0) == 0;
        });
        return journal;
    }

    // Returns the entries that begin with the prefix, in their original order. "tool.On" takes in
    // the mouse and key calls but not "tool.Cursor".
    Journal Matching(const std::string& prefix) const {
        Journal found;
        std::copy_if(journal_.begin(), journal_.end(), std::back_inserter(found),
                     [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
        return found;
    }

    // Declared before the tool and the sink because both are built with a reference to it; members
    // are destroyed in reverse order, so it also outlives the fixture's references to them.
    Journal journal_;
    QWidget* host_ = nullptr;
    // A QPointer turns null when the widget is destroyed, by whomever, and that is how the
    // lifecycle tests see that the window has gone.
    QPointer<QWidget> window_;
    com::ComPtr<IMap> map_;
    com::ComPtr<IZvApplication> application_;
    com::ComPtr<ICommandManager> commands_;
    com::ComPtr<FakeTool> tool_ = com::MakeObject<FakeTool>(journal_);
    com::ComPtr<EventSink> sink_ = com::MakeObject<EventSink>(journal_);
    DWORD eventCookie_ = 0;
    DWORD toolCookie_ = 0;
};

// --- The wheel ---

struct WheelCase {
    const char* name;
    QPoint cursor;           // client position of every step
    std::vector<int> steps;  // notches of each wheel event
    Bounds window;           // the visible window afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class MapControlWheel : public MapControl, public testing::WithParamInterface<WheelCase> {};

TEST_P(MapControlWheel, ZoomsAboutThePointUnderTheCursorOneStepPerEvent) {
    const WheelCase& c = GetParam();
    // A window of 200 map units on 200 pixels puts the client point (100, 100) at the map origin
    // and (150, 50) at map point (50, 50), as client y runs downwards and map y upwards.
    Transformation()->SetVisibleBounds(-100, 100, -100, 100);
    double mx = 0, my = 0;
    // Taken before the first step, because each step changes the transformation that converts the
    // cursor position.
    Transformation()->ToMapPoint(c.cursor.x(), c.cursor.y(), &mx, &my);
    for (int notches : c.steps) Wheel(c.cursor, notches);
    ExpectBounds(Visible(), c.window);
    // The point under the cursor stays where it was.
    double nx = 0, ny = 0;
    Transformation()->ToMapPoint(c.cursor.x(), c.cursor.y(), &nx, &ny);
    EXPECT_NEAR(nx, mx, 1e-9);
    EXPECT_NEAR(ny, my, 1e-9);
}

// A step in scales the window by 0.8 and a step out by 1.2, so they do not cancel: 100 becomes 80
// and then 96. Two events in give 100 * 0.8 * 0.8 = 64, whereas one event of three notches still
// gives 80, as only its direction counts. The names become part of the test names and must be
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Steps, MapControlWheel,
    testing::Values(WheelCase{"InAtTheCentre", {100, 100}, {1}, {-80, 80, -80, 80}},
                    WheelCase{"InThenOutAtTheCentre", {100, 100}, {1, -1}, {-96, 96, -96, 96}},
                    WheelCase{"OutAtTheCentre", {100, 100}, {-1}, {-120, 120, -120, 120}},
                    // Map point (50, 50): 0.2 * 50 + 0.8 * -100 = -70 and 0.2 * 50 + 0.8 * 100 = 90.
                    WheelCase{"InOffCentre", {150, 50}, {1}, {-70, 90, -70, 90}},
                    WheelCase{"ThreeNotchesAreOneStep", {100, 100}, {3}, {-80, 80, -80, 80}},
                    WheelCase{"TwoStepsIn", {100, 100}, {1, 1}, {-64, 64, -64, 64}}),
    [](const testing::TestParamInfo<WheelCase>& info) { return info.param.name; });

// The limit applies to the window as it is and as it would become. In the last case the width of
// 0.00002 would shrink to 0.000016, which is above 0.00001, so that step is carried out.
TEST_F(MapControl, TheWheelChangesNothingWhenSwitchedOffOrWhenTheWindowIsAlreadyTooNarrow) {
    struct Case {
        const char* name;
        bool supportWheel;
        double halfWidth;
        bool zooms;
    };
    const Case cases[] = {
        {"wheel switched off", false, 100, false},
        {"window 0.00001 wide", true, 0.000005, false},
        // 0.8 of 0.0000125 is exactly the narrowest window, which is not made either.
        {"window that would become 0.00001 wide", true, 0.00000625, false},
        {"window that stays wider than 0.00001", true, 0.00001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map_->put_IsSupportWheel(c.supportWheel ? VARIANT_TRUE : VARIANT_FALSE);
        Transformation()->SetVisibleBounds(-c.halfWidth, c.halfWidth, -c.halfWidth, c.halfWidth);
        // Read back after being set, so the expectation rests on the bounds that the
        // transformation really holds.
        const Bounds before = Visible();
        Wheel({100, 100}, 1);
        // The cursor is at the centre and the window is symmetric about the origin, so zooming
        // simply multiplies each bound by the factor.
        const double keeps = c.zooms ? 0.8 : 1.0;
        ExpectBounds(Visible(), {before.x1 * keeps, before.x2 * keeps, before.y1 * keeps, before.y2 * keeps});
    }
}

TEST_F(MapControl, AWheelStepRedrawsTheScreenAndIsNoMessageForTheTool) {
    Transformation()->SetVisibleBounds(-100, 100, -100, 100);
    // SetUp has already painted, so the count is compared with its value just before the wheel
    // event. Exactly one more refresh means that a step neither skips the redraw nor does it
    // twice.
    const int refreshed = tool_->refreshed;
    Wheel({100, 100}, 1);
    EXPECT_EQ(tool_->refreshed, refreshed + 1);
    EXPECT_TRUE(Matching("tool.On").empty());
    EXPECT_TRUE(Matching("event.TranslateMsg").empty());
}

// --- Input to the tool and to the container ---

TEST_F(MapControl, ALeftClickReachesTheToolAndThenTheContainer) {
    QTest::mouseClick(window_, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    // Mouse messages carry the client position packed into one value; the container gets it in
    // this form, the tool as separate x and y.
    const int position = ui::PackPoint(10, 20);
    // The second tool argument is the mask of keys and buttons still held: MK_LBUTTON | MK_SHIFT,
    // 1 | 4 = 5, on the press, but MK_SHIFT alone on the release, when the button is already up.
    // Each tool call comes directly before the container's message for the same input.
    const Journal expected{
        "tool.Cursor",
        Call("event.TranslateMsg", {WM_SETCURSOR, 0, 0, static_cast<int32_t>(ui::PackWords(HTCLIENT, WM_LBUTTONDOWN))}),
        Call("tool.OnMouseDown", {0, MK_LBUTTON | MK_SHIFT, 10, 20}),
        Call("event.TranslateMsg", {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 0, position}),
        Call("tool.OnMouseUp", {0, MK_SHIFT, 10, 20}),
        Call("event.TranslateMsg", {WM_LBUTTONUP, MK_SHIFT, 0, position}),
    };
    EXPECT_EQ(WithoutMouseMoves(journal_), expected);
}

TEST_F(MapControl, TheRightButtonReachesTheToolAsButtonOneAndTheContainerAfterIt) {
    QTest::mousePress(window_, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseRelease(window_, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    // The first argument names the button, 0 for left and 1 for right, and is separate from the
    // mask. On the release the button is still 1 while the mask has dropped to 0.
    EXPECT_EQ(WithoutMouseMoves(Matching("tool.OnMouse")),
              (Journal{Call("tool.OnMouseDown", {1, MK_RBUTTON, 30, 40}), Call("tool.OnMouseUp", {1, 0, 30, 40})}));
    const auto down = std::find(journal_.begin(), journal_.end(), Call("tool.OnMouseDown", {1, MK_RBUTTON, 30, 40}));
    // The two assertions keep the iterator valid: the press must be in the journal and have an
    // entry after it before that entry is read.
    ASSERT_NE(down, journal_.end());
    ASSERT_NE(down + 1, journal_.end());
    EXPECT_EQ(*(down + 1), Call("event.TranslateMsg", {WM_RBUTTONDOWN, MK_RBUTTON, 0, ui::PackPoint(30, 40)}));
}

TEST_F(MapControl, KeysAndTheirCharactersReachTheToolAndTheContainerTabIncluded) {
    window_->setFocus();
    QTest::keyClick(window_, Qt::Key_A);
    QTest::keyClick(window_, Qt::Key_Tab);
    // In the Win32 layout of key data a release has its top bit set, so the 32-bit value is
    // negative as a LONG. Without the cast the expected text would hold a large positive number
    // and never match the journal.
    constexpr long long kUp = static_cast<int32_t>(KeyDataPreviouslyDown | KeyDataReleasing | 1u);
    // The key messages name the key, 'A', while WM_CHAR carries the character typed, 'a'. The
    // character goes to the container between key down and key up and has no counterpart among the
    // tool's calls.
    const Journal expected{
        Call("tool.OnKeyDown", {'A', 1}),
        Call("event.TranslateMsg", {WM_KEYDOWN, 'A', 0, 1}),
        Call("event.TranslateMsg", {WM_CHAR, 'a', 0, 1}),
        Call("tool.OnKeyUp", {'A', kUp}),
        Call("event.TranslateMsg", {WM_KEYUP, 'A', 0, kUp}),
        Call("tool.OnKeyDown", {VK_TAB, 1}),
        Call("event.TranslateMsg", {WM_KEYDOWN, VK_TAB, 0, 1}),
        Call("event.TranslateMsg", {WM_CHAR, '\t', 0, 1}),
        Call("tool.OnKeyUp", {VK_TAB, kUp}),
        Call("event.TranslateMsg", {WM_KEYUP, VK_TAB, 0, kUp}),
    };
    EXPECT_EQ(journal_, expected);
    // Qt normally uses Tab to move the focus on; here the control must take it as input and keep
    // the focus.
    EXPECT_TRUE(window_->hasFocus());
}

TEST_F(MapControl, ANewSizeIsFiredToTheContainerAndTheViewTakesTheNewFrame) {
    window_->resize(120, 90);
    // Checked before the paint, so the journal shows what the resize alone causes: a single
    // WM_SIZE with width and height packed like a point.
    EXPECT_EQ(journal_, (Journal{Call("event.TranslateMsg", {WM_SIZE, 0, 0, ui::PackPoint(120, 90)})}));
    const QImage shown = Paint();
    EXPECT_EQ(shown.size(), QSize(120, 90));
    // Starting at -1 makes an output that was never written visible in the comparison.
    LONG x1 = -1, x2 = -1, y1 = -1, y2 = -1;
    Transformation()->GetFrame(&x1, &x2, &y1, &y2);
    EXPECT_EQ((std::vector<LONG>{x1, x2, y1, y2}), (std::vector<LONG>{0, 120, 0, 90}));
}

TEST_F(MapControl, AToolFailureWithErrorInformationIsHandedToTheContainerOnceAfterTheMessage) {
    // Sets a description and then fails, the combination that must reach the container. The error
    // code has to pass through unchanged beside the text.
    tool_->onMouseDown = [] {
        com::SetErrorDescription("The outline is too large to offset.");
        return E_OUTOFMEMORY;
    };
    QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const auto down = std::find(journal_.begin(), journal_.end(), Call("tool.OnMouseDown", {0, MK_LBUTTON, 5, 5}));
    ASSERT_NE(down, journal_.end());
    // Guarantees that the press and two entries after it exist before they are read: first the
    // mouse message, then the failure.
    ASSERT_GE(journal_.end() - down, 3);
    EXPECT_EQ(*(down + 1), Call("event.TranslateMsg", {WM_LBUTTONDOWN, MK_LBUTTON, 0, ui::PackPoint(5, 5)}));
    EXPECT_EQ(*(down + 2), "event.ToolFailed");
    EXPECT_EQ(Matching("event.ToolFailed").size(), 1u);
    EXPECT_EQ(sink_->lastFailure, E_OUTOFMEMORY);
    EXPECT_EQ(sink_->lastFailureText, "The outline is too large to offset.");

    // A plain refusal is the tool's own business.
    journal_.clear();
    // This callback fails without setting a description, so no failure event may follow.
    tool_->onMouseDown = [] { return E_NOTIMPL; };
    // The button is still down from the first part, so it is released before the second press.
    QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(Matching("event.ToolFailed").empty());
    QTest::mouseRelease(window_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

TEST_F(MapControl, TheMouseEnteringMakesTheWindowTheCursorWindow) {
    // Another widget is made the cursor window first; otherwise the check could pass without the
    // enter event having done anything.
    ui::SetCursorWindow(host_);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), window_->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(window_, &enter);
    EXPECT_EQ(ui::CursorWindow(), window_.data());
}

// --- Painting ---

TEST_F(MapControl, APaintShowsTheViewDrawnForTheWindowWithTheToolOnTop) {
    com::ComPtr<IBackGround> background;
    View()->GetBackGround(background.Put());
    background->put_BackGroundColor(gdi::RGB(10, 200, 30));
    // A repaint asked for the whole window shows the whole view drawn anew.
    Bounds fitted{};
    // The fitted bounds are used as the rectangle to refresh, which asks for the whole window
    // through the partial refresh.
    Transformation()->GetFittedBounds(&fitted.x1, &fitted.x2, &fitted.y1, &fitted.y2);
    ASSERT_EQ(View()->PartRefresh(fitted.x1, fitted.x2, fitted.y1, fitted.y2), S_OK);
    const QImage shown = Paint();

    // The same view drawn on an image of the window's size.
    QImage expected(kSide, kSide, QImage::Format_RGB32);
    expected.fill(Qt::white);
    gdi::DeviceContext dc(expected);
    ASSERT_EQ(View()->Draw(ux::ToHandle(&dc)), S_OK);
    // Both images are brought to the same format, since QImage's comparison also looks at the
    // format. As the whole images must match, drawing the view directly has to include the tool's
    // square as well.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_EQ(PixelOf(shown, 0, 0), gdi::RGB(10, 200, 30));
    EXPECT_EQ(PixelOf(shown, 55, 55), kToolMarkColour);
    // The window is the view's drawing window, and the widget that the rubber bands track.
    OLE_HANDLE handle = 0;
    Display()->get_hWnd(&handle);
    // The handle is turned into a pointer and followed on the next line, so a zero must end the
    // test here.
    ASSERT_NE(handle, 0);
    EXPECT_EQ(ux::ToDrawingWindow(handle)->Widget(), window_.data());
}

// A small scene in map units (one per pixel, y upwards, the origin in the middle of the window):
// figures crossing the rectangle that the tests refresh, and a row of sub-pixel specks through it
// that the view thins.
void DrawScene(IZvApplication* application) {
    // Adds a visible feature layer and then the figures on it. The assertions end only the
    // function or lambda they stand in, so a failure in here does not by itself stop the calling
    // test.
    com::ComPtr<IUxMap> map;
    application->GetMap(map.Put());
    com::ComPtr<IUxDbObjectTable> shapes;
    com::ComPtr<ILayerObjectTable> layers;
    map->get_ShapeTable(shapes.Put());
    map->get_LayerTable(layers.Put());
    auto layer = com::CreateInstance<IUxLayer>(CLSID_UxLayer);
    ASSERT_TRUE(layer && shapes && layers);
    layer->put_LayerType(UxFeatureLayer);
    layer->put_Visible(VARIANT_TRUE);
    layers->Add(layer.Get());
    // Makes one polyline entity from the points in order. It stays open unless the first point is
    // repeated at the end, as the square further down does.
    const auto add = [&](std::initializer_list<std::pair<double, double>> points) {
        auto line = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        auto entity = com::CreateInstance<IUxDbEntity>(CLSID_UxDbGraphics);
        ASSERT_TRUE(line && entity);
        for (const auto& [x, y] : points) line->Add(x, y);
        entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = 0;
        shapes->Add(entity.Get(), &id);
    };
    add({{-90, -80}, {85, 70}, {-20, 90}, {-60, -10}});
    add({{-95, 20}, {95, 24}});
    // With bounds of -100 to 100 this square spans client pixels of about 69 to 91 both ways, so
    // it crosses the upper edge of the refreshed rectangle, which begins at row 70.
    add({{-31, 31}, {-9, 31}, {-9, 9}, {-31, 9}, {-31, 31}});
    // The specks lie at map y 0, around client row 100 and so inside the refreshed rows 70 to 119.
    // They run over nearly the full width, so the row enters and leaves the rectangle at its
    // sides.
    for (double x = -95; x < 95; x += 4.5) add({{x, 0.0}, {x + 0.3, 0.2}});
}

TEST_F(MapControl, APartialRefreshDrawsItsRectangleAsAWholeRedrawAndNothingElse) {
    Transformation()->SetVisibleBounds(-100, 100, -100, 100);
    DrawScene(application_.Get());
    ux::DrawingWindow* window = nullptr;
    OLE_HANDLE handle = 0;
    Display()->get_hWnd(&handle);
    window = ux::ToDrawingWindow(handle);
    ASSERT_TRUE(window);
    // Redraws the whole window with the new scene, so that `before` differs from the later image
    // only by what the partial refresh does.
    window->InvalidateRect(0, 0, kSide, kSide);
    const QImage before = Paint().convertToFormat(QImage::Format_RGB32);

    com::ComPtr<IBackGround> background;
    View()->GetBackGround(background.Put());
    // The new background makes fresh pixels easy to tell from old ones: those outside the
    // rectangle must still show the old colour.
    background->put_BackGroundColor(gdi::RGB(240, 230, 100));
    // A QRect built from two points includes both, so this is 95 by 50 pixels. The rectangle
    // passed to the window leaves out its right and bottom edges, hence the 1 added to 139 and
    // 119.
    const QRect part(QPoint(45, 70), QPoint(139, 119));
    window->InvalidateRect(139 + 1, 119 + 1, 45, 70);  // corners in either order
    const QImage after = Paint().convertToFormat(QImage::Format_RGB32);

    QImage whole(kSide, kSide, QImage::Format_RGB32);
    whole.fill(Qt::white);
    gdi::DeviceContext dc(whole);
    ASSERT_EQ(View()->Draw(ux::ToHandle(&dc)), S_OK);
    // Three counts: pixels inside the rectangle that differ from the old image, pixels outside
    // that differ from it, and pixels inside that differ from a complete redraw.
    int changed = 0, outside = 0, inside = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool in = part.contains(x, y);
            changed += in && after.pixel(x, y) != before.pixel(x, y);
            outside += !in && after.pixel(x, y) != before.pixel(x, y);
            inside += in && after.pixel(x, y) != whole.pixel(x, y);
        }
    }
    // Guards against an empty success: with nothing redrawn, the outside count would be zero too.
    // More than 95 * 50 / 2 = 2375 pixels must have taken the new look.
    EXPECT_GT(changed, part.width() * part.height() / 2);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, 0);
}

TEST_F(MapControl, ANewSizeOrARectangleCoveringTheWindowRepaintsItWhole) {
    Transformation()->SetVisibleBounds(-100, 100, -100, 100);
    DrawScene(application_.Get());
    OLE_HANDLE handle = 0;
    Display()->get_hWnd(&handle);
    ux::DrawingWindow* window = ux::ToDrawingWindow(handle);
    ASSERT_TRUE(window);
    // Two ways to cause a full repaint: a rectangle reaching beyond the window on all sides, and a
    // resize to 170 by 190, which also leaves the window smaller for the comparison.
    const std::vector<std::function<void()>> repaints = {
        [&] { window->InvalidateRect(-10, -10, kSide + 10, kSide + 10); },
        [&] { window_->resize(kSide - 30, kSide - 10); },
    };
    gdi::COLORREF colour = gdi::RGB(0, 90, 200);
    for (const auto& repaint : repaints) {
        // Takes in any repaint still pending, so the next image depends on the repaint under test.
        Paint();
        com::ComPtr<IBackGround> background;
        View()->GetBackGround(background.Put());
        // Adding 40 changes the lowest byte, the red channel of a COLORREF, from 0 to 40 and then
        // to 80. Each round thus has a background that stale pixels cannot match.
        background->put_BackGroundColor(colour += 40);
        repaint();
        const QImage shown = Paint().convertToFormat(QImage::Format_RGB32);
        // Sized from the grabbed image and not from kSide, because the second repaint has changed
        // the window.
        QImage whole(shown.size(), QImage::Format_RGB32);
        whole.fill(Qt::white);
        gdi::DeviceContext dc(whole);
        ASSERT_EQ(View()->Draw(ux::ToHandle(&dc)), S_OK);
        EXPECT_EQ(shown, whole);
    }
}

TEST_F(MapControl, EveryScreenRefreshEndsWithTheFrameLineWhenAskedAndPrintingDrawsNone) {
    // Counts exact matches over the whole image, which also catches line pixels in places where
    // none belong.
    const auto frameLinePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += PixelOf(image, x, y) == kFrameLineColour;
        return count;
    };
    EXPECT_EQ(frameLinePixels(Paint()), 0);
    // Starts as the opposite of the expected answer, so a getter that writes nothing is noticed.
    VARIANT_BOOL drawFrame = VARIANT_TRUE;
    EXPECT_EQ(map_->get_IsDrawFrame(&drawFrame), S_OK);
    EXPECT_EQ(drawFrame, VARIANT_FALSE);
    map_->put_IsDrawFrame(VARIANT_TRUE);

    ASSERT_EQ(View()->Refresh(), S_OK);
    const QImage shown = Paint();
    // Columns 1 and 199, rows 0 and 199, from column 1 to 199.
    for (int y = 0; y < kSide; ++y) {
        EXPECT_EQ(PixelOf(shown, 1, y), kFrameLineColour) << "left, row " << y;
        EXPECT_EQ(PixelOf(shown, kSide - 1, y), kFrameLineColour) << "right, row " << y;
    }
    for (int x = 1; x < kSide; ++x) {
        EXPECT_EQ(PixelOf(shown, x, 0), kFrameLineColour) << "top, column " << x;
        EXPECT_EQ(PixelOf(shown, x, kSide - 1), kFrameLineColour) << "bottom, column " << x;
    }
    // Two columns of 200 pixels and two rows of 199 make 798; the four corners are counted twice,
    // which leaves 794 = 4 * 200 - 6. The equality also shows that column 0 has no line.
    EXPECT_EQ(frameLinePixels(shown), 4 * kSide - 6);

    QImage printed(kSide, kSide, QImage::Format_RGB32);
    printed.fill(Qt::white);
    gdi::DeviceContext dc(printed);
    ASSERT_EQ(View()->Print(ux::ToHandle(&dc)), S_OK);
    // The frame option is still switched on here, so the absence of the line comes from printing
    // and not from the setting.
    EXPECT_EQ(frameLinePixels(printed), 0);
}

// --- Events of the document and the view ---

TEST_F(MapControl, TheDocumentsAndTheViewsEventsReachTheContainer) {
    com::ComPtr<IUxMap> map;
    application_->GetMap(map.Put());
    map->FireMapChanged(ChangeType_ModifyGeo);
    // Two identifiers are added, and the sink journals the size of the array, hence the 2 in the
    // expected element event.
    auto ids = Make<IArrayLong>(CLSID_ArrayLong);
    ids->Add(4);
    ids->Add(9);
    map->FireElementEvent(ids.Get(), ChangeType_DeleteGeo);
    // The new document and the layer event must leave no entry: the journal compared below holds
    // just the map change and the element event.
    map->FireNewDocument();
    map->FireLayerEvent(nullptr, ChangeType_NewLayer);
    EXPECT_EQ(journal_, (Journal{Call("event.MapChanged", {ChangeType_ModifyGeo}),
                                 Call("event.ElementEvent", {2, ChangeType_DeleteGeo})}));

    journal_.clear();
    ASSERT_EQ(View()->Refresh(), S_OK);
    // The events arrive during Refresh itself, without any event processing in between, and the
    // tool's own refresh writes nothing here.
    EXPECT_EQ(journal_, (Journal{"event.BeforeRefreshEvent", "event.AfterRefreshEvent"}));
    EXPECT_EQ(sink_->lastDisplay, Display().Get());
    EXPECT_NE(sink_->lastDc, 0);
}

// --- Lifecycle ---

TEST(MapControlWithoutQApplication, WorksWithoutAWindowAndRefusesToMakeOne) {
    // Run on its own (as the test runner does), the process has no QApplication yet.
    if (QCoreApplication::instance()) GTEST_SKIP() << "a QApplication was made by an earlier test";
    com::ComPtr<IMap> map;
    ASSERT_EQ(com::CreateInstance(CLSID_Map, &map), S_OK);
    // A deliberately invalid non-null value, never followed; it shows that a refused call resets
    // the output to null.
    QWidget* window = reinterpret_cast<QWidget*>(1);
    EXPECT_EQ(map.As<IMapWindow>()->GetWindow(nullptr, &window), E_UNEXPECTED);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(com::TakeErrorDescription(), "The Map control needs a QApplication for its window.");
    com::ComPtr<IDispatch> application;
    EXPECT_EQ(map->GetApplication(application.Put()), S_OK);
    // Only the window depends on Qt's application object: the control still hands out its own
    // application and can be ended normally.
    EXPECT_TRUE(application.As<IZvApplication>());
    EXPECT_EQ(map->ExitInstance(), S_OK);
}

TEST_F(MapControl, AfterExitInstanceThereIsNoApplicationAndMessagesDoNothing) {
    // Taken while the application still has a view, because afterwards there is no way to reach
    // it. The reference also stands for a client that keeps a view's display beyond the end.
    const auto display = Display();
    ASSERT_EQ(map_->ExitInstance(), S_OK);
    // Ending the control a second time is allowed and succeeds again.
    EXPECT_EQ(map_->ExitInstance(), S_OK);
    com::ComPtr<IDispatch> dispatch;
    EXPECT_EQ(map_->GetApplication(dispatch.Put()), S_OK);
    EXPECT_FALSE(dispatch);
    EXPECT_EQ(map_->GetApplication(nullptr), E_POINTER);
    // The application was ended: its parts are gone.
    com::ComPtr<IUxMap> map;
    // The fixture's reference keeps the application object itself alive, so it can still be asked,
    // but it has no map to give.
    application_->GetMap(map.Put());
    EXPECT_FALSE(map);
    // A view kept by someone else no longer draws on the control's window, which may go.
    OLE_HANDLE handle = -1;
    display->get_hWnd(&handle);
    EXPECT_EQ(handle, 0);

    // The window is still there and still receives events. A click, a key, a wheel step, a resize
    // and a paint must all pass without a call to the tool or an event to the container.
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::keyClick(window_, Qt::Key_A);
    Wheel({100, 100}, 1);
    window_->resize(150, 150);
    Paint();
    EXPECT_EQ(journal_, Journal{});
}

TEST_F(MapControl, TheFinalReleaseEndsTheApplicationAndTakesTheWindowAway) {
    // Drops the fixture's last reference without calling ExitInstance first, so the release has to
    // do that work itself. No deferred events are delivered before the checks, so the window must
    // be gone at once.
    map_ = nullptr;
    com::ComPtr<IUxMap> map;
    application_->GetMap(map.Put());
    EXPECT_FALSE(map);
    EXPECT_FALSE(window_);
    EXPECT_TRUE(host_->children().isEmpty());
}

TEST_F(MapControl, AControlReleasedByItsToolWhileHandlingAClickLetsTheClickFinish) {
    // The assignment runs deep inside the window's own mouse handler. Destroying the widget there
    // would pull it away from under the code that still has to return through it. The tool
    // survives because the fixture holds its own reference.
    tool_->onMouseDown = [this] {
        map_ = nullptr;
        return S_OK;
    };
    // The fixture's last reference goes inside the tool's call; the window stays until its
    // handler is done.
    QTest::mousePress(window_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    EXPECT_FALSE(map_);
    // Delivers the deferred deletion, after which the window must be gone as it is after an
    // ordinary release.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window_);
    com::ComPtr<IUxMap> map;
    application_->GetMap(map.Put());
    EXPECT_FALSE(map);
}

TEST_F(MapControl, AWindowDestroyedByItsParentLeavesAWorkingControlThatMakesANewOne) {
    // Deletes the widget directly, as a host does with its children, while the control is still
    // referenced. The display must notice this and stop giving out a handle to the dead window.
    delete window_.data();
    OLE_HANDLE handle = -1;
    Display()->get_hWnd(&handle);
    EXPECT_EQ(handle, 0);
    // The view has nowhere to draw, and says so without failing.
    EXPECT_EQ(View()->Refresh(), S_OK);
    com::ComPtr<IUxMap> map;
    application_->GetMap(map.Put());
    map->FireMapChanged(ChangeType_MapModify);
    // The comparison also shows that the Refresh without a window fired no refresh events, while
    // events of the document still reach the container.
    EXPECT_EQ(journal_, (Journal{Call("event.MapChanged", {ChangeType_MapModify})}));

    QWidget* window = nullptr;
    ASSERT_EQ(map_.As<IMapWindow>()->GetWindow(host_, &window), S_OK);
    ASSERT_NE(window, nullptr);
    QWidget* again = nullptr;
    // Once a window exists the parent argument no longer matters: even with a null parent the same
    // widget comes back, not a second one.
    EXPECT_EQ(map_.As<IMapWindow>()->GetWindow(nullptr, &again), S_OK);
    EXPECT_EQ(again, window);
    EXPECT_EQ(map_.As<IMapWindow>()->GetWindow(host_, nullptr), E_POINTER);
    // The existing view must have been attached to the new window, or its drawing would have no
    // target.
    Display()->get_hWnd(&handle);
    EXPECT_EQ(ux::ToDrawingWindow(handle)->Widget(), window);
}

TEST_F(MapControl, PropertiesKeepWhatIsPutAndRefuseNullPointers) {
    VARIANT_BOOL value = VARIANT_FALSE;
    EXPECT_EQ(map_->get_IsSupportWheel(&value), S_OK);
    // The wheel is switched on by default, so the getter has to overwrite the VARIANT_FALSE the
    // variable started with.
    EXPECT_EQ(value, VARIANT_TRUE);
    map_->put_IsSupportWheel(VARIANT_FALSE);
    map_->get_IsSupportWheel(&value);
    EXPECT_EQ(value, VARIANT_FALSE);
    EXPECT_EQ(map_->get_IsSupportWheel(nullptr), E_POINTER);
    EXPECT_EQ(map_->get_IsDrawFrame(nullptr), E_POINTER);
    // The control answers as the sinks it listens with, and for IDispatch as IMap.
    EXPECT_TRUE(map_.As<IUxViewEvent>());
    EXPECT_TRUE(map_.As<IUxMapEvent>());
    // The cast goes through IMap to fix which IDispatch is meant; a query for IDispatch must give
    // that very pointer.
    EXPECT_EQ(map_.As<IDispatch>().Get(), static_cast<IDispatch*>(map_.Get()));
}

}  // namespace
