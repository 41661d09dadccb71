/*
 * Checks the attribute list of name and value pairs: how names are folded and matched, how pairs
 * keep their places, and how the list is stored and copied. The fixture starts each test with two
 * pairs, and PairsOf reads the whole list back by index so that content and order are compared
 * together. Find looks a single value up by name. The record tests build streams by hand with
 * StoredList and read them over the fixture's list, which shows both what a read replaces and what
 * a failed read must leave alone.
 */
#include <string>
#include <utility>
#include <vector>

#include "core/base/StoredValues.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

Pairs PairsOf(IExternAttrib* attributes) {
    // With -1 a count that is never written gives an empty list and no calls by index.
    LONG count = -1;
    EXPECT_EQ(attributes->get_Count(&count), S_OK);
    Pairs pairs;
    for (LONG i = 0; i < count; ++i) {
        com::Bstr name, value;
        EXPECT_EQ(attributes->GetAttrib(i, name.Out(), value.Out()), S_OK);
        pairs.emplace_back(name.View(), value.View());
    }
    return pairs;
}

// The lookup succeeds whether or not the name is there, so a null result means either an absent
// name or a pair stored with a null value.
com::Bstr Find(IExternAttrib* attributes, const char16_t* name) {
    com::Bstr value(u"untouched");
    EXPECT_EQ(attributes->FindAttrib(name ? com::Bstr(name) : com::Bstr(), value.Out()), S_OK);
    return value;
}

// A list holding LEAD_VALID = 1 and FILL = solid, in that order.
class Attributes : public testing::Test {
protected:
    void SetUp() override {
        attributes_ = Make<IExternAttrib>(CLSID_ExternAttrib);
        ASSERT_TRUE(attributes_);
        Set(u"Lead_Valid", u"1");
        Set(u"fill", u"solid");
    }
    void Set(const char16_t* name, const char16_t* value) {
        // An ASSERT in a helper ends only the helper, so a failed Set is reported but the calling
        // test goes on.
        ASSERT_EQ(attributes_->SetAttrib(com::Bstr(name), com::Bstr(value)), S_OK);
    }
    com::ComPtr<IExternAttrib> attributes_;
};

TEST_F(Attributes, NamesAreUpperCasedAndFoundInAnyCase) {
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"LEAD_VALID", u"1"}, {u"FILL", u"solid"}}));
    for (const char16_t* name : {u"Lead_Valid", u"LEAD_VALID", u"lead_valid"})
        EXPECT_EQ(Find(attributes_.Get(), name).View(), u"1");
}

TEST_F(Attributes, SetReplacesInPlaceAndModifyNeverAdds) {
    // Another spelling of a stored name changes the value of the first pair and leaves it in first
    // place; no third pair appears.
    Set(u"LEAD_valid", u"0");
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"LEAD_VALID", u"0"}, {u"FILL", u"solid"}}));
    // Modifying an absent name reports S_OK too, so the size is what tells that nothing was added.
    ASSERT_EQ(attributes_->ModifyAttrib(com::Bstr(u"Outline"), com::Bstr(u"yes")), S_OK);
    EXPECT_EQ(PairsOf(attributes_.Get()).size(), 2u);
    ASSERT_EQ(attributes_->ModifyAttrib(com::Bstr(u"FILL"), com::Bstr(u"none")), S_OK);
    Set(u"Outline", u"yes");
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"LEAD_VALID", u"0"}, {u"FILL", u"none"}, {u"OUTLINE", u"yes"}}));
}

TEST_F(Attributes, RemoveKeepsTheOrderOfTheOthers) {
    Set(u"third", u"3");
    ASSERT_EQ(attributes_->RemoveAttrib(com::Bstr(u"lead_VALID")), S_OK);
    // Removing an absent or null name is no error and leaves the list alone.
    ASSERT_EQ(attributes_->RemoveAttrib(com::Bstr(u"absent")), S_OK);
    ASSERT_EQ(attributes_->RemoveAttrib(nullptr), S_OK);
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"FILL", u"solid"}, {u"THIRD", u"3"}}));
    // The names after the removed pair are still found where they now stand.
    Set(u"Third", u"three");
    // THIRD moved from index 2 to index 1 when the first pair went. A position remembered from
    // before the removal would miss it or add a second pair.
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"FILL", u"solid"}, {u"THIRD", u"three"}}));
    ASSERT_EQ(attributes_->Clear(), S_OK);
    EXPECT_TRUE(PairsOf(attributes_.Get()).empty());
}

