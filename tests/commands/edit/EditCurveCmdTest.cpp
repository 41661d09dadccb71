// The node editing tool's object, its gate and its mouse protocol, fed window messages through the
// command manager.
#include <gtest/gtest.h>

#include "commands/edit/EditCurveCmd.h"
#include "platform/com/Runtime.h"
#include "tests/commands/edit/EditCurveFixture.h"

namespace kestrix_test {
namespace {

using kestrix::EditCurveCmd;

// A Bezier chain of the core whose split at a parameter gives nothing, as a failing split of the
// core would.
class SplitlessBezier : public com::Object<com::NoModule, IUxGeCurve2d, IUxGeBezier> {
public:
    explicit SplitlessBezier(const Points& points) : curve_(Bezier(points)), chain_(curve_.As<IUxGeBezier>()) {}

    HRESULT SplitCurveByParamOfPoint(double, ISet** pRetCurves) override {
        *pRetCurves = nullptr;
        return S_OK;
    }
    // Everything else is the chain's own.
    HRESULT get_type(UXGEOTYPE* pVal) override { return curve_->get_type(pVal); }
    HRESULT isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) override { return curve_->isKindOf(type, pRes); }
    HRESULT setValue(IUxGeEntity2d* pEntity) override { return curve_->setValue(pEntity); }
    HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) override {
        return curve_->isEqualTo(pEntity, pTol, pRes);
    }
    HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override { return curve_->isOn(pPt, pTol, pRes); }
    HRESULT boundBlock(IUxGeBound2d** pRes) override { return curve_->boundBlock(pRes); }
    HRESULT Move(double X, double Y) override { return curve_->Move(X, Y); }
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override { return curve_->Scale(pPt, xScale, yScale); }
    HRESULT Rotate(double Angle, IUxGePoint2d* pPoint) override { return curve_->Rotate(Angle, pPoint); }
    HRESULT mirror(IUxGeLineSeg2d* pLine) override { return curve_->mirror(pLine); }
    HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) override { return curve_->Curvescale(scaleFactor, pPt); }
    HRESULT get_length(double* pVal) override { return curve_->get_length(pVal); }
    HRESULT reverseParam() override { return curve_->reverseParam(); }
    HRESULT distanceTo(IUxGePoint2d* pPt, IUxGeTol* pTol, double* pVal) override {
        return curve_->distanceTo(pPt, pTol, pVal);
    }
    HRESULT closestPointTo(IUxGePoint2d* pPt, IUxGeTol* pTol, IUxGePoint2d** pRes) override {
        return curve_->closestPointTo(pPt, pTol, pRes);
    }
    HRESULT closestPointToCurve(IUxGeCurve2d* pCurve, IUxGePoint2d* pnt, IUxGeTol* pTol, IUxGePoint2d** pRes) override {
        return curve_->closestPointToCurve(pCurve, pnt, pTol, pRes);
    }
    HRESULT isClosed(IUxGeTol* pTol, VARIANT_BOOL* pRes) override { return curve_->isClosed(pTol, pRes); }
    HRESULT area(double* value, VARIANT_BOOL* pRes) override { return curve_->area(value, pRes); }
    HRESULT SplitCurveByLength(double length, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) override {
        return curve_->SplitCurveByLength(length, piece1, piece2);
    }
    HRESULT hasStartPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) override { return curve_->hasStartPoint(pPt, pRes); }
    HRESULT hasEndPoint(IUxGePoint2d** pPt, VARIANT_BOOL* pRes) override { return curve_->hasEndPoint(pPt, pRes); }
    HRESULT getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) override {
        return curve_->getSamplePoints(numSample, pPtArray);
    }
    HRESULT Buffer(double dis, BufferType type, IUxGeTol* pTol, ISet** pRes) override {
        return curve_->Buffer(dis, type, pTol, pRes);
    }
    HRESULT Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) override {
        return curve_->Densify(step, bOnlyNonlinear, pRes);
    }
    HRESULT GetTotalParam(double* pRes) override { return curve_->GetTotalParam(pRes); }
    HRESULT GetPointByParam(double param, IUxGePoint2d** pPt) override { return curve_->GetPointByParam(param, pPt); }
    HRESULT GetTangentByParam(double param, double* pRes) override { return curve_->GetTangentByParam(param, pRes); }
    HRESULT GetParam(IUxGePoint2d* pPt, double tol, double* pRes) override { return curve_->GetParam(pPt, tol, pRes); }
    HRESULT GetParamByLength(double length, double* pVal) override { return curve_->GetParamByLength(length, pVal); }
    HRESULT GetPoint(LONG nIndex, IUxGePoint2d** pVal) override { return chain_->GetPoint(nIndex, pVal); }
    HRESULT SetPoint(LONG nIndex, IUxGePoint2d* pPt) override { return chain_->SetPoint(nIndex, pPt); }
    HRESULT GetCount(LONG* pVal) override { return chain_->GetCount(pVal); }
    HRESULT AddPoint(IUxGePoint2d* pPt) override { return chain_->AddPoint(pPt); }
    HRESULT Add(double X, double Y) override { return chain_->Add(X, Y); }
    HRESULT Clear() override { return chain_->Clear(); }
    HRESULT RemoveAt(LONG nIndex) override { return chain_->RemoveAt(nIndex); }
    HRESULT Normalize(VARIANT_BOOL* pRes) override { return chain_->Normalize(pRes); }

