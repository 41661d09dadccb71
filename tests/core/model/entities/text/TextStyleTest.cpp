// Text styles and character items, created by class identifier from libUx.so.
#include <cstring>
#include <string>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

// Stored values written by hand, to check records byte by byte.
class RecordBytes {
public:
    // Each adder returns the builder itself, so a record is written as one chain whose order is
    // the order of the values in the stream.
    RecordBytes& I2(int16_t v) { return Typed(2, &v, 2); }
    RecordBytes& I4(int32_t v) { return Typed(3, &v, 4); }
    RecordBytes& R8(double v) { return Typed(5, &v, 8); }
    RecordBytes& UI1(uint8_t v) { return Typed(17, &v, 1); }
    // A string value is the type code, a four-byte length, the UTF-16 units and a two-byte
    // terminator. The length counts bytes and includes the terminator: "Aria" gives 4 * 2 + 2 =
    // 10, so the whole value takes 2 + 4 + 10 = 16 bytes.
    RecordBytes& Bstr(std::u16string_view text) {
        const uint32_t count = static_cast<uint32_t>(text.size() * 2 + 2);
        Typed(8, &count, 4);
        for (char16_t c : text) Raw(&c, 2);
        const char16_t terminator = 0;
        return Raw(&terminator, 2);
    }
    // Adds a finished record as it stands, without a type code or length in front, because a
    // nested style is written straight into its item's record.
    RecordBytes& Append(const Bytes& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    const Bytes& Get() const { return bytes_; }

private:
    // Puts the two-byte type code before the payload. Both are copied from memory, so the expected
    // bytes follow the byte order of the machine running the test.
    RecordBytes& Typed(uint16_t type, const void* payload, size_t size) {
        Raw(&type, 2);
        return Raw(payload, size);
    }
    RecordBytes& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    Bytes bytes_;
};

// Names are set through the SHX interface and the height through the shared one, both on the same
// object. The other fields keep their defaults. The helpers here use EXPECT because ASSERT needs a
// function that returns void.
com::ComPtr<IUxTextStyle> MakeShxStyle(const char16_t* mainName, const char16_t* subName, double height) {
    auto style = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
    EXPECT_EQ(style->SetShxFontName(com::Bstr(mainName), com::Bstr(subName)), S_OK);
    auto common = style.As<IUxTextStyle>();
    common->put_FontHeight(height);
    return common;
}

// The characters are copied out, so the result stays valid after the local Bstr is gone.
std::u16string NameOf(IUxTrueTypeTextStyle* style) {
    com::Bstr name;
    EXPECT_EQ(style->get_FontName(name.Out()), S_OK);
    return std::u16string(name.View());
}

std::pair<std::u16string, std::u16string> NamesOf(IUxShxTextStyle* style) {
    com::Bstr mainName, subName;
    EXPECT_EQ(style->GetMainFontName(mainName.Out()), S_OK);
    EXPECT_EQ(style->GetSubFontName(subName.Out()), S_OK);
    return {std::u16string(mainName.View()), std::u16string(subName.View())};
}

// An item without a style still answers S_OK and gives a null pointer, so callers must test the
// result before using it. What comes back is the item's own style object, not a copy: changing it
// changes the item.
com::ComPtr<IUxTextStyle> StyleOf(IUxCharItem* item) {
    com::ComPtr<IUxTextStyle> style;
    EXPECT_EQ(item->get_TextStyle(style.Put()), S_OK);
    return style;
}

double HeightOf(IUxTextStyle* style) {
    double height = 0;
    EXPECT_EQ(style->get_FontHeight(&height), S_OK);
    return height;
}

// The shared fields of a style as the getters give them.
struct SharedFields {
    // The starting values differ from the defaults of a new style (6.0 and 1.0 here, 0 for both
    // LONG fields), so a getter that succeeds without writing its result shows up in the
    // comparison.
    double height = 0, space = 0;
    LONG verAlign = -1, code = -1;
    std::u16string name;
    // Compares every member exactly, doubles included. That works because the styles store the
    // numbers without computing on them.
    friend bool operator==(const SharedFields&, const SharedFields&) = default;
};

SharedFields SharedFieldsOf(IUxTextStyle* style) {
    SharedFields fields;
    com::Bstr name;
    EXPECT_EQ(style->get_FontHeight(&fields.height), S_OK);
    EXPECT_EQ(style->get_FontSpace(&fields.space), S_OK);
    EXPECT_EQ(style->get_VerAlign(&fields.verAlign), S_OK);
    EXPECT_EQ(style->get_TextStyleCode(&fields.code), S_OK);
    EXPECT_EQ(style->get_TextStyleName(name.Out()), S_OK);
    fields.name = name.View();
    return fields;
}

// The values follow the declaration order of SharedFields: height 6.0, space 1.0, alignment 0,
// code 0, then the name. Reordering the members would change their meaning here.
const SharedFields kDefaultShared{6.0, 1.0, 0, 0, u"standard"};

TEST(TextStyleDefaults, NewItemHasTheLetterTInItsOwnAriaStyle) {
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    LONG code = 0;
    // This and the flag below start at values other than the expected ones, so the getters must
    // really write 0.0 and VARIANT_FALSE.
    double param = -1;
    VARIANT_BOOL newLine = VARIANT_TRUE;
    EXPECT_EQ(item->get_CharItem(&code), S_OK);
    EXPECT_EQ(item->get_ParamOnCurve(&param), S_OK);
    EXPECT_EQ(item->get_bIsNewLine(&newLine), S_OK);
    EXPECT_EQ(code, 84);
    EXPECT_EQ(param, 0.0);
    EXPECT_EQ(newLine, VARIANT_FALSE);
    const auto style = StyleOf(item.Get());
    // Stops the test here on a null style, since the lines below call through the pointer.
    ASSERT_TRUE(style);
    EXPECT_EQ(SharedFieldsOf(style.Get()), kDefaultShared);
    EXPECT_EQ(NameOf(style.As<IUxTrueTypeTextStyle>().Get()), u"Aria");
    // As gives a null pointer when the object lacks the interface, which is how the tests tell the
    // two kinds of style apart.
    EXPECT_FALSE(style.As<IUxShxTextStyle>());
    // Each new item has a style of its own.
    EXPECT_FALSE(com::SameObject(style.Get(), StyleOf(Make<IUxCharItem>(CLSID_UxCharItem).Get()).Get()));
}

TEST(TextStyleDefaults, NewShxStyleHasEmptyNamesAndTheSharedDefaults) {
    auto style = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
    EXPECT_EQ(NamesOf(style.Get()), std::make_pair(std::u16string(), std::u16string()));
    EXPECT_EQ(SharedFieldsOf(style.As<IUxTextStyle>().Get()), kDefaultShared);
    EXPECT_FALSE(style.As<IUxTrueTypeTextStyle>());
}

// Both kinds of style store and hand out every shared field, the code and the name included (the
// Windows build ignored their setters and wrote no result).
TEST(TextStyleFields, EverySharedFieldIsStoredAndHandedOut) {
    for (const CLSID* clsid : {&CLSID_UxTrueTypeTextStyle, &CLSID_UxShxTextStyle}) {
        auto style = Make<IUxTextStyle>(*clsid);
        ASSERT_EQ(style->put_FontHeight(2.5), S_OK);
        // A negative space is stored as given, neither refused nor clamped.
        ASSERT_EQ(style->put_FontSpace(-0.25), S_OK);
        ASSERT_EQ(style->put_VerAlign(2), S_OK);
        ASSERT_EQ(style->put_TextStyleCode(17), S_OK);
        ASSERT_EQ(style->put_TextStyleName(com::Bstr(u"heading")), S_OK);
        EXPECT_EQ(SharedFieldsOf(style.Get()), (SharedFields{2.5, -0.25, 2, 17, u"heading"}));
        // A null name is accepted, and the getter then hands out an empty string.
        ASSERT_EQ(style->put_TextStyleName(nullptr), S_OK);
        EXPECT_EQ(SharedFieldsOf(style.Get()).name, u"");
    }
}

TEST(TextStyleFields, NullResultPointersAreRefused) {
    for (const CLSID* clsid : {&CLSID_UxTrueTypeTextStyle, &CLSID_UxShxTextStyle}) {
        auto style = Make<IUxTextStyle>(*clsid);
        EXPECT_EQ(style->get_FontHeight(nullptr), E_POINTER);
        EXPECT_EQ(style->get_FontSpace(nullptr), E_POINTER);
        EXPECT_EQ(style->get_VerAlign(nullptr), E_POINTER);
        EXPECT_EQ(style->get_TextStyleCode(nullptr), E_POINTER);
        EXPECT_EQ(style->get_TextStyleName(nullptr), E_POINTER);
    }
    EXPECT_EQ(Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle)->get_FontName(nullptr), E_POINTER);
    auto shx = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
    EXPECT_EQ(shx->GetMainFontName(nullptr), E_POINTER);
    EXPECT_EQ(shx->GetSubFontName(nullptr), E_POINTER);
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    EXPECT_EQ(item->get_CharItem(nullptr), E_POINTER);
    EXPECT_EQ(item->get_TextStyle(nullptr), E_POINTER);
    EXPECT_EQ(item->get_ParamOnCurve(nullptr), E_POINTER);
    EXPECT_EQ(item->get_bIsNewLine(nullptr), S_OK);
}