TEST_F(Attributes, OnlyAsciiLettersAreFolded) {
    // Folding through a code page could make two different names one; the names stay apart.
    Set(u"straße", u"a");
    // Only a to z change, so the earlier name became STRAßE with its ß kept. Full upper-casing
    // would turn it into STRASSE and this call would overwrite its value.
    Set(u"STRASSE", u"b");
    Set(u"é", u"c");
    Set(u"É", u"d");
    Set(u"ｆｉｌｌ", u"e");  // full-width letters are not the ASCII name FILL
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"LEAD_VALID", u"1"},
                                                 {u"FILL", u"solid"},
                                                 {u"STRAßE", u"a"},
                                                 {u"STRASSE", u"b"},
                                                 {u"é", u"c"},
                                                 {u"É", u"d"},
                                                 {u"ｆｉｌｌ", u"e"}}));
}

TEST_F(Attributes, EmptyNamesAreNeverStoredNorFound) {
    // The call reports S_OK although nothing is stored, so a caller cannot tell from the result
    // that the pair was dropped.
    ASSERT_EQ(attributes_->SetAttrib(nullptr, com::Bstr(u"x")), S_OK);
    ASSERT_EQ(attributes_->SetAttrib(com::Bstr(u""), com::Bstr(u"x")), S_OK);
    EXPECT_EQ(PairsOf(attributes_.Get()).size(), 2u);
    // The cast gives the braced list one element type, which nullptr beside string literals would
    // not allow.
    for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"", u"absent"})
        EXPECT_TRUE(Find(attributes_.Get(), name).IsNull());
}

TEST_F(Attributes, GetAttribOutsideTheListWritesNothing) {
    // The nearest indexes outside a list of two pairs, whose valid ones are 0 and 1.
    for (LONG bad : {-1, 2}) {
        // Marker values that point to no string. They are raw BSTRs because a com::Bstr would try
        // to free them at the end of the scope.
        BSTR name = reinterpret_cast<BSTR>(0x1234), value = reinterpret_cast<BSTR>(0x5678);
        EXPECT_EQ(attributes_->GetAttrib(bad, &name, &value), S_OK);
        EXPECT_EQ(name, reinterpret_cast<BSTR>(0x1234));
        EXPECT_EQ(value, reinterpret_cast<BSTR>(0x5678));
    }
    com::Bstr name;
    // One of the two results may be left out; only asking for neither is an error, as the call
    // with two nulls shows.
    EXPECT_EQ(attributes_->GetAttrib(1, name.Out(), nullptr), S_OK);
    EXPECT_EQ(name.View(), u"FILL");
    EXPECT_EQ(attributes_->GetAttrib(0, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(attributes_->FindAttrib(com::Bstr(u"fill"), nullptr), E_POINTER);
    EXPECT_EQ(attributes_->get_Count(nullptr), S_OK);
}

TEST_F(Attributes, ValuesAreKeptExactlyNullsIncluded) {
    ASSERT_EQ(attributes_->SetAttrib(com::Bstr(u"none"), nullptr), S_OK);
    // The length is given because the text holds a null character; measured as a plain string it
    // would end after the first letter.
    const com::Bstr withNull(std::u16string_view(u"a\0b", 3));
    ASSERT_EQ(attributes_->SetAttrib(com::Bstr(u"raw"), withNull), S_OK);
    // A null value comes back as null and is not turned into an empty string.
    EXPECT_TRUE(Find(attributes_.Get(), u"NONE").IsNull());
    EXPECT_EQ(Find(attributes_.Get(), u"raw").View(), withNull.View());
    ExpectRecordRoundTrip(CLSID_ExternAttrib, attributes_.Get());
}

TEST_F(Attributes, RecordIsTheCountAndTheNameValuePairs) {
    auto stream = com::CreateMemoryStream();
    // The expected bytes are written item by item: the count, each name already in upper case
    // before its value, and the end marker 1.
    ux::RecordWriter(stream.Get()).I4(2).Utf8("LEAD_VALID").Utf8("1").Utf8("FILL").Utf8("solid").UI1(1);
    EXPECT_EQ(RecordOf(attributes_.Get()), com::ReadAllBytes(stream.Get()));
}

// The count is separate from the pairs so that a record can claim more or fewer than it holds.
// Names are written as given, which allows mixed case and empty names that a list would not write
// itself.
Bytes StoredList(LONG count, const std::vector<std::pair<const char*, const char*>>& pairs) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter writer(stream.Get());
    writer.I4(count);
    for (const auto& [name, value] : pairs) writer.Utf8(name).Utf8(value);
    writer.UI1(1);
    return com::ReadAllBytes(stream.Get());
}

TEST_F(Attributes, ReadingAppliesEachPairAsSetAttribDoes) {
    struct Case {
        const char* name;
        Bytes record;
        Pairs expected;
    };
    const Case cases[] = {
        {"names differing only in case become one pair with the later value",
         StoredList(3, {{"Speed", "10"}, {"power", "80"}, {"SPEED", "20"}}),
         {{u"SPEED", u"20"}, {u"POWER", u"80"}}},
        {"an empty name is dropped", StoredList(2, {{"", "lost"}, {"kept", "1"}}), {{u"KEPT", u"1"}}},
        {"a count of 0 reads only the end marker", StoredList(0, {}), {}},
        {"a negative count reads only the end marker", StoredList(-3, {}), {}},
    };
    // Each record is read into the same list, so each case also shows that the pairs of the one
    // before are gone. In the first, Speed takes place 0 with 10, power takes place 1, and SPEED
    // then overwrites place 0 with 20.
    for (const auto& c : cases) {
        auto stream = com::CreateMemoryStream(c.record);
        ASSERT_EQ(attributes_.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK) << c.name;
        EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u) << c.name;
        EXPECT_EQ(PairsOf(attributes_.Get()), c.expected) << c.name;
    }
}

