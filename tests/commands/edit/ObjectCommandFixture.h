#pragma once
// The grouping, layer, clipboard, align and reverse commands on the drawing tools' application:
// the state of the drawing (its order and the stored records of its objects) taken before and
// after an edit, so that one undo and one redo are checked to give each back byte for byte.
#include <QImage>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/interfaces/ImageInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/edit/CurveCommandFixture.h"

namespace kestrix_test {

// The drawing order and the record and layer code of every object it shows, with any others
// asked for (the layer is stored apart from an object's record).
struct DrawingState {
    std::vector<LONG> order;
    std::map<LONG, core_test::Bytes> records;
    std::map<LONG, LONG> layers;
    friend bool operator==(const DrawingState&, const DrawingState&) = default;
};

inline void PrintTo(const DrawingState& state, std::ostream* os) {
    *os << "order " << testing::PrintToString(state.order) << ", " << state.records.size() << " records";
}

class ObjectCommandFixture : public CurveCommandFixture {
protected:
    DrawingState State(const std::vector<LONG>& others = {}) {
        DrawingState state{Order(), {}, {}};
        std::set<LONG> ids(state.order.begin(), state.order.end());
        ids.insert(others.begin(), others.end());
        for (LONG id : ids) {
            state.records[id] = Record(id);
            LONG code = -1;
            if (const auto layer = LayerOfObject(id)) layer->get_LayerCode(&code);
            state.layers[id] = code;
        }
        return state;
    }

    bool RedoOnce() {
        VARIANT_BOOL can = VARIANT_FALSE;
        undo_->CanRedo(&can);
        return can != VARIANT_FALSE && undo_->Redo() == S_OK;
    }

    // Runs the edit and checks that it changed the drawing as one step: one undo gives back the
    // state before (of the drawing and of `watched`), one redo the state after. Leaves it done.
    template <class Edit>
    void ExpectOneStep(Edit&& edit, const std::vector<LONG>& watched = {}) {
        const DrawingState before = State(watched);
        edit();
        const DrawingState after = State(watched);
        ASSERT_NE(after, before) << "the edit changed nothing";
        ASSERT_TRUE(UndoOnce());
        EXPECT_EQ(State(watched), before);
        ASSERT_TRUE(RedoOnce());
        EXPECT_EQ(State(watched), after);
    }

    // Clicks the command and checks that it changed nothing and recorded nothing.
    template <class Command>
    void ExpectNothingDone(const com::ComPtr<Command>& command) {
        const DrawingState before = State();
        const bool couldUndo = CanUndo();
        EXPECT_EQ(command->OnClick(), S_OK);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(CanUndo(), couldUndo);
    }

    UXDBTYPE KindOfObject(LONG id) {
        UXDBTYPE kind = UxDbGeometryType;
        Entity(id)->get_type(&kind);
        return kind;
    }

    // A picture of 16 x 8 pixels on the box (0, 10) x (0, 5): black and white at one bit per
    // pixel, or a colour ramp.
    LONG AddPicture(bool oneBit, IUxLayer* layer = nullptr) {
        const auto file = win::DataFolder() / ("picture" + std::to_string(pictures_++) + ".bmp");
        QImage picture(16, 8, oneBit ? QImage::Format_Mono : QImage::Format_RGB32);
        if (oneBit) picture.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        picture.fill(0);
        for (int x = 0; x < 8; ++x) picture.setPixel(x, x % 8, oneBit ? 1u : qRgb(x * 30, 0, 0));
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "BMP"));
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbImage);
        auto bound = core_test::Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        bound->set(0, 10, 0, 5);
        entity->put_Geometry(bound.As<IUxGeEntity2d>().Get());
        entity.As<IUxDbImage>()->put_ImagePath(com::Bstr::FromUtf8(file.string()).Get());
        return AddEntity(entity.Get(), layer ? layer : open_.Get());
    }

    int pictures_ = 0;
};

}  // namespace kestrix_test