TEST(TextStyleFields, TrueTypeFaceNameIsCopiedAndNullBecomesEmpty) {
    auto style = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    com::Bstr name(u"DejaVu Sans");
    ASSERT_EQ(style->put_FontName(name), S_OK);
    // The caller's string is changed after the call. The style must still give the old name, which
    // proves that it keeps a copy and not the caller's pointer.
    name.Reset(com::AllocBstr(u"changed"));
    EXPECT_EQ(NameOf(style.Get()), u"DejaVu Sans");
    ASSERT_EQ(style->put_FontName(nullptr), S_OK);
    EXPECT_EQ(NameOf(style.Get()), u"");
    // The only difference from a new style's record is the four letters of "Aria", 4 * 2 = 8
    // bytes. Type code, length and terminator are still written for an empty name, with a length
    // of 2.
    EXPECT_EQ(RecordOf(style.Get()).size(), RecordOf(Make<IUnknown>(CLSID_UxTrueTypeTextStyle).Get()).size() - 8)
        << "an empty name is stored as a present, empty string";
}

struct ShxNameCase {
    const char16_t* name;
    // The rule is finer than a ban on dots: one dot inside a name passes ("romans.v2"), while a
    // leading dot or two in a row do not. An empty name passes too.
    bool accepted;
};