TEST_F(Attributes, ACountLargerThanTheRecordFailsAndKeepsTheList) {
    const Pairs before = PairsOf(attributes_.Get());
    // The record claims 2,147,483,647 pairs and holds one. The read must fail at the missing data,
    // and the pair A that was already readable must not show up in the list.
    auto stream = com::CreateMemoryStream(StoredList(0x7FFFFFFF, {{"A", "1"}}));
    EXPECT_TRUE(FAILED(attributes_.As<IPersistObject>()->Read(stream.Get(), 1000)));
    EXPECT_EQ(PairsOf(attributes_.Get()), before);
}

TEST_F(Attributes, CloneIsDeepAndClonefromReplacesTheWholeList) {
    com::ComPtr<IClone> clone;
    ASSERT_EQ(attributes_.As<IClone>()->Clone(clone.Put()), S_OK);
    auto copy = clone.As<IExternAttrib>();
    ASSERT_TRUE(copy);
    // Both a changed value and an added pair in the copy must leave the source as it was.
    copy->SetAttrib(com::Bstr(u"fill"), com::Bstr(u"hatch"));
    copy->SetAttrib(com::Bstr(u"new"), com::Bstr(u"1"));
    EXPECT_EQ(PairsOf(attributes_.Get()), (Pairs{{u"LEAD_VALID", u"1"}, {u"FILL", u"solid"}}));

    auto target = Make<IExternAttrib>(CLSID_ExternAttrib);
    target->SetAttrib(com::Bstr(u"gone"), com::Bstr(u"x"));
    ASSERT_EQ(target.As<IClone>()->Clonefrom(clone.Get()), S_OK);
    EXPECT_EQ(PairsOf(target.Get()), PairsOf(copy.Get()));
    // A point is no attribute list: the call still reports S_OK and the target keeps its pairs.
    ASSERT_EQ(target.As<IClone>()->Clonefrom(MakePoint(0, 0).As<IClone>().Get()), S_OK);
    EXPECT_EQ(PairsOf(target.Get()), PairsOf(copy.Get()));
}

}  // namespace
