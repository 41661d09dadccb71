// The text entity, created by class identifier from libUx.so: its character list, the layout-needed
// flag and the kept outlines, transforms, drawing through a recording display, hit tests and
// bounds, copies and its record. Glyphs come from DejaVu Sans.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/StoredValues.h"
#include "tests/core/model/entities/FakeLayer.h"
#include "tests/core/model/view/RecordingDisplay.h"

namespace {

using namespace core_test;

// Tolerance for comparisons where only floating point rounding may differ. Outlines that have been
// rotated are compared at 1e-6 instead, since their points have passed through sines and cosines.
constexpr double kExact = 1e-9;
constexpr double kHeight = 10.0;
// Used twice over: it is the default spacing of the test style and also the gap that the spacing
// test expects between two glyphs, so both move together when it is changed.
constexpr double kSpace = 1.0;

struct Xy {
    double x = 0.0;
    double y = 0.0;
};
using Points = std::vector<Xy>;

// The order is both x limits first, then both y limits, not two corner points. Braced boxes in the
// tests depend on it: {0, 100, 0, 0} is a flat box from (0, 0) to (100, 0).
struct Box {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

// --- A layer that only hands out its two symbols ------------------------------------------------

com::ComPtr<entity_test::FakeLayer> SymbolLayer() {
    // The two symbols are separate objects because the drawing test tells them apart by pointer:
    // one is expected for a normal draw, the other for a selected one.
    return com::MakeObject<entity_test::FakeLayer>(Make<IUxSymbol>(CLSID_UxSymbol), Make<IUxSymbol>(CLSID_UxSymbol));
}

// --- Texts and their parts --------------------------------------------------------------------------

com::ComPtr<IUxTextStyle> DejaVu(double height = kHeight, double space = kSpace) {
    // One style object is set up through two interfaces: the font name belongs to the TrueType
    // interface, height and spacing to the common one. The common interface is returned because
    // that is what a character item takes.
    auto style = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    style->put_FontName(com::Bstr(u"DejaVu Sans"));
    auto common = style.As<IUxTextStyle>();
    common->put_FontHeight(height);
    common->put_FontSpace(space);
    return common;
}

// The style may be null, which one of the round trip cases uses to store an item without a style.
// The parameter stays 0 for texts that are not laid along a curve.
com::ComPtr<IUxCharItem> Item(LONG code, IUxTextStyle* style, double param = 0.0) {
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    item->put_CharItem(code);
    item->put_TextStyle(style);
    item->put_ParamOnCurve(param);
    return item;
}

// Takes IUnknown so that either interface of a text can be passed. The result holds a reference of
// its own, so the entity outlives a temporary text: EntityOf(MakeText("A").Get()) stays usable
// after the statement.
com::ComPtr<IUxDbEntity> EntityOf(IUnknown* text) { return com::ComPtr<IUnknown>(text).As<IUxDbEntity>(); }

// A text of the characters in DejaVu Sans at the anchor (a point at the origin when none); on a
// curve the characters sit 10 parameter units apart.
com::ComPtr<IUxDbText> MakeText(std::string_view chars, IUxGeEntity2d* anchor = nullptr) {
    auto text = Make<IUxDbText>(CLSID_UxDbText);
    const auto style = DejaVu();
    for (size_t i = 0; i < chars.size(); ++i) {
        // The cast through unsigned char keeps codes above 127 positive where char is signed. The
        // parameter follows the index, so "Ag" puts A at 0 and g at 10. The item is a temporary
        // here; the text's own reference keeps it.
        EXPECT_EQ(text->Add(Item(static_cast<unsigned char>(chars[i]), style.Get(), 10.0 * i).Get()), S_OK);
    }
    // Without an anchor put_Geometry is not called at all, so the text keeps the point at the
    // origin that it was constructed with.
    if (anchor) {
        EXPECT_EQ(EntityOf(text.Get())->put_Geometry(anchor), S_OK);
    }
    return text;
}

com::ComPtr<IUxGeEntity2d> PointAt(double x, double y) { return MakePoint(x, y).As<IUxGeEntity2d>(); }

com::ComPtr<IUxGeEntity2d> LineFrom(double x1, double y1, double x2, double y2) {
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(x1, y1, x2, y2);
    return line.As<IUxGeEntity2d>();
}

com::ComPtr<IUxGeBound2d> BoundOf(double xMin, double xMax, double yMin, double yMax) {
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    bound->set(xMin, xMax, yMin, yMax);
    return bound;
}

Box BoxOf(IUxGeBound2d* bound) {
    Box box;
    // A missing bound is recorded as a failure, yet the function goes on and returns an all-zero
    // box, so the caller's comparison still runs instead of dereferencing null.
    EXPECT_TRUE(bound);
    if (bound) bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

Box BoxOfGeometry(IUnknown* geometry) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(com::ComPtr<IUnknown>(geometry).As<IUxGeEntity2d>()->boundBlock(bound.Put()), S_OK);
    return BoxOf(bound.Get());
}

void ExpectBoxNear(const Box& actual, const Box& expected, double tolerance) {
    EXPECT_NEAR(actual.xMin, expected.xMin, tolerance);
    EXPECT_NEAR(actual.xMax, expected.xMax, tolerance);
    EXPECT_NEAR(actual.yMin, expected.yMin, tolerance);
    EXPECT_NEAR(actual.yMax, expected.yMax, tolerance);
}

// Reads the stored points of one outline, so two layouts can be compared point by point without
// sampling the curves. For an object that is no Bezier the count stays 0, the loop is skipped and
// the empty result follows the recorded failure.
Points BezierPoints(IUnknown* curve) {
    Points points;
    const auto bezier = com::ComPtr<IUnknown>(curve).As<IUxGeBezier>();
    EXPECT_TRUE(bezier) << "TrueType outlines are Bezier chains";
    LONG count = 0;
    if (bezier) bezier->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> p;
        bezier->GetPoint(i, p.Put());
        Xy xy;
        p->get(&xy.x, &xy.y);
        points.push_back(xy);
    }
    return points;
}

// Copies the set into a vector so that tests can use range loops and size(). The vector holds
// references to the set's own members, not copies of them. A null set is recorded as a failure and
// gives an empty vector.
std::vector<com::ComPtr<IUnknown>> Members(ISet* set) {
    std::vector<com::ComPtr<IUnknown>> members;
    LONG count = 0;
    EXPECT_TRUE(set);
    if (set) set->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> member;
        set->GetAt(i, member.Put());
        members.push_back(member);
    }
    return members;
}

// Points are joined in set order and, within a curve, in point order. Comparisons of such lists
// therefore also require that the curves come back in the same sequence.
Points PointsOfSet(ISet* set) {
    Points all;
    for (const auto& member : Members(set)) {
        const Points points = BezierPoints(member.Get());
        all.insert(all.end(), points.begin(), points.end());
    }
    return all;
}

// Every outline point of the text, laid out as drawn.
Points OutlinePoints(IUxDbText* text) {
    com::ComPtr<ISet> curves;
    // Many callers pass a text that was only just built, so this call also has to lay out a text
    // that is still marked. Without that the list would be empty and ExpectPointsNear would stop
    // on it.
    EXPECT_EQ(text->Convert2Curves(curves.Put()), S_OK);
    return PointsOfSet(curves.Get());
}

// Gives the points of one character in the coordinates of the whole text, so the second character
// of "AB" comes back to the right of the first and not at the origin.
Points CharacterPoints(IUxDbText* text, LONG index) {
    com::ComPtr<ISet> curves;
    EXPECT_EQ(text->GetItemOutlines(index, curves.Put()), S_OK);
    return PointsOfSet(curves.Get());
}

Box CharacterInk(IUxDbText* text, LONG index) {
    com::ComPtr<ISet> curves;
    EXPECT_EQ(text->GetItemOutlines(index, curves.Put()), S_OK);
    // Starts inside out so that the first real box replaces every limit: min(1e300, 2) gives 2 and
    // max(-1e300, 8) gives 8. A character without outlines returns this inverted box unchanged,
    // with xMin above xMax.
    Box ink{1e300, -1e300, 1e300, -1e300};
    for (const auto& member : Members(curves.Get())) {
        const Box box = BoxOfGeometry(member.Get());
        ink = {std::min(ink.xMin, box.xMin), std::max(ink.xMax, box.xMax), std::min(ink.yMin, box.yMin),
               std::max(ink.yMax, box.yMax)};
    }
    return ink;
}

// Asks for the kept box object and returns that very object, whose address the tests compare.
// Since GetItemBound does not lay the text out, a caller that needs a current box must first use
// something that does, such as Refresh or GetBound.
com::ComPtr<IUxGePolyline2d> ItemBox(IUxDbText* text, LONG index) {
    com::ComPtr<IUxGePolyline2d> box;
    EXPECT_EQ(text->GetItemBound(index, box.Put()), S_OK);
    return box;
}

// Serves two purposes: it returns the bound, and it brings a marked text up to date, which the
// layout flag cases use as their trigger.
Box EntityBound(IUxDbText* text) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(EntityOf(text)->GetBound(bound.Put()), S_OK);
    return BoxOf(bound.Get());
}