// SHX names reach the outline service, which opens name + ".shx" in its font folder: only bare
// file names may pass.
const ShxNameCase kShxNames[] = {
    {u"txt", true},          {u"gbcbig", true}, {u"romans.v2", true},  {u"", true},
    {u"../secret", false},   {u"..", false},    {u"fonts/txt", false}, {u"fonts\\txt", false},
    {u"/etc/passwd", false}, {u"C:txt", false}, {u"a..b", false},      {u".hidden", false},
};

TEST(ShxFontNames, OnlyBareFileNamesAreAcceptedWhenSet) {
    for (const auto& [name, accepted] : kShxNames) {
        SCOPED_TRACE(std::string(com::Bstr(name).Utf8()));
        auto style = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
        // Starting from a known pair makes a refused call visible: the names must still be txt and
        // gbcbig afterwards, not empty or half replaced.
        ASSERT_EQ(style->SetShxFontName(com::Bstr(u"txt"), com::Bstr(u"gbcbig")), S_OK);
        const auto expected = accepted ? std::make_pair(std::u16string(name), std::u16string(u"gbcbig"))
                                       : std::make_pair(std::u16string(u"txt"), std::u16string(u"gbcbig"));
        EXPECT_EQ(style->SetShxFontName(com::Bstr(name), com::Bstr(u"gbcbig")), accepted ? S_OK : E_INVALIDARG);
        EXPECT_EQ(NamesOf(style.Get()), expected);
        if (accepted) continue;
        // Refused as the big font too, and both names stay.
        EXPECT_EQ(style->SetShxFontName(com::Bstr(u"other"), com::Bstr(name)), E_INVALIDARG);
        EXPECT_EQ(NamesOf(style.Get()), expected);
    }
    // The explicit length of 6 keeps the null character and the "/x" behind it. A check that
    // stopped at the null would see only "txt", which is an accepted name.
    const std::u16string withNull(u"txt\0/x", 6);
    auto style = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
    EXPECT_EQ(style->SetShxFontName(com::Bstr(withNull), nullptr), E_INVALIDARG);
}

