// libFuzzer entry for the variable text's block of a mark text's stored record: a block that does
// not read leaves the object as it was; one that reads writes a block that reads back to the same
// bytes.
#include <cstdlib>
#include <vector>

#include "extensions/text/VariableText.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;
using marrowby::VariableText;

Bytes Block(const VariableText& variable) {
    auto stream = com::CreateMemoryStream();
    if (FAILED(variable.WriteBlock(stream.Get()))) Fault("a block cannot be written");
    return com::ReadAllBytes(stream.Get());
}

bool Read(VariableText& variable, const Bytes& bytes) {
    auto stream = com::CreateMemoryStream(bytes);
    return SUCCEEDED(variable.ReadBlock(stream.Get()));
}

// Made once: a new object reads Default.ini, which the target has no need to do per input.
const VariableText& Sample() {
    static const VariableText sample = [] {
        VariableText v;
        v.bVariant = 1;
        v.VariantType = VariableText::kTextLine;
        v.Text = "AB\r\nCD";
        v.strPrefix = "SN";
        v.CurrentNumber = v.strCurNumValue = "0009";
        v.FileLines = {"one", "two"};
        return v;
    }();
    return sample;
}

std::vector<Bytes> MakeSeeds() {
    std::vector<Bytes> seeds;
    VariableText v = Sample();
    seeds.push_back(Block(v));
    v.FileLines.clear();
    v.VariantType = VariableText::kSerialNumber;
    seeds.push_back(Block(v));
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    VariableText variable = Sample();
    const Bytes before = Block(variable);
    if (!Read(variable, Bytes(data, data + size))) {
        if (Block(variable) != before) Fault("a failed read changed the object");
        return 0;
    }
    const Bytes written = Block(variable);
    VariableText again = Sample();
    if (!Read(again, written)) Fault("a written block does not read");
    if (Block(again) != written) Fault("a block read back writes other bytes");
    return 0;
}
