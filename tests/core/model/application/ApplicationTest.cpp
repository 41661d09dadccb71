/*
 * Checks the application object and its project files through the COM interfaces. The fixture
 * supplies one application with its map, tables and view; many tests make a further one to share
 * documents with or to read what the first wrote, and shut it down with ExitInstance at the end.
 * Project data goes from the map and the view through WriteFile into one stream of a compound file
 * and back through ReadFile. Most comparisons are of bytes, either of that stream or of the record
 * an object writes. The damage tests cut or spoil the stream and expect ReadFile to refuse it.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/storage/Storage.h"
#include "tests/core/model/application/ApplicationTestSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace core_test;
using testing_support::Quoted;
using testing_support::RunCommand;
using testing_support::TempFolder;

// Calls a getter of the application that hands out one interface pointer. Only the HRESULT is
// checked: a getter can return S_OK without an object, as GetMap does after ExitInstance, so the
// pointer returned may be empty.
template <class I>
com::ComPtr<I> Got(HRESULT (IZvApplication::*getter)(I**), IZvApplication* app) {
    com::ComPtr<I> part;
    EXPECT_EQ((app->*getter)(part.Put()), S_OK);
    return part;
}

using Application = ApplicationFixture;

TEST_F(Application, NewApplicationParts) {
    LONG count = -1;
    shapes_->get_Count(&count);
    EXPECT_EQ(count, 0);
    auto commands = Got(&IZvApplication::GetCommandManager, app_.Get());
    ASSERT_TRUE(commands);
    commands->GetCommandItemCount(&count);
    EXPECT_EQ(count, 0);
    auto undo = Got(&IZvApplication::GetUndoRedoOperationStack, app_.Get());
    ASSERT_TRUE(undo);
    VARIANT_BOOL can = VARIANT_TRUE;
    undo->CanUndo(&can);
    EXPECT_EQ(can, VARIANT_FALSE);
    auto environment = Got(&IZvApplication::GetSystemEnvironment, app_.Get());
    double snap = 0, closed = 0;
    LONG formats = 0;
    environment->GetSnapTolerance(&snap);
    environment->get_ClosedTol(&closed);
    environment->get_SupportFileFormat(&formats);
    EXPECT_EQ(snap, 3.0);
    EXPECT_EQ(closed, 0.000001);
    EXPECT_EQ(formats, 1);
    com::ComPtr<IUxSymbol> arraySymbol;
    environment->GetArraySymbol(arraySymbol.Put());
    OLE_COLOR colour = 0;
    arraySymbol->get_LineColor(&colour);
    EXPECT_EQ(colour, 32768u);
    EXPECT_EQ(environment->GetArraySymbol(nullptr), S_OK);
}

TEST_F(Application, ClosedToleranceIsOneValueForTheProcess) {
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    auto mine = Got(&IZvApplication::GetSystemEnvironment, app_.Get());
    auto theirs = Got(&IZvApplication::GetSystemEnvironment, other.Get());
    mine->put_ClosedTol(0.25);
    double value = 0;
    theirs->get_ClosedTol(&value);
    EXPECT_EQ(value, 0.25);
    // The value belongs to the process, so the default goes back for later tests, such as the one
    // expecting 0.000001 from a new application.
    mine->put_ClosedTol(0.000001);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

TEST_F(Application, ExitInstanceEmptiesTheGettersAndClearsOnlyItself) {
    auto scratch = Make<IZvApplication>(CLSID_ZvApplication);  // now the current application
    // Makes app_ current again before the exit, so that scratch exits as an application that is
    // not the current one.
    app_->ResetApplication();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(scratch->ExitInstance(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    com::ComPtr<IUxMap> map;
    EXPECT_EQ(scratch->GetMap(map.Put()), S_OK);
    EXPECT_FALSE(map);
    com::ComPtr<IUxView> view;
    scratch->GetActiveView(view.Put());
    EXPECT_FALSE(view);
    // The application made current afterwards is still current: a project written by it is the
    // one whose map lists the entity.
    TempFolder folder;
    AddBox(nullptr, 0, 0);
    const com::Bstr file((folder / "current.uxp").u16string());
    ASSERT_EQ(app_->WriteFile(file, nullptr, 1000, &done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
}

// Cancelling gives back the application's own document, undo stack and environment together.
TEST_F(Application, ShareAndCancelRestoreTheOwnParts) {
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    auto ownUndo = Got(&IZvApplication::GetUndoRedoOperationStack, app_.Get());
    auto ownEnvironment = Got(&IZvApplication::GetSystemEnvironment, app_.Get());
    ASSERT_EQ(app_->ShareDataFrom(other.Get()), S_OK);
    EXPECT_EQ(Got(&IZvApplication::GetMap, app_.Get()).Get(), Got(&IZvApplication::GetMap, other.Get()).Get());
    EXPECT_EQ(Got(&IZvApplication::GetUndoRedoOperationStack, app_.Get()).Get(),
              Got(&IZvApplication::GetUndoRedoOperationStack, other.Get()).Get());
    ASSERT_EQ(app_->CancelShareData(), S_OK);
    EXPECT_EQ(Got(&IZvApplication::GetMap, app_.Get()).Get(), map_.Get());
    EXPECT_EQ(Got(&IZvApplication::GetUndoRedoOperationStack, app_.Get()).Get(), ownUndo.Get());
    EXPECT_EQ(Got(&IZvApplication::GetSystemEnvironment, app_.Get()).Get(), ownEnvironment.Get());
    EXPECT_EQ(app_->CancelShareData(), S_OK);  // nothing shared: no change
    EXPECT_EQ(Got(&IZvApplication::GetMap, app_.Get()).Get(), map_.Get());
    EXPECT_EQ(app_->ShareDataFrom(nullptr), E_POINTER);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

// A second share changes only what is shown: the saved parts stay the application's own, so that
// cancelling gives them back and exiting shuts down no other application's document.
TEST_F(Application, SharingTwiceKeepsTheOwnPartsSaved) {
    auto first = Make<IZvApplication>(CLSID_ZvApplication);
    auto second = Make<IZvApplication>(CLSID_ZvApplication);
    auto ownUndo = Got(&IZvApplication::GetUndoRedoOperationStack, app_.Get());
    auto ownEnvironment = Got(&IZvApplication::GetSystemEnvironment, app_.Get());
    ASSERT_EQ(app_->ShareDataFrom(first.Get()), S_OK);
    // If this share saved what is shown at the moment, it would save the parts of first, and the
    // single cancel below would return to first instead of the own map.
    ASSERT_EQ(app_->ShareDataFrom(second.Get()), S_OK);
    EXPECT_EQ(Got(&IZvApplication::GetMap, app_.Get()).Get(), Got(&IZvApplication::GetMap, second.Get()).Get());
    ASSERT_EQ(app_->CancelShareData(), S_OK);
    EXPECT_EQ(Got(&IZvApplication::GetMap, app_.Get()).Get(), map_.Get());
    EXPECT_EQ(Got(&IZvApplication::GetUndoRedoOperationStack, app_.Get()).Get(), ownUndo.Get());
    EXPECT_EQ(Got(&IZvApplication::GetSystemEnvironment, app_.Get()).Get(), ownEnvironment.Get());

    // Now the exit: first gets one entity, and so does the own map, so that a shutdown shows as a
    // count falling from 1 to 0. firstShapes keeps the table reachable after the exit.
    com::ComPtr<IUxDbObjectTable> firstShapes;
    Got(&IZvApplication::GetMap, first.Get())->get_ShapeTable(firstShapes.Put());
    LONG id = -1;
    ASSERT_EQ(firstShapes->Add(MakeFakeEntity(0, 0, 10, 5).Get(), &id), S_OK);
    AddBox(nullptr, 0, 0);
    ASSERT_EQ(app_->ShareDataFrom(first.Get()), S_OK);
    ASSERT_EQ(app_->ShareDataFrom(second.Get()), S_OK);
    VARIANT_BOOL done = VARIANT_FALSE;
    // Exits while the parts of second are shown; the document shut down must be the saved own one.
    ASSERT_EQ(app_->ExitInstance(&done), S_OK);
    LONG count = -1;
    firstShapes->get_Count(&count);
    EXPECT_EQ(count, 1) << "the first shared document was shut down";
    shapes_->get_Count(&count);
    EXPECT_EQ(count, 0) << "the own document was not shut down";
    first->ExitInstance(&done);
    second->ExitInstance(&done);
}

// --- the project file

class ProjectFile : public ApplicationFixture {
protected:
    // Three entities, two on the layer with code 7 and one without a layer; the damage test relies
    // on this number in the words it expects. The visible bounds are 40 by 30 and the frame 400 by
    // 300, the same 4:3 shape at 10 frame units to one map unit.
    void SetUp() override {
        ApplicationFixture::SetUp();
        layer_ = AddLayer(7);
        map_->put_CurrentLayer(layer_.Get());
        AddBox(layer_.Get(), 0, 0);
        AddBox(layer_.Get(), 20, 5, 3, 3);
        AddBox(nullptr, -4, 9, 1, 2);
        transformation_->SetFrame(0, 400, 0, 300);
        transformation_->SetVisibleBounds(-10, 30, -5, 25);
    }
    com::Bstr File(const char* name) { return com::Bstr((folder_ / name).u16string()); }
    // Reads one stream of a project file whole. A storage that does not open fails the test, but a
    // missing stream just gives an empty vector, so callers have to compare the content or check
    // the size.
    static std::vector<uint8_t> StreamOf(const com::Bstr& file, const char16_t* key = u"UX") {
        com::ComPtr<IStorage> storage;
        EXPECT_EQ(StgOpenStorage(file, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, storage.Put()), S_OK);
        com::ComPtr<IStream> stream;
        if (storage) storage->OpenStream(key, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
        return stream ? com::ReadAllBytes(stream.Get()) : std::vector<uint8_t>{};
    }
    // A failed save is not an error HRESULT: WriteFile returns S_OK and reports the outcome in
    // done, which starts false so that success must be written.
    VARIANT_BOOL Write(IZvApplication* app, const com::Bstr& file, BSTR key = nullptr) {
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(app->WriteFile(file, key, 1000, &done), S_OK);
        return done;
    }
    // A project file holding `bytes` as its stream.
    static bool WriteStream(const com::Bstr& file, const std::vector<uint8_t>& bytes) {
        // Opened without STGM_TRANSACTED, so the bytes need no Commit. part is declared after
        // storage and so is released before it, and both are gone when the function returns, which
        // lets the caller read the file at once.
        com::ComPtr<IStorage> storage;
        if (StgCreateDocfile(file, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, storage.Put()) != S_OK)
            return false;
        com::ComPtr<IStream> part;
        storage->CreateStream(u"UX", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, part.Put());
        ULONG written = 0;
        return part && part->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written) == S_OK &&
               written == bytes.size();
    }
    VARIANT_BOOL Read(IZvApplication* app, const com::Bstr& file, BSTR key = nullptr) {
        // Starts true, so a refusal counts only if ReadFile writes it.
        VARIANT_BOOL done = VARIANT_TRUE;
        EXPECT_EQ(app->ReadFile(file, key, 1000, &done), S_OK);
        return done;
    }

    TempFolder folder_;
    com::ComPtr<IUxLayer> layer_;
};

TEST_F(ProjectFile, WriteReadWriteGivesTheSameStream) {
    const auto first = File("first.uxp");
    ASSERT_EQ(Write(app_.Get(), first), VARIANT_TRUE);
    const std::vector<uint8_t> stream = StreamOf(first);
    ASSERT_GE(stream.size(), 6u);
    // The version passed to WriteFile as a tagged value: the type tag 3 (VT_I4) in two bytes, then
    // 1000 = 0x3E8 in four, lowest byte first.
    EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 6),
              (std::vector<uint8_t>{0x03, 0x00, 0xe8, 0x03, 0x00, 0x00}));

    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    ASSERT_EQ(Read(other.Get(), first), VARIANT_TRUE);
    const auto second = File("second.uxp");
    ASSERT_EQ(Write(other.Get(), second), VARIANT_TRUE);
    // The stored document name is the path written to, so the second file names itself.
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    // The save to second.uxp changed the name held by the map. With first put back and written to,
    // the stored names agree and the streams can be compared byte by byte.
    otherMap->put_CurrentDocumentName(first);
    ASSERT_EQ(Write(other.Get(), first), VARIANT_TRUE);
    EXPECT_EQ(StreamOf(first), stream);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

TEST_F(ProjectFile, OtherToolsSeeACompoundFileWithOneStream) {
    const auto file = File("tools.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    const std::string path = Quoted(folder_ / "tools.uxp");
    // An independent reader lists the entries: a single stream named UX at the root. If RunCommand
    // gives no value, the empty string fails the comparison.
    const auto listing = RunCommand(
        "/usr/bin/python3 -c \"import olefile,sys; print(olefile.OleFileIO(sys.argv[1]).listdir())\" " + path);
    EXPECT_EQ(listing.value_or(""), "[['UX']]\n");
    EXPECT_NE(RunCommand("file -b " + path).value_or("").find("Composite Document File"), std::string::npos);
}

TEST_F(ProjectFile, KeysNameTheStream) {
    const auto file = File("keyed.uxp");
    ASSERT_EQ(Write(app_.Get(), file, com::Bstr(u"ABC")), VARIANT_TRUE);
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    // The map's record before the refused reads; asking for a stream that the file does not hold
    // must leave the map as it was.
    const Bytes before = RecordOf(otherMap.Get());
    EXPECT_EQ(Read(other.Get(), file), VARIANT_FALSE);
    EXPECT_EQ(Read(other.Get(), file, com::Bstr(u"")), VARIANT_FALSE);
    EXPECT_EQ(RecordOf(otherMap.Get()), before);
    EXPECT_EQ(Read(other.Get(), file, com::Bstr(u"ABC")), VARIANT_TRUE);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

// A save that fails part way, or cannot create its stream, never touches the previous file.
TEST_F(ProjectFile, FailedSavesLeaveThePreviousFile) {
    const auto file = File("kept.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    const std::vector<uint8_t> before = StreamOf(file);
    auto broken = MakeFakeEntity(0, 0);
    broken->failWrites = true;
    LONG id = -1;
    shapes_->Add(broken.Get(), &id);
    EXPECT_EQ(Write(app_.Get(), file), VARIANT_FALSE);
    EXPECT_EQ(StreamOf(file), before);
    // Taken out again so that the next save can fail only because of its stream name, which holds
    // characters a compound file does not allow in names.
    shapes_->Remove(id);
    EXPECT_EQ(Write(app_.Get(), file, com::Bstr(u"no/such:name")), VARIANT_FALSE);
    EXPECT_EQ(StreamOf(file), before);
    com::Bstr name;
    map_->get_CurrentDocumentName(name.Out());
    EXPECT_EQ(name.View(), file.View());
}

// A project far larger than the buffer the save writes through: the file holds the map's record
// as the map writes it, another application reads every entity, and an entity that fails after
// much of the project went to the file still leaves the previous file.
TEST_F(ProjectFile, LargeProjectsGoThroughTheBufferWhole) {
    constexpr LONG kEntities = 5000;
    const auto file = File("large.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    const std::vector<uint8_t> before = StreamOf(file);
    for (LONG i = 0; i < kEntities; ++i) {
        LONG id = -1;
        shapes_->Add(MakeFakeEntity(i % 100, i / 100).Get(), &id);
    }
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    const std::vector<uint8_t> stream = StreamOf(file);
    const Bytes map = RecordOf(map_.Get());
    // Makes sure the map alone is over 512 KB, so the test cannot pass with a project that fits in
    // a small buffer.
    ASSERT_GT(map.size(), 512u * 1024);
    // The version and the four bounds come first.
    constexpr size_t kMapAt = 6 + 4 * 10;
    // The map's record starts at byte 46: 6 bytes for the version and 10 for each of the four
    // bounds. std::equal reads map.size() bytes from there, so the length is checked first.
    ASSERT_GE(stream.size(), kMapAt + map.size());
    EXPECT_TRUE(std::equal(map.begin(), map.end(), stream.begin() + kMapAt));
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    ASSERT_EQ(Read(other.Get(), file), VARIANT_TRUE);
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    com::ComPtr<IUxDbObjectTable> otherShapes;
    otherMap->get_ShapeTable(otherShapes.Put());
    LONG count = 0, written = -1;
    otherShapes->get_Count(&count);
    shapes_->get_Count(&written);
    EXPECT_EQ(count, written);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);

    auto broken = MakeFakeEntity(0, 0);
    broken->failWrites = true;
    LONG id = -1;
    shapes_->Add(broken.Get(), &id);
    EXPECT_EQ(Write(app_.Get(), file), VARIANT_FALSE);
    EXPECT_EQ(StreamOf(file), stream);
    // Shows that the save of the large project had replaced the small one, so the check above
    // compares with the right file.
    EXPECT_NE(stream, before);
}

// The visible bounds and the background's record of an application's view.
std::pair<std::vector<double>, Bytes> ViewOf(IZvApplication* app) {
    // The transformation is reached from the view through its display. Bounds and background come
    // back as one pair, so a single comparison covers both parts of the view that a project
    // stores.
    com::ComPtr<IUxView> view;
    app->GetActiveView(view.Put());
    com::ComPtr<IDisplay> display;
    view->get_Display(display.Put());
    com::ComPtr<IDisplayTransformation> transformation;
    display->get_DisplayTransform(transformation.Put());
    std::vector<double> bounds(4);
    transformation->GetVisibleBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    com::ComPtr<IBackGround> background;
    view->GetBackGround(background.Put());
    return {bounds, RecordOf(background.Get())};
}

// Every cut of the stream fails to read and leaves the document and the view as they were, also a
// cut after the map's record or after the background's.
TEST_F(ProjectFile, DamagedProjectsAreRefusedWhole) {
    com::ComPtr<IBackGround> background;
    view_->GetBackGround(background.Put());
    // Gives the view a background that a new application does not have, so that a partly applied
    // read becomes visible. The ASSERT_NE below checks that the two views really differ before any
    // cut is tried.
    background->put_BackWidth(1234);
    const auto file = File("whole.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    const std::vector<uint8_t> stream = StreamOf(file);
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    const Bytes before = RecordOf(otherMap.Get());
    const auto viewBefore = ViewOf(other.Get());
    ASSERT_NE(viewBefore, ViewOf(app_.Get()));
    const auto cut = File("cut.uxp");
    // The background's record comes last, before the project's closing UI1 (3 bytes).
    const size_t mapEnd = stream.size() - 3 - RecordOf(background.Get()).size();
    // The cuts leave nothing at all, stop inside the version (bytes 0 to 5), inside the third
    // bound (bytes 26 to 35), half way, just before the background's record, and one byte short,
    // which takes the value of the closing UI1.
    for (size_t keep : {size_t{0}, size_t{5}, size_t{30}, stream.size() / 2, mapEnd, stream.size() - 1}) {
        com::ComPtr<IStorage> storage;
        ASSERT_EQ(StgCreateDocfile(cut, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, storage.Put()), S_OK);
        com::ComPtr<IStream> part;
        ASSERT_EQ(storage->CreateStream(u"UX", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, part.Put()),
                  S_OK);
        ULONG written = 0;
        part->Write(stream.data(), static_cast<ULONG>(keep), &written);
        // Stream first, then storage: the file was opened exclusively and must be closed before
        // Read opens it.
        part = nullptr;
        storage = nullptr;
        EXPECT_EQ(Read(other.Get(), cut), VARIANT_FALSE) << "cut at " << keep;
        EXPECT_EQ(RecordOf(otherMap.Get()), before) << "cut at " << keep;
        EXPECT_EQ(ViewOf(other.Get()), viewBefore) << "cut at " << keep;
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

// Each damaged byte of a saved project is refused with words that name the record and what was
// wrong in it: a type tag that names no stored type or another one, a length, a count.
TEST_F(ProjectFile, DamagedBytesAreRefusedWithTheirReason) {
    const auto file = File("sound.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    const std::vector<uint8_t> stream = StreamOf(file);
    // The version and the four bounds, then the map's ID counter and its name.
    constexpr size_t kNameTag = 6 + 4 * 10 + 6;
    // The first entity's class name, after the entity count and the entity's ID (I4 values).
    std::vector<uint8_t> className;
    // The stream holds text as UTF-16 with the low byte first, so each ASCII character becomes
    // itself and a zero byte.
    for (const char c : std::string_view(kFakeEntityProgId)) className.insert(className.end(), {uint8_t(c), 0});
    const auto found = std::search(stream.begin(), stream.end(), className.begin(), className.end());
    ASSERT_NE(found, stream.end());
    // A stored string is a 2-byte type tag, a 4-byte length and the text, so its tag lies 6 bytes
    // before the characters. The entity's ID and, before it, the entity count are tagged I4 values
    // of 6 bytes each, which puts the count's tag 12 bytes further back.
    const size_t classTag = static_cast<size_t>(found - stream.begin()) - 6;
    const size_t countTag = classTag - 12;
    struct Case {
        const char* what;
        size_t at;
        uint8_t to;
        const char* said;  // a part of the words
    };
    // In a length or count, +2 hits the lowest byte and +5 the highest. With 0x7F there a count of
    // 3 becomes 0x7F000003, over two thousand million, and with 0x80 it turns negative. A length
    // ending in 3 is odd, which UTF-16 text cannot have. Bounds start at 6 and 16, so the second
    // one's tag becomes 0x00F3, while +1 on the ID's tag changes its high byte. The drawing's name
    // has its tag at 52, after the 46 bytes before the map and the 6 of the ID counter.
    const Case cases[] = {
        {"the version's type tag", 0, 0x21, "its header"},
        {"a bound's type tag", 6, 0x21, "type 0x0021"},
        {"a bound's type tag", 16, 0xF3, "type 0x00F3"},
        {"the drawing name's type tag", kNameTag, 0x29, "the drawing: its name"},
        {"the drawing name's length, odd", kNameTag + 2, 0x03, "byte length"},
        {"the drawing name's length, too long", kNameTag + 5, 0x7F, "the drawing: its name"},
        {"the entity count, too large", countTag + 5, 0x7F, "list count of"},
        {"the entity count, negative", countTag + 5, 0x80, "is negative"},
        {"an entity ID's type tag", classTag - 6 + 1, 0x29, "entity 1 of 3"},
        {"the class name's length", classTag + 5, 0x7F, "entity 1 of 3"},
        {"a type tag inside the entity's record", classTag + 6 + static_cast<size_t>(className.size()) + 2, 0x21,
         "Orvane.TestEntity.1 record"},
    };
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    const auto damaged = File("damaged.uxp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.at, stream.size());
        // If the byte already had this value, the file would be undamaged and the case would prove
        // nothing.
        ASSERT_NE(stream[c.at], c.to);
        std::vector<uint8_t> bytes = stream;
        bytes[c.at] = c.to;
        ASSERT_TRUE(WriteStream(damaged, bytes));
        // Empties the description first, so the words taken after the read cannot come from an
        // earlier call.
        com::TakeErrorDescription();
        EXPECT_EQ(Read(other.Get(), damaged), VARIANT_FALSE);
        const std::string said = com::TakeErrorDescription();
        EXPECT_EQ(said.rfind("The project file was refused: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

TEST_F(ProjectFile, ReadingResetsUndoAndSelectionAndFindsTheCurrentLayer) {
    const auto file = File("settle.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    selection_->Add(0);
    ASSERT_EQ(Read(app_.Get(), file), VARIANT_TRUE);
    LONG count = -1;
    selection_->get_Count(&count);
    EXPECT_EQ(count, 0);
    com::ComPtr<IUxLayer> current, inTable;
    map_->get_CurrentLayer(current.Put());
    // The table is fetched again, so the lookup goes to the one the map has after the read.
    layers_ = nullptr;
    map_->get_LayerTable(layers_.Put());
    layers_->FindLayerByCode(7, inTable.Put());
    ASSERT_TRUE(inTable);
    // The current layer must be the very object in the table, not an equal copy beside it. It also
    // differs from layer_: the read builds new layers, and as layer_ is still held, its address
    // cannot have been reused.
    EXPECT_EQ(current.Get(), inTable.Get());
    EXPECT_NE(current.Get(), layer_.Get());
}

TEST_F(ProjectFile, DegenerateStoredBoundsKeepTheView) {
    transformation_->SetVisibleBounds(-10, 30, -5, 25);
    const auto file = File("bounds.uxp");
    ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxView> otherView;
    other->GetActiveView(otherView.Put());
    com::ComPtr<IDisplay> otherDisplay;
    otherView->get_Display(otherDisplay.Put());
    com::ComPtr<IDisplayTransformation> otherTransformation;
    otherDisplay->get_DisplayTransform(otherTransformation.Put());
    otherTransformation->SetFrame(0, 400, 0, 300);
    ASSERT_EQ(Read(other.Get(), file), VARIANT_TRUE);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    otherTransformation->GetVisibleBounds(&x1, &x2, &y1, &y2);
    EXPECT_NEAR(x1, -10, 1e-9);
    EXPECT_NEAR(x2, 30, 1e-9);
    // A file written with a collapsed view: the reader keeps its bounds.
    transformation_->SetVisibleBounds(5, 5, 5, 5);
    const std::vector<uint8_t> stream = StreamOf(file);
    std::vector<uint8_t> collapsed = stream;
    for (int i = 0; i < 4; ++i) {
        const double five = 5;
        // Bound i has its tag at 6 + i * 10 and its double 2 bytes later, at 8, 18, 28 and 38.
        // With 5 in all four, both the width and the height are zero.
        std::memcpy(&collapsed[6 + i * 10 + 2], &five, sizeof five);
    }
    com::ComPtr<IStorage> storage;
    const auto flat = File("flat.uxp");
    ASSERT_EQ(StgCreateDocfile(flat, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, storage.Put()), S_OK);
    com::ComPtr<IStream> part;
    storage->CreateStream(u"UX", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, part.Put());
    ULONG written = 0;
    part->Write(collapsed.data(), static_cast<ULONG>(collapsed.size()), &written);
    part = nullptr;
    storage = nullptr;
    // Collapsed bounds are no reason to refuse the project: the read succeeds and the bounds from
    // the earlier read stay.
    ASSERT_EQ(Read(other.Get(), flat), VARIANT_TRUE);
    otherTransformation->GetVisibleBounds(&x1, &x2, &y1, &y2);
    EXPECT_NEAR(x1, -10, 1e-9);
    EXPECT_NEAR(x2, 30, 1e-9);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

}  // namespace

namespace {

using namespace core_test;

// Counts where the text appears as UTF-16, low byte first. The search resumes one byte after each
// match, so overlapping matches count too; at + 1 is valid because the loop runs only while at is
// before the end.
size_t Occurrences(const Bytes& bytes, std::u16string_view text) {
    Bytes needle;
    for (char16_t c : text) needle.insert(needle.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
    size_t count = 0;
    for (auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()); at != bytes.end();
         at = std::search(at + 1, bytes.end(), needle.begin(), needle.end())) {
        ++count;
    }
    return count;
}

// The map stores its geometry entities by ProgID; reading them back gives the same record.
TEST_F(ApplicationFixture, MapRecordOfGeometryEntitiesRoundTrips) {
    const auto layer = AddLayer(3);
    for (int i = 0; i < 3; ++i) {
        auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        line->set(i, 0, i + 10, 5);
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        ASSERT_TRUE(entity);
        entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
        entity->put_Layer(layer.Get());
        LONG id = -1;
        shapes_->Add(entity.Get(), &id);
        EXPECT_EQ(id, i);
    }
    const Bytes first = RecordOf(map_.Get());
    // The ProgID is stored with each entity, not once for all: three entities give three matches.
    EXPECT_EQ(Occurrences(first, u"Ux.UxDbGraphics.1"), 3u);
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    auto stream = com::CreateMemoryStream(first);
    // Reads the record straight into the map, without a project file around it, with the same
    // version number that the file tests pass.
    ASSERT_EQ(otherMap.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(RecordOf(otherMap.Get()), first);
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

}  // namespace

namespace {

using namespace core_test;

// Makes an entity around a line from (x, y) to (x + 10, y + 5) on the given layer and leaves it to
// the caller to add it to a table.
com::ComPtr<IUxDbEntity> LineEntity(double x, double y, IUxLayer* layer) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x, y, x + 10, y + 5);
    auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
    entity->put_Layer(layer);
    return entity;
}

// A project with a line, a group of two lines and a multi-geometry entity of a polyline, an arc and
// a point: write, read into a fresh application, write again gives the same stream. The group read
// refers to the map of the application that read it.
TEST_F(ApplicationFixture, ProjectWithGroupAndMultiGeometryRoundTrips) {
    const auto layer = AddLayer(2);
    LONG lineId = -1;
    shapes_->Add(LineEntity(-10, 0, layer.Get()).Get(), &lineId);
    auto group = Make<IUxDbGroup>(CLSID_UxDbGroup);
    ASSERT_TRUE(group);
    // The group takes entity IDs instead of objects, so it is given the map to which they belong
    // before the first Add.
    group->SetRefMap(map_.Get());
    for (double x : {0.0, 20.0}) {
        LONG id = -1;
        shapes_->Add(LineEntity(x, 0, layer.Get()).Get(), &id);
        system_->Remove(id);
        group->Add(id);
    }
    const auto groupEntity = group.As<IUxDbEntity>();
    groupEntity->put_Layer(layer.Get());
    // Kept to find the group again after the read: an entity has the same ID in the map of the
    // reader.
    LONG groupId = -1;
    shapes_->Add(groupEntity.Get(), &groupId);
    LONG id = -1;

    auto multi = Make<IUxDbMultiGraphics>(CLSID_UxDbMultiGraphics);
    ASSERT_TRUE(multi);
    auto polyline = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    polyline->Add(0, 0);
    polyline->Add(5, 5);
    polyline->Add(10, 0);
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    arc->set(MakePoint(30, 30).Get(), 5, 0, 3, nullptr, VARIANT_FALSE);
    auto point = MakePoint(40, 40);
    for (const auto& geometry : {polyline.As<IUxGeEntity2d>(), arc.As<IUxGeEntity2d>(), point.As<IUxGeEntity2d>()})
        ASSERT_EQ(multi->Add(geometry.Get()), S_OK);
    const auto multiEntity = multi.As<IUxDbEntity>();
    multiEntity->put_Layer(layer.Get());
    shapes_->Add(multiEntity.Get(), &id);

    testing_support::TempFolder folder;
    const com::Bstr first((folder / "first.uxp").u16string());
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(app_->WriteFile(first, nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    ASSERT_EQ(other->ReadFile(first, nullptr, 1000, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    EXPECT_EQ(RecordOf(otherMap.Get()), RecordOf(map_.Get()));
    com::ComPtr<IUxDbObjectTable> otherShapes;
    otherMap->get_ShapeTable(otherShapes.Put());
    com::ComPtr<IUxDbEntity> readGroup;
    otherShapes->FindObject(groupId, readGroup.Put());
    ASSERT_TRUE(readGroup.As<IUxDbGroup>());
    com::ComPtr<IUxMap> refMap;
    readGroup.As<IUxDbGroup>()->GetRefMap(refMap.Put());
    // Compared by COM identity, since two interface pointers to one object may differ.
    EXPECT_TRUE(com::SameObject(refMap.Get(), otherMap.Get()));
    // The second file names itself; written under the first's name it is the same stream.
    ASSERT_EQ(other->WriteFile(first, nullptr, 1000, &done), S_OK);
    // check reads the file that other wrote, so its map has gone through two writes and two reads
    // and must still give the record of the first.
    auto check = Make<IZvApplication>(CLSID_ZvApplication);
    ASSERT_EQ(check->ReadFile(first, nullptr, 1000, &done), S_OK);
    com::ComPtr<IUxMap> checkMap;
    check->GetMap(checkMap.Put());
    EXPECT_EQ(RecordOf(checkMap.Get()), RecordOf(map_.Get()));
    other->ExitInstance(&done);
    check->ExitInstance(&done);
}

// Geometry holding a number that is not finite is refused with the project, with its reason, as
// other damaged records are: an arc whose start angle was NaN opened and drew, and then stopped
// the drawing's read for output halfway. Each case's geometry holds one number found nowhere else
// in the stream, which is spoilt.
TEST_F(ProjectFile, GeometryThatIsNotFiniteIsRefusedWithItsReason) {
    // Equals 325 / 1024, which a double holds exactly, so the bytes searched for are the bytes
    // stored. Being static, it can be used in the lambdas without a capture, and only lambdas
    // without captures convert to the function pointer in MakeGeometry.
    static constexpr double kMarked = 0.3173828125;
    using MakeGeometry = com::ComPtr<IUxGeEntity2d> (*)();
    const struct {
        const char* what;
        MakeGeometry make;
    } cases[] = {
        {"an arc's start angle",
         [] {
             auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
             arc->set(MakePoint(30, 30).Get(), 5, kMarked, 3, nullptr, VARIANT_FALSE);
             return arc.As<IUxGeEntity2d>();
         }},
        {"an arc's radius",
         [] {
             auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
             arc->set(MakePoint(30, 30).Get(), kMarked, 0, 3, nullptr, VARIANT_FALSE);
             return arc.As<IUxGeEntity2d>();
         }},
        {"a line's end",
         [] {
             auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
             line->set(0, 0, kMarked, 5);
             return line.As<IUxGeEntity2d>();
         }},
        {"a polyline's point",
         [] {
             auto polyline = Make<IUxGePolyline2d>(CLSID_UxGePolyline2d);
             polyline->Add(0, 0);
             polyline->Add(5, kMarked);
             return polyline.As<IUxGeEntity2d>();
         }},
        {"a point", [] { return MakePoint(kMarked, 1).As<IUxGeEntity2d>(); }},
    };
    std::vector<uint8_t> marked(sizeof kMarked);
    std::memcpy(marked.data(), &kMarked, sizeof kMarked);
    auto other = Make<IZvApplication>(CLSID_ZvApplication);
    com::ComPtr<IUxMap> otherMap;
    other->GetMap(otherMap.Put());
    const auto file = File("spoilt.uxp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(c.make().Get());
        entity->put_Layer(layer_.Get());
        LONG id = -1;
        ASSERT_EQ(shapes_->Add(entity.Get(), &id), S_OK);
        ASSERT_EQ(Write(app_.Get(), file), VARIANT_TRUE);
        // Taken out as soon as it is written: if it stayed, the next case's stream would hold the
        // number twice and the check for a single match would fail.
        shapes_->Remove(id);
        const std::vector<uint8_t> stream = StreamOf(file);
        const auto at = std::search(stream.begin(), stream.end(), marked.begin(), marked.end());
        ASSERT_NE(at, stream.end());
        ASSERT_EQ(std::search(at + 1, stream.end(), marked.begin(), marked.end()), stream.end());
        // Shows that the file is refused later only for the spoilt number, and gives other a
        // document that the refused reads have to leave alone.
        ASSERT_EQ(Read(other.Get(), file), VARIANT_TRUE) << "the sound project reads";
        for (const double spoilt :
             {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
            // Starts again from the sound stream, so each file holds just one spoilt number.
            std::vector<uint8_t> bytes = stream;
            // Overwrites the 8 bytes of the value and leaves its type tag alone, so the refusal
            // has to come from looking at the number itself.
            std::memcpy(&bytes[static_cast<size_t>(at - stream.begin())], &spoilt, sizeof spoilt);
            ASSERT_TRUE(WriteStream(file, bytes));
            const Bytes sound = RecordOf(otherMap.Get());
            com::TakeErrorDescription();
            EXPECT_EQ(Read(other.Get(), file), VARIANT_FALSE) << spoilt;
            const std::string said = com::TakeErrorDescription();
            EXPECT_EQ(said.rfind("The project file was refused: ", 0), 0u) << said;
            EXPECT_NE(said.find("not finite"), std::string::npos) << said;
            EXPECT_EQ(RecordOf(otherMap.Get()), sound) << "the work before stays";
        }
    }
    VARIANT_BOOL done = VARIANT_FALSE;
    other->ExitInstance(&done);
}

}  // namespace