private:
    Curve curve_;
    com::ComPtr<IUxGeBezier> chain_;
};

// A symbol class that cannot make its objects while the swap lives; the library's class comes
// back afterwards.
class SymbolClassFailing {
public:
    SymbolClassFailing() {
        ::CoGetClassObject(CLSID_UxSymbol, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, Library().PutVoid());
        LPOLESTR progId = nullptr;
        if (SUCCEEDED(::ProgIDFromCLSID(CLSID_UxSymbol, &progId))) {
            progId_ = QString::fromUtf16(progId).toStdString();
            ::CoTaskMemFree(progId);
        }
        com::RevokeClass(CLSID_UxSymbol);
        com::RegisterProcessClass(CLSID_UxSymbol, "Test.FailingSymbol.1", &Fail);
    }
    ~SymbolClassFailing() {
        com::RevokeClass(CLSID_UxSymbol);
        com::RegisterProcessClass(CLSID_UxSymbol, progId_, &FromLibrary);
    }

private:
    static com::ComPtr<IClassFactory>& Library() {
        static com::ComPtr<IClassFactory> factory;
        return factory;
    }
    static HRESULT Fail(REFIID, void**) { return E_OUTOFMEMORY; }
    static HRESULT FromLibrary(REFIID riid, void** ppv) { return Library()->CreateInstance(nullptr, riid, ppv); }

    std::string progId_;
};

class EditCurveCmdTest : public EditCurveFixture {};

TEST_F(EditCurveCmdTest, StartsIdleWithItsResetValues) {
    const auto state = tool->State();
    EXPECT_EQ(state.pickedIndex, -1);
    EXPECT_EQ(state.mirrorHandle, 0);
    EXPECT_EQ(state.editedEntityId, -1000);
    EXPECT_EQ(state.snapShown, 0);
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
    const Expected expected[] = {{0xFF0000, spSquare}, {0, spSquare}, {0xFF0000, spFillSquare}, {0, spSquare},
                                 {0x00FF00, spSquare}};
    const auto symbols = tool->Symbols();
    ASSERT_EQ(symbols.size(), 5u);
    for (size_t k = 0; k < symbols.size(); ++k) {
        OLE_COLOR colour = 1;
        SymbolRasterOpCode mode{};
        symbols[k]->get_LineColor(&colour);
        symbols[k]->get_RasterMode(&mode);
        EXPECT_EQ(colour, expected[k].colour) << k;
        EXPECT_EQ(mode, SymR2_NOTXORPEN) << k;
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
    const struct {
        std::vector<LONG> selected;
        bool editable;
    } cases[] = {
        {{curve}, true},   {{ellipse}, true},       {{}, false},           {{curve, other}, false},
        {{locked}, false}, {{point}, false},        {{envelope}, false},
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
    Click({180, 150});
    Click({150, 160});
    EXPECT_EQ(tool->State().editState, 0);
    EXPECT_EQ(Record(ellipse), ellipseBefore);
    // Images and texts are not edited: a press picks the curve under the cursor instead.
    for (UXDBTYPE kind : {UxDbImageType, UxDbTextType}) {
        LONG id = -1;
        const auto probe = AddProbe(Line({20, 180}, {180, 180}), open_.Get(), &id);
        probe->kind = kind;
        Select({id});
        Click({60, 20});
        EXPECT_EQ(Selected(), std::vector<LONG>{curve});
    }
    EXPECT_EQ(Record(curve), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditCurveCmdTest, ABezierSplitThatGivesNothingShowsErrorAndChangesNothing) {
    const auto chain = com::MakeObject<SplitlessBezier>(Points{{20, 100}, {40, 140}, {60, 140}, {80, 100}});
    auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(chain.As<IUxGeEntity2d>().Get());
    const LONG id = AddEntity(entity.Get(), open_.Get());
    Select({id});
    DoubleClickAt({50, 130});
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_EQ(asked[0].text, QStringLiteral("Error"));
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
    ASSERT_EQ(tool->State().editState, 5);
    const QImage before = Screen();
    Move({130, 60});
    EXPECT_NE(Screen(), before);
    EXPECT_EQ(tool->State().snapShown, 0);
    Move({100, 20});
    EXPECT_EQ(tool->State().snapShown, 1);
    EXPECT_EQ(Screen(), before);
}

TEST_F(EditCurveCmdTest, TheSnapMarkerAndCursorFollowTheSnapPoints) {
    AddSelected(Polyline(kZigzag));
    Move({60, 21});
    EXPECT_EQ(tool->State().snapShown, 1);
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
    Move({120, 40});
    EXPECT_EQ(tool->State().editState, 0);
}

TEST_F(EditCurveCmdTest, AnotherSelectedEntityStartsFromIdle) {
    AddSelected(Polyline(kZigzag));
    const LONG other = Add(Polyline({{20, 150}, {150, 150}}));
    Click({100, 20});
    ASSERT_EQ(tool->State().editState, 5);
    Select({other});
    EXPECT_TRUE(tool->GetEditedGeometry());
    EXPECT_EQ(tool->State().editedEntityId, other);
    EXPECT_EQ(tool->State().editState, 0);
    EXPECT_TRUE(tool->State().selectedNodes.empty());
}

}  // namespace
}  // namespace kestrix_test
