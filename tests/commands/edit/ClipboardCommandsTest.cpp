/*
 * Checks copy, cut and paste by the ids on the map's clipboard, the drawing order and the
 * selection. The clipboard holds ids of objects, not their geometry, so a paste has to look each
 * source up again when it runs. Copy and cut fill it from the selection, and a paste adds new
 * objects and selects them, leaving the clipboard as it was for the next paste. Changes to the
 * drawing are wrapped in checks that they make exactly one undo step, or none at all.
 */
#include "commands/edit/arrange/ClipboardCommands.h"

#include <gtest/gtest.h>

#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class Clipboard : public ObjectCommandFixture {
protected:
    std::vector<LONG> ClipboardIds() {
        std::vector<LONG> ids;
        LONG count = 0;
        map_->GetClipBoardIDCount(&count);
        for (LONG i = 0; i < count; ++i) {
            // Reset for every index, so an id the map did not fill in shows up as -1 and not as a
            // repeat of the one before.
            LONG id = -1;
            map_->GetClipBoardID(i, &id);
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(Clipboard, EachPasteAddsASelectedSetOfCopiesOnTopOfTheSources) {
    const LONG a = AddLine({0, 0}, {10, 0}, hidden_.Get());
    const LONG b = AddPolyline({{0, 10}, {10, 10}, {10, 20}});
    auto paste = MakeCommand<ClipBoardPasteCmd>();
    EXPECT_FALSE(IsEnabled(paste));
    // Selected against the drawing order, to show that the clipboard and the copies follow the
    // selection.
    Select({b, a});
    ASSERT_EQ(MakeCommand<ClipBoardCopyCmd>()->OnClick(), S_OK);
    EXPECT_EQ(ClipboardIds(), (std::vector<LONG>{b, a}));
    // Copying leaves the drawing as it is, so there is nothing to undo.
    EXPECT_FALSE(CanUndo());
    ASSERT_TRUE(IsEnabled(paste));

    std::vector<LONG> first, second;
    ExpectOneStep([&] {
        EXPECT_EQ(paste->OnClick(), S_OK);
        first = Selected();
    });
    ExpectOneStep([&] {
        EXPECT_EQ(paste->OnClick(), S_OK);
        second = Selected();
    });
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Each paste puts its set above everything else, within the set in clipboard order: the copy
    // of b, then the copy of a.
    EXPECT_EQ(Order(), (std::vector<LONG>{a, b, first[0], first[1], second[0], second[1]}));
    for (const auto& copies : {first, second}) {
        // Copies lie exactly on their sources, without any shift, and stay on the source's layer
        // even if it is hidden.
        EXPECT_EQ(PolylinePointsOf(copies[0]), PolylinePointsOf(b));
        EXPECT_EQ(Ends(copies[1]), Ends(a));
        EXPECT_EQ(LayerOfObject(copies[1]).Get(), hidden_.Get());
    }
    EXPECT_EQ(ClipboardIds(), (std::vector<LONG>{b, a}));
}

TEST_F(Clipboard, CutTakesWhatIsNotLockedAndPasteBringsCopiesBack) {
    const LONG open = AddLine({0, 0}, {10, 0});
    const LONG locked = AddLine({0, 10}, {10, 10}, locked_.Get());
    Select({locked, open});
    // Starts with a dummy id, so that only the reading after the cut can make it empty.
    std::vector<LONG> selected{-1};
    ExpectOneStep([&] {
        EXPECT_EQ(MakeCommand<ClipBoardCutCmd>()->OnClick(), S_OK);
        selected = Selected();
    });
    EXPECT_EQ(Order(), std::vector<LONG>{locked});
    // The locked line is passed over by the clipboard as well, not just by the removal.
    EXPECT_EQ(ClipboardIds(), std::vector<LONG>{open});
    EXPECT_TRUE(selected.empty());

    // The cut line has left the drawing order, but its id still leads to the object, so a copy can
    // be made from it.
    ASSERT_EQ(MakeCommand<ClipBoardPasteCmd>()->OnClick(), S_OK);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Ends(Selected().front()), (Points{{0, 0}, {10, 0}}));
}

TEST_F(Clipboard, CuttingOnlyLockedObjectsEmptiesTheClipboardAndChangesNothingElse) {
    const LONG open = AddLine({0, 0}, {10, 0});
    const LONG locked = AddLine({0, 10}, {10, 10}, locked_.Get());
    Select({open});
    ASSERT_EQ(MakeCommand<ClipBoardCopyCmd>()->OnClick(), S_OK);
    Select({locked});
    // The clipboard held the open line from the copy before. Cutting clears it first, so it ends
    // up empty although nothing could be cut.
    ExpectNothingDone(MakeCommand<ClipBoardCutCmd>());
    EXPECT_TRUE(ClipboardIds().empty());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(Clipboard, AnIdWhoseObjectIsGoneIsSkipped) {
    const LONG kept = AddLine({0, 0}, {10, 0});
    const LONG gone = AddLine({0, 10}, {10, 10});
    Select({gone, kept});
    ASSERT_EQ(MakeCommand<ClipBoardCopyCmd>()->OnClick(), S_OK);
    // Unlike a cut, this takes the object itself away, so its id on the clipboard leads nowhere.
    shapes_->Remove(gone);
    ASSERT_EQ(MakeCommand<ClipBoardPasteCmd>()->OnClick(), S_OK);
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_EQ(Ends(Selected().front()), Ends(kept));

    map_->ClearClipBoard();
    // Put there directly, as an object that is gone can no longer be selected and copied. With no
    // usable id the paste must not even record an empty undo step.
    map_->AddClipBoardID(gone);
    Select({});
    ExpectNothingDone(MakeCommand<ClipBoardPasteCmd>());
}

}  // namespace
