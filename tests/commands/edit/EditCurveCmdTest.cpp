// The node editing tool's object, its gate and its mouse protocol, fed window messages through the
// command manager.
#include <gtest/gtest.h>

#include <set>

#include "commands/edit/nodes/EditCurveCmd.h"
#include "platform/com/Runtime.h"
#include "tests/commands/edit/EditCurveFixture.h"
#include "tests/commands/edit/FailingClass.h"
#include "tests/commands/edit/FakeBezier.h"

namespace kestrix_test {
namespace {

using kestrix::EditCurveCmd;

using SymbolClassFailing = FailingClass<CLSID_UxSymbol>;

class EditCurveCmdTest : public EditCurveFixture {};

TEST_F(EditCurveCmdTest, StartsIdleWithItsResetValues) {
    const auto state = tool->State();
    EXPECT_EQ(state.pickedIndex, -1);
    EXPECT_EQ(state.mirrorHandle, 0);
    EXPECT_EQ(state.editedEntityId, -1000);
    EXPECT_EQ(state.snapShown, 0);
    // The snap position starts far outside the range of about 0 to 200 that these tests draw in,
    // so it matches no real node.
    EXPECT_EQ(state.snapX, -1.0e7);
    EXPECT_EQ(state.snapY, -1.0e7);
    EXPECT_EQ(state.editState, 0);
    EXPECT_TRUE(state.selectedNodes.empty());
    EXPECT_EQ(state.compositeRecords, 0u);
    EXPECT_FALSE(state.anyDragCopy);
    EXPECT_EQ(tool->CursorNumber(), kestrix::kCrossCursor);
}

TEST_F(EditCurveCmdTest, MakesItsFiveSymbolsInOrder) {
    struct Expected {
        OLE_COLOR colour;
        SymbolPointType pointType;
    };
    // rubber, node, anchor, curve, snap
    const Expected expected[] = {
        {0xFF0000, spSquare}, {0, spSquare}, {0xFF0000, spFillSquare}, {0, spSquare}, {0x00FF00, spSquare}};
    const auto symbols = tool->Symbols();
    ASSERT_EQ(symbols.size(), 5u);
    for (size_t k = 0; k < symbols.size(); ++k) {
        // The colour starts at 1, a value no row expects, so a getter that writes nothing fails
        // the comparison.
        OLE_COLOR colour = 1;
        SymbolRasterOpCode mode{};
        symbols[k]->get_LineColor(&colour);
        symbols[k]->get_RasterMode(&mode);
        EXPECT_EQ(colour, expected[k].colour) << k;
        // This raster mode undoes itself when the same shape is drawn twice, which the rubber band
        // test below relies on to get its pixels back.
        EXPECT_EQ(mode, SymR2_NOTXORPEN) << k;
        // Point types are read for the node, anchor and snap symbols; the point types in rows 0
        // and 3 are fillers that no check reads.
        if (k == 1 || k == 2 || k == 4) {
            SymbolPointType type{};
            symbols[k]->get_PointType(&type);
            EXPECT_EQ(type, expected[k].pointType) << k;
        }
    }
    SymbolLineType line{};
    symbols[0]->get_LineType(&line);
    EXPECT_EQ(line, SymLS_DOT);
    double size = 0;
    symbols[4]->get_PointSize(&size);
    EXPECT_EQ(size, 6.0);
}

TEST_F(EditCurveCmdTest, AnswersItsNamesAndProgIds) {
    com::Bstr name, category;
    ASSERT_EQ(tool->get_Name(name.Out()), S_OK);
    ASSERT_EQ(tool->get_Category(category.Out()), S_OK);
    EXPECT_EQ(name.Utf8(), "Edit");
    EXPECT_EQ(category.Utf8(), "graphics");
    VARIANT_BOOL enabled = VARIANT_FALSE;
    tool->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);
    // A newly made object was never given to the application, so it reports itself disabled while
    // still returning S_OK. The variable holds VARIANT_TRUE from the call above, so the getter
    // must really write it.
    EXPECT_EQ(com::MakeObject<EditCurveCmd>()->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    for (const char16_t* progId : {u"Kestrix.EditCurveCmd.1", u"Kestrix.EditCurveCmd"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_EditCurveCmd);
    }
    com::ComPtr<ITool> made;
    EXPECT_EQ(com::CreateInstance(CLSID_EditCurveCmd, &made), S_OK);
}

TEST_F(EditCurveCmdTest, ASymbolThatCannotBeMadeFailsTheConstructionWithEPointer) {
    com::ComPtr<ITool> made;
    {
        // The guard makes the symbol class fail for as long as it lives. The block ends it before
        // the second construction, whose success shows that the first failed for want of a symbol.
        const SymbolClassFailing failing;
        EXPECT_EQ(com::CreateObject<EditCurveCmd>(ITool::iid, made.PutVoid()), E_POINTER);
    }
    EXPECT_FALSE(made);
    EXPECT_EQ(com::CreateObject<EditCurveCmd>(ITool::iid, made.PutVoid()), S_OK);
}

// ---- The gate: which selections are edited -------------------------------------------------------

TEST_F(EditCurveCmdTest, EditsOnlyOneGeometryCurveOnAVisibleUnlockedLayer) {
    const LONG curve = Add(Polyline(kZigzag));
    const LONG other = Add(Line({20, 150}, {150, 150}));
    const LONG locked = Add(Line({20, 100}, {150, 100}), locked_.Get());
    const LONG ellipse = Add(Ellipse({150, 60}, 30, 10, 0, 3));
    auto pointEntity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    pointEntity->put_Geometry(core_test::MakePoint(5, 5).As<IUxGeEntity2d>().Get());
    const LONG point = AddEntity(pointEntity.Get(), open_.Get());
    auto box = core_test::Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    box->set(150, 190, 150, 190);
    auto boxEntity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    boxEntity->put_Geometry(box.As<IUxGeEntity2d>().Get());
    const LONG envelope = AddEntity(boxEntity.Get(), open_.Get());
    // The ellipse passes although no editor handles it, since the gate looks at count, layer and
    // broad kind. The empty and two-curve rows fail on the count, the locked one on its layer, the
    // point and the envelope on their geometry.
    const struct {
        std::vector<LONG> selected;
        bool editable;
    } cases[] = {
        {{curve}, true},   {{ellipse}, true}, {{}, false},         {{curve, other}, false},
        {{locked}, false}, {{point}, false},  {{envelope}, false},
    };
    for (const auto& c : cases) {
        Select(c.selected);
        EXPECT_EQ(tool->IsNodeEditable(), c.editable) << testing::PrintToString(c.selected);
    }
}

TEST_F(EditCurveCmdTest, APressWithoutAnEditableCurvePicksTheCurveUnderTheCursor) {
    const LONG curve = Add(Polyline(kZigzag));
    const LONG other = Add(Line({20, 150}, {150, 150}));
    Select({curve, other});
    Events().clear();
    Click({80, 150});
    EXPECT_EQ(Selected(), std::vector<LONG>{other});
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_SelectionChange, {}, false}}));
    // Empty space clears the selection with one event; a second press there fires none.
    Events().clear();
    Select({curve, other});
    Click({150, 120});
    Click({150, 120});
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_SelectionChange, {}, false}}));
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditCurveCmdTest, BadInputChangesNothingAndRecordsNothing) {
    const LONG curve = AddSelected(Polyline(kZigzag));
    const LONG ellipse = Add(Ellipse({150, 150}, 30, 10, 0, 3));
    const auto before = Record(curve);
    // The right button does nothing at all.
    RightClick({60, 20});
    EXPECT_EQ(tool->State().editState, 0);
    // A kind without an editor passes the gate and is ignored.
    Select({ellipse});
    const auto ellipseBefore = Record(ellipse);
    // With half axes 30 and 10 around (150, 150), the two presses hit an end of each axis, so they
    // fall on the curve and are still ignored.
    Click({180, 150});
    Click({150, 160});
    EXPECT_EQ(tool->State().editState, 0);
    EXPECT_EQ(Record(ellipse), ellipseBefore);
    // Images and texts are not edited: a press picks the curve under the cursor instead.
    for (UXDBTYPE kind : {UxDbImageType, UxDbTextType}) {
        LONG id = -1;
        const auto probe = AddProbe(Line({20, 180}, {180, 180}), open_.Get(), &id);
        // The kind changes after the entity is added with a plain line as geometry, so the kind
        // alone makes the gate refuse it.
        probe->kind = kind;
        Select({id});
        Click({60, 20});
        EXPECT_EQ(Selected(), std::vector<LONG>{curve});
    }
    EXPECT_EQ(Record(curve), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditCurveCmdTest, ABezierSplitThatGivesNothingShowsErrorAndChangesNothing) {
    const auto chain = com::MakeObject<FakeBezier>(Points{{20, 100}, {40, 140}, {60, 140}, {80, 100}});
    chain->splitGivesNothing = true;
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(chain.As<IUxGeEntity2d>().Get());
    const LONG id = AddEntity(entity.Get(), open_.Get());
    Select({id});
    // At parameter 0.5 the curve passes through x = (20 + 3*40 + 3*60 + 80) / 8 = 50 and y = (100
    // + 3*140 + 3*140 + 100) / 8 = 130, so the double click falls on it and asks for a split
    // there.
    DoubleClickAt({50, 130});
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_EQ(asked[0].text, QStringLiteral("Error"));
    // The entity must hold the very same geometry object, not an equal copy. A cubic split in two
    // would have seven points, so four means that nothing was inserted.
    EXPECT_EQ(GeometryOf(id).Get(), chain.As<IUxGeEntity2d>().Get());
    EXPECT_EQ(BezierPointsOf(id).size(), 4u);
    EXPECT_FALSE(CanUndo());
}

// ---- Feedback ------------------------------------------------------------------------------------

TEST_F(EditCurveCmdTest, ARubberBandDrawnAndWipedLeavesTheBackBufferAsItWas) {
    AddSelected(Polyline(kZigzag));
    // The tool meets the entity first: meeting it resets the state without wiping the snap marker,
    // which the view's next repaint would remove.
    tool->GetEditedGeometry();
    Click({100, 20});
    // A press on the corner vertex puts the tool in state 5, in which moves draw the rubber band.
    // Without it the moves below would prove nothing, hence the assertion.
    ASSERT_EQ(tool->State().editState, 5);
    const QImage before = Screen();
    Move({130, 60});
    EXPECT_NE(Screen(), before);
    EXPECT_EQ(tool->State().snapShown, 0);
    Move({100, 20});
    EXPECT_EQ(tool->State().snapShown, 1);
    // Back on the vertex the snap marker is shown again, so the two pictures match only if what
    // was drawn on the way out was wiped without a trace.
    EXPECT_EQ(Screen(), before);
}

// The pixels a repaint of the view shows with the tool's markers and not without them, near a point:
// their colours and the width of the box they fill.
struct Markers {
    std::set<QRgb> colours;
    // The width is right - left + 1, counted from the centre column outwards. With no differing
    // pixel it is still 1, so the colour set is what shows whether a marker was found.
    int width = 0;
};

TEST_F(EditCurveCmdTest, ARepaintShowsEveryNodeAndTheSelectedOnesLarger) {
    const Points vertices = {{20, 40}, {60, 80}, {100, 40}, {140, 80}, {180, 40}};
    AddSelected(Polyline(vertices));
    // The band's corners enclose just the vertex (100, 40), index 2; its neighbours, at x 60 and
    // 140, stay outside.
    BandFromTo({90, 30}, {110, 50});
    ASSERT_EQ(tool->State().selectedNodes, std::vector<LONG>{2});
    // The pointer goes well away from the curve so that no snap marker mixes with the node
    // markers.
    Move({100, 150});
    com::ComPtr<IUxView> view;
    app_->GetActiveView(view.Put());
    // Pending events are processed before the screen is read, so a paint that Refresh merely
    // queued is in the picture.
    const auto repainted = [&] {
        view->Refresh();
        QCoreApplication::processEvents();
        return Screen();
    };
    const QImage with = repainted();
    manager_->put_CurrentTool(nullptr);
    const QImage without = repainted();
    const auto markersAt = [&](XY at) {
        Markers markers;
        const QPoint centre = Pixel(at.x, at.y);
        int left = centre.x(), right = centre.x();
        for (int y = centre.y() - 6; y <= centre.y() + 6; ++y)
            for (int x = centre.x() - 6; x <= centre.x() + 6; ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    markers.colours.insert(with.pixel(x, y) & 0xFFFFFF);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        markers.width = right - left + 1;
        return markers;
    };
    const Markers selected = markersAt(vertices[2]);
    // QRgb keeps blue in the low byte while OLE_COLOR keeps red there, so the anchor symbol's
    // 0xFF0000 shows up here as 0x0000FF: both are blue.
    EXPECT_EQ(selected.colours, std::set<QRgb>{0x0000FF});
    const QPoint centre = Pixel(vertices[2].x, vertices[2].y);
    EXPECT_EQ(with.pixel(centre) & 0xFFFFFF, 0x0000FFu);
    for (size_t n : {0u, 1u, 3u, 4u}) {
        const Markers node = markersAt(vertices[n]);
        EXPECT_EQ(node.colours, std::set<QRgb>{0x000000}) << n;
        EXPECT_LT(node.width, selected.width) << n;
    }
}

TEST_F(EditCurveCmdTest, TheSnapMarkerAndCursorFollowTheSnapPoints) {
    AddSelected(Polyline(kZigzag));
    Move({60, 21});
    EXPECT_EQ(tool->State().snapShown, 1);
    // The pointer is one unit off the vertex; the stored position is the vertex's, (60, 20), not
    // the pointer's (60, 21).
    EXPECT_EQ(tool->State().snapX, 60);
    EXPECT_EQ(tool->State().snapY, 20);
    EXPECT_EQ(tool->CursorNumber(), kestrix::kSnapCursor);
    Move({150, 150});
    EXPECT_EQ(tool->State().snapShown, 0);
    EXPECT_EQ(tool->CursorNumber(), kestrix::kCrossCursor);
}

TEST_F(EditCurveCmdTest, AMissingEditedGeometryEndsTheDrag) {
    LONG id = -1;
    const auto probe = AddProbe(Polyline(kZigzag), open_.Get(), &id);
    Select({id});
    Click({100, 20});
    ASSERT_EQ(tool->State().editState, 5);
    // The entity stops being a plain geometry entity: there is no edited geometry any more.
    probe->kind = UxDbTextType;
    // The move makes the tool ask for its geometry again; finding none, it drops the drag and goes
    // back to state 0.
    Move({120, 40});
    EXPECT_EQ(tool->State().editState, 0);
}

TEST_F(EditCurveCmdTest, AnotherSelectedEntityStartsFromIdle) {
    AddSelected(Polyline(kZigzag));
    const LONG other = Add(Polyline({{20, 150}, {150, 150}}));
    Click({100, 20});
    ASSERT_EQ(tool->State().editState, 5);
    Select({other});
    // This call does more than read: seeing a different selected entity, it takes over the new id
    // and clears the drag and the node selection. The state must therefore be read after it.
    EXPECT_TRUE(tool->GetEditedGeometry());
    EXPECT_EQ(tool->State().editedEntityId, other);
    EXPECT_EQ(tool->State().editState, 0);
    EXPECT_TRUE(tool->State().selectedNodes.empty());
}

}  // namespace
}  // namespace kestrix_test