Xy InsertionOf(IUxDbText* text) {
    com::ComPtr<IUxGeEntity2d> geometry;
    EXPECT_EQ(EntityOf(text)->get_Geometry(geometry.Put()), S_OK);
    Xy xy;
    // The anchor must be a point here, because the result of the interface query is used without a
    // check. Texts placed on lines or other curves must not be passed to this function.
    geometry.As<IUxGePoint2d>()->get(&xy.x, &xy.y);
    return xy;
}

void ExpectPointsNear(const Points& actual, const Points& expected, double tolerance) {
    // The equal sizes make the indexing below valid, and the check for an empty list stops two
    // texts without any outlines from passing as equal. A failed ASSERT leaves only this helper;
    // the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_FALSE(actual.empty());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// The list is taken by value, so the caller's points stay as they were and can serve as the
// reference for several expectations.
Points Shifted(Points points, double dx, double dy) {
    for (Xy& p : points) p = {p.x + dx, p.y + dy};
    return points;
}

Points Turned(Points points, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    // Counterclockwise rotation about the origin: (10, 0) turned by 90 degrees becomes (0, 10).
    // The braces build a complete new point before it is assigned, so the second expression still
    // reads the old p.x.
    for (Xy& p : points) p = {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
    return points;
}

Bytes RecordOfText(IUnknown* text) { return RecordOf(text); }

// A getter's result as a number, for tables of values.
template <class I, class T>
std::function<double()> Reading(I* object, HRESULT (I::*getter)(T*)) {
    // The getter runs when the returned function is called, not when the table is built. The
    // object is held as a plain pointer and must outlive the function. Converting to double lets
    // flags, enumerations, counts and lengths share one table; VARIANT_TRUE becomes -1.
    return [object, getter] {
        T value{};
        EXPECT_EQ((object->*getter)(&value), S_OK);
        return static_cast<double>(value);
    };
}

// Hands the result code back instead of checking it, because some tests need the read to succeed
// and others need it to fail.
HRESULT ReadInto(IUnknown* text, const Bytes& record) {
    auto stream = com::CreateMemoryStream(record);
    return com::ComPtr<IUnknown>(text).As<IPersistObject>()->Read(stream.Get(), 1000);
}

// --- Class, defaults and result slots -----------------------------------------------------------------

TEST(TextEntity, AnswersItsInterfacesAndClass) {
    const auto text = Make<IUxDbText>(CLSID_UxDbText);
    ASSERT_TRUE(text);
    for (const IID* iid : {&IID_IDispatch, &IID_IClone, &IID_IUxDbEntity, &IID_IPersistObject, &IID_IPersist}) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(text->QueryInterface(*iid, answer.PutVoid()), S_OK);
    }
    CLSID clsid{};
    EXPECT_EQ(text.As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UxDbText);
    LPOLESTR progId = nullptr;
    // This is an ASSERT because the string is read and freed right after; going on after a failure
    // would use a null pointer.
    ASSERT_EQ(ProgIDFromCLSID(clsid, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Ux.UxDbText.1");
    // ProgIDFromCLSID allocates the string with the COM task allocator, and the caller has to free
    // it with the matching function.
    CoTaskMemFree(progId);
    // Starts with a value other than the expected one, so a getter that returns S_OK without
    // writing anything is caught.
    UXDBTYPE type = UxDbGeometryType;
    EXPECT_EQ(EntityOf(text.Get())->get_type(&type), S_OK);
    EXPECT_EQ(type, UxDbTextType);
}

TEST(TextEntity, NewTextHasItsConstructionValues) {
    const auto text = Make<IUxDbText>(CLSID_UxDbText);
    const auto entity = EntityOf(text.Get());
    struct Expected {
        const char* name;
        std::function<double()> read;
        double value;
    };
    // Plain pointers for the table below. The two smart pointers above stay in scope until the end
    // of the test, which keeps the stored getters valid.
    IUxDbText* t = text.Get();
    IUxDbEntity* e = entity.Get();
    const Expected expected[] = {
        {"TextAngle", Reading(t, &IUxDbText::get_TextAngle), 0.0},
        {"NormalShift", Reading(t, &IUxDbText::get_NormalShift), 0.0},
        {"AlongTangent", Reading(t, &IUxDbText::get_AlongTangent), VARIANT_TRUE},
        {"bHorizonMode", Reading(t, &IUxDbText::get_bHorizonMode), VARIANT_TRUE},
        {"Position", Reading(t, &IUxDbText::get_Position), UxLeftBottom},
        {"ItemCount", Reading(t, &IUxDbText::GetItemCount), 0},
        {"AlignPosition", Reading(e, &IUxDbEntity::get_AlignPosition), 3},
        {"LockScale", Reading(e, &IUxDbEntity::get_LockScale), VARIANT_TRUE},
        {"Output", Reading(e, &IUxDbEntity::get_Output), VARIANT_TRUE},
        {"bFill", Reading(e, &IUxDbEntity::get_bFill), VARIANT_FALSE},
        {"FillMode", Reading(e, &IUxDbEntity::get_FillMode), 0},
        {"IsArray", Reading(e, &IUxDbEntity::get_IsArray), VARIANT_FALSE},
        {"Row", Reading(e, &IUxDbEntity::get_Row), 1},
        {"Column", Reading(e, &IUxDbEntity::get_Column), 1},
        {"RowOffset", Reading(e, &IUxDbEntity::get_RowOffset), 0.0},
        {"ColumnOffset", Reading(e, &IUxDbEntity::get_ColumnOffset), 0.0},
        {"RotateAngle", Reading(e, &IUxDbEntity::get_RotateAngle), 0.0},
        {"FillAngle", Reading(e, &IUxDbEntity::get_FillAngle), 0.0},
        {"FillGap", Reading(e, &IUxDbEntity::get_FillGap), 1.0},
        {"OutEdge", Reading(e, &IUxDbEntity::get_OutEdge), VARIANT_TRUE},
        {"OffsetCWRow", Reading(e, &IUxDbEntity::get_OffsetCWRow), 0.0},
        {"OffsetCWCol", Reading(e, &IUxDbEntity::get_OffsetCWCol), 0.0},
    };
    // The comparison is exact on purpose: construction values are assigned, not calculated, so
    // there is no rounding to allow for. The field name is printed because all rows fail at this
    // same line.
    for (const Expected& field : expected) EXPECT_EQ(field.read(), field.value) << field.name;

    // The anchor is a point at the origin, and it is the whole bound; an empty attribute list.
    com::ComPtr<IUxGeEntity2d> geometry;
    ASSERT_EQ(entity->get_Geometry(geometry.Put()), S_OK);
    // Seeded with the line type so that an untouched result cannot pass for a point.
    UXGEOTYPE kind = UxLine2dType;
    geometry->get_type(&kind);
    EXPECT_EQ(kind, UxPointEnt2dType);
    ExpectBoxNear(EntityBound(t), BoxOfGeometry(geometry.Get()), 0.0);
    EXPECT_EQ(InsertionOf(t).x, 0.0);
    EXPECT_EQ(InsertionOf(t).y, 0.0);
    com::ComPtr<IExternAttrib> attributes;
    ASSERT_EQ(entity->get_UxAttribute(attributes.Put()), S_OK);
    ASSERT_TRUE(attributes);
    // Starts at -1, since a count of 0 would look right even if the call had written nothing.
    LONG count = -1;
    attributes->get_Count(&count);
    EXPECT_EQ(count, 0);
    com::ComPtr<IUxLayer> layer;
    EXPECT_EQ(entity->get_Layer(layer.Put()), S_OK);
    EXPECT_FALSE(layer);
}

TEST(TextEntity, NullResultPointersAreRefused) {
    // The text has one character, so index 0 in the calls below is valid, and the point and
    // rectangle handed to the hit tests are valid too. The null result pointer is then the only
    // possible cause of E_POINTER.
    const auto text = MakeText("A");
    const auto entity = EntityOf(text.Get());
    const auto point = MakePoint(0, 0);
    const auto bound = BoundOf(0, 1, 0, 1);
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"get_TextAngle", [&] { return text->get_TextAngle(nullptr); }},
        {"get_AlongTangent", [&] { return text->get_AlongTangent(nullptr); }},
        {"get_NormalShift", [&] { return text->get_NormalShift(nullptr); }},
        {"GetItemCount", [&] { return text->GetItemCount(nullptr); }},
        {"GetAt", [&] { return text->GetAt(0, nullptr); }},
        {"Convert2Curves", [&] { return text->Convert2Curves(nullptr); }},
        {"GetItemBound", [&] { return text->GetItemBound(0, nullptr); }},
        {"GetItemOutlines", [&] { return text->GetItemOutlines(0, nullptr); }},
        {"get_Position", [&] { return text->get_Position(nullptr); }},
        {"get_bHorizonMode", [&] { return text->get_bHorizonMode(nullptr); }},
        {"get_type", [&] { return entity->get_type(nullptr); }},
        {"get_Geometry", [&] { return entity->get_Geometry(nullptr); }},
        {"get_Layer", [&] { return entity->get_Layer(nullptr); }},
        {"get_UxAttribute", [&] { return entity->get_UxAttribute(nullptr); }},
        {"GetBound", [&] { return entity->GetBound(nullptr); }},
        {"GetArrayBound", [&] { return entity->GetArrayBound(nullptr); }},
        {"GetExtension", [&] { return entity->GetExtension(nullptr); }},
        {"HitTest", [&] { return entity->HitTest(point.Get(), 1.0, nullptr); }},
        {"IsIntersectRect", [&] { return entity->IsIntersectRect(bound.Get(), nullptr); }},
        {"Next", [&] { return entity->Next(com::Variant::I4(0), nullptr); }},
        {"Clone", [&] { return text.As<IClone>()->Clone(nullptr); }},
        {"GetClassID", [&] { return text.As<IPersist>()->GetClassID(nullptr); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), E_POINTER) << name;
}

TEST(TextEntity, SucceedingSlotsAlwaysWriteTheirResult) {
    const auto text = MakeText("AB");
    const auto entity = EntityOf(text.Get());
    // Laid out first so that boxes and outlines exist for both characters. Index 2 is then refused
    // because it is past the end, not because nothing has been laid out yet.
    ASSERT_EQ(text->Refresh(), S_OK);
    int dummy = 0;
    // Produces a non-null pointer that is neither dereferenced nor released. A result slot starts
    // with it, so a call that returns S_OK without clearing the slot fails the !out check. The
    // argument serves only to deduce the pointer type.
    const auto stale = [&]<class T>(T**) { return reinterpret_cast<T*>(&dummy); };
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"GetAt below",
         [&] {
             IUxCharItem* out = stale(&out);
             return text->GetAt(-1, &out) == S_OK && !out;
         }},
        {"GetAt past",
         [&] {
             IUxCharItem* out = stale(&out);
             return text->GetAt(2, &out) == S_OK && !out;
         }},
        {"GetItemBound past",
         [&] {
             IUxGePolyline2d* out = stale(&out);
             return text->GetItemBound(2, &out) == S_OK && !out;
         }},
        {"GetItemOutlines past",
         [&] {
             ISet* out = stale(&out);
             return text->GetItemOutlines(2, &out) == S_OK && !out;
         }},
        {"GetItemOutlines below",
         [&] {
             ISet* out = stale(&out);
             return text->GetItemOutlines(-1, &out) == S_OK && !out;
         }},
        {"Convert2BaseEntity",
         [&] {
             ISet* out = stale(&out);
             return entity->Convert2BaseEntity(&out) == S_OK && !out;
         }},
        {"Next",
         [&] {
             // Starts as true so that the false result must have been written by the call.
             VARIANT_BOOL out = VARIANT_TRUE;
             return entity->Next(com::Variant::I4(0), &out) == S_OK && out == VARIANT_FALSE;
         }},
    };
    for (const auto& [name, call] : calls) EXPECT_TRUE(call()) << name;
}