// Setting and reading are separate ways into a style, so the refused names are tried again through
// a record.
TEST(ShxFontNames, ARecordWithAPathIsReadToItsEndAndRefused) {
    for (const auto& [name, accepted] : kShxNames) {
        if (accepted) continue;
        SCOPED_TRACE(std::string(com::Bstr(name).Utf8()));
        // Only the second name is bad; every other value is well formed, so the refusal can come
        // from nothing else.
        const Bytes record =
            RecordBytes().Bstr(u"txt").Bstr(name).R8(3.0).R8(1.0).I4(0).Bstr(u"standard").I4(0).UI1(1).Get();
        auto style = Make<IPersistObject>(CLSID_UxShxTextStyle);
        const Bytes before = RecordOf(style.Get());
        auto stream = com::CreateMemoryStream(record);
        EXPECT_EQ(style->Read(stream.Get(), 1000), E_INVALIDARG);
        // The reader takes the remaining values before it reports the bad name, so the stream
        // stands at the end of the record and not in its middle.
        EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
        // The values read must be held back until the names have passed, or the height of 3.0 from
        // the refused record would show here.
        EXPECT_EQ(RecordOf(style.Get()), before);
    }
}

// Font names come first, one for TrueType and two for SHX, main before sub. Then both kinds write
// height, space, alignment, style name, code and a closing byte. Changing this order breaks
// records already stored.
TEST(TextStyleRecords, StylesAreStoredValueByValue) {
    auto trueType = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    EXPECT_EQ(RecordOf(trueType.Get()),
              RecordBytes().Bstr(u"Aria").R8(6.0).R8(1.0).I4(0).Bstr(u"standard").I4(0).UI1(1).Get());
    auto shx = MakeShxStyle(u"txt", u"gbcbig", 2.5);
    shx->put_VerAlign(3);
    shx->put_TextStyleCode(9);
    EXPECT_EQ(RecordOf(shx.Get()),
              RecordBytes().Bstr(u"txt").Bstr(u"gbcbig").R8(2.5).R8(1.0).I4(3).Bstr(u"standard").I4(9).UI1(1).Get());
}

TEST(TextStyleRecords, ItemRecordNestsTheStyleAfterItsKind) {
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    // 0xB0A1 is 45217, too large for a signed 16-bit value, where it would turn into -20319. The
    // record holds it in four bytes and keeps it positive.
    item->put_CharItem(0xB0A1);
    item->put_ParamOnCurve(0.75);
    item->put_bIsNewLine(VARIANT_TRUE);
    auto shx = MakeShxStyle(u"txt", u"", 4.0);
    item->put_TextStyle(shx.Get());
    // VARIANT_TRUE is stored as -1. The next value is 1 when a style follows, then comes the kind,
    // here 1 for SHX, and the style's complete record with its own closing byte before the item's.
    EXPECT_EQ(RecordOf(item.Get()),
              RecordBytes().I4(0xB0A1).R8(0.75).I2(-1).I4(1).I2(1).Append(RecordOf(shx.Get())).UI1(1).Get());
    item->put_TextStyle(nullptr);
    // Without a style the value after the flag is 0 and the kind is left out as well, so a reader
    // must not look for it.
    EXPECT_EQ(RecordOf(item.Get()), RecordBytes().I4(0xB0A1).R8(0.75).I2(-1).I4(0).UI1(1).Get());
}

