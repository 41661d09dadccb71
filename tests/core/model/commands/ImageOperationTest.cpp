// A picture edit of an image entity undone and redone: the picture, its layer and how it is shown
// come back from the operation's own copies.
#include "tests/core/model/commands/OperationTestSupport.h"
#include "tests/core/model/entities/image/ImageEntityTestSupport.h"

namespace {

using namespace operation_test;
using image_entity_test::kColourPicture;
using image_entity_test::kPictures;
using image_entity_test::ManagerOf;
using image_entity_test::Picture;
using image_entity_test::SetPicture;

// Colour pictures carry no colour table, so their records compare byte for byte however the
// picture was made.
const Picture kOtherColourPicture{"24 bits", 2, 2, 24, {0x102030, 0xA0B0C0, 0x00FF7F, 0x7F00FF}};

class ImageOperations : public OperationFixture {
protected:
    void SetUp() override {
        OperationFixture::SetUp();
        image_ = Make<IUxDbImage>(CLSID_UxDbImage);
        ASSERT_TRUE(image_);
        image_.As<IUxDbEntity>()->put_Layer(layer_.Get());
        ASSERT_EQ(shapes_->Add(image_.As<IUxDbEntity>().Get(), &id_), S_OK);
    }
    com::ComPtr<IUxDbImage> CopyOfImage() {
        com::ComPtr<IClone> copy;
        EXPECT_EQ(image_.As<IClone>()->Clone(copy.Put()), S_OK);
        return copy.As<IUxDbImage>();
    }
    // What the halftone command does: another picture, shown upside down and inverted, on
    // another layer.
    void EditPicture() {
        SetPicture(image_.Get(), kOtherColourPicture);
        const auto manager = ManagerOf(image_.Get());
        manager->put_MirrorHor(VARIANT_TRUE);
        manager->put_bReverseColor(VARIANT_TRUE);
        manager->put_RotateAngle(90);
        image_.As<IUxDbEntity>()->put_Layer(AddLayer(2).Get());
    }
    com::ComPtr<IModifyImageOperation> RecordEdit(IUxDbImage* oldImage, IUxDbImage* newImage) {
        auto edit = MakeOperation<IModifyImageOperation>(CLSID_ModifyImageOperation);
        EXPECT_EQ(edit->SetRefObject(image_.Get()), S_OK);
        EXPECT_EQ(edit->ModifyImage(oldImage, newImage), S_OK);
        Record(edit.Get());
        return edit;
    }

    com::ComPtr<IUxDbImage> image_;
    LONG id_ = -1;
};

TEST_F(ImageOperations, UndoAndRedoBringBackThePictureAndHowItIsShown) {
    SetPicture(image_.Get(), kColourPicture);
    const Bytes before = RecordOf(image_.Get());
    const auto oldImage = CopyOfImage();
    EditPicture();
    const Bytes after = RecordOf(image_.Get());
    ASSERT_NE(before, after);
    RecordEdit(oldImage.Get(), CopyOfImage().Get());

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Undo();
        EXPECT_EQ(RecordOf(image_.Get()), before);
        com::ComPtr<IUxLayer> layer;
        image_.As<IUxDbEntity>()->get_Layer(layer.Put());
        EXPECT_EQ(layer, layer_);
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {id_}}}));
        Redo();
        EXPECT_EQ(RecordOf(image_.Get()), after);
        EXPECT_EQ(listener_->Take(), (std::vector<HeardEvent>{{ChangeType_ModifyGeo, {id_}}}));
    }
}

// An old state without a picture leaves the entity without one when the edit is undone.
TEST_F(ImageOperations, UndoingTheFirstPictureTakesItAway) {
    const auto empty = CopyOfImage();
    SetPicture(image_.Get(), kPictures[2]);
    RecordEdit(empty.Get(), CopyOfImage().Get());
    Undo();
    LONG width = -1, height = -1;
    ManagerOf(image_.Get())->GetImageSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    Redo();
    ManagerOf(image_.Get())->GetImageSize(&width, &height);
    EXPECT_EQ(width, kPictures[2].width);
}

TEST_F(ImageOperations, ANullCopyLeavesTheRecordAsItWas) {
    SetPicture(image_.Get(), kColourPicture);
    const Bytes before = RecordOf(image_.Get());
    const auto oldImage = CopyOfImage();
    EditPicture();
    auto edit = RecordEdit(oldImage.Get(), CopyOfImage().Get());
    EXPECT_EQ(edit->ModifyImage(nullptr, CopyOfImage().Get()), S_OK);
    EXPECT_EQ(edit->ModifyImage(CopyOfImage().Get(), nullptr), S_OK);
    Undo();
    EXPECT_EQ(RecordOf(image_.Get()), before);
}

}  // namespace