// --- The character list -------------------------------------------------------------------------------

std::string CodesOf(IUxDbText* text) {
    // Reads the list back as a string, one char per item, so a whole list can be compared with a
    // literal. The narrowing cast limits it to codes that fit in a char.
    LONG count = 0;
    EXPECT_EQ(text->GetItemCount(&count), S_OK);
    std::string codes;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxCharItem> item;
        EXPECT_EQ(text->GetAt(i, item.Put()), S_OK);
        LONG code = 0;
        item->get_CharItem(&code);
        codes += static_cast<char>(code);
    }
    return codes;
}

TEST(TextEntity, CharacterListKeepsTheItemsThemselvesInOrder) {
    const auto style = DejaVu();
    const auto text = Make<IUxDbText>(CLSID_UxDbText);
    const auto add = [&](char c) { return text->Add(Item(c, style.Get()).Get()); };
    const auto insert = [&](LONG at, char c) { return text->InsertAt(at, Item(c, style.Get()).Get()); };
    // A real COM object that lacks the character item interface. It is passed under the wrong
    // pointer type, and the text can find that out only by querying the object for the interface.
    const auto notAnItem = MakePoint(1, 1);
    // The steps build on each other: each string is the whole list after that step. Insert
    // positions are clamped, so -3 inserts at the front of "BCD" and 99 at the end. RemoveAt(4)
    // drops the E of "ABCDE", and when repeated on "ABCD" it changes nothing, as 4 is now past the
    // end.
    const std::pair<std::function<HRESULT()>, std::string> steps[] = {
        {[&] { return add('B'); }, "B"},
        {[&] { return add('D'); }, "BD"},
        {[&] { return insert(1, 'C'); }, "BCD"},
        {[&] { return insert(-3, 'A'); }, "ABCD"},
        {[&] { return insert(0, '0'); }, "0ABCD"},
        {[&] { return insert(99, 'E'); }, "0ABCDE"},
        {[&] { return text->Add(nullptr); }, "0ABCDE"},
        {[&] { return text->InsertAt(0, nullptr); }, "0ABCDE"},
        // Something that is no character item is asked, not trusted.
        {[&] { return text->Add(reinterpret_cast<IUxCharItem*>(notAnItem.Get())); }, "0ABCDE"},
        {[&] { return text->InsertAt(1, reinterpret_cast<IUxCharItem*>(notAnItem.Get())); }, "0ABCDE"},
        {[&] { return text->RemoveAt(0); }, "ABCDE"},
        {[&] { return text->RemoveAt(4); }, "ABCD"},
        {[&] { return text->RemoveAt(4); }, "ABCD"},
        {[&] { return text->RemoveAt(-1); }, "ABCD"},
        {[&] { return text->RemoveAll(); }, ""},
    };
    for (const auto& [step, expected] : steps) {
        // Null items, foreign objects and indices out of range also answer S_OK. The list read
        // back on the next line is what shows that they were ignored.
        EXPECT_EQ(step(), S_OK);
        EXPECT_EQ(CodesOf(text.Get()), expected);
    }

    const auto item = Item('X', style.Get());
    ASSERT_EQ(text->Add(item.Get()), S_OK);
    com::ComPtr<IUxCharItem> kept;
    ASSERT_EQ(text->GetAt(0, kept.Put()), S_OK);
    // Compares addresses, not contents: the list keeps the caller's item rather than a copy, so a
    // later change to that item is a change to the text's character.
    EXPECT_EQ(kept.Get(), item.Get());
}

// --- The layout-needed flag ----------------------------------------------------------------------------

struct FlagCase {
    const char* name;
    std::function<void(IUxDbText*)> change;
    // True when the change has to lead to a new layout at the next call that needs one, false when
    // the kept boxes must survive.
    bool marks;
};

class LayoutFlagCases : public testing::TestWithParam<FlagCase> {};

// A layout replaces the kept boxes as a whole, and GetItemBound never lays out: the box object
// changes exactly when the change marked the text and a later call laid it out again.
TEST_P(LayoutFlagCases, MarksTheTextExactlyWhenGlyphsMayMove) {
    const FlagCase& c = GetParam();
    const auto text = MakeText("AB");
    ASSERT_EQ(text->Refresh(), S_OK);
    // Holding a reference to the old box is what makes the pointer comparisons reliable: as long
    // as it is alive, a new box cannot be given the same address.
    const auto before = ItemBox(text.Get(), 0);
    ASSERT_TRUE(before);
    c.change(text.Get());
    // Checked before anything can trigger a layout. Even after RemoveAll the old box is still
    // returned here, as the kept boxes stay until the next layout replaces them.
    EXPECT_EQ(ItemBox(text.Get(), 0).Get(), before.Get()) << "GetItemBound laid the text out";
    // The returned bound is ignored; the call is made because it lays out a marked text.
    EntityBound(text.Get());
    // For RemoveAll the new layout has no box at index 0, so the null answer differs from the old
    // box and counts as a change as well.
    EXPECT_EQ(ItemBox(text.Get(), 0).Get() != before.Get(), c.marks);
}

// Returns a borrowed pointer so that the table below can call entity methods in a single
// expression. It is valid only as long as the caller holds the text, and it must not be released.
IUxDbEntity* AsEntity(IUxDbText* text) {
    IUxDbEntity* entity = nullptr;
    text->QueryInterface(IID_IUxDbEntity, reinterpret_cast<void**>(&entity));
    entity->Release();  // the text holds it alive
    return entity;
}

