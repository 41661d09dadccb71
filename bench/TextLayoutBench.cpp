// Text layout as a text entity runs it on every change: a 2,000-character straight text in a
// TrueType face, and 500 characters spread along an ellipse. The glyph outlines come from the
// shared font cache, warmed by the first run, so what is measured is the layout itself: Bezier
// chains made, scaled, moved, bounded and turned, and one box per character.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "core/Ux.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/model/entities/text/TextLayout.h"
#include "platform/com/Runtime.h"

namespace {

using ux::text::TextLayoutInput;

template <class I>
com::ComPtr<I> Make(REFCLSID clsid) {
    com::ComPtr<I> object;
    if (FAILED(com::CreateInstance(clsid, &object))) throw std::runtime_error("the core library is not available");
    return object;
}

com::ComPtr<IUxTextStyle> TextStyle() {
    auto style = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    style->put_FontName(com::Bstr(u"DejaVu Sans"));
    auto common = style.As<IUxTextStyle>();
    common->put_FontHeight(10.0);
    common->put_FontSpace(1.0);
    return common;
}

// Job text as the operator types it: letters, digits, punctuation and spaces.
std::vector<com::ComPtr<IUxCharItem>> Characters(std::size_t count, bool spreadOverOneUnit) {
    const std::string sample = "Laser job 2024-06-11, lot #A17/3: 250 mm x 40 mm (The quick brown fox) 0123456789 OK! ";
    const auto style = TextStyle();
    std::vector<com::ComPtr<IUxCharItem>> items;
    for (std::size_t i = 0; i < count; ++i) {
        auto item = Make<IUxCharItem>(CLSID_UxCharItem);
        item->put_CharItem(static_cast<unsigned char>(sample[i % sample.size()]));
        item->put_TextStyle(style.Get());
        if (spreadOverOneUnit) item->put_ParamOnCurve(static_cast<double>(i) / static_cast<double>(count));
        items.push_back(std::move(item));
    }
    return items;
}

void Run(benchmark::State& state, const TextLayoutInput& input) {
    std::vector<ux::text::LaidOutCharacter> laidOut;
    if (FAILED(ux::text::LayOutText(input, &laidOut))) state.SkipWithError("layout failed");
    for (auto _ : state) {
        ux::text::LayOutText(input, &laidOut);
        benchmark::DoNotOptimize(laidOut.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.characters.size()));
}

void BM_StraightText2000(benchmark::State& state) {
    TextLayoutInput input;
    auto insertion = Make<IUxGePoint2d>(CLSID_UxGePoint2d);
    insertion->set(10.0, 20.0);
    input.anchor = insertion.As<IUxGeEntity2d>();
    input.characters = Characters(2000, false);
    input.rotateAngle = 15.0;
    Run(state, input);
}
BENCHMARK(BM_StraightText2000)->Unit(benchmark::kMillisecond);

void BM_TextAlongEllipse500(benchmark::State& state) {
    auto centre = Make<IUxGePoint2d>(CLSID_UxGePoint2d);
    centre->set(0.0, 0.0);
    auto ellipse = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    ellipse->setCenterAndAxis(centre.Get(), 0.3, 800.0, 300.0, VARIANT_FALSE);
    TextLayoutInput input;
    input.anchor = ellipse.As<IUxGeEntity2d>();
    input.characters = Characters(500, true);
    input.normalShift = 2.0;
    Run(state, input);
}
BENCHMARK(BM_TextAlongEllipse500)->Unit(benchmark::kMillisecond);

}  // namespace
