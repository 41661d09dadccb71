#pragma once
// What the reader fuzzers share: each input is written as a file of the reader's extension and read
// through the factory, headless (message boxes answered at once). Whatever a reader accepts must
// give items whose bounds are set and finite.
#include <cmath>
#include <string_view>

#include "commands/formats/FileFormatFactory.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/FuzzSupport.h"

namespace formats_fuzz {

inline void ReadThroughTheFactory(const std::uint8_t* data, std::size_t size, std::string_view extension,
                                  kestrix::ReaderRules rules = kestrix::ReaderRules::Import) {
    fuzz_support::UsePrivateDataFolder();
    ui::ModalScript::Instance().Start();
    static const auto path = fuzz_support::UniqueFile(extension);
    fuzz_support::WriteFile(path, std::span<const std::uint8_t>(data, size));
    kestrix::FileFormatFactory factory;
    factory.rules = rules;
    factory.problemReport = [](const kestrix::ImportProblems& problems) {
        for (const auto* kind : {&problems.textsWithoutOutline, &problems.missingImageFiles}) {
            if (kind->names.size() > kestrix::ImportProblems::kKeptNames ||
                static_cast<int64_t>(kind->names.size()) > kind->count)
                fuzz_support::Fault("a problem count that disagrees with its names");
        }
    };
    kestrix::ImportData summary;
    kestrix::GeoEntityList items;
    if (factory.CreateHandler(path.string()) && factory.Import(&summary, &items)) {
        for (const auto& item : items) {
            if (item->BoundsUnset() || !std::isfinite(item->xMin) || !std::isfinite(item->yMax))
                fuzz_support::Fault("an item without finite bounds");
        }
        if (summary.itemCount != static_cast<int32_t>(items.size())) fuzz_support::Fault("the count is wrong");
    }
    kestrix::FreeGeoEntityList(items);
    factory.Release();
}

}  // namespace formats_fuzz