// The cases expecting true may move glyphs, and setting AlongTangent to the value it already has
// marks the text too. Those expecting false either leave the glyph positions alone or do nothing:
// index 7 is past the two characters, and a rotation by 0 or about no point is skipped. Move
// shifts the kept outlines in place, so it needs no layout either.
const FlagCase kFlagCases[] = {
    {"TextAngle", [](IUxDbText* t) { t->put_TextAngle(5.0); }, true},
    {"AlongTangentEvenUnchanged", [](IUxDbText* t) { t->put_AlongTangent(VARIANT_TRUE); }, true},
    {"NormalShift", [](IUxDbText* t) { t->put_NormalShift(1.0); }, true},
    {"Add", [](IUxDbText* t) { t->Add(Item('C', DejaVu().Get()).Get()); }, true},
    {"InsertAt", [](IUxDbText* t) { t->InsertAt(0, Item('C', DejaVu().Get()).Get()); }, true},
    {"RemoveAt", [](IUxDbText* t) { t->RemoveAt(1); }, true},
    {"RemoveAll", [](IUxDbText* t) { t->RemoveAll(); }, true},
    {"Geometry", [](IUxDbText* t) { AsEntity(t)->put_Geometry(PointAt(3, 4).Get()); }, true},
    {"RotateAngle", [](IUxDbText* t) { AsEntity(t)->put_RotateAngle(30.0); }, true},
    {"Clonefrom",
     [](IUxDbText* t) { com::ComPtr<IUxDbText>(t).As<IClone>()->Clonefrom(MakeText("XY").As<IClone>().Get()); }, true},
    {"Read", [](IUxDbText* t) { EXPECT_EQ(ReadInto(t, RecordOfText(MakeText("XY").Get())), S_OK); }, true},
    {"Position", [](IUxDbText* t) { t->put_Position(static_cast<UxEnvelopePosition>(2)); }, false},
    {"HorizonMode", [](IUxDbText* t) { t->put_bHorizonMode(VARIANT_FALSE); }, false},
    {"FillMode", [](IUxDbText* t) { AsEntity(t)->put_FillMode(1); }, false},
    {"Output", [](IUxDbText* t) { AsEntity(t)->put_Output(VARIANT_FALSE); }, false},
    {"Layer", [](IUxDbText* t) { AsEntity(t)->put_Layer(SymbolLayer().Get()); }, false},
    {"RemoveAtPastTheEnd", [](IUxDbText* t) { t->RemoveAt(7); }, false},
    {"AddNull", [](IUxDbText* t) { t->Add(nullptr); }, false},
    {"NullGeometry", [](IUxDbText* t) { AsEntity(t)->put_Geometry(nullptr); }, false},
    {"ItemChangedInPlace",
     [](IUxDbText* t) {
         // GetAt returns the item itself, and the text is not told when that item is changed. The
         // new code therefore does not mark the text.
         com::ComPtr<IUxCharItem> item;
         t->GetAt(0, item.Put());
         item->put_CharItem('W');
     },
     false},
    {"MoveOfALaidOutText", [](IUxDbText* t) { AsEntity(t)->Move(1.0, 2.0); }, false},
    {"RotateByZero", [](IUxDbText* t) { AsEntity(t)->Rotate(MakePoint(0, 0).Get(), 0.0); }, false},
    {"RotateAboutNoPoint", [](IUxDbText* t) { AsEntity(t)->Rotate(nullptr, 30.0); }, false},
    {"ScaleAboutNoPoint", [](IUxDbText* t) { AsEntity(t)->Scale(nullptr, 2.0, 2.0); }, false},
};

