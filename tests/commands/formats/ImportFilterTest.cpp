/*
 * Checks the dialog filter text that BuildImportFilter makes from two masks of format bits. A bit
 * without a format, such as core 1, adds nothing, which leaves just the closing bars.
 */
#include "commands/formats/model/ImportFilter.h"

#include <gtest/gtest.h>

namespace {

using namespace kestrix;

TEST(ImportFilter, EntriesInTableOrderAfterTheCombinedOne) {
    const struct {
        int32_t core, extra;
        const char* filter;
    } cases[] = {
        {4, 0, "PLT-HPGL Plotter File|*PLT;*HPG;*HPGL||"},
        {4 | 32, 0,
         "All File Formats|*.PLT;*.HPG;*.HPGL;*.DXF|PLT-HPGL Plotter File|*PLT;*HPG;*HPGL|DXF-AutoCAD|*DXF||"},
        {0, 0, "||"},
        {1, 0, "||"},
        {256, 64, "All File Formats|*.CNC;*.JEPG|NC-Mastercam|*NC|JPEG Files|*JPEG||"},
        {2, 0, "UXP-UX Project File|*.uxp|||*Uxp||"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildImportFilter(c.core, c.extra), c.filter) << c.core << " " << c.extra;
    // -1 sets every bit of both masks, so this counts each format that a mask can select.
    EXPECT_EQ(CountImportFormats(-1, -1), 21);
    EXPECT_EQ(BuildImportFilter(-1, -1).size(), 590u);
}

}  // namespace