// Items with each kind of style and without one: the record reads back into a new item whose
// record is the same bytes, with a new style of the stored kind.
TEST(TextStyleRecords, ItemsReadBackWithANewStyleOfTheStoredKind) {
    struct Case {
        const char* name;
        // Tells the first case from the last: both have a null style, but one leaves the item's
        // default style in place and the other removes it.
        bool replaceStyle;
        com::ComPtr<IUxTextStyle> style;
        bool shx;
    };
    auto trueType = Make<IUxTextStyle>(CLSID_UxTrueTypeTextStyle);
    trueType->put_TextStyleName(nullptr);  // a null name is kept apart from an empty one
    const Case cases[] = {
        {"default style", false, nullptr, false},
        {"TrueType style", true, trueType, false},
        {"SHX style", true, MakeShxStyle(u"txt", u"gbcbig", 3.5), true},
        {"no style", true, nullptr, false},
    };
    for (const auto& [name, replaceStyle, style, shx] : cases) {
        SCOPED_TRACE(name);
        auto item = Make<IUxCharItem>(CLSID_UxCharItem);
        item->put_CharItem(65);
        if (replaceStyle) item->put_TextStyle(style.Get());
        const auto written = StyleOf(item.Get());
        // Comparing bytes also covers the null style name, which the getters cannot tell from an
        // empty one.
        ExpectRecordRoundTrip(CLSID_UxCharItem, item.Get());
        const auto read = ReadBack(CLSID_UxCharItem, RecordOf(item.Get())).As<IUxCharItem>();
        const auto readStyle = StyleOf(read.Get());
        ASSERT_EQ(static_cast<bool>(readStyle), static_cast<bool>(written));
        // An item stored without a style must read back without one, although a new item starts
        // with a default style. There is nothing more to compare then.
        if (!written) continue;
        EXPECT_FALSE(com::SameObject(readStyle.Get(), written.Get()));
        EXPECT_EQ(static_cast<bool>(readStyle.As<IUxShxTextStyle>()), shx);
        EXPECT_EQ(static_cast<bool>(readStyle.As<IUxTrueTypeTextStyle>()), !shx);
        EXPECT_EQ(SharedFieldsOf(readStyle.Get()), SharedFieldsOf(written.Get()));
        if (shx) {
            EXPECT_EQ(NamesOf(readStyle.As<IUxShxTextStyle>().Get()), NamesOf(written.As<IUxShxTextStyle>().Get()));
        }
    }
}

TEST(TextStyleRecords, CutRecordsFailAndChangeNothing) {
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    // With an SHX style inside, the record also has places to be cut within the nested style, not
    // only within the item's own values.
    item->put_TextStyle(MakeShxStyle(u"txt", u"gbcbig", 3.5).Get());
    const Bytes record = RecordOf(item.Get());
    ExpectTruncatedRecordsFail(Make<IUnknown>(CLSID_UxCharItem).Get(), record);
    auto style = Make<IUnknown>(CLSID_UxTrueTypeTextStyle);
    ExpectTruncatedRecordsFail(Make<IUnknown>(CLSID_UxTrueTypeTextStyle).Get(), RecordOf(style.Get()));
}

