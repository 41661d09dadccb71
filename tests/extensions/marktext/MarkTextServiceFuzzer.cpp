// libFuzzer entry for the text-to-outline service with the text of a DXF multi-line text: brace
// groups, paragraph breaks, inline font codes (of fonts that exist, that do not, and names that
// would leave the font folder) and escapes. Every text answers S_OK or S_FALSE with a set, shows
// no message, and gives only finite coordinates.
#include <cmath>
#include <string>
#include <vector>

#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::BytesOf;
using fuzz_support::Fault;

std::vector<Bytes> MakeSeeds() {
    return {BytesOf("ABC\\PDEF"),
            BytesOf("{\\Ftxt|b0;ABC}DEF"),
            BytesOf("{\\fDejaVu Sans|b0|i0;A\\PB}\\P}\\PC"),
            BytesOf("\\A1;a\\{b\\\\c\\P50\\%"),
            BytesOf("{\\F..\\x|b0;X}{\\F@romans.shx|c0;Y"),
            BytesOf("\xb0\xa1 \xe4\xb8\xad\\P \\P")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    ui::ModalScript::Instance().Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 400) return 0;
    auto mark = com::MakeObject<marrowby::UxDbMarkText>();
    LONG found = 0;
    mark->SetFontStyle(com::Bstr::FromUtf8("DejaVuSans.ttf"), nullptr, 0, &found);
    mark->SetFontSize(10.0, 6.0);
    mark->SetTextTransform(1.0, 2.0, 0.5, 0.3);
    com::ComPtr<IDispatch> set;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HRESULT hr = mark->ConvertToContour(com::Bstr::FromUtf8(text), set.Put());
    com::TakeErrorDescription();
    if (hr != S_OK && hr != S_FALSE) Fault("ConvertToContour failed");
    if (!set) Fault("no set");
    const auto bound = marrowby::BoundOfSet(set.As<ISet>().Get());
    if (bound && !(std::isfinite(bound->xMin) && std::isfinite(bound->xMax) && std::isfinite(bound->yMin) &&
                   std::isfinite(bound->yMax)))
        Fault("coordinates that are not numbers");
    if (!ui::ModalScript::Instance().Asked().empty()) Fault("a message was shown");
    return 0;
}
