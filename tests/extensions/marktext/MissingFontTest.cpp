// A mark text in a face that is not installed cuts the same letters in every language of the
// program. The face that stood in came from the font configuration's match under the process's
// locale: a Latin face under LANG=C, a Chinese one under LANG=zh_CN.UTF-8, so that one project cut
// other letters in the Chinese program. Each locale lays the text out in a child process of its
// own (fontconfig takes the locale once a process); the outlines are compared point for point.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/model/entities/text/TrueTypeOutline.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/com/Runtime.h"
#include "platform/fonts/FontCache.h"
#include "platform/win/TextCodec.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

constexpr const char* kMissingFace = "Orvane Missing Face 4711";
constexpr const char* kOutputVariable = "ORVANE_MISSING_FONT_OUTLINES";
// Latin text, and Latin with a Chinese character the Latin stand-in lacks.
const char* const kTexts[] = {"M1", "M1\xE4\xB8\xAD"};

// Every point of every glyph's curves, to 1/10000 mm.
std::string OutlinePoints(marrowby::UxDbMarkText& mark) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(4);
    for (const auto& set : mark.CharOutlines()) {
        out << "glyph";
        LONG curves = 0;
        if (set) set->get_Count(&curves);
        for (LONG c = 0; c < curves; ++c) {
            com::ComPtr<IUnknown> item;
            set->GetAt(c, item.Put());
            const auto bezier = item.As<IUxGeBezier>();
            LONG points = 0;
            if (bezier) bezier->GetCount(&points);
            for (LONG p = 0; p < points; ++p) {
                com::ComPtr<IUxGePoint2d> point;
                bezier->GetPoint(p, point.Put());
                double x = 0, y = 0;
                point->get(&x, &y);
                out << ' ' << x << ' ' << y;
            }
            out << ';';
        }
        out << '\n';
    }
    return out.str();
}

// The face that stands in for the missing one for each character of the text.
std::string StandIns(const std::string& text) {
    std::string names;
    const std::string bytes = win::Utf8ToCp936(text);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = static_cast<unsigned char>(bytes[at]) >= 0x80 ? 2 : 1;
        std::int32_t code = static_cast<unsigned char>(bytes[at]);
        if (length == 2) code = code * 256 + static_cast<unsigned char>(bytes[at + 1]);
        names += ux::text::ReadTrueTypeGlyph(fonts::FontCache::Shared(), kMissingFace, code).standIn + "|";
        at += length;
    }
    return names;
}

// Runs in the child: the outlines and stand-ins of each text, into the file the parent named.
TEST(MissingFontMarkText, DISABLED_WritesItsOutlines) {
    const char* file = std::getenv(kOutputVariable);
    if (!file) GTEST_SKIP() << "run by LaysOutTheSameOutlinesInEveryLanguage";
    std::ofstream out(file);
    for (const char* text : kTexts) {
        auto mark = com::MakeObject<marrowby::UxDbMarkText>();
        mark->Settings().FontType = 0;
        mark->Settings().DefaultName = kMissingFace;
        mark->Settings().Height = 10.0;
        mark->Settings().Width = 6.0;
        mark->Settings().ExtendX = 1000.0;
        mark->Text().bVariant = 0;
        mark->Text().Text = text;
        mark->Regenerate();
        out << "stand-ins " << StandIns(text) << '\n' << OutlinePoints(*mark);
    }
    ASSERT_TRUE(out.good());
}

std::string LaidOutUnder(const char* locale, const std::filesystem::path& file) {
    setenv("LANG", locale, 1);
    setenv(kOutputVariable, file.c_str(), 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("FC_LANG");
    char* argv[] = {const_cast<char*>("/proc/self/exe"),
                    const_cast<char*>("--gtest_filter=MissingFontMarkText.DISABLED_WritesItsOutlines"),
                    const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    unsetenv(kOutputVariable);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return {};
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << locale;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MissingFontMarkText, LaysOutTheSameOutlinesInEveryLanguage) {
    testing_support::TempFolder folder;
    const char* const kept = std::getenv("LANG");
    const std::string saved = kept ? kept : "";
    const std::string english = LaidOutUnder("C", folder / "C.txt");
    const std::string chinese = LaidOutUnder("zh_CN.UTF-8", folder / "zh.txt");
    if (kept)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
    const auto split = [](const std::string& text, std::string& glyphs, std::vector<std::string>& standIns) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("stand-ins ", 0) == 0)
                standIns.push_back(line.substr(10));
            else
                glyphs += line + "\n";
        }
    };
    std::string englishGlyphs, chineseGlyphs;
    std::vector<std::string> standIns, chineseStandIns;
    split(english, englishGlyphs, standIns);
    split(chinese, chineseGlyphs, chineseStandIns);
    ASSERT_NE(englishGlyphs.find("glyph "), std::string::npos) << english;
    EXPECT_EQ(englishGlyphs, chineseGlyphs);
    // The Latin letters keep one Latin face in both; the Chinese character takes another face,
    // which has it (its name may read in the program's language).
    ASSERT_EQ(standIns.size(), 2U);
    ASSERT_EQ(chineseStandIns.size(), 2U);
    std::printf("[ figures  ] stand-ins for \"%s\": %s and %s (Chinese program: %s and %s)\n", kMissingFace,
                standIns[0].c_str(), standIns[1].c_str(), chineseStandIns[0].c_str(), chineseStandIns[1].c_str());
    EXPECT_EQ(standIns[0], chineseStandIns[0]);
    const std::string latin = standIns[0].substr(0, standIns[0].find('|'));
    EXPECT_FALSE(latin.empty());
    EXPECT_EQ(standIns[0], latin + "|" + latin + "|");
    for (const std::string& line : {standIns[1], chineseStandIns[1]}) {
        EXPECT_EQ(line.rfind(standIns[0], 0), 0U) << line;
        EXPECT_NE(line.substr(standIns[0].size()), latin + "|") << "the Latin face has no Chinese";
    }
}

}  // namespace
