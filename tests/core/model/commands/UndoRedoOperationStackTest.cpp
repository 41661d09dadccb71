#include <map>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;
using Journal = std::vector<std::string>;

// An operation as the operation classes behave: it acts only while its record is complete and
// its done flag allows it, and writes what it does into a journal shared with the test.
class FakeOperation : public com::Object<com::NoModule, IOperation> {
public:
    FakeOperation(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    bool complete = true;
    bool done = false;
    HRESULT undoResult = S_OK;
    IUndoRedoOperationStack* stack = nullptr;

    HRESULT InitOperation(IZvApplication*) override {
        done = true;
        return S_OK;
    }
    HRESULT CanUndo(VARIANT_BOOL* pRes) override { return Answer(complete && done, pRes); }
    HRESULT CanRedo(VARIANT_BOOL* pRes) override { return Answer(complete && !done, pRes); }
    HRESULT GetOperationName(BSTR* pRes) override {
        *pRes = com::Bstr::FromUtf8(label_).Detach();
        return S_OK;
    }
    HRESULT Do() override {
        done = true;
        return stack->Do(this);
    }
    HRESULT Undo() override {
        if (!(complete && done)) return S_OK;
        journal_.push_back(label_ + ".Undo");
        if (FAILED(undoResult)) return undoResult;
        done = false;
        return S_OK;
    }
    HRESULT Redo() override {
        if (!(complete && !done)) return S_OK;
        journal_.push_back(label_ + ".Redo");
        done = true;
        return S_OK;
    }

private:
    static HRESULT Answer(bool value, VARIANT_BOOL* pRes) {
        if (!pRes) return E_POINTER;
        *pRes = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    Journal& journal_;
    std::string label_;
};

class History : public testing::Test {
protected:
    // Records a change as the callers do: InitOperation, then the operation's own Do.
    FakeOperation& Record(const std::string& label) {
        auto& operation = operations_[label];
        operation = com::MakeObject<FakeOperation>(journal_, label);
        operation->stack = stack_.Get();
        operation->InitOperation(nullptr);
        EXPECT_EQ(operation->Do(), S_OK);
        return *operation;
    }
    bool CanUndo() { return Ask(&IUndoRedoOperationStack::CanUndo); }
    bool CanRedo() { return Ask(&IUndoRedoOperationStack::CanRedo); }
    // Undoes (redoes) as often as the stack allows, at most ten times.
    void UndoAll() {
        for (int i = 0; i < 10 && CanUndo(); ++i) EXPECT_EQ(stack_->Undo(), S_OK);
    }
    void RedoAll() {
        for (int i = 0; i < 10 && CanRedo(); ++i) EXPECT_EQ(stack_->Redo(), S_OK);
    }
    // References held besides the test's own.
    ULONG HeldElsewhere(const std::string& label) { return RefCount(operations_[label]->Identity()) - 1; }

    Journal journal_;
    std::map<std::string, com::ComPtr<FakeOperation>> operations_;
    com::ComPtr<IUndoRedoOperationStack> stack_ = Make<IUndoRedoOperationStack>(CLSID_UndoRedoOperationStack);

private:
    bool Ask(HRESULT (IUndoRedoOperationStack::*question)(VARIANT_BOOL*)) {
        VARIANT_BOOL answer = 7;
        EXPECT_EQ((stack_.Get()->*question)(&answer), S_OK);
        EXPECT_TRUE(answer == VARIANT_TRUE || answer == VARIANT_FALSE);
        return answer == VARIANT_TRUE;
    }
};

TEST_F(History, ANewStackHasNothingToUndoOrRedo) {
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(stack_->Undo(), S_OK);
    EXPECT_EQ(stack_->Redo(), S_OK);
    EXPECT_EQ(stack_->CanUndo(nullptr), E_POINTER);
    EXPECT_EQ(stack_->CanRedo(nullptr), E_POINTER);
    EXPECT_EQ(stack_->Do(nullptr), E_INVALIDARG);
    EXPECT_FALSE(CanUndo());
}

TEST_F(History, RecordingAfterUndoDropsTheRedoTail) {
    for (const char* label : {"A", "B", "C"}) Record(label);
    stack_->Undo();
    stack_->Undo();
    Record("D");

    EXPECT_EQ(HeldElsewhere("B"), 0u);
    EXPECT_EQ(HeldElsewhere("C"), 0u);
    EXPECT_FALSE(CanRedo());
    UndoAll();
    EXPECT_EQ(journal_, (Journal{"C.Undo", "B.Undo", "D.Undo", "A.Undo"}));
}

TEST_F(History, EverythingUndoneIsRedoneInTheOrderOfRecording) {
    for (const char* label : {"A", "B", "C"}) Record(label);
    UndoAll();
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(CanRedo());
    journal_.clear();
    RedoAll();
    EXPECT_EQ(journal_, (Journal{"A.Redo", "B.Redo", "C.Redo"}));
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());
}

TEST_F(History, TheStackNeverRunsTheOperationItRecordsAndRecordsARepeatedDoTwice) {
    auto& operation = Record("A");
    EXPECT_TRUE(journal_.empty());
    operation.Do();
    EXPECT_EQ(HeldElsewhere("A"), 2u);
}

TEST_F(History, ResetAfterUndoingReleasesTheRedoTailToo) {
    Record("A");
    Record("B");
    stack_->Undo();
    EXPECT_EQ(stack_->Reset(), S_OK);
    EXPECT_EQ(HeldElsewhere("A"), 0u);
    EXPECT_EQ(HeldElsewhere("B"), 0u);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
}

TEST_F(History, ANullOperationKeepsTheRedoHistory) {
    Record("A");
    Record("B");
    stack_->Undo();
    EXPECT_EQ(stack_->Do(nullptr), E_INVALIDARG);
    EXPECT_TRUE(CanRedo());
    EXPECT_EQ(HeldElsewhere("B"), 1u);
}

// An operation that declines (incomplete record, or a done flag that does not fit) leaves the
// cursor where it was: moving past it would let a later redo apply a change that is still in
// effect.
TEST_F(History, AnOperationThatDeclinesKeepsTheCursor) {
    Record("A");
    auto& incomplete = Record("B");
    incomplete.complete = false;
    stack_->Undo();
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());

    // Pushed while its change counts as undone: undo declines, so there is nothing to redo and
    // the change is not applied a second time.
    auto notDone = com::MakeObject<FakeOperation>(journal_, "S");
    stack_->Do(notDone.Get());
    stack_->Undo();
    stack_->Redo();
    EXPECT_TRUE(journal_.empty());
    EXPECT_FALSE(CanRedo());
}

TEST_F(History, AFailedUndoKeepsTheCursorAndIsReported) {
    Record("A");
    Record("B").undoResult = E_OUTOFMEMORY;
    EXPECT_EQ(stack_->Undo(), E_OUTOFMEMORY);
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(journal_, Journal{"B.Undo"});
}

}  // namespace
