// Cut paths as the operator sets them, on the machine as it ships (the program headless on a fresh
// data folder with the shipped settings, whose cut layers order with the automatic direction):
// the output data read by the independent Python reader (tests/support/g00.py), and the board's
// trace of a job.
//
// - Contours given leads by hand (Define cut route, Space, Lead In/Out Options) are entered by
//   their lead-in at the length set, in the direction the leads were made for, and a plate's
//   holes are cut before it.
// - The direction the view's arrows show (along the curve, against it once F flipped it) is the
//   direction the job cuts, whether or not the contour's start was moved.
// - The copies of the drawing's array (F9) with different row and column gaps and shifted rows and
//   columns, and arrays that reach the table's top or right edge, are cut on the board where the
//   view draws them, the head never leaving the table, and the next job without a datum too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/mapdata/MapDataExchange.h"
#include "app/shell/view/ViewAccess.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/OutputRecords.h"
#include "commands/machining/LeadInOutOptionsDlg.h"
#include "core/base/ArrayGrid.h"
#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "platform/com/Object.h"
#include "shell/localisation/ControlNumbers.h"
#include "tests/app/e2e/ShippedMachineJob.h"

namespace {

using shipped_job::PlannedBlock;
using Dlg = kestrix::CLeadInOutOptionsDlg;

constexpr OLE_COLOR kCutColour = 0x0000FF;
// The Define cut route tool and its keys.
constexpr int kDefineCutRoute = 7037;
constexpr LONG kOptionsKey = 0x20;
constexpr LONG kFlipKey = 0x46;
// The laser's output code in the command records.
constexpr int kLaserCommand = 0;
// A point of a played path this near a contour lies on it: the points of an arc lead next to the
// contour stay farther off.
constexpr double kOnContour = 1e-4;

struct XY {
    double x = 0.0, y = 0.0;
};

double Distance(const XY& a, const XY& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double DistanceToSegment(const XY& p, const XY& a, const XY& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

// A rectangle's outline.
double DistanceToRectangle(const XY& p, double x1, double y1, double x2, double y2) {
    const XY corners[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    double nearest = 1e18;
    for (int k = 0; k < 4; ++k) nearest = std::min(nearest, DistanceToSegment(p, corners[k], corners[(k + 1) % 4]));
    return nearest;
}

// Twice the signed area of the path closed on itself: positive counter-clockwise.
double TwiceArea(const std::vector<XY>& path) {
    double sum = 0.0;
    for (std::size_t n = 0; n < path.size(); ++n) {
        const XY& a = path[n];
        const XY& b = path[(n + 1) % path.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

double Length(const std::vector<XY>& path, std::size_t from, std::size_t to) {
    double length = 0.0;
    for (std::size_t n = from; n < to; ++n) length += Distance(path[n], path[n + 1]);
    return length;
}

// The paths the laser is on for in the output data, in order: from where it goes on, every
// point cut to before it goes off.
std::vector<std::vector<XY>> LaserOnPaths(const std::vector<PlannedBlock>& blocks) {
    std::vector<std::vector<XY>> paths;
    std::optional<XY> head;
    bool on = false;
    for (const PlannedBlock& block : blocks) {
        for (const shipped_job::PlannedRecord& record : block.records) {
            if (record.type == technics::kCommandRecord && record.code == kLaserCommand) {
                const bool nowOn = record.value != 0;
                if (nowOn && !on && head) paths.push_back({*head});
                on = nowOn && head.has_value();
            } else if (record.type == technics::kPolylineRecord) {
                for (const auto& p : record.points) {
                    head = XY{p[0], p[1]};
                    if (on && Distance(paths.back().back(), *head) > 0) paths.back().push_back(*head);
                }
            }
        }
    }
    return paths;
}

class CutPathsTest : public shipped_job::ShippedMachineTest {
protected:
    static com::ComPtr<IUxDbEntity> Entity(LONG id) {
        com::ComPtr<IUxMap> map;
        com::ComPtr<IUxDbObjectTable> shapes;
        com::ComPtr<IUxDbEntity> entity;
        g_ZvApplication->GetMap(map.Put());
        map->get_ShapeTable(shapes.Put());
        shapes->FindObject(id, entity.Put());
        return entity;
    }
    static com::ComPtr<ISelection> Selection() {
        com::ComPtr<IUxView> view;
        com::ComPtr<ISelection> selection;
        g_ZvApplication->GetActiveView(view.Put());
        view->get_Selection(selection.Put());
        return selection;
    }
    // Define cut route taken from the toolbar.
    void DefineCutRoute() {
        app_->MainFrame()->OnCommand(kDefineCutRoute);
        com::ComPtr<ICommandManager> commands;
        g_ZvApplication->GetCommandManager(commands.Put());
        commands->get_CurrentTool(tool_.Put());
        ASSERT_TRUE(tool_);
    }
    // The contour selected, and a key released in Define cut route as the operator presses it.
    void KeyOnContour(LONG id, LONG key) {
        Selection()->Clear();
        Selection()->Add(id);
        tool_->OnKeyUp(key, 0);
    }
    // The entity that holds the contour now: a contour given leads is replaced by a machining
    // entity, which stays selected.
    // The program as it starts, with nothing left to answer: the answer start-up keeps ready for
    // a message of the controller library may not have been asked for.
    void StartTheCuttingProgram() {
        ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsOrvane));
        ASSERT_LE(ui::ModalScript::Instance().Pending(), 1u);
        if (ui::ModalScript::Instance().Pending() == 0) return;
        ui::ModalScript::Instance().Start();
        startUpMessages_ = 0;
    }
    static LONG SelectedContour() {
        LONG id = -1;
        Selection()->GetSelect(0, &id);
        return id;
    }

    com::ComPtr<ITool> tool_;
};

// ---- leads

struct LeadCase {
    const char* name;
    kestrix_test::Curve curve;
    std::function<double(const XY&)> distance;  // of a point to the contour
    double start;                               // the parameter of the contour's start
    int side;                                   // 0 right, 1 left of the cutting direction
    int inType, outType;                        // 0 arc, 1 line
    const char *inLength, *outLength;           // as typed
    // The lengths played before and after the contour: a line lead is as long as set; an arc lead
    // of size L is a quarter circle of radius 4L/π, 2L long.
    double playedIn, playedOut;
    bool hole;
};

TEST_F(CutPathsTest, ContoursWithLeadsAreEnteredByTheirLeadInAndHolesGoFirst) {
    ASSERT_NO_FATAL_FAILURE(StartTheCuttingProgram());
    const double pi = std::numbers::pi;
    // A plate with a rectangular and a round hole, all drawn counter-clockwise: leads on the right
    // lie outside, on the left inside. The rectangles start in the middle of an edge, where the
    // leads stand square to it; the plate's lead-in is the nearest entry from where the layer
    // starts, and the rectangular hole's lead-in and lead-out end at one point, which makes its
    // path closed.
    const LeadCase cases[] = {
        {"plate", kestrix_test::RectangleCurve(10, 480, 110, 560),
         [](const XY& p) { return DistanceToRectangle(p, 10, 480, 110, 560); }, 1.5, 0, 1, 1, "5", "3", 5.0, 3.0,
         false},
        {"rectangular hole", kestrix_test::RectangleCurve(25, 500, 50, 540),
         [](const XY& p) { return DistanceToRectangle(p, 25, 500, 50, 540); }, 0.5, 1, 1, 1, "4", "4", 4.0, 4.0, true},
        {"round hole", kestrix_test::Arc({80, 520}, 12, 0, 2 * pi),
         [](const XY& p) {
             return std::fabs(Distance(p, {80, 520}) - 12);
         },
         0.0, 1, 0, 0, "3", "1.5", 6.0, 3.0, true},
    };
    std::vector<kestrix_test::Curve> curves;
    for (const LeadCase& c : cases) curves.push_back(c.curve);
    std::vector<LONG> ids;
    ASSERT_NO_FATAL_FAILURE(frame_test::DrawOnCutLayer(kCutColour, curves, &ids));
    ASSERT_NO_FATAL_FAILURE(DefineCutRoute());
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const LeadCase& c = cases[n];
        Entity(ids[n]).As<ITechnicsProp>()->put_ImportPointParam(c.start);
        ui::ModalScript::Instance().Answer(IDOK, [&c](QDialog& d) {
            const auto control = [&d](int number) { return shell::FindControl(&d, number); };
            auto* calculate = qobject_cast<QAbstractButton*>(control(Dlg::kCalculateBox));
            if (!calculate->isChecked()) calculate->click();
            qobject_cast<QComboBox*>(control(Dlg::kInTypeList))->setCurrentIndex(c.inType);
            qobject_cast<QComboBox*>(control(Dlg::kOutTypeList))->setCurrentIndex(c.outType);
            qobject_cast<QComboBox*>(control(Dlg::kDirectionList))->setCurrentIndex(c.side);
            qobject_cast<QLineEdit*>(control(Dlg::kInLengthEdit))->setText(c.inLength);
            qobject_cast<QLineEdit*>(control(Dlg::kOutLengthEdit))->setText(c.outLength);
            qobject_cast<QAbstractButton*>(control(IDOK))->click();
        });
        ASSERT_NO_FATAL_FAILURE(KeyOnContour(ids[n], kOptionsKey));
        ASSERT_NE(SelectedContour(), ids[n]) << c.name << ": no leads were made";
    }
    EXPECT_EQ(Asked().size(), startUpMessages_ + std::size(cases)) << AskedText(startUpMessages_);

    const std::vector<std::vector<XY>> paths = LaserOnPaths(Calculate());
    ASSERT_EQ(paths.size(), std::size(cases));
    std::size_t platePosition = 0;
    std::vector<std::size_t> holePositions;
    for (const LeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto own = std::find_if(paths.begin(), paths.end(), [&](const std::vector<XY>& path) {
            return std::count_if(path.begin(), path.end(), [&](const XY& p) { return c.distance(p) < kOnContour; }) > 2;
        });
        ASSERT_NE(own, paths.end());
        const auto position = static_cast<std::size_t>(own - paths.begin());
        if (c.hole)
            holePositions.push_back(position);
        else
            platePosition = position;
        const std::vector<XY>& path = *own;
        // Pierced off the contour; the lead-in runs to the first point on it, the lead-out from
        // the last.
        const auto onContour = [&](const XY& p) { return c.distance(p) < kOnContour; };
        const auto first = std::find_if(path.begin(), path.end(), onContour);
        const auto last = std::find_if(path.rbegin(), path.rend(), onContour);
        if (first == path.begin()) {
            ADD_FAILURE() << "pierced on the contour";
            continue;
        }
        const auto firstOn = static_cast<std::size_t>(first - path.begin());
        const std::size_t lastOn = path.size() - 1 - static_cast<std::size_t>(last - path.rbegin());
        EXPECT_NEAR(Length(path, 0, firstOn), c.playedIn, 0.01);
        EXPECT_NEAR(Length(path, lastOn, path.size() - 1), c.playedOut, 0.01);
    }
    for (const std::size_t hole : holePositions) EXPECT_LT(hole, platePosition) << "a hole cut after its plate";
}

// ---- the arrows

// A display that writes down the arrows an entity draws on it (where, and the way they point)
// instead of drawing anything; its transformation and symbols are the view's own, so that the
// entity draws on it as it draws in the view.
class ArrowRecordingDisplay : public com::Object<com::NoModule, IDisplay> {
public:
    struct Arrow {
        double x = 0.0, y = 0.0, angle = 0.0;
    };

    explicit ArrowRecordingDisplay(com::ComPtr<IDisplay> view) : view_(std::move(view)) {}
    const std::vector<Arrow>& Arrows() const { return arrows_; }

    HRESULT DrawPoint(IUxGePoint2d* point, IUxSymbol* symbol, IExternAttrib*, double xOffset, double yOffset) override {
        SymbolPointType type = spSquare;
        if (!point || !symbol || FAILED(symbol->get_PointType(&type)) || type != spArrow) return S_OK;
        Arrow arrow;
        point->get(&arrow.x, &arrow.y);
        arrow.x += xOffset;
        arrow.y += yOffset;
        symbol->get_Angle(&arrow.angle);
        arrows_.push_back(arrow);
        return S_OK;
    }
    HRESULT get_DisplayTransform(IDisplayTransformation** value) override { return view_->get_DisplayTransform(value); }
    HRESULT IsInnerRect(IUxGeBound2d* bound, VARIANT_BOOL* inside) override {
        return view_->IsInnerRect(bound, inside);
    }
    HRESULT GetDisableSymbol(IUxSymbol** value) override { return view_->GetDisableSymbol(value); }
    HRESULT GetSimpleArraySymbol(IUxSymbol** value) override { return view_->GetSimpleArraySymbol(value); }
    HRESULT GetAnchorSymbol(IUxSymbol** value) override { return view_->GetAnchorSymbol(value); }
    // Everything else is drawn nowhere.
    HRESULT get_hWnd(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hWnd(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT StartDrawing(OLE_HANDLE, IUxSymbol*) override { return S_OK; }
    HRESULT FinishDrawing(IUxSymbol*) override { return S_OK; }
    HRESULT DrawPolyline(IUxGePolyline2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawBound(IUxGeBound2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT Draw(IUxGeEntity2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawCircle(IUxGeCircArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawEllipArc(IUxGeEllipArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d*, IUxSymbol*, IExternAttrib*, double, double) override {
        return S_OK;
    }
    HRESULT DrawLine(IUxGeLineSeg2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawBezier(IUxGeBezier*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT get_hdc(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hdc(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetWndDC(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT ReleaseWndDC(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT DrawPolygon(ISet*, IUxSymbol*, double, double) override { return S_OK; }
    HRESULT Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) override { return S_OK; }

private:
    com::ComPtr<IDisplay> view_;
    std::vector<Arrow> arrows_;
};

struct ArrowCase {
    const char* name;
    kestrix_test::Curve curve;    // drawn counter-clockwise or clockwise, as the name says
    std::optional<double> start;  // the start moved to this parameter of the contour
    bool flipped;                 // F in Define cut route
    XY centre;
};

TEST_F(CutPathsTest, TheJobCutsTheDirectionTheArrowsShow) {
    ASSERT_NO_FATAL_FAILURE(StartTheCuttingProgram());
    const ArrowCase cases[] = {
        {"counter-clockwise", kestrix_test::RectangleCurve(10, 500, 40, 530), std::nullopt, false, {25, 515}},
        {"counter-clockwise, start moved", kestrix_test::RectangleCurve(60, 500, 90, 530), 2.5, false, {75, 515}},
        {"counter-clockwise, flipped",
         kestrix_test::RectangleCurve(110, 500, 140, 530),
         std::nullopt,
         true,
         {125, 515}},
        {"clockwise", kestrix_test::RectangleCurve(160, 530, 190, 500), std::nullopt, false, {175, 515}},
        {"clockwise, start moved, flipped", kestrix_test::RectangleCurve(210, 530, 240, 500), 1.5, true, {225, 515}},
    };
    std::vector<kestrix_test::Curve> curves;
    for (const ArrowCase& c : cases) curves.push_back(c.curve);
    std::vector<LONG> ids;
    ASSERT_NO_FATAL_FAILURE(frame_test::DrawOnCutLayer(kCutColour, curves, &ids));
    ASSERT_NO_FATAL_FAILURE(DefineCutRoute());
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        if (cases[n].start) Entity(ids[n]).As<ITechnicsProp>()->put_ImportPointParam(*cases[n].start);
        if (cases[n].flipped) {
            ASSERT_NO_FATAL_FAILURE(KeyOnContour(ids[n], kFlipKey));
        }
    }

    const std::vector<std::vector<XY>> paths = LaserOnPaths(Calculate());
    ASSERT_EQ(paths.size(), std::size(cases));
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const ArrowCase& c = cases[n];
        SCOPED_TRACE(c.name);
        // The arrow the entity draws in the view, read from its drawing: the way it turns about
        // the contour's centre.
        com::ComPtr<IUxView> view;
        com::ComPtr<IDisplay> display;
        g_ZvApplication->GetActiveView(view.Put());
        view->get_Display(display.Put());
        // Seen as the operator sees it: the marks shown, as Define cut route shows them once it
        // places a start, and the view zoomed in on the contour, since a contour smaller on
        // screen than its marks gets none.
        Entity(ids[n]).As<ITechnicsProp>()->put_bShowTechnics(VARIANT_TRUE);
        com::ComPtr<IDisplayTransformation> transformation;
        display->get_DisplayTransform(transformation.Put());
        transformation->SetVisibleBounds(c.centre.x - 20, c.centre.x + 20, c.centre.y - 20, c.centre.y + 20);
        const auto recording = com::MakeObject<ArrowRecordingDisplay>(display);
        ASSERT_EQ(Entity(ids[n])->Draw(recording.Get(), nullptr, 0.0, 0.0), S_OK);
        ASSERT_EQ(recording->Arrows().size(), 1U) << "the view draws one arrow on the contour";
        const ArrowRecordingDisplay::Arrow& drawn = recording->Arrows().front();
        const double turn =
            (drawn.x - c.centre.x) * std::sin(drawn.angle) - (drawn.y - c.centre.y) * std::cos(drawn.angle);
        ASSERT_NE(turn, 0.0);
        const int arrows = turn > 0 ? 1 : -1;
        const auto own = std::find_if(paths.begin(), paths.end(),
                                      [&](const std::vector<XY>& path) { return Distance(path[0], c.centre) < 25; });
        ASSERT_NE(own, paths.end());
        EXPECT_EQ(TwiceArea(*own) > 0 ? 1 : -1, arrows)
            << (arrows > 0 ? "arrows counter-clockwise" : "arrows clockwise");
    }
}

// ---- what the operator set

// A display that keeps the direction arrows an entity draws, as the view gets them: where each
// stands and the angle of its symbol; the rest of the drawing goes nowhere. It shows the table,
// ten device units to a millimetre.
class ArrowDisplay : public com::Object<com::NoModule, IDisplay> {
public:
    struct Arrow {
        XY at;
        double angle = 0.0;
    };
    ArrowDisplay() {
        transform_->SetFrame(0, 10000, 0, 6000);
        transform_->SetVisibleBounds(0, 1000, 0, 600);
    }
    std::vector<Arrow> arrows;

    HRESULT DrawPoint(IUxGePoint2d* point, IUxSymbol* symbol, IExternAttrib*, double, double) override {
        SymbolPointType type{};
        if (!symbol || FAILED(symbol->get_PointType(&type)) || type != spArrow) return S_OK;
        Arrow arrow;
        point->get(&arrow.at.x, &arrow.at.y);
        symbol->get_Angle(&arrow.angle);
        arrows.push_back(arrow);
        return S_OK;
    }
    HRESULT get_DisplayTransform(IDisplayTransformation** transform) override { return transform_.CopyTo(transform); }
    HRESULT Draw(IUxGeEntity2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawLine(IUxGeLineSeg2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawPolygon(ISet*, IUxSymbol*, double, double) override { return S_OK; }
    HRESULT GetDisableSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT GetSimpleArraySymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT get_hWnd(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hWnd(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT StartDrawing(OLE_HANDLE, IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT FinishDrawing(IUxSymbol*) override { return E_NOTIMPL; }
    HRESULT DrawPolyline(IUxGePolyline2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawBound(IUxGeBound2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawCircle(IUxGeCircArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT IsInnerRect(IUxGeBound2d*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DrawEllipArc(IUxGeEllipArc2d*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT DrawCompositeCurve(IUxGeCompositeCurve2d*, IUxSymbol*, IExternAttrib*, double, double) override {
        return S_OK;
    }
    HRESULT DrawBezier(IUxGeBezier*, IUxSymbol*, IExternAttrib*, double, double) override { return S_OK; }
    HRESULT get_hdc(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT put_hdc(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetWndDC(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT ReleaseWndDC(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetAnchorSymbol(IUxSymbol**) override { return E_NOTIMPL; }
    HRESULT Draw2(IUxGeEntity2d*, IUxSymbol*, double, double, double, double, double) override { return S_OK; }

private:
    com::ComPtr<IDisplayTransformation> transform_ =
        core_test::Make<IDisplayTransformation>(CLSID_DisplayTransformation);
};

// With the shipped automatic direction: a closed contour's start clicked with Define cut route is
// where its cut begins, and an open path is cut the way the arrow the view draws on it points,
// after Calculate as before it. The ordering starts from the far end of the drawing, seen from the
// logic origin in the table's middle: the rectangle's corner (680, 430), the line's right end.
TEST_F(CutPathsTest, TheJobCutsFromTheClickedStartTheWayTheViewsArrowsPoint) {
    ASSERT_NO_FATAL_FAILURE(StartTheCuttingProgram());
    std::vector<LONG> ids;
    ASSERT_NO_FATAL_FAILURE(frame_test::DrawOnCutLayer(
        kCutColour, {kestrix_test::RectangleCurve(600, 400, 680, 430), kestrix_test::Line({560, 450}, {620, 450})},
        &ids));
    // As the drawing tools leave a new curve: its start and arrow shown.
    for (const LONG id : ids) ASSERT_EQ(Entity(id).As<ITechnicsProp>()->InitTechnicsData(), S_OK);
    ASSERT_NO_FATAL_FAILURE(DefineCutRoute());
    // The click in the middle of the rectangle's top side, 40 mm short of its far corner.
    const auto transformation = orvane::TransformationOf(orvane::ActiveViewOf(g_ZvApplication).Get());
    double dx = 0, dy = 0;
    ASSERT_EQ(transformation->FromMapPoint(640, 430, &dx, &dy), S_OK);
    const auto px = static_cast<LONG>(std::lround(dx)), py = static_cast<LONG>(std::lround(dy));
    tool_->OnMouseDown(1, 0, px, py);
    tool_->OnMouseUp(1, 0, px, py);
    // Where the pixel clicked lies on the drawing: on the side, within the pixel's size.
    XY clicked{};
    ASSERT_EQ(transformation->ToMapPoint(px, py, &clicked.x, &clicked.y), S_OK);
    double param = 0.0;
    Entity(ids[0]).As<ITechnicsProp>()->get_ImportPointParam(&param);
    ASSERT_GT(param, 0.0) << "the click set no start";
    com::ComPtr<IUxGePoint2d> start;
    com::ComPtr<IUxGeCurve2d> rectangle;
    {
        com::ComPtr<IUxGeEntity2d> geometry;
        Entity(ids[0])->get_Geometry(geometry.Put());
        rectangle = geometry.As<IUxGeCurve2d>();
    }
    rectangle->GetPointByParam(param, start.Put());
    XY set{};
    start->get(&set.x, &set.y);
    ASSERT_LT(DistanceToRectangle(clicked, 600, 400, 680, 430), 2.0);
    ASSERT_LT(Distance(set, clicked), 2.0);

    Calculate();
    const auto axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    ASSERT_EQ(Start(), 1);
    const auto stretches = shipped_job::TrackingStretches();
    ASSERT_EQ(stretches.size(), 2u);
    const auto onTable = [&](const board_trace::Pulses& p) { return XY{p[0] * axes.xPulse, p[1] * axes.yPulse}; };
    const auto own = [&](const board_trace::Stretch& stretch, double y) {
        return std::fabs(onTable(stretch.points.front()).y - y) < 0.5;
    };
    const auto cutRectangle = std::find_if(stretches.begin(), stretches.end(),
                                           [&](const board_trace::Stretch& stretch) { return !own(stretch, 450); });
    const auto cutLine = std::find_if(stretches.begin(), stretches.end(),
                                      [&](const board_trace::Stretch& stretch) { return own(stretch, 450); });
    ASSERT_NE(cutRectangle, stretches.end());
    ASSERT_NE(cutLine, stretches.end());
    EXPECT_LT(Distance(onTable(cutRectangle->points.front()), set), 0.01)
        << "pierced at " << onTable(cutRectangle->points.front()).x << ", " << onTable(cutRectangle->points.front()).y;

    // The arrow the view draws on the line, after Calculate, and the way the line was cut.
    const auto display = com::MakeObject<ArrowDisplay>();
    ASSERT_EQ(Entity(ids[1])->Draw(display.Get(), nullptr, 0, 0), S_OK);
    ASSERT_EQ(display->arrows.size(), 1u);
    const double cutDx = onTable(cutLine->points.back()).x - onTable(cutLine->points.front()).x;
    EXPECT_GT(std::cos(display->arrows[0].angle) * cutDx, 0.0)
        << "arrow at " << display->arrows[0].angle << " rad, cut along X by " << cutDx;
}

// ---- the array

// A rectangle drawn once, and the drawing's array (F9) of it: rows along Y the row gap apart,
// columns along X the column gap apart, odd rows shifted along X and odd columns along Y. The
// logic origin where the operator put it, or where the program puts it (the table's middle).
struct ArrayCase {
    const char* name;
    double x1, y1, width, height;
    int rows, columns;
    double rowGap, columnGap, oddRowShift, oddColumnShift;
    std::optional<XY> origin;
};

class ArrayOnBoardTest : public CutPathsTest, public testing::WithParamInterface<ArrayCase> {
protected:
    static void SetArray(const ux::ArrayGrid& grid) {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        ASSERT_EQ(map->SetArrayOffsetCfg(grid.rows, grid.columns, grid.rowOffset, grid.columnOffset, grid.offsetCWRow,
                                         grid.offsetCWCol),
                  S_OK);
        map->FireMapChanged(ChangeType_MapArray);
    }

    // The job just run cut one outline at each drawn place within 0.01 mm: each laser-on stretch
    // lies on one drawn copy's outline, its box that copy's, and every copy has one.
    void ExpectCutWhereDrawn(const std::vector<XY>& drawn) {
        const ArrayCase& c = GetParam();
        const auto axes = Axes();
        const auto workOffset = WorkOffset();
        const auto stretches = shipped_job::TrackingStretches();
        std::vector<int> cut(drawn.size(), 0);
        std::string copiesOnBoard;
        for (const board_trace::Stretch& stretch : stretches) {
            std::vector<XY> points;
            for (const board_trace::Pulses& p : stretch.points)
                points.push_back({p[0] * axes.xPulse - workOffset[0], p[1] * axes.yPulse - workOffset[1]});
            XY low = points.front();
            for (const XY& p : points) low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            copiesOnBoard += " (" + std::to_string(low.x - c.x1) + ", " + std::to_string(low.y - c.y1) + ")";
            const auto copy = std::find_if(drawn.begin(), drawn.end(), [&](const XY& at) {
                return std::all_of(points.begin(), points.end(), [&](const XY& p) {
                    return DistanceToRectangle(p, c.x1 + at.x, c.y1 + at.y, c.x1 + at.x + c.width,
                                               c.y1 + at.y + c.height) <= 0.01;
                });
            });
            if (copy == drawn.end()) continue;
            ++cut[static_cast<std::size_t>(copy - drawn.begin())];
            EXPECT_NEAR(low.x, c.x1 + copy->x, 0.01);
            EXPECT_NEAR(low.y, c.y1 + copy->y, 0.01);
        }
        EXPECT_EQ(stretches.size(), drawn.size());
        EXPECT_EQ(cut, std::vector<int>(drawn.size(), 1)) << "copies cut at offsets" << copiesOnBoard;
    }

    // Every place the board's motions took the head to during the job, and every place where the
    // beam went on or off, lies on the table, and no motion was cut short.
    void ExpectTheHeadStayedOnTheTable() {
        const auto axes = Axes();
        double xRange[2] = {0.0, 0.0}, yRange[2] = {0.0, 0.0};
        Machine().CoordSystems().At(0)->GetTableRange(xRange, yRange, 0);
        const double slack = 1.0;  // a pulse of truncation
        int outside = 0, cutShort = 0;
        std::string first;
        // Motions and the beam's switches: the counters a datum leaves are loaded by commands that
        // move nothing.
        for (const auto& record : drv::SimulatedBoard::Trace()) {
            if (!board_trace::IsMotion(record) && record.kind != drv::TraceKind::Laser) continue;
            cutShort += record.cutShort ? 1 : 0;
            const double x = record.positions[shipped_job::Slot(axes.x)];
            const double y = record.positions[shipped_job::Slot(axes.y)];
            if (x >= xRange[0] / axes.xPulse - slack && x <= xRange[1] / axes.xPulse + slack &&
                y >= yRange[0] / axes.yPulse - slack && y <= yRange[1] / axes.yPulse + slack)
                continue;
            if (outside++ == 0) first = std::to_string(x * axes.xPulse) + ", " + std::to_string(y * axes.yPulse);
        }
        EXPECT_EQ(outside, 0) << "first at " << first;
        EXPECT_EQ(cutShort, 0);
    }
};

TEST_P(ArrayOnBoardTest, EveryCopyIsCutWhereTheViewDrawsItAndTheHeadStaysOnTheTable) {
    const ArrayCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTheCuttingProgram());
    ASSERT_NO_FATAL_FAILURE(frame_test::DrawOnCutLayer(
        kCutColour, {kestrix_test::RectangleCurve(c.x1, c.y1, c.x1 + c.width, c.y1 + c.height)}));
    ux::ArrayGrid grid;
    grid.rows = c.rows, grid.columns = c.columns, grid.rowOffset = c.rowGap, grid.columnOffset = c.columnGap;
    grid.offsetCWRow = c.oddRowShift, grid.offsetCWCol = c.oddColumnShift;
    ASSERT_NO_FATAL_FAILURE(SetArray(grid));
    if (c.origin) {
        ASSERT_EQ(orvane::SetLogicalOrigin(g_ZvApplication, c.origin->x, c.origin->y), 1);
    }
    // Where the view draws copy (row, column), worked out by hand, and as the view works it out.
    std::vector<XY> drawn;
    for (int row = 0; row < c.rows; ++row) {
        for (int column = 0; column < c.columns; ++column) {
            const XY at{(c.width + c.columnGap) * column + (row % 2 ? c.oddRowShift : 0),
                        (c.height + c.rowGap) * row + (column % 2 ? c.oddColumnShift : 0)};
            const ux::ArrayGrid::Offset offset = grid.CopyOffset(c.width, c.height, row, column);
            ASSERT_EQ(offset.dx, at.x);
            ASSERT_EQ(offset.dy, at.y);
            drawn.push_back(at);
        }
    }

    Calculate();
    ASSERT_NO_FATAL_FAILURE(Datum());
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    ExpectCutWhereDrawn(drawn);
    ExpectTheHeadStayedOnTheTable();

    // The next job, without a datum, on the drawing alone.
    ASSERT_NO_FATAL_FAILURE(SetArray(ux::ArrayGrid{}));
    Calculate();
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    ExpectCutWhereDrawn({{0.0, 0.0}});
    ExpectTheHeadStayedOnTheTable();
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, ArrayOnBoardTest,
    testing::Values(
        // 2 rows 10 apart, 3 columns 5 apart, odd rows 7 right, odd columns 3 up.
        ArrayCase{"ShiftedRowsAndColumns", 10, 300, 100, 60, 2, 3, 10, 5, 7, 3, std::nullopt},
        // The second row's top on the table's top edge, and three rows up to it, the logic origin
        // in the table's middle and under the array.
        ArrayCase{"TwoRowsToTheTopEdge", 500, 575, 20, 10, 2, 1, 5, 0, 0, 0, std::nullopt},
        ArrayCase{"TwoRowsToTheTopEdgeOriginBelow", 500, 575, 20, 10, 2, 1, 5, 0, 0, 0, XY{510, 590}},
        ArrayCase{"ThreeRowsToTheTopEdgeOriginBelow", 500, 560, 20, 10, 3, 1, 5, 0, 0, 0, XY{510, 580}},
        // Four columns filling the table's width from 0 to 1000.
        ArrayCase{"FourColumnsAcrossTheTable", 0, 100, 40, 20, 1, 4, 0, 280, 0, 0, std::nullopt}),
    [](const testing::TestParamInfo<ArrayCase>& info) { return std::string(info.param.name); });

}  // namespace
