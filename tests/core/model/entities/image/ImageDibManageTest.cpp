// The image manager, created by class identifier from libUx.so: reading pictures of every
// format, the processed copy for drawing and saving, and building pictures from raw rows.
#include <QImage>

#include <cmath>
#include <functional>

#include "core/interfaces/DeviceHandles.h"
#include "platform/gdi/DeviceContext.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/core/model/entities/image/DibTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace core_test;
using namespace dib_test;
using Colours = std::vector<std::uint32_t>;

// Each call gives a new object with its settings at rest. Tests that run through a table of cases
// call it again so that one case cannot influence the next.
com::ComPtr<IImageDibManage> MakeManager() { return Make<IImageDibManage>(CLSID_ImageDibManage); }

com::Bstr PathText(const std::filesystem::path& file) { return com::Bstr::FromUtf8(file.string()); }

// A VARIANT holding a one-dimensional array of the bytes.
com::Variant ByteArray(const Bytes& bytes) {
    com::Variant value;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    // The type tag is what makes readers treat the value as an array of bytes; without it, parray
    // would be ignored.
    value.vt = VT_ARRAY | VT_UI1;
    void* data = nullptr;
    SafeArrayAccessData(value.parray, &data);
    // An empty vector may give a null pointer, which memcpy must not receive even for a length of
    // 0.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    // Accessing the data locks the array, and a locked array cannot be destroyed, so the lock has
    // to be released before the value is handed on.
    SafeArrayUnaccessData(value.parray);
    return value;
}

// The rows of a 24-bit packed DIB of the colours (row by row from the top).
Bytes Rows24(int width, int height, const Colours& colours) {
    const Bytes dib = MakeDib(width, height, 24, colours);
    // A 24-bit picture has no palette here, so its rows start right after the 40-byte header. They
    // keep the stored form: bottom row first, each padded to a multiple of 4 bytes.
    return Bytes(dib.begin() + 40, dib.end());
}

// The pixels and header of a .bmp file the manager wrote.
struct SavedPicture {
    gdi::BITMAPINFOHEADER header;
    Colours colours;
};

SavedPicture ReadSaved(const std::filesystem::path& file) {
    const Bytes bytes = ReadBytes(file);
    // 54 bytes are the 14 of the file header plus the 40 of the picture header. A fatal assertion
    // cannot be used in a function that returns a value, so the failure is recorded and an empty
    // picture returned.
    if (bytes.size() < 54) {
        ADD_FAILURE() << "no bitmap file at " << file;
        return {};
    }
    // Without its 14-byte file header, a .bmp file is a packed DIB that the shared helpers can
    // read.
    const Bytes dib(bytes.begin() + 14, bytes.end());
    return {HeaderOf(dib), ColoursOf(dib)};
}

// GoogleTest builds a new fixture for every test, so each starts with its own manager and its own
// folder. Tests may replace manager; the helpers below work on whatever it then points to.
class ImageDibManageTest : public testing::Test {
protected:
    // A 4 x 2 picture of distinct colours: red, green, blue, grey 100 / white, black, grey 200, olive.
    void MakeSource() { ASSERT_EQ(manager->ConstructDib(4, 2, 24, ByteArray(Rows24(4, 2, source))), S_OK); }
    // Saves with the changes applied and reads the result back. The default size of 0 x 0 means no
    // resampling, so the pixels can be compared one by one. The same file is overwritten on each
    // call.
    SavedPicture SaveProcessed(double width = 0, double height = 0) {
        const auto file = folder / "processed.bmp";
        VARIANT_BOOL written = VARIANT_FALSE;
        EXPECT_EQ(manager->SaveFile(PathText(file), VARIANT_TRUE, width, height, &written), S_OK);
        EXPECT_EQ(written, VARIANT_TRUE);
        return ReadSaved(file);
    }
    std::string SizeOf() {
        // Starting at -1 tells a size of 0 that was really written from a call that wrote nothing.
        LONG width = -1, height = -1;
        EXPECT_EQ(manager->GetImageSize(&width, &height), S_OK);
        return std::to_string(width) + " " + std::to_string(height);
    }

    // The order is row by row from the top, so pixel (x, y) is source[y * 4 + x]. The expectations
    // in the tests index it that way.
    const Colours source{0xFF0000, 0x00FF00, 0x0000FF, 0x646464, 0xFFFFFF, 0x000000, 0xC8C8C8, 0x808000};
    com::ComPtr<IImageDibManage> manager = MakeManager();
    testing_support::TempFolder folder;
};