// The case name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and requires unique names, which is why these names are written without
// spaces.
INSTANTIATE_TEST_SUITE_P(Changes, LayoutFlagCases, testing::ValuesIn(kFlagCases),
                         [](const testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

// --- Layout, moves and transforms ----------------------------------------------------------------------

TEST(TextEntity, NextGlyphStartsTheSpacingRightOfTheInk) {
    // Laid out alone at the origin, B keeps its own left margin in these points. Shifting them as
    // a whole therefore predicts its place in "AB" without knowing anything about the font's
    // metrics.
    const Points aloneB = OutlinePoints(MakeText("B").Get());
    const double inkRightOfA = CharacterInk(MakeText("A").Get(), 0).xMax;
    const auto text = MakeText("AB");
    EXPECT_NEAR(CharacterInk(text.Get(), 0).xMax, inkRightOfA, kExact);
    // The distance is measured from the right edge of the ink of A, not from an advance width. If
    // that ink ended at x = 7, every point of B would be expected 7 + 1 = 8 further right than in
    // the text of B alone.
    ExpectPointsNear(CharacterPoints(text.Get(), 1), Shifted(aloneB, inkRightOfA + kSpace, 0), kExact);
}

TEST(TextEntity, PlacementSettingsReachTheLayout) {
    const Points straight = OutlinePoints(MakeText("AB").Get());
    const auto turned = MakeText("AB");
    // The anchor is the point at the origin, so turning the whole text by 90 degrees equals
    // turning each outline point about the origin, which is what Turned does.
    EntityOf(turned.Get())->put_RotateAngle(90.0);
    ExpectPointsNear(OutlinePoints(turned.Get()), Turned(straight, 90.0), 1e-6);

    const auto onLine = MakeText("AB", LineFrom(0, 0, 100, 0).Get());
    const Points onCurve = OutlinePoints(onLine.Get());
    // The line runs along the x axis, so its normal is the y direction: a shift of 2 raises every
    // point by 2 and leaves x alone.
    onLine->put_NormalShift(2.0);
    ExpectPointsNear(OutlinePoints(onLine.Get()), Shifted(onCurve, 0, 2.0), kExact);

    // On a curve, turning AlongTangent off leaves no characters placed. The curve list is then
    // empty, nothing can be hit, and the bound shrinks to the base line alone.
    onLine->put_AlongTangent(VARIANT_FALSE);
    com::ComPtr<ISet> curves;
    ASSERT_EQ(onLine->Convert2Curves(curves.Put()), S_OK);
    EXPECT_TRUE(Members(curves.Get()).empty());
    VARIANT_BOOL hit = VARIANT_TRUE;
    // The point (5, 0) lies exactly on the base line and still must not hit, so HitTest does not
    // count the base curve as part of the text. The flag starts as true to show that the miss is
    // written.
    EXPECT_EQ(EntityOf(onLine.Get())->HitTest(MakePoint(5, 0).Get(), 0.5, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
    ExpectBoxNear(EntityBound(onLine.Get()), Box{0, 100, 0, 0}, kExact);
}

TEST(TextEntity, MoveCarriesTheLaidOutOutlinesAlongAndLaysOutAMarkedText) {
    const Points atOrigin = OutlinePoints(MakeText("AB").Get());

    const auto laidOut = MakeText("AB");
    ASSERT_EQ(laidOut->Refresh(), S_OK);
    const auto box = ItemBox(laidOut.Get(), 0);
    const Box boxBefore = BoxOfGeometry(box.Get());
    ASSERT_EQ(EntityOf(laidOut.Get())->Move(5.0, -3.0), S_OK);
    // The same object must still be there: a text that is already laid out has its kept box moved
    // in place instead of being laid out anew.
    EXPECT_EQ(ItemBox(laidOut.Get(), 0).Get(), box.Get());
    // Measures the box object fetched before the move. It has shifted by (5, -3) itself, so anyone
    // still holding it sees the new position.
    ExpectBoxNear(BoxOfGeometry(box.Get()),
                  {boxBefore.xMin + 5, boxBefore.xMax + 5, boxBefore.yMin - 3, boxBefore.yMax - 3}, kExact);
    ExpectPointsNear(OutlinePoints(laidOut.Get()), Shifted(atOrigin, 5.0, -3.0), kExact);

    // Not refreshed, so it is still marked when Move is called. Both ways through Move must end
    // with the same anchor and the same outlines.
    const auto marked = MakeText("AB");
    ASSERT_EQ(EntityOf(marked.Get())->Move(5.0, -3.0), S_OK);
    EXPECT_TRUE(ItemBox(marked.Get(), 0)) << "a marked text is laid out by Move";
    EXPECT_EQ(InsertionOf(marked.Get()).x, 5.0);
    EXPECT_EQ(InsertionOf(marked.Get()).y, -3.0);
    ExpectPointsNear(OutlinePoints(marked.Get()), Shifted(atOrigin, 5.0, -3.0), kExact);
}

struct RotationCase {
    double start;
    double by;
    double expected;
};

TEST(TextEntity, RotationAngleIsKeptWithinHalfATurn) {
    // Each case is start plus turn, with full turns taken off until the angle lies within 180
    // degrees either way: 170 + 200 = 370 becomes 10, 725 becomes 5, and -170 - 20 = -190 becomes
    // 170.
    const RotationCase cases[] = {{170, 200, 10}, {0, -400, -40}, {0, 360, 0}, {0, 725, 5}, {-170, -20, 170}};
    for (const RotationCase& c : cases) {
        const auto entity = EntityOf(MakeText("A").Get());
        entity->put_RotateAngle(c.start);
        ASSERT_EQ(entity->Rotate(MakePoint(0, 0).Get(), c.by), S_OK);
        double angle = 0;
        entity->get_RotateAngle(&angle);
        EXPECT_NEAR(angle, c.expected, kExact) << c.start << " + " << c.by;
    }
}

// The insertion is where the anchor must be afterwards. The last function turns the outline points
// from before the transform into the expected ones, so no case needs fixed glyph coordinates.
struct TransformCase {
    const char* name;
    std::function<HRESULT(IUxDbEntity*)> apply;
    Xy insertion;
    std::function<Points(const Points&)> expected;
};

class TransformCases : public testing::TestWithParam<TransformCase> {};

// Transforms move the anchor and lay the text out at once; the glyphs keep their size and are never
// mirrored.
TEST_P(TransformCases, MoveTheAnchorAndLayTheTextOutAtOnce) {
    const TransformCase& c = GetParam();
    // The anchor lies away from the origin so that each transform really moves it. With an anchor
    // at (0, 0) all three would leave it in place.
    const auto text = MakeText("AB", PointAt(10, 0).Get());
    const Points before = OutlinePoints(text.Get());
    const auto boxBefore = ItemBox(text.Get(), 0);
    ASSERT_EQ(c.apply(EntityOf(text.Get()).Get()), S_OK);
    const auto boxAfter = ItemBox(text.Get(), 0);
    ASSERT_TRUE(boxAfter);
    // GetItemBound does not lay out, so a different box object proves that the transform itself
    // did. The old box is still referenced, which rules out a reused address.
    EXPECT_NE(boxAfter.Get(), boxBefore.Get()) << "not laid out at once";
    EXPECT_NEAR(InsertionOf(text.Get()).x, c.insertion.x, 1e-9);
    EXPECT_NEAR(InsertionOf(text.Get()).y, c.insertion.y, 1e-9);
    ExpectPointsNear(OutlinePoints(text.Get()), c.expected(before), 1e-6);
}

// All cases start from the anchor (10, 0). Scaling by 2 in x puts it at (20, 0), so the outlines
// are expected 10 further right and no larger. Mirroring about the y axis puts it at (-10, 0), so
// they are expected 20 further left with their shape unchanged.
const TransformCase kTransformCases[] = {
    {"RotateAboutTheOrigin",
     [](IUxDbEntity* e) { return e->Rotate(MakePoint(0, 0).Get(), 90.0); },
     {0, 10},
     [](const Points& p) { return Turned(p, 90.0); }},
    {"ScaleKeepsTheCharacterHeight",
     [](IUxDbEntity* e) { return e->Scale(MakePoint(0, 0).Get(), 2.0, 0.5); },
     {20, 0},
     [](const Points& p) { return Shifted(p, 10, 0); }},
    {"MirrorKeepsTheGlyphsUnmirrored",
     [](IUxDbEntity* e) { return e->mirror(LineFrom(0, 0, 0, 1).As<IUxGeLineSeg2d>().Get()); },
     {-10, 0},
     [](const Points& p) { return Shifted(p, -20, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Transforms, TransformCases, testing::ValuesIn(kTransformCases),
                         [](const testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST(TextEntity, CurveCopiesAreTheTextsOwnToChange) {
    const auto text = MakeText("AB");
    const Points before = OutlinePoints(text.Get());
    // Checks both ways of getting curves, for the whole text and for the single character B, since
    // each has to hand out copies.
    for (const bool wholeText : {true, false}) {
        com::ComPtr<ISet> copies;
        ASSERT_EQ(wholeText ? text->Convert2Curves(copies.Put()) : text->GetItemOutlines(1, copies.Put()), S_OK);
        ASSERT_FALSE(Members(copies.Get()).empty());
        for (const auto& curve : Members(copies.Get())) curve.As<IUxGeEntity2d>()->Move(100, 100);
    }
    // With a tolerance of 0 the points must be identical to those read before, so moving the
    // handed-out curves by 100 left no trace in the text.
    ExpectPointsNear(OutlinePoints(text.Get()), before, 0.0);
}

// --- Drawing -----------------------------------------------------------------------------------------------

class TextDrawing : public testing::Test {
protected:
    // Counts the outlines once, as the drawing tests derive their expected number of calls from
    // it. More than two are required for two characters, so at least one glyph has an inner
    // outline, and filling them as one set can be told from drawing curve by curve.
    void SetUp() override {
        text_ = MakeText("AB");
        entity_ = EntityOf(text_.Get());
        com::ComPtr<ISet> curves;
        ASSERT_EQ(text_->Convert2Curves(curves.Put()), S_OK);
        curveCount_ = Members(curves.Get()).size();
        ASSERT_GT(curveCount_, 2u);
        entity_->put_Layer(layer_.Get());
    }

    std::vector<DrawCall> DrawnWith(IUxSymbol* given, bool selected = false) {
        // Clearing first means the returned list holds the calls of this one draw only, so a test
        // can draw repeatedly with different settings.
        display_->Clear();
        // The position (1, 2) is fixed here, and the tests below repeat it in their expected
        // coordinates. Changing it means changing those too.
        const HRESULT hr = selected ? entity_->DrawSelected(display_.Get(), given, 1.0, 2.0)
                                    : entity_->Draw(display_.Get(), given, 1.0, 2.0);
        EXPECT_EQ(hr, S_OK);
        return display_->Calls();
    }

    com::ComPtr<IUxDbText> text_;
    com::ComPtr<IUxDbEntity> entity_;
    size_t curveCount_ = 0;
    com::ComPtr<RecordingDisplay> display_ = com::MakeObject<RecordingDisplay>();
    com::ComPtr<entity_test::FakeLayer> layer_ = SymbolLayer();
    // The members are built anew for each test, because GoogleTest creates a fresh fixture every
    // time. Plain symbol pointers in the tables stay valid through these references.
    com::ComPtr<IUxSymbol> given_ = Make<IUxSymbol>(CLSID_UxSymbol);
};

TEST_F(TextDrawing, ChoosesTheGivenSymbolElseTheLayersElseTheDisableOne) {
    struct Case {
        const char* name;
        bool given;
        bool selected;
        VARIANT_BOOL output;
        IUxSymbol* expected;
    };
    // The order of choice is traced row by row. A given symbol wins over the layer's, selected or
    // not; without one the layer supplies its normal or its selection symbol. With output switched
    // off, the display's disable symbol is used even though one was given.
    const Case cases[] = {
        {"given", true, false, VARIANT_TRUE, given_.Get()},
        {"given when selected", true, true, VARIANT_TRUE, given_.Get()},
        {"layer", false, false, VARIANT_TRUE, layer_->symbol.Get()},
        {"layer selected", false, true, VARIANT_TRUE, layer_->selSymbol.Get()},
        {"not output", true, false, VARIANT_FALSE, display_->DisableSymbol()},
    };
    for (const Case& c : cases) {
        entity_->put_Output(c.output);
        const auto calls = DrawnWith(c.given ? given_.Get() : nullptr, c.selected);
        // The text is not filled, so each outline causes exactly one call. The ASSERT also keeps
        // an empty list from passing the loop below without a check.
        ASSERT_EQ(calls.size(), curveCount_) << c.name;
        for (const DrawCall& call : calls) {
            EXPECT_EQ(call.symbol, c.expected) << c.name;
            EXPECT_EQ(call.type, UxBezierCurve2dType) << c.name;
            EXPECT_EQ(call.x, 1.0);
            EXPECT_EQ(call.y, 2.0);
        }
    }
}

TEST_F(TextDrawing, DrawsNothingWithoutDisplaySymbolOrCharacters) {
    EXPECT_EQ(entity_->Draw(nullptr, given_.Get(), 0, 0), S_OK);
    // With the layer gone and no symbol given, there is nothing left to draw with, although the
    // characters are still there.
    entity_->put_Layer(nullptr);
    EXPECT_TRUE(DrawnWith(nullptr).empty());
    // The symbol is given again, so this time only the characters are missing. The anchor, a
    // point, is not drawn on its own.
    text_->RemoveAll();
    EXPECT_TRUE(DrawnWith(given_.Get()).empty());
}

TEST_F(TextDrawing, FillsTheClosedGlyphsAsOnePolygonSet) {
    // Mode 0 draws the outlines one by one. The other values tried, including -1, must all give a
    // single polygon call whose count is the number of outlines.
    for (const LONG mode : {0L, 1L, 2L, -1L}) {
        entity_->put_FillMode(mode);
        const auto calls = DrawnWith(given_.Get());
        if (mode == 0) {
            EXPECT_EQ(calls.size(), curveCount_);
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << "fill mode " << mode;
        EXPECT_TRUE(calls[0].polygon);
        EXPECT_EQ(calls[0].count, static_cast<LONG>(curveCount_));
    }
}

TEST_F(TextDrawing, DrawsEveryArrayCopyWithTheArraySymbol) {
    // Measured before the array is switched on. The size of the single text is the basis of the
    // step from one copy to the next.
    const Box own = EntityBound(text_.Get());
    const double w = own.xMax - own.xMin, h = own.yMax - own.yMin;
    entity_->put_IsArray(VARIANT_TRUE);
    entity_->put_Row(2);
    entity_->put_Column(2);
    entity_->put_ColumnOffset(1.0);
    entity_->put_RowOffset(2.0);
    entity_->put_OffsetCWRow(3.0);
    entity_->put_OffsetCWCol(4.0);
    // Copies (row, column) in row order after the entity itself.
    const Xy expected[] = {{1, 2}, {1 + w + 1, 2 + 4}, {1 + 3, 2 + h + 2}, {1 + w + 1 + 3, 2 + h + 2 + 4}};
    // From the position (1, 2), the next column lies w + 1 to the right and, through OffsetCWCol,
    // 4 up; the next row lies h + 2 up and, through OffsetCWRow, 3 to the right. The copy in both
    // adds all four. Filled and outlined drawing must place the copies alike.
    for (const LONG mode : {1L, 0L}) {
        entity_->put_FillMode(mode);
        const auto calls = DrawnWith(given_.Get());
        // A filled copy is a single call, an outlined one has a call per curve.
        const size_t perCopy = mode ? 1 : curveCount_;
        ASSERT_EQ(calls.size(), 4 * perCopy);
        for (size_t i = 0; i < calls.size(); ++i) {
            // Calls arrive grouped by copy, so integer division gives the copy: with 5 curves,
            // calls 0 to 4 belong to the entity itself and 5 to 9 to the first copy.
            const size_t copy = i / perCopy;
            EXPECT_EQ(calls[i].symbol, copy == 0 ? given_.Get() : display_->ArraySymbol()) << "call " << i;
            EXPECT_NEAR(calls[i].x, expected[copy].x, kExact) << "call " << i;
            EXPECT_NEAR(calls[i].y, expected[copy].y, kExact) << "call " << i;
        }
    }
}

TEST_F(TextDrawing, ShowsABaseCurveDottedOnceAndPutsTheLineTypeBack) {
    entity_->put_Geometry(LineFrom(0, 0, 100, 0).Get());
    entity_->put_IsArray(VARIANT_TRUE);
    entity_->put_Column(2);
    given_->put_LineType(SymLS_DASH);
    const auto calls = DrawnWith(given_.Get());
    // One row and two columns give two sets of outlines, but the base line is added only once, as
    // the last call, and is not repeated for the array.
    ASSERT_EQ(calls.size(), 2 * curveCount_ + 1);
    EXPECT_EQ(calls.back().type, UxLine2dType);
    EXPECT_EQ(calls.back().symbol, given_.Get());
    // The recorded value is the line type at the moment of the call. The symbol is the caller's
    // own object, so its type is changed for the base curve only.
    EXPECT_EQ(calls.back().lineType, SymLS_DOT);
    EXPECT_EQ(calls.back().x, 1.0);
    EXPECT_EQ(calls.back().y, 2.0);
    EXPECT_EQ(calls.front().lineType, SymLS_DASH);
    // Starts as solid, so the dash found afterwards comes from the symbol, which has to leave the
    // draw with the line type it came with.
    SymbolLineType after = SymLS_SOLID;
    given_->get_LineType(&after);
    EXPECT_EQ(after, SymLS_DASH);

    // Without characters to place, only the base curve is drawn.
    text_->put_AlongTangent(VARIANT_FALSE);
    entity_->put_IsArray(VARIANT_FALSE);
    const auto alone = DrawnWith(given_.Get());
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].type, UxLine2dType);
}

// --- Hit tests and bounds ----------------------------------------------------------------------------------

TEST(TextEntity, HitsOnlyTheGlyphOutlinesWithinTheTolerance) {
    // The letter O has an inner and an outer outline around an empty middle, so it shows whether
    // the test looks at the outlines or at the area they enclose.
    const auto text = MakeText("O");
    const Points outline = OutlinePoints(text.Get());
    const Box ink = CharacterInk(text.Get(), 0);
    // The centre of the ink box lies in the hole of the letter. A tolerance of 0.1 does not reach
    // the stroke from there, while 10 does.
    const Xy counter{(ink.xMin + ink.xMax) / 2, (ink.yMin + ink.yMax) / 2};
    struct Case {
        const char* name;
        Xy point;
        double tol;
        bool hit;
    };
    const Case cases[] = {
        {"on an outline", outline.front(), 1e-6, true},
        {"inside the counter", counter, 0.1, false},
        {"inside the counter with a wide tolerance", counter, 10.0, true},
        {"far away", {100, 100}, 1.0, false},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL hit = VARIANT_FALSE;
        EXPECT_EQ(EntityOf(text.Get())->HitTest(MakePoint(c.point.x, c.point.y).Get(), c.tol, &hit), S_OK);
        EXPECT_EQ(hit != VARIANT_FALSE, c.hit) << c.name;
    }
    // Without a point the call succeeds, and it must overwrite the true that is already in the
    // flag.
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(EntityOf(text.Get())->HitTest(nullptr, 1.0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST(TextEntity, MeetsARectangleThatAGlyphOrTheBaseCurveCrosses) {
    // The O sits at the start of a long base line, above it.
    const auto text = MakeText("O", LineFrom(0, -5, 100, -5).Get());
    // The centre and left edge are taken from the laid out glyph, so the rectangles below fit the
    // letter without fixed font measurements.
    const Box ink = CharacterInk(text.Get(), 0);
    const double cx = (ink.xMin + ink.xMax) / 2, cy = (ink.yMin + ink.yMax) / 2;
    struct Case {
        const char* name;
        Box rect;
        bool meets;
    };
    // A rectangle that holds everything meets the text although it crosses no outline, while one
    // inside the hole does not. The last one spans y from -6 to -4 around the line at -5, far to
    // the right of the letter, so the base curve alone is enough here.
    const Case cases[] = {
        {"far away", {200, 210, 200, 210}, false},
        {"around everything", {-50, 150, -50, 50}, true},
        {"inside the counter", {cx - 0.2, cx + 0.2, cy - 0.2, cy + 0.2}, false},
        {"across the left stroke", {ink.xMin - 0.5, ink.xMin + 0.5, cy - 0.5, cy + 0.5}, true},
        {"across the base line only", {80, 90, -6, -4}, true},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL meets = VARIANT_FALSE;
        const auto rect = BoundOf(c.rect.xMin, c.rect.xMax, c.rect.yMin, c.rect.yMax);
        EXPECT_EQ(EntityOf(text.Get())->IsIntersectRect(rect.Get(), &meets), S_OK);
        EXPECT_EQ(meets != VARIANT_FALSE, c.meets) << c.name;
    }
}

TEST(TextEntity, BoundTakesInTheAnchorAndEveryOutline) {
    // The anchor is far below the glyph, so the lower limit of the bound can come only from the
    // anchor and the upper one only from the ink. The check on ink.yMin confirms that the two
    // really are apart.
    const auto text = MakeText("A", PointAt(5, -20).Get());
    const Box ink = CharacterInk(text.Get(), 0);
    ASSERT_GT(ink.yMin, -20.0);
    ExpectBoxNear(EntityBound(text.Get()), {5, ink.xMax, -20, ink.yMax}, kExact);

    const auto entity = EntityOf(text.Get());
    const Box own = EntityBound(text.Get());
    const double w = own.xMax - own.xMin, h = own.yMax - own.yMin;
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    entity->put_ColumnOffset(2.0);
    entity->put_RowOffset(1.0);
    entity->put_OffsetCWRow(3.0);
    entity->put_OffsetCWCol(-1.0);
    // The third column lies 2 * (w + 2) to the right and the second row h + 1 up. The extra
    // offsets count once: OffsetCWRow adds 3 on the right, and OffsetCWCol lowers the bottom by 1,
    // not by 2, although there are two further columns.
    const Box expected{own.xMin, own.xMax + 2 * (w + 2) + 3, own.yMin - 1, own.yMax + (h + 1)};
    // With the array switched on, GetExtension and GetArrayBound must both return the bound of all
    // copies.
    for (const bool extension : {false, true}) {
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ(extension ? entity->GetExtension(bound.Put()) : entity->GetArrayBound(bound.Put()), S_OK);
        ExpectBoxNear(BoxOf(bound.Get()), expected, kExact);
    }
}

// --- Records -------------------------------------------------------------------------------------------------

// The values of the record's later blocks, at their construction values.
struct LaterBlocks {
    // The fields stand in the order in which the record stores them, and the braced values in the
    // tests rely on it. Flags are stored as 16-bit values, with -1 for true. The defaults must
    // agree with a newly made text, as missing blocks are expected to read as these values.
    SHORT output = -1;
    // Stored in the record but reachable through no property, so a test can give it another value
    // only by reading a hand-written record.
    LONG reserved = 0;
    SHORT alignPosition = 3;
    SHORT lockScale = -1;
    SHORT fill = 0;
    LONG fillMode = 0;
    SHORT isArray = 0;
    LONG rows = 1;
    LONG columns = 1;
    double columnOffset = 0.0;
    double rowOffset = 0.0;
    double fillAngle = 0.0;
    double fillGap = 1.0;
    SHORT outEdge = -1;
    double offsetCWRow = 0.0;
    double offsetCWCol = 0.0;
};

// A text record written value by value: the head (items 1 to 4) for the text's own anchor,
// characters and attribute list, then the first `blocks` later blocks and the end mark.
struct Damage {
    // An empty value means that the true one is written. A given code replaces only the number in
    // front of the anchor; the nested record behind it remains that of the real anchor.
    std::optional<LONG> geometryCode;
    // Replaces only the stored number. The items that follow are still exactly those of the text,
    // so the count and the content disagree.
    std::optional<LONG> characterCount;
};

Bytes HandWrittenRecord(IUxDbText* text, const LaterBlocks& later, int blocks, const Damage& damage = {}) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter w(stream.Get());
    // Wraps an object into a function that writes its own record to a stream, the form Nested
    // takes. The object is held as a plain pointer and must stay alive until Nested has run.
    const auto recordOf = [](IUnknown* object) {
        return [object](IStream* s) { return com::ComPtr<IUnknown>(object).As<IPersistObject>()->Write(s); };
    };
    const auto entity = EntityOf(text);
    double textAngle = 0, rotateAngle = 0, normalShift = 0;
    VARIANT_BOOL alongTangent = 0, horizonMode = 0;
    UxEnvelopePosition position{};
    text->get_TextAngle(&textAngle);
    entity->get_RotateAngle(&rotateAngle);
    text->get_NormalShift(&normalShift);
    text->get_AlongTangent(&alongTangent);
    text->get_Position(&position);
    text->get_bHorizonMode(&horizonMode);
    // The rotation angle comes from the entity interface but is stored between two values of the
    // text, so the order here follows the record and not the interfaces.
    w.R8(textAngle).R8(rotateAngle).R8(normalShift).I2(alongTangent).I4(position).I2(horizonMode);

    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    UXGEOTYPE type = UxPointEnt2dType;
    geometry->get_type(&type);
    // The type code comes first, since a reader has to know which kind of geometry to create
    // before it can read the nested record.
    w.I4(damage.geometryCode.value_or(type)).Nested(recordOf(geometry.Get()));

    LONG count = 0;
    text->GetItemCount(&count);
    w.I4(damage.characterCount.value_or(count));
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxCharItem> item;
        text->GetAt(i, item.Put());
        w.Nested(recordOf(item.Get()));
    }
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    // A number in front tells whether an attribute list follows, so a text without one can still
    // be read back.
    w.I4(attributes ? 1 : 0);
    if (attributes) w.Nested(recordOf(attributes.Get()));

    const LaterBlocks& l = later;
    // Each later block opens with a byte of 0, and the end mark is a byte of 1. With blocks = 1
    // the head is followed by 0, the first block and 1, which is how a shorter record ends early
    // and remains complete.
    if (blocks >= 1) {
        w.UI1(0).I2(l.output).I4(l.reserved).I2(l.alignPosition).I2(l.lockScale).I2(l.fill).I4(l.fillMode);
        w.I2(l.isArray).I4(l.rows).I4(l.columns).R8(l.columnOffset).R8(l.rowOffset);
    }
    if (blocks >= 2) w.UI1(0).R8(l.fillAngle).R8(l.fillGap).I2(l.outEdge);
    if (blocks >= 3) w.UI1(0).R8(l.offsetCWRow).R8(l.offsetCWCol);
    w.UI1(1);
    EXPECT_EQ(w.Result(), S_OK);
    return com::ReadAllBytes(stream.Get());
}

// A text with every field away from its construction value.
com::ComPtr<IUxDbText> UnusualText(LaterBlocks* later) {
    // The trailing blank adds a character without ink, so the record holds an item that draws
    // nothing. The line anchor differs from the point that a new text has.
    const auto text = MakeText("Ab ", LineFrom(1, 2, 30, 4).Get());
    const auto entity = EntityOf(text.Get());
    text->put_TextAngle(12.5);
    text->put_NormalShift(-0.75);
    text->put_AlongTangent(VARIANT_FALSE);
    text->put_Position(static_cast<UxEnvelopePosition>(2));
    text->put_bHorizonMode(VARIANT_FALSE);
    entity->put_RotateAngle(-33.0);
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    attributes->SetAttrib(com::Bstr(u"LEAD"), com::Bstr(u"2.5"));
    *later = {0, 0, 7, 0, -1, 2, -1, 3, 4, 1.25, -2.5, 45.0, 0.3, 0, 0.5, -0.5};
    // These calls must match the braced values above one by one, as the test compares the text's
    // record with one written from those values. Only the second, the reserved number, has no call
    // here and stays 0.
    entity->put_Output(VARIANT_FALSE);
    entity->put_AlignPosition(7);
    entity->put_LockScale(VARIANT_FALSE);
    entity->put_bFill(VARIANT_TRUE);
    entity->put_FillMode(2);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(3);
    entity->put_Column(4);
    entity->put_ColumnOffset(1.25);
    entity->put_RowOffset(-2.5);
    entity->put_FillAngle(45.0);
    entity->put_FillGap(0.3);
    entity->put_OutEdge(VARIANT_FALSE);
    entity->put_OffsetCWRow(0.5);
    entity->put_OffsetCWCol(-0.5);
    return text;
}

TEST(TextRecord, HoldsEveryFieldInItsOrder) {
    LaterBlocks later;
    const auto text = UnusualText(&later);
    // Compares whole byte strings, so a wrong width, order or value anywhere shows up, even one
    // that reading and writing would both treat alike.
    EXPECT_EQ(RecordOfText(text.Get()), HandWrittenRecord(text.Get(), later, 3));
    const auto fresh = Make<IUxDbText>(CLSID_UxDbText);
    EXPECT_EQ(RecordOfText(fresh.Get()), HandWrittenRecord(fresh.Get(), LaterBlocks{}, 3));
}

struct RoundTripCase {
    const char* name;
    std::function<com::ComPtr<IUxDbText>()> make;
};

class RecordRoundTrips : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RecordRoundTrips, WriteReadWriteIsByteIdentical) {
    const auto text = GetParam().make();
    // Complements the comparison with the hand-written record: here the reader has to restore all
    // that the writer stores, for many kinds of anchor and item.
    ExpectRecordRoundTrip(CLSID_UxDbText, text.Get());
}

// Takes the smart pointer by value, so an anchor built inside the call expression stays alive
// while the text is made.
com::ComPtr<IUxDbText> TextOn(com::ComPtr<IUxGeEntity2d> anchor) { return MakeText("Ag", anchor.Get()); }

const RoundTripCase kRoundTrips[] = {
    {"NewText", [] { return Make<IUxDbText>(CLSID_UxDbText); }},
    {"Unusual",
     [] {
         LaterBlocks later;
         return UnusualText(&later);
     }},
    {"ShxStyle",
     [] {
         auto text = Make<IUxDbText>(CLSID_UxDbText);
         auto shx = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
         shx->SetShxFontName(com::Bstr(u"txt"), com::Bstr(u"gbcbig"));
         // The code is larger than one byte, so this case also shows that codes are not cut down
         // to a char on their way through the record.
         text->Add(Item(0xB0A1, shx.As<IUxTextStyle>().Get()).Get());
         return text;
     }},
    {"ItemWithoutStyle",
     [] {
         auto text = Make<IUxDbText>(CLSID_UxDbText);
         text->Add(Item('Q', nullptr).Get());
         return text;
     }},
    {"NoAttributeList",
     [] {
         auto text = MakeText("A");
         EntityOf(text.Get())->put_UxAttribute(nullptr);
         return text;
     }},
    {"OnALine", [] { return TextOn(LineFrom(0, 0, 40, 10)); }},
    {"OnAPolyline",
     [] {
         com::ComPtr<IUxGePolyline2d> polyline;
         BoundOf(0, 40, 0, 20)->ConvertToPolyline(polyline.Put());
         return TextOn(polyline.As<IUxGeEntity2d>());
     }},
    {"OnACircle",
     [] {
         auto circle = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
         circle->setCR(MakePoint(5, 5).Get(), 30);
         return TextOn(circle.As<IUxGeEntity2d>());
     }},
    {"OnAnEllipse",
     [] {
         auto ellipse = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
         ellipse->setCenterAndAxis(MakePoint(0, 0).Get(), 0.3, 40, 20, VARIANT_FALSE);
         return TextOn(ellipse.As<IUxGeEntity2d>());
     }},
    {"OnABezier",
     [] {
         auto bezier = Make<IUxGeBezier>(CLSID_UxGeBezier);
         for (const Xy p : {Xy{0, 0}, Xy{10, 20}, Xy{30, 20}, Xy{40, 0}}) bezier->Add(p.x, p.y);
         return TextOn(bezier.As<IUxGeEntity2d>());
     }},
    {"OnACompositeCurve",
     [] {
         auto composite = Make<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
         VARIANT_BOOL added = VARIANT_FALSE;
         // The second line starts at (20, 0), where the first one ends, so the two can form one
         // continuous curve.
         composite->AddCurve(LineFrom(0, 0, 20, 0).As<IUxGeCurve2d>().Get(), &added);
         composite->AddCurve(LineFrom(20, 0, 20, 20).As<IUxGeCurve2d>().Get(), &added);
         return TextOn(composite.As<IUxGeEntity2d>());
     }},
    {"OnABox", [] { return TextOn(BoundOf(0, 10, 0, 5).As<IUxGeEntity2d>()); }},
};

INSTANTIATE_TEST_SUITE_P(Texts, RecordRoundTrips, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(TextRecord, RecordsOfOlderWritersLeaveTheLaterFieldsAtTheirConstructionValues) {
    LaterBlocks later;
    const auto source = UnusualText(&later);
    const LaterBlocks constructed;
    // Covers the records that stop early, after the head and after the first and second later
    // block. The full record with three blocks is compared in the tests above.
    for (int blocks = 0; blocks <= 2; ++blocks) {
        SCOPED_TRACE(std::to_string(blocks) + " later blocks");
        // The fields a short record lacks come back at their construction values, not as they were.
        LaterBlocks expected = constructed;
        if (blocks >= 1) {
            const LaterBlocks& l = later;
            // Only the first eleven fields are listed. The remaining five take the default values
            // of the struct, which are the construction values.
            expected = {l.output,  l.reserved, l.alignPosition, l.lockScale,    l.fill,     l.fillMode,
                        l.isArray, l.rows,     l.columns,       l.columnOffset, l.rowOffset};
        }
        if (blocks >= 2) {
            expected.fillAngle = later.fillAngle;
            expected.fillGap = later.fillGap;
            expected.outEdge = later.outEdge;
        }
        // The target starts with unusual values in its later fields. Had reading a short record
        // left them alone, they would appear in the record written afterwards.
        LaterBlocks unusual;
        const auto target = UnusualText(&unusual);
        const auto read = ReadBack(CLSID_UxDbText, HandWrittenRecord(source.Get(), later, blocks));
        ASSERT_EQ(ReadInto(target.Get(), HandWrittenRecord(source.Get(), later, blocks)), S_OK);
        for (const auto& text : {read.As<IUxDbText>(), target}) {
            // The text writes all three later blocks whatever the length of the record it was read
            // from, so the comparison uses a full record with the expected values filled in.
            EXPECT_EQ(RecordOfText(text.Get()), HandWrittenRecord(source.Get(), expected, 3));
        }
    }
}

TEST(TextRecord, AStoredCountOfNoRowsCountsAsOne) {
    LaterBlocks later;
    // The array is switched on so that the counts matter. Zero rows and -4 columns must both be
    // read as 1, which leaves a single copy whose array bound equals the text's own bound.
    later.isArray = -1;
    later.rows = 0;
    later.columns = -4;
    const auto source = MakeText("A");
    const auto text = ReadBack(CLSID_UxDbText, HandWrittenRecord(source.Get(), later, 3)).As<IUxDbText>();
    const auto entity = EntityOf(text.Get());
    LONG rows = 0, columns = 0;
    entity->get_Row(&rows);
    entity->get_Column(&columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    com::ComPtr<IUxGeBound2d> arrayBound;
    ASSERT_EQ(entity->GetArrayBound(arrayBound.Put()), S_OK);
    ExpectBoxNear(BoxOf(arrayBound.Get()), EntityBound(text.Get()), 0.0);
}

TEST(TextRecord, ADamagedRecordFailsAndChangesNothing) {
    LaterBlocks later;
    const auto source = UnusualText(&later);
    const auto target = MakeText("keep");
    ExpectTruncatedRecordsFail(target.Get(), RecordOfText(source.Get()));

    // One target serves all the damaged records, so each failed read must leave it exactly as it
    // was for the following case to mean anything.
    const Bytes before = RecordOfText(target.Get());
    // Each record differs from a valid one in a single number, either the anchor's type code or
    // the character count. A count of 1000 stands in front of only three items, so the reader
    // comes upon other data where it expects the fourth.
    const std::pair<const char*, Bytes> damaged[] = {
        {"a NURBS anchor", HandWrittenRecord(source.Get(), later, 3, {UxNurbCurve2dType, {}})},
        {"an unknown anchor", HandWrittenRecord(source.Get(), later, 3, {99, {}})},
        {"a negative anchor code", HandWrittenRecord(source.Get(), later, 3, {-7, {}})},
        {"a negative character count", HandWrittenRecord(source.Get(), later, 3, {{}, -2})},
        {"more characters than stored", HandWrittenRecord(source.Get(), later, 3, {{}, 1000})},
    };
    for (const auto& [name, record] : damaged) {
        EXPECT_TRUE(FAILED(ReadInto(target.Get(), record))) << name;
        EXPECT_EQ(RecordOfText(target.Get()), before) << name;
    }
}

TEST(TextRecord, AnAnchorNoRecordCanCarryIsRefused) {
    const auto text = MakeText("A");
    const Bytes before = RecordOfText(text.Get());
    const auto nurbs = Make<IUxGeEntity2d>(CLSID_UxGeNurbCurve2d);
    // Drops any description left by earlier calls, so the text found after the refusal must come
    // from put_Geometry.
    com::TakeErrorDescription();
    EXPECT_EQ(EntityOf(text.Get())->put_Geometry(nurbs.Get()), E_INVALIDARG);
    EXPECT_NE(com::TakeErrorDescription(), "");
    // The anchor set before is still in place: the refusal happens before anything in the text is
    // changed.
    EXPECT_EQ(RecordOfText(text.Get()), before);
}

// --- Copies --------------------------------------------------------------------------------------------------

TEST(TextEntity, CloneCopiesEverythingButSharesTheLayer) {
    const auto text = MakeText("AB", LineFrom(0, 0, 50, 0).Get());
    const auto entity = EntityOf(text.Get());
    text->put_NormalShift(1.5);
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    attributes->SetAttrib(com::Bstr(u"FILL"), com::Bstr(u"1"));
    // The reserved value has no property: only a record sets it.
    LaterBlocks later;
    later.reserved = 7;
    later.fillMode = 2;
    // The text reads a record written from its own head plus the changed blocks. Its characters
    // and anchor keep their values, while the reserved value and the fill mode change.
    ASSERT_EQ(ReadInto(text.Get(), HandWrittenRecord(text.Get(), later, 3)), S_OK);
    const auto layer = SymbolLayer();
    // Set after the read, as the layer is no part of the record. The comparison of records below
    // cannot cover it, so it gets a check of its own.
    entity->put_Layer(layer.Get());
    // Fetched again so that the later comparison uses the list the text holds now, not one
    // obtained before the read.
    attributes = nullptr;
    entity->get_UxAttribute(attributes.Put());

    com::ComPtr<IClone> made;
    ASSERT_EQ(text.As<IClone>()->Clone(made.Put()), S_OK);
    const auto copy = made.As<IUxDbText>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(RecordOfText(copy.Get()), RecordOfText(text.Get()));

    const auto copyEntity = EntityOf(copy.Get());
    com::ComPtr<IUxLayer> copyLayer;
    copyEntity->get_Layer(copyLayer.Put());
    // The layer is compared by address and must be the same object. The anchor, attribute list,
    // character item and style checked below must each be a different object, so that changing one
    // text leaves the other alone.
    EXPECT_EQ(copyLayer.Get(), static_cast<IUxLayer*>(layer.Get()));
    com::ComPtr<IUxGeEntity2d> geometry, copyGeometry;
    entity->get_Geometry(geometry.Put());
    copyEntity->get_Geometry(copyGeometry.Put());
    EXPECT_NE(geometry.Get(), copyGeometry.Get());
    com::ComPtr<IExternAttrib> copyAttributes;
    copyEntity->get_UxAttribute(copyAttributes.Put());
    EXPECT_NE(copyAttributes.Get(), attributes.Get());
    com::ComPtr<IUxCharItem> item, copyItem;
    text->GetAt(0, item.Put());
    copy->GetAt(0, copyItem.Put());
    EXPECT_NE(item.Get(), copyItem.Get());
    com::ComPtr<IUxTextStyle> style, copyStyle;
    item->get_TextStyle(style.Put());
    copyItem->get_TextStyle(copyStyle.Put());
    EXPECT_NE(style.Get(), copyStyle.Get());

    // The copy lays itself out when first needed, like the original.
    ExpectPointsNear(OutlinePoints(copy.Get()), OutlinePoints(text.Get()), 0.0);
}

TEST(TextEntity, ClonefromTakesOnlyAnotherText) {
    const auto text = MakeText("AB");
    const Bytes before = RecordOfText(text.Get());
    // A point can be cloned as well, so it passes as an argument, but it is no text. Both this and
    // null are answered with S_OK and must leave the record unchanged.
    EXPECT_EQ(text.As<IClone>()->Clonefrom(MakePoint(3, 3).As<IClone>().Get()), S_OK);
    EXPECT_EQ(text.As<IClone>()->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(RecordOfText(text.Get()), before);

    const auto source = MakeText("XYZ", LineFrom(0, 0, 9, 9).Get());
    const auto layer = SymbolLayer();
    EntityOf(source.Get())->put_Layer(layer.Get());
    // The source has no attribute list while the target still has its own. The copy has to remove
    // that list, not merely skip a missing one.
    EntityOf(source.Get())->put_UxAttribute(nullptr);
    ASSERT_EQ(text.As<IClone>()->Clonefrom(source.As<IClone>().Get()), S_OK);
    EXPECT_EQ(RecordOfText(text.Get()), RecordOfText(source.Get()));
    com::ComPtr<IUxLayer> taken;
    EntityOf(text.Get())->get_Layer(taken.Put());
    EXPECT_EQ(taken.Get(), static_cast<IUxLayer*>(layer.Get()));
    com::ComPtr<IExternAttrib> attributes;
    EntityOf(text.Get())->get_UxAttribute(attributes.Put());
    EXPECT_FALSE(attributes);
}

}  // namespace