TEST(TextStyleSharing, OneStyleInTwoItemsChangesBoth) {
    auto style = Make<IUxTextStyle>(CLSID_UxTrueTypeTextStyle);
    auto first = Make<IUxCharItem>(CLSID_UxCharItem);
    auto second = Make<IUxCharItem>(CLSID_UxCharItem);
    first->put_TextStyle(style.Get());
    second->put_TextStyle(style.Get());
    // The height is set after both items took the style, so it reaches them only if they hold the
    // same object and not copies.
    style->put_FontHeight(12.0);
    EXPECT_EQ(HeightOf(StyleOf(first.Get()).Get()), 12.0);
    EXPECT_EQ(HeightOf(StyleOf(second.Get()).Get()), 12.0);
    EXPECT_TRUE(com::SameObject(StyleOf(first.Get()).Get(), style.Get()));
}

// Cloning is deep, unlike put_TextStyle, which shares the style it is given.
TEST(TextStyleCopies, ItemCloneHasAClonedStyleOrNone) {
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    item->put_CharItem(66);
    item->put_ParamOnCurve(2.5);
    item->put_TextStyle(MakeShxStyle(u"txt", u"", 3.0).Get());
    com::ComPtr<IClone> made;
    ASSERT_EQ(item.As<IClone>()->Clone(made.Put()), S_OK);
    const auto copy = made.As<IUxCharItem>();
    EXPECT_EQ(RecordOf(copy.Get()), RecordOf(item.Get()));
    // Changes the original's style through the shared pointer. The clone must stay at 3.0, which
    // shows that its style is a separate object.
    StyleOf(item.Get())->put_FontHeight(9.0);
    EXPECT_EQ(HeightOf(StyleOf(copy.Get()).Get()), 3.0);

    item->put_TextStyle(nullptr);
    ASSERT_EQ(item.As<IClone>()->Clone(made.Put()), S_OK);
    EXPECT_FALSE(StyleOf(made.As<IUxCharItem>().Get()));
    // Clonefrom an item without a style drops the target's style.
    ASSERT_EQ(copy.As<IClone>()->Clonefrom(item.As<IClone>().Get()), S_OK);
    EXPECT_FALSE(StyleOf(copy.Get()));
    EXPECT_EQ(RecordOf(copy.Get()), RecordOf(item.Get()));
}

// A source of another kind, or null, is passed over with S_OK and no change, so the result code
// does not tell a caller whether anything was copied.
TEST(TextStyleCopies, ClonefromTakesOnlyTheSameKind) {
    auto trueType = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    auto shx = MakeShxStyle(u"txt", u"gbcbig", 9.0);
    const Bytes trueTypeBefore = RecordOf(trueType.Get());
    EXPECT_EQ(trueType.As<IClone>()->Clonefrom(shx.As<IClone>().Get()), S_OK);
    EXPECT_EQ(trueType.As<IClone>()->Clonefrom(nullptr), S_OK);
    // A character item has IClone too but is no style, so the interface alone is not enough for a
    // source to be taken.
    EXPECT_EQ(trueType.As<IClone>()->Clonefrom(Make<IClone>(CLSID_UxCharItem).Get()), S_OK);
    EXPECT_EQ(RecordOf(trueType.Get()), trueTypeBefore);

    auto other = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    other->put_FontName(com::Bstr(u"DejaVu Serif"));
    // One field of the TrueType kind and one shared field differ from the defaults, so the
    // comparison of records below fails if either part is not copied.
    other.As<IUxTextStyle>()->put_TextStyleCode(4);
    ASSERT_EQ(trueType.As<IClone>()->Clonefrom(other.As<IClone>().Get()), S_OK);
    EXPECT_EQ(RecordOf(trueType.Get()), RecordOf(other.Get()));

    auto shxTarget = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
    ASSERT_EQ(shxTarget.As<IClone>()->Clonefrom(shx.As<IClone>().Get()), S_OK);
    EXPECT_EQ(RecordOf(shxTarget.Get()), RecordOf(shx.Get()));
    com::ComPtr<IClone> made;
    ASSERT_EQ(shx.As<IClone>()->Clone(made.Put()), S_OK);
    EXPECT_EQ(RecordOf(made.Get()), RecordOf(shx.Get()));
    EXPECT_EQ(shx.As<IClone>()->Clone(nullptr), E_POINTER);
}

}  // namespace