TEST_F(ImageDibManageTest, IsCreatedByProgIdAndDescribesItsFailures) {
    // The name with a version and the one without must lead to the same class.
    for (const char16_t* progId : {u"Ux.ImageDibManage.1", u"Ux.ImageDibManage"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_ImageDibManage);
    }
    for (const IID& iid : {IID_IImageDibManage, IID_IDispatch, IID_ISupportErrorInfo}) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(manager->QueryInterface(iid, answer.PutVoid()), S_OK);
    }
    // These interfaces must be refused with exactly E_NOINTERFACE, the answer by which COM callers
    // recognise that an object does not offer one.
    for (const IID& iid : {IID_IClone, IID_IPersistObject, IID_IPersist}) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(manager->QueryInterface(iid, answer.PutVoid()), E_NOINTERFACE);
    }
    auto errors = manager.As<ISupportErrorInfo>();
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IImageDibManage), S_OK);
    // S_FALSE is a success code that means no for this interface, so a check with SUCCEEDED would
    // not notice the difference.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

TEST_F(ImageDibManageTest, RefusesNullResultPointers) {
    // Wrapping each call in a lambda lets one loop check methods with different parameters.
    // GetImageSize appears twice because each of its two pointers must be checked separately.
    const std::function<HRESULT()> calls[] = {
        [&] { return manager->ReadFile(PathText(folder / "a.png"), nullptr); },
        [&] { return manager->SaveFile(PathText(folder / "a.bmp"), VARIANT_FALSE, 0, 0, nullptr); },
        [&] {
            LONG h;
            return manager->GetImageSize(nullptr, &h);
        },
        [&] {
            LONG w;
            return manager->GetImageSize(&w, nullptr);
        },
        [&] { return manager->GetImageBit(nullptr); },
        [&] { return manager->get_bReverseColor(nullptr); },
        [&] { return manager->get_MirrorHor(nullptr); },
        [&] { return manager->get_MirrorVer(nullptr); },
        [&] { return manager->get_RotateAngle(nullptr); },
        [&] { return manager->get_Bright(nullptr); },
        [&] { return manager->get_Contrast(nullptr); },
        [&] { return manager->get_ImageType(nullptr); },
        [&] { return manager->get_DitherMode(nullptr); },
        [&] { return manager->get_DPI(nullptr); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(calls[i](), E_POINTER) << "call " << i;
}

TEST_F(ImageDibManageTest, KeepsItsSettingsAndClearResetsOnlyTheTurnInversionAndMirrors) {
    MakeSource();
    // The values here are deliberately odd or out of range. They must come back exactly as given,
    // so the setters neither clamp nor reject them.
    manager->put_Bright(-300);
    manager->put_Contrast(150);
    manager->put_ImageType(9);
    manager->put_DitherMode(-2);
    manager->put_DPI(-5);
    manager->put_bReverseColor(VARIANT_TRUE);
    // VARIANT_TRUE is -1, so the 5 has to be normalised: the getter below must not return the raw
    // number.
    manager->put_MirrorHor(5);
    manager->put_MirrorVer(VARIANT_TRUE);
    manager->put_RotateAngle(400.5);
    VARIANT_BOOL flag = 0;
    manager->get_MirrorHor(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE) << "any value but 0 sets the mirror";
    // This mirror is switched off before Clear, so the loop over the flags below leaves it out: it
    // could not show that Clear reset anything.
    manager->put_MirrorVer(0);
    manager->get_MirrorVer(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);

    ASSERT_EQ(manager->Clear(), S_OK);
    EXPECT_EQ(SizeOf(), "0 0");
    LONG bits = -1;
    manager->GetImageBit(&bits);
    EXPECT_EQ(bits, 0);
    double angle = -1;
    manager->get_RotateAngle(&angle);
    EXPECT_EQ(angle, 0);
    // Pointers to the getters let the same check run on both flags that were set before Clear.
    for (auto get : {&IImageDibManage::get_bReverseColor, &IImageDibManage::get_MirrorHor}) {
        (manager.Get()->*get)(&flag);
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
    SHORT value = 0;
    // From here on the settings are those that Clear must keep, each still holding the unusual
    // value given above.
    manager->get_Bright(&value);
    EXPECT_EQ(value, -300);
    manager->get_Contrast(&value);
    EXPECT_EQ(value, 150);
    manager->get_ImageType(&value);
    EXPECT_EQ(value, 9);
    manager->get_DitherMode(&value);
    EXPECT_EQ(value, -2);
    LONG dpi = 0;
    manager->get_DPI(&dpi);
    EXPECT_EQ(dpi, -5);
    // Without a picture nothing is drawn or saved, and that is no failure.
    EXPECT_EQ(manager->Draw(0, 0, 10, 0, 10, 10, 10), S_OK);
    // It starts as true so that the false checked below must have been written by the call.
    VARIANT_BOOL written = VARIANT_TRUE;
    EXPECT_EQ(manager->SaveFile(PathText(folder / "none.bmp"), VARIANT_FALSE, 0, 0, &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);
    EXPECT_FALSE(std::filesystem::exists(folder / "none.bmp"));
    EXPECT_EQ(manager->Transpose(), S_OK);
    EXPECT_EQ(manager->Rotate(30), S_OK);
}

// Pictures in every format the kit reads, made by ImageMagick: the manager measures them as
// identify does.
struct FormatFixture {
    // The name also matters for its extension: some entries carry a wrong one, an unlisted one or
    // none, and must still be read.
    const char* file;
    const char* options;  // between the generated picture and the file name
    const char* size;
};

TEST_F(ImageDibManageTest, ReadsEveryFormatAtTheSizeIdentifyReports) {
    const FormatFixture fixtures[] = {
        {"a.bmp", "", "41x27"},
        {"b.bmp", "-colors 16 -type Palette BMP3:", "17x9"},
        {"c.gif", "", "33x20"},
        {"d.jpg", "-quality 80", "40x31"},
        {"e.jpeg", "-colorspace Gray", "21x14"},
        {"f.png", "", "35x18"},
        {"g.png", "-alpha set -channel A -evaluate set 40% +channel", "12x30"},
        {"h.ico", "", "32x32"},
        {"i.tif", "-compress LZW", "29x22"},
        {"j.tiff", "-compress RLE", "23x25"},
        {"k.tif", "-monochrome -compress Group4", "45x19"},
        {"l.tif", "-monochrome -compress Fax", "46x11"},
        {"m.tif", "-compress JPEG", "24x24"},
        {"n.tif", "-compress Zip", "27x13"},
        {"o.tga", "", "31x17"},
        {"p.tga", "-compress RLE", "19x33"},
        {"q.pcx", "", "38x21"},
        {"r.wbmp", "", "30x10"},
        {"s.jp2", "", "26x16"},
        {"t.j2k", "", "18x28"},
        {"u.jpc", "", "15x15"},
        {"v.j2c", "", "16x9"},
        {"w.pgx", "-colorspace Gray", "22x12"},
        {"x.pnm", "", "34x7"},
        {"y.pgm", "", "14x26"},
        {"z.ppm", "", "39x8"},
        {"A.ras", "", "28x15"},
        // Not in the extension table: found by trying every format.
        {"B.pbm", "", "13x11"},
        {"C.sun", "", "20x12"},
        // Named wrongly or not at all.
        {"D.jpg", "PNG:", "36x14"},
        {"noextension", "GIF:", "11x19"},
        {"E.wmf", "BMP3:", "10x6"},
    };
    for (const FormatFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        const auto file = folder / fixture.file;
        const std::string options = fixture.options;
        // The options end in a format prefix when they give one; it goes right before the name.
        const bool prefixed = !options.empty() && options.back() == ':';
        // Splits off a format prefix so that it can be joined to the path. For "-colors 16 -type
        // Palette BMP3:" the split falls before BMP3:. For "PNG:" no space is found, and npos + 1
        // wraps to 0, so the whole text is the prefix.
        const std::size_t split = prefixed ? options.find_last_of(' ') + 1 : options.size();
        // The prefix goes inside the quotes with the path, as in 'BMP3:/folder/b.bmp', because
        // ImageMagick takes it as part of the file name.
        const std::string make = "convert -size " + std::string(fixture.size) + " plasma:fractal " +
                                 options.substr(0, split) + " '" + options.substr(split) + file.string() + "'";
        ASSERT_TRUE(RunCommand(make)) << make;
        const std::string identified = IdentifySize(file);
        // Makes sure that the reference itself is usable before the manager is compared with it.
        ASSERT_NE(identified, "unreadable");
        VARIANT_BOOL read = VARIANT_FALSE;
        ASSERT_EQ(manager->ReadFile(PathText(file), &read), S_OK);
        EXPECT_EQ(read, VARIANT_TRUE);
        // The line break is added because the text from identify still ends in one.
        EXPECT_EQ(SizeOf() + "\n", identified);
        LONG bits = 0;
        manager->GetImageBit(&bits);
        // Whatever depth the file had, the stored picture has one of these four.
        EXPECT_TRUE(bits == 1 || bits == 4 || bits == 8 || bits == 24) << bits;
    }
}

TEST_F(ImageDibManageTest, AFileThatCannotBeReadLeavesNoPicture) {
    MakeSource();
    manager->put_MirrorHor(VARIANT_TRUE);
    manager->put_Bright(12);
    // The eight signature bytes of a PNG followed by two stray bytes: recognisable as a PNG, but
    // with no picture in it.
    WriteBytes(folder / "broken.png", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    for (const char* name : {"broken.png", "missing.bmp"}) {
        // Reset to true for each file, so the false must come from this very call. A failed read
        // is reported through this flag while the call itself returns S_OK.
        VARIANT_BOOL read = VARIANT_TRUE;
        EXPECT_EQ(manager->ReadFile(PathText(folder / name), &read), S_OK);
        EXPECT_EQ(read, VARIANT_FALSE);
        EXPECT_EQ(SizeOf(), "0 0");
    }
    // A failed read resets the mirror but keeps the brightness, the same division between settings
    // that Clear makes.
    VARIANT_BOOL mirrored = VARIANT_TRUE;
    manager->get_MirrorHor(&mirrored);
    EXPECT_EQ(mirrored, VARIANT_FALSE);
    SHORT bright = 0;
    manager->get_Bright(&bright);
    EXPECT_EQ(bright, 12);
}

TEST_F(ImageDibManageTest, BitmapsOfEveryDepthPassThroughReadAndSavePixelIdentical) {
    // Each bitmap is read and saved unprocessed and processed with every setting at rest; Pillow
    // then views the sources and the copies together, and sees the same pixels either way.
    const std::vector<OutsideBitmap> bitmaps = OutsideBitmaps();
    // The order matters: the three files of bitmap i are at 3 * i, 3 * i + 1 and 3 * i + 2, and
    // the comparison at the end relies on it.
    std::vector<std::filesystem::path> files;  // per bitmap: source, as stored, with changes
    for (std::size_t index = 0; index < bitmaps.size(); ++index) {
        const OutsideBitmap& bitmap = bitmaps[index];
        SCOPED_TRACE(bitmap.name);
        const std::string stem = std::to_string(index);
        const auto source = folder / ("source" + stem + ".bmp");
        ASSERT_TRUE(MakeOutsideBitmap(bitmap, source));
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(manager->ReadFile(PathText(source), &done), S_OK);
        ASSERT_EQ(done, VARIANT_TRUE);
        LONG bits = 0;
        manager->GetImageBit(&bits);
        EXPECT_EQ(bits, bitmap.bits);
        files.push_back(source);
        for (VARIANT_BOOL changes : {VARIANT_FALSE, VARIANT_TRUE}) {
            const auto copy = folder / ("copy" + stem + (changes ? "-changed" : "-stored") + ".bmp");
            done = VARIANT_FALSE;
            // A size is passed although no DPI has been set on this manager. The size alone must
            // not cause resampling, or the copies would no longer match their source.
            ASSERT_EQ(manager->SaveFile(PathText(copy), changes, 25.4, 25.4, &done), S_OK);
            ASSERT_EQ(done, VARIANT_TRUE);
            EXPECT_EQ(ReadSaved(copy).header.biBitCount, bitmap.bits);
            files.push_back(copy);
        }
    }
    // One call views all the files together, after every copy has been written.
    const std::vector<std::string> seen = PillowViews(files);
    ASSERT_EQ(seen.size(), files.size());
    for (std::size_t index = 0; index < bitmaps.size(); ++index) {
        SCOPED_TRACE(bitmaps[index].name);
        const std::string& original = seen[3 * index];
        for (std::size_t copy : {1u, 2u}) {
            // Without this check, a source and a copy that both came out as unreadable would count
            // as equal.
            EXPECT_NE(seen[3 * index + copy], "unreadable");
            EXPECT_EQ(seen[3 * index + copy], original) << (copy == 2 ? "with changes" : "as stored");
        }
    }
}

TEST_F(ImageDibManageTest, SavesAtTheResolutionAskedOverTheSizeInMillimetres) {
    MakeSource();
    // At 300 dots per inch, 25.4 mm is one inch and gives 300 pixels, and 50.8 mm gives 600.
    manager->put_DPI(300);
    const auto file = folder / "dpi.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    ASSERT_EQ(manager->SaveFile(PathText(file), VARIANT_TRUE, 25.4, 50.8, &written), S_OK);
    ASSERT_EQ(written, VARIANT_TRUE);
    // Pillow measures the file independently of the helpers used for the colours below.
    const auto size =
        RunPython("import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)", Quoted(file));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, "300 600\n");
    // Nearest pixels: each source pixel becomes a block of 75 x 300.
    const SavedPicture saved = ReadSaved(file);
    EXPECT_EQ(saved.colours[0], source[0]);
    // Column 74 is the last of the first block and column 75 the first of the next, which pins
    // down the edge between them.
    EXPECT_EQ(saved.colours[74], source[0]);
    EXPECT_EQ(saved.colours[75], source[1]);
    // Row 300 is the first of the lower half and column 299 the last, so this pixel comes from the
    // bottom right of the source, source[7].
    EXPECT_EQ(saved.colours[300 * 300 + 299], source[7]);
    // The stored picture is unchanged, and so is one saved without changes.
    EXPECT_EQ(SizeOf(), "4 2");
    // Without changes the size in millimetres and the DPI are ignored, and the picture keeps its 4
    // x 2 pixels.
    ASSERT_EQ(manager->SaveFile(PathText(file), VARIANT_FALSE, 25.4, 50.8, &written), S_OK);
    EXPECT_EQ(ReadSaved(file).colours, source);
}

std::uint32_t Grey(std::uint32_t rgb) {
    const std::uint32_t r = rgb >> 16, g = (rgb >> 8) & 255, b = rgb & 255;
    // The weights add up to 1024, so shifting by 10 divides by their sum and white stays 255. Pure
    // red gives 306 * 255 = 78030, which becomes 76. The fraction is dropped, not rounded, and the
    // expected values depend on that.
    const std::uint32_t grey = (306 * r + 601 * g + 117 * b) >> 10;
    // Copies the grey value into all three channels: 76 is 0x4C and becomes 0x4C4C4C.
    return grey * 0x010101;
}

std::uint32_t PerChannel(std::uint32_t rgb, const std::function<int(int)>& f) {
    std::uint32_t out = 0;
    // Each channel is clamped before it is put back, so 255 + 20 stays 255 and cannot carry into
    // the channel above it.
    for (int shift : {0, 8, 16})
        out |= static_cast<std::uint32_t>(std::clamp(f(int(rgb >> shift) & 255), 0, 255)) << shift;
    return out;
}

struct ProcessingCase {
    const char* name;
    // Applied to a new manager that already holds the 4 x 2 source, so a case names only the
    // settings that differ from rest.
    std::function<void(IImageDibManage*)> settings;
    int bits;
    // The size expected of the result; a quarter turn makes 4 x 2 into 2 x 4.
    int width, height;
    // The colour at (x, y) of the result, from the source colours (4 x 2, row by row from the top).
    std::function<std::uint32_t(const Colours&, int x, int y)> expected;
};

TEST_F(ImageDibManageTest, ProcessesTheCopyInItsFixedOrder) {
    using M = IImageDibManage;
    // The single settings come first and the combinations that reveal the order after them.
    // MirrorHor swaps top and bottom, and MirrorVer swaps left and right. Positive angles turn
    // counter-clockwise here, opposite to ux::RotateDIB, and the fraction of an angle is dropped
    // towards zero: -90.9 turns by -90 and 0.5 not at all.
    const ProcessingCase cases[] = {
        {"grey", [](M* m) { m->put_ImageType(1); }, 8, 4, 2,
         [](const Colours& s, int x, int y) { return Grey(s[y * 4 + x]); }},
        {"threshold at 128", [](M* m) { m->put_ImageType(3); }, 1, 4, 2,
         [](const Colours& s, int x, int y) { return (Grey(s[y * 4 + x]) & 255) > 128 ? 0xFFFFFFu : 0u; }},
        {"inverted", [](M* m) { m->put_bReverseColor(VARIANT_TRUE); }, 24, 4, 2,
         [](const Colours& s, int x, int y) { return 0xFFFFFF - s[y * 4 + x]; }},
        {"brighter", [](M* m) { m->put_Bright(20); }, 24, 4, 2,
         [](const Colours& s, int x, int y) { return PerChannel(s[y * 4 + x], [](int v) { return v + 20; }); }},
        {"more contrast", [](M* m) { m->put_Contrast(100); }, 24, 4, 2,
         [](const Colours& s, int x, int y) {
             // A contrast of 100 doubles the distance from 128: 100 becomes 72, while 200 would
             // become 272 and is clamped to 255.
             return PerChannel(s[y * 4 + x], [](int v) { return (v - 128) * 2 + 128; });
         }},
        {"darkened before the threshold, inverted after it",
         [](M* m) {
             m->put_Bright(-60);
             m->put_ImageType(3);
             m->put_bReverseColor(VARIANT_TRUE);
         },
         1, 4, 2,
         [](const Colours& s, int x, int y) {
             // Green shows that the darkening comes first. Its grey is 149, above the threshold,
             // but darkened by 60 it is 114 and falls below, so it turns black and the inversion
             // then makes it white.
             const std::uint32_t darker = PerChannel(s[y * 4 + x], [](int v) { return v - 60; });
             return (Grey(darker) & 255) > 128 ? 0u : 0xFFFFFFu;
         }},
        {"upside down", [](M* m) { m->put_MirrorHor(VARIANT_TRUE); }, 24, 4, 2,
         [](const Colours& s, int x, int y) { return s[(1 - y) * 4 + x]; }},
        {"left to right", [](M* m) { m->put_MirrorVer(VARIANT_TRUE); }, 24, 4, 2,
         [](const Colours& s, int x, int y) { return s[y * 4 + 3 - x]; }},
        {"a quarter turn counter-clockwise", [](M* m) { m->put_RotateAngle(90); }, 24, 2, 4,
         [](const Colours& s, int x, int y) { return s[x * 4 + 3 - y]; }},
        {"a quarter turn clockwise, the fraction dropped", [](M* m) { m->put_RotateAngle(-90.9); }, 24, 2, 4,
         [](const Colours& s, int x, int y) { return s[(1 - x) * 4 + y]; }},
        {"less than a degree leaves it as it is", [](M* m) { m->put_RotateAngle(0.5); }, 24, 4, 2,
         [](const Colours& s, int x, int y) { return s[y * 4 + x]; }},
        {"mirrored, then turned",
         [](M* m) {
             // The order shows in the result: mirroring first puts source pixel (y, x) at (x, y),
             // whereas turning first and then mirroring would put (3 - y, 1 - x) there.
             m->put_MirrorVer(VARIANT_TRUE);
             // 450 degrees is a whole turn plus 90, so angles beyond 360 are covered too.
             m->put_RotateAngle(450);
         },
         24, 2, 4, [](const Colours& s, int x, int y) { return s[x * 4 + y]; }},
    };
    for (const ProcessingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for every case, since the settings of the previous one would otherwise
        // still apply.
        manager = MakeManager();
        MakeSource();
        c.settings(manager.Get());
        const SavedPicture saved = SaveProcessed();
        EXPECT_EQ(saved.header.biBitCount, c.bits);
        // The size is asserted before the loop because the pixel index is calculated from it, and
        // a wrong size would read the wrong pixels or run past the end.
        ASSERT_EQ(saved.header.biWidth, c.width);
        ASSERT_EQ(saved.header.biHeight, c.height);
        ASSERT_EQ(saved.colours.size(), static_cast<std::size_t>(c.width * c.height));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(saved.colours[static_cast<std::size_t>(y * c.width + x)], c.expected(source, x, y))
                    << "at " << x << ", " << y;
    }
}

TEST_F(ImageDibManageTest, DithersToBlackAndWhiteByEveryMethod) {
    // A horizontal grey ramp: every method gives black and white only, darker on the left.
    Colours ramp;
    // The greys run from 0 to 252 in steps of 4 and are the same in all 16 rows. The left half
    // stays at 124 or below.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) ramp.push_back(static_cast<std::uint32_t>(x * 4) * 0x010101);
    for (SHORT method = 0; method <= 8; ++method) {
        SCOPED_TRACE("method " + std::to_string(method));
        manager = MakeManager();
        ASSERT_EQ(manager->ConstructDib(64, 16, 24, ByteArray(Rows24(64, 16, ramp))), S_OK);
        // Image type 2 is the dithered one, and only with it does the method set below come into
        // play.
        manager->put_ImageType(2);
        manager->put_DitherMode(method);
        const SavedPicture saved = SaveProcessed();
        EXPECT_EQ(saved.header.biBitCount, 1);
        int whiteLeft = 0, whiteRight = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                const std::uint32_t c = saved.colours[static_cast<std::size_t>(y * 64 + x)];
                ASSERT_TRUE(c == 0 || c == 0xFFFFFF);
                (x < 32 ? whiteLeft : whiteRight) += c ? 1 : 0;
            }
        EXPECT_LT(whiteLeft, whiteRight);
        // This separates dithering from a plain threshold. No grey in the left half exceeds 124,
        // so a threshold at 128 would leave that half entirely black.
        EXPECT_GT(whiteLeft, 0);
    }
}

TEST_F(ImageDibManageTest, RefusesAResolutionThatWouldMakeTooLargeAPicture) {
    MakeSource();
    // At this resolution 1000 mm would be about 3.9 million pixels a side, far more than a picture
    // may have.
    manager->put_DPI(100000);
    const auto file = folder / "huge.bmp";
    VARIANT_BOOL written = VARIANT_TRUE;
    // Unlike a file that cannot be written, which is S_OK with a false result, an impossible size
    // is a real failure with a description. The description must name the DPI, the setting to
    // change.
    EXPECT_EQ(manager->SaveFile(PathText(file), VARIANT_TRUE, 1000, 1000, &written), E_INVALIDARG);
    EXPECT_EQ(written, VARIANT_FALSE);
    EXPECT_NE(com::TakeErrorDescription().find("DPI"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
    // An infinite width has no pixel count at all and must be refused before it is converted to an
    // integer.
    EXPECT_EQ(manager->SaveFile(PathText(file), VARIANT_TRUE, INFINITY, 10, &written), E_INVALIDARG);
    // A tiny size still gives one pixel; sizes of 0.001 mm or less do not resample at all.
    manager->put_DPI(1);
    // 0.01 mm at 1 dot per inch is about 0.0004 pixels, which is raised to 1 on each side.
    EXPECT_EQ(SaveProcessed(0.01, 0.01).colours.size(), 1u);
    // One side at the limit is enough to switch resampling off, even though the other is 10 mm;
    // all 8 source pixels remain.
    EXPECT_EQ(SaveProcessed(0.001, 10).colours.size(), 8u);
}

TEST_F(ImageDibManageTest, BuildsPicturesFromRawRows) {
    // 8 x 2 pixels of 1 bit: two rows of 4 bytes.
    ASSERT_EQ(manager->ConstructDib(8, 2, 1, ByteArray({0x0F, 0, 0, 0, 0xA5, 0, 0, 0})), S_OK);
    EXPECT_EQ(SizeOf(), "8 2");
    LONG bits = 0;
    manager->GetImageBit(&bits);
    EXPECT_EQ(bits, 1);
    const SavedPicture ones = SaveProcessed();
    const std::uint32_t W = 0xFFFFFF;
    // The rows are given bottom first, so 0xA5, the second one, is the top row: its bits 10100101
    // read white, black, white and so on. A set bit is white. 0x0F follows as the bottom row.
    EXPECT_EQ(ones.colours, (Colours{W, 0, W, 0, 0, W, 0, W, 0, 0, 0, 0, W, W, W, W}));

    ASSERT_EQ(manager->ConstructDib(3, 1, 8, ByteArray({0, 128, 255, 0})), S_OK);
    // An 8-bit value is shown as the grey of the same level, so 128 gives 0x808080. The fourth
    // byte is only padding and adds no pixel.
    EXPECT_EQ(SaveProcessed().colours, (Colours{0, 0x808080, W}));

    struct Refused {
        const char* name;
        LONG width, height;
        SHORT bits;
        com::Variant pixels;
        HRESULT result;
    };
    com::Variant notAnArray = com::Variant::I4(7);
    // Together the dimensions hold 8 bytes, more than the 4 that a single 8-bit pixel needs, so
    // the array is refused for its shape and not for its size.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {4, 0}};
    com::Variant twoDimensions;
    twoDimensions.parray = SafeArrayCreate(VT_UI1, 2, bounds);
    twoDimensions.vt = VT_ARRAY | VT_UI1;
    // The depth of 4 bits stands apart: it returns S_OK and yet leaves no picture, so a caller
    // cannot rely on the result code alone. The other cases return E_INVALIDARG.
    const Refused refused[] = {
        {"4 bits per pixel", 2, 1, 4, ByteArray(Bytes(4)), S_OK},
        {"rows short of a byte", 3, 2, 24, ByteArray(Bytes(15)), E_INVALIDARG},
        {"no array", 1, 1, 8, notAnArray, E_INVALIDARG},
        {"two dimensions", 1, 1, 8, twoDimensions, E_INVALIDARG},
        {"no width", 0, 1, 8, ByteArray(Bytes(4)), E_INVALIDARG},
        {"negative height", 1, -1, 8, ByteArray(Bytes(4)), E_INVALIDARG},
        {"too many pixels", 0x10000, 0x10000, 1, ByteArray(Bytes(4)), E_INVALIDARG},
    };
    for (const Refused& r : refused) {
        // A valid picture is put in place before each case, so the size of 0 x 0 below proves that
        // the call dropped the old picture instead of keeping it.
        ASSERT_EQ(manager->ConstructDib(2, 1, 8, ByteArray(Bytes(4))), S_OK);
        EXPECT_EQ(manager->ConstructDib(r.width, r.height, r.bits, r.pixels), r.result) << r.name;
        // The description is looked for only after a failure; the 4-bit case succeeds and promises
        // none.
        if (FAILED(r.result)) {
            EXPECT_FALSE(com::TakeErrorDescription().empty()) << r.name;
        }
        EXPECT_EQ(SizeOf(), "0 0") << r.name;
    }
}

TEST_F(ImageDibManageTest, DrawsTheProcessedPictureStretchedIntoTheRectangle) {
    MakeSource();
    QImage image(12, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The device context paints into the image, so the results can be read back from its pixels.
    // The image has to outlive the context.
    gdi::DeviceContext dc(image);
    const OLE_HANDLE handle = ux::ToHandle(&dc);
    // Removes the top byte, which QImage fills with the alpha value, so that pixels compare with
    // plain colours.
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; };

    // The four numbers after the handle are left, right, top and bottom, in that order, and the
    // last two are the size in millimetres. Here 4 x 2 pixels are stretched over 8 x 4, so each
    // source pixel covers a block of 2 x 2.
    ASSERT_EQ(manager->Draw(handle, 0, 8, 0, 4, 10, 5), S_OK);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y) EXPECT_EQ(at(x, y), source[(y / 2) * 4 + x / 2]) << x << ", " << y;
    // The right edge does not belong to the rectangle: column 8 keeps the white background.
    EXPECT_EQ(at(8, 0), 0xFFFFFFu);

    manager->put_ImageType(3);
    manager->put_MirrorVer(VARIANT_TRUE);
    // This rectangle is exactly 4 x 2, so nothing is stretched and the mirrored, thresholded
    // pixels can be compared one to one.
    ASSERT_EQ(manager->Draw(handle, 8, 12, 4, 6, 10, 5), S_OK);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(at(8 + x, 4 + y), (Grey(source[y * 4 + 3 - x]) & 255) > 128 ? 0xFFFFFFu : 0u) << x << ", " << y;

    // A null handle is an error once there is a picture to draw; without a picture the same handle
    // is accepted and nothing happens.
    EXPECT_EQ(manager->Draw(0, 0, 8, 0, 4, 10, 5), E_INVALIDARG);
    EXPECT_FALSE(com::TakeErrorDescription().empty());
    manager->put_DPI(100000);
    // The DPI and the size in millimetres apply to drawing too, so the same limit as for saving is
    // reached even though the rectangle is small.
    EXPECT_EQ(manager->Draw(handle, 0, 8, 0, 4, 1000, 1000), E_INVALIDARG);
    // Drawing never changes the stored picture.
    const auto file = folder / "stored.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    // Saved without changes while the mirror, the threshold and the huge DPI are still set: the
    // stored pixels must be the original ones.
    manager->SaveFile(PathText(file), VARIANT_FALSE, 0, 0, &written);
    EXPECT_EQ(ReadSaved(file).colours, source);
}

TEST_F(ImageDibManageTest, HandsPicturesOverInMemory) {
    auto transfer = manager.As<IImageDibTransfer>();
    ASSERT_TRUE(transfer);
    // Filled beforehand so that the check below shows the old content being cleared when there is
    // no picture.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(transfer->SaveToBytes(VARIANT_FALSE, 0, 0, &bytes), S_FALSE);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(transfer->SaveToBytes(VARIANT_FALSE, 0, 0, nullptr), E_POINTER);

    MakeSource();
    // The angle is set before the first save to show that saving without changes ignores it.
    manager->put_RotateAngle(90);
    ASSERT_EQ(transfer->SaveToBytes(VARIANT_FALSE, 0, 0, &bytes), S_OK);
    ASSERT_GT(bytes.size(), 54u);
    // The bytes are those of a complete .bmp file, which begins with the letters BM, and not a
    // bare packed DIB.
    EXPECT_EQ(bytes[0], 'B');

    auto copy = MakeManager();
    VARIANT_BOOL read = VARIANT_FALSE;
    ASSERT_EQ(copy.As<IImageDibTransfer>()->ReadFromBytes(bytes, &read), S_OK);
    EXPECT_EQ(read, VARIANT_TRUE);
    const auto file = folder / "copy.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    copy->SaveFile(PathText(file), VARIANT_FALSE, 0, 0, &written);
    // The copy has the source colours in their original order, so the turn did not reach the
    // unprocessed bytes.
    EXPECT_EQ(ReadSaved(file).colours, source);
    ASSERT_EQ(transfer->SaveToBytes(VARIANT_TRUE, 0, 0, &bytes), S_OK);
    ASSERT_EQ(copy.As<IImageDibTransfer>()->ReadFromBytes(bytes, &read), S_OK);
    // SizeOf measures whatever manager points to, so the copy takes its place. This must come
    // after the processed save, and transfer still refers to the first object.
    manager = copy;
    EXPECT_EQ(SizeOf(), "2 4") << "the processed copy is turned";

    // Bytes that hold no picture give S_OK with a false result, as an unreadable file does.
    ASSERT_EQ(copy.As<IImageDibTransfer>()->ReadFromBytes(Bytes{1, 2, 3}, &read), S_OK);
    EXPECT_EQ(read, VARIANT_FALSE);
}

TEST_F(ImageDibManageTest, AFileThatCannotBeWrittenIsAFalseResult) {
    MakeSource();
    VARIANT_BOOL written = VARIANT_TRUE;
    // The parent folder does not exist, and the last check makes sure that saving does not create
    // it.
    EXPECT_EQ(manager->SaveFile(PathText(folder / "missing" / "a.bmp"), VARIANT_TRUE, 0, 0, &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
