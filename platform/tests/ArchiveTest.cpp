#include "platform/Archive.h"

#include "platform/tests/TestTempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using platform::Archive;
using platform::ArchiveError;
using platform::Persistent;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

void appendText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// A leaf record: one int32.
struct TestPoint : Persistent {
    int32_t value = 0;
    const char* className() const override { return "CTestPoint"; }
    void Serialize(Archive& ar) override { ar.io(value); }
};

// A record with a double and an owned array of points.
struct TestLine : Persistent {
    double length = 0;
    std::vector<std::unique_ptr<TestPoint>> points;
    const char* className() const override { return "CTestLine"; }
    void Serialize(Archive& ar) override
    {
        ar.io(length);
        ar.objectArray(points);
    }
};

// A record that holds one optional object of any class (for nesting).
struct TestBox : Persistent {
    std::unique_ptr<Persistent> inner;
    const char* className() const override { return "CTestBox"; }
    void Serialize(Archive& ar) override
    {
        if (ar.isStoring())
            ar.writeObject(inner.get());
        else
            inner = ar.readObject();
    }
};

// Registered with schema 2, to check that the stored schema must match.
struct TestVersioned : Persistent {
    const char* className() const override { return "CTestVersioned"; }
    void Serialize(Archive&) override {}
};

const platform::RegisterClass<TestPoint> registerPoint("CTestPoint");
const platform::RegisterClass<TestLine> registerLine("CTestLine");
const platform::RegisterClass<TestBox> registerBox("CTestBox");
const platform::RegisterClass<TestVersioned> registerVersioned("CTestVersioned", 2);

std::unique_ptr<TestPoint> point(int32_t v)
{
    auto p = std::make_unique<TestPoint>();
    p->value = v;
    return p;
}

// A new-class record: tag 0xFFFF, schema, name length, name.
Bytes newClass(std::string_view name, int schema = 1)
{
    Bytes out = bytesOf({0xFF, 0xFF, schema & 0xFF, schema >> 8, static_cast<int>(name.size()), 0});
    appendText(out, name);
    return out;
}

Bytes int32Bytes(int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    return bytesOf({static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF),
                    static_cast<int>(u >> 24)});
}

} // namespace

TEST(ArchiveTest, PlainValuesAreLittleEndian)
{
    Archive ar = Archive::forStoring();
    ar << uint8_t(0xAB) << int16_t(-2) << uint16_t(0x1234) << int32_t(-2) << uint32_t(0x01020304) << 1.0 << 1.0f;
    ar.writeInt64(-1);
    const int32_t rect[4] = {1, -1, 0x100, 0};
    ar.writeBytes(rect, sizeof rect); // a raw block is the host's bytes; little-endian here
    Bytes expected = bytesOf({0xAB, 0xFE, 0xFF, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                              0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0x80, 0x3F,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ar.bytes(), expected);

    Archive in = Archive::forLoading(ar.bytes());
    uint8_t a;
    int16_t b;
    uint16_t c;
    int32_t d;
    uint32_t e;
    double f;
    float g;
    in >> a >> b >> c >> d >> e >> f >> g;
    EXPECT_EQ(a, 0xAB);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x1234);
    EXPECT_EQ(d, -2);
    EXPECT_EQ(e, 0x01020304u);
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(in.readInt64(), -1);
    int32_t back[4];
    in.block(back, sizeof back);
    EXPECT_EQ(std::memcmp(back, rect, sizeof rect), 0);
    EXPECT_TRUE(in.atEnd());
}

TEST(ArchiveTest, NarrowStringLengthForms)
{
    struct Case {
        size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, bytesOf({0x00})},
        {3, bytesOf({0x03})},
        {254, bytesOf({0xFE})},
        {255, bytesOf({0xFF, 0xFF, 0x00})},
        {0x1234, bytesOf({0xFF, 0x34, 0x12})},
        {0xFFFD, bytesOf({0xFF, 0xFD, 0xFF})},
        {0xFFFE, bytesOf({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x10000, bytesOf({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        if (!text.empty())
            text.front() = '\xC5'; // bytes pass as they are
        Archive ar = Archive::forStoring();
        ar << text;
        Bytes expected = c.prefix;
        appendText(expected, text);
        EXPECT_EQ(ar.bytes(), expected);
        Archive in = Archive::forLoading(ar.bytes());
        EXPECT_EQ(in.readString(), text);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(ArchiveTest, WideStringForm)
{
    struct Case {
        std::wstring text;
        Bytes bytes;
    };
    const Case cases[] = {
        {L"", bytesOf({0xFF, 0xFE, 0xFF, 0x00})},
        {L"A\u00C5", bytesOf({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0xC5, 0x00})},
        {L"\u2192", bytesOf({0xFF, 0xFE, 0xFF, 0x01, 0x92, 0x21})},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), bytesOf({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE})},
    };
    for (const Case& c : cases) {
        Archive ar = Archive::forStoring();
        ar << c.text;
        EXPECT_EQ(ar.bytes(), c.bytes);
        Archive in = Archive::forLoading(ar.bytes());
        EXPECT_EQ(in.readWString(), c.text);
        EXPECT_TRUE(in.atEnd());
    }

    // A long wide string: the length after the mark takes its own long form.
    std::wstring longText(300, L'w');
    Archive ar = Archive::forStoring();
    ar << longText;
    Bytes head(ar.bytes().begin(), ar.bytes().begin() + 6);
    EXPECT_EQ(head, bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(ar.bytes().size(), 6u + 600u);
    Archive in = Archive::forLoading(ar.bytes());
    EXPECT_EQ(in.readWString(), longText);
}

TEST(ArchiveTest, StringsReadAcrossForms)
{
    // A wide string read as narrow text becomes Windows-1252; a narrow one read
    // as wide text is taken as Windows-1252.
    Archive in = Archive::forLoading(bytesOf({0xFF, 0xFE, 0xFF, 0x03, 0xC5, 0x00, 0xAC, 0x20, 0x92, 0x21, 0x02, 0xC5, 0x80}));
    EXPECT_EQ(in.readString(), "\xC5\x80?");
    EXPECT_EQ(in.readWString(), L"\u00C5\u20AC");
    EXPECT_TRUE(in.atEnd());
}

TEST(ArchiveTest, CountForms)
{
    struct Case {
        uint32_t count;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, bytesOf({0x00, 0x00})},
        {5, bytesOf({0x05, 0x00})},
        {0xFFFE, bytesOf({0xFE, 0xFF})},
        {0xFFFF, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, bytesOf({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        Archive ar = Archive::forStoring();
        ar.writeCount(c.count);
        EXPECT_EQ(ar.bytes(), c.bytes);
        Archive in = Archive::forLoading(c.bytes);
        EXPECT_EQ(in.readCount(), c.count);
    }
}

// Object array of two classes: the first object of a class brings the class
// record; later ones name the class by its index; classes and objects share
// one index sequence from 1.
TEST(ArchiveTest, ObjectArrayGoldenBytes)
{
    std::vector<std::unique_ptr<Persistent>> items;
    items.push_back(point(7));
    items.push_back(point(-1));
    auto line = std::make_unique<TestLine>();
    line->length = 2.0;
    line->points.push_back(point(9));
    items.push_back(std::move(line));
    items.push_back(nullptr);
    items.push_back(point(8));

    Archive ar = Archive::forStoring();
    ar.writeObjectArray(items);

    Bytes expected = bytesOf({0x05, 0x00});
    append(expected, newClass("CTestPoint")); // class index 1, object 2
    append(expected, int32Bytes(7));
    append(expected, bytesOf({0x01, 0x80})); // object 3 of class 1
    append(expected, int32Bytes(-1));
    append(expected, newClass("CTestLine")); // class 4, object 5
    append(expected, bytesOf({0, 0, 0, 0, 0, 0, 0, 0x40})); // length 2.0
    append(expected, bytesOf({0x01, 0x00, 0x01, 0x80})); // one point, object 6 of class 1
    append(expected, int32Bytes(9));
    append(expected, bytesOf({0x00, 0x00})); // no object
    append(expected, bytesOf({0x01, 0x80})); // object 7 of class 1
    append(expected, int32Bytes(8));
    EXPECT_EQ(ar.bytes(), expected);

    Archive in = Archive::forLoading(expected);
    std::vector<std::unique_ptr<Persistent>> loaded;
    in.readObjectArray(loaded);
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(loaded.size(), 5u);
    EXPECT_EQ(dynamic_cast<TestPoint&>(*loaded[0]).value, 7);
    EXPECT_EQ(dynamic_cast<TestPoint&>(*loaded[1]).value, -1);
    auto& l = dynamic_cast<TestLine&>(*loaded[2]);
    EXPECT_EQ(l.length, 2.0);
    ASSERT_EQ(l.points.size(), 1u);
    EXPECT_EQ(l.points[0]->value, 9);
    EXPECT_EQ(loaded[3], nullptr);
    EXPECT_EQ(dynamic_cast<TestPoint&>(*loaded[4]).value, 8);
}

// Values kept in place are stored as objects of their class: the same tags
// and the same index sequence as an array of pointers, so that the objects
// after them keep their indexes.
TEST(ArchiveTest, ValueArraysAreObjectArraysInTheFile)
{
    std::vector<TestPoint> values(2);
    values[0].value = 7;
    values[1].value = -1;
    Archive ar = Archive::forStoring();
    ar.writeValueArray(values);
    ar.writeValueArray(values);
    TestLine line; // a new class after four objects of the first
    ar.writeObject(&line);

    Bytes expected = bytesOf({0x02, 0x00});
    append(expected, newClass("CTestPoint")); // class index 1, object 2
    append(expected, int32Bytes(7));
    append(expected, bytesOf({0x01, 0x80})); // object 3 of class 1
    append(expected, int32Bytes(-1));
    append(expected, bytesOf({0x02, 0x00, 0x01, 0x80})); // objects 4 and 5
    append(expected, int32Bytes(7));
    append(expected, bytesOf({0x01, 0x80}));
    append(expected, int32Bytes(-1));
    append(expected, newClass("CTestLine")); // class 6, object 7
    append(expected, Bytes(8, 0));
    append(expected, bytesOf({0x00, 0x00}));
    EXPECT_EQ(ar.bytes(), expected);

    // Read back, with a null element in the second array, which is left out;
    // a class reference after it still names the right class.
    Bytes withNull = bytesOf({0x01, 0x00});
    append(withNull, newClass("CTestPoint"));
    append(withNull, int32Bytes(7));
    append(withNull, bytesOf({0x02, 0x00, 0x00, 0x00, 0x01, 0x80}));
    append(withNull, int32Bytes(5));
    Archive in = Archive::forLoading(withNull);
    std::vector<TestPoint> loaded;
    in.readValueArray(loaded, 4);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].value, 7);
    in.readValueArray(loaded, 4);
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].value, 5);

    // Another class or a back-reference in its place is a broken file, and
    // the values held before stay.
    Bytes otherClass = bytesOf({0x01, 0x00});
    append(otherClass, newClass("CTestLine"));
    append(otherClass, Bytes(8, 0));
    append(otherClass, bytesOf({0x00, 0x00}));
    Bytes backReference = bytesOf({0x02, 0x00});
    append(backReference, newClass("CTestPoint"));
    append(backReference, int32Bytes(1));
    append(backReference, bytesOf({0x02, 0x00}));
    for (const Bytes& broken : {otherClass, backReference}) {
        Archive bad = Archive::forLoading(broken);
        EXPECT_THROW(bad.readValueArray(loaded, 4), ArchiveError);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].value, 5);
    }
}

TEST(ArchiveTest, SameObjectTwiceBecomesBackReferenceAndIsRefusedOnLoad)
{
    TestPoint p;
    p.value = 1;
    Archive ar = Archive::forStoring();
    ar.writeObject(&p);
    ar.writeObject(&p);
    Bytes expected = newClass("CTestPoint");
    append(expected, int32Bytes(1));
    append(expected, bytesOf({0x02, 0x00}));
    EXPECT_EQ(ar.bytes(), expected);

    // One owner per object: a back-reference cannot be read into an owned slot.
    Archive in = Archive::forLoading(expected);
    EXPECT_NE(in.readObject(), nullptr);
    EXPECT_THROW(in.readObject(), ArchiveError);
}

// Past index 0x7FFE references take the 0x7FFF escape and a uint32; class
// references then carry 0x80000000.
TEST(ArchiveTest, LargeIndexesUseTheLongTag)
{
    std::vector<std::unique_ptr<TestBox>> boxes(0x7FFE);
    for (auto& b : boxes)
        b = std::make_unique<TestBox>();
    // Indexes: class CTestBox 1, boxes 2..0x7FFF; class CTestPoint 0x8000, points 0x8001, 0x8002.
    std::vector<std::unique_ptr<TestPoint>> points;
    points.push_back(point(1));
    points.push_back(point(2));

    Archive ar = Archive::forStoring();
    ar.writeObjectArray(boxes);
    ar.writeObjectArray(points);
    Bytes expected = bytesOf({0x02, 0x00});
    append(expected, newClass("CTestPoint"));
    append(expected, int32Bytes(1));
    append(expected, bytesOf({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80}));
    append(expected, int32Bytes(2));
    Bytes tail(ar.bytes().end() - static_cast<std::ptrdiff_t>(expected.size()), ar.bytes().end());
    EXPECT_EQ(tail, expected);

    Archive in = Archive::forLoading(ar.bytes());
    std::vector<std::unique_ptr<TestBox>> boxesBack;
    std::vector<std::unique_ptr<TestPoint>> pointsBack;
    in.readObjectArray(boxesBack);
    in.readObjectArray(pointsBack);
    EXPECT_EQ(boxesBack.size(), boxes.size());
    ASSERT_EQ(pointsBack.size(), 2u);
    EXPECT_EQ(pointsBack[1]->value, 2);

    // A long-form back-reference to an object is refused like the short one.
    Bytes backRef = ar.bytes();
    append(backRef, bytesOf({0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00}));
    Archive again = Archive::forLoading(backRef);
    again.readObjectArray(boxesBack);
    again.readObjectArray(pointsBack);
    EXPECT_THROW(again.readObject(), ArchiveError);
}

TEST(ArchiveTest, MalformedObjectRecordsThrow)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes wrongSchema = newClass("CTestPoint", 2);
    append(wrongSchema, int32Bytes(1));
    Bytes unknownClass = newClass("CNoSuchClass");
    append(unknownClass, int32Bytes(1));
    Bytes emptyName = bytesOf({0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00});
    Bytes longName = newClass(std::string(64, 'C'));
    Bytes versionedAsOne = newClass("CTestVersioned", 1);
    Bytes unknownClassIndex = bytesOf({0x05, 0x80});
    Bytes objectAsClass = newClass("CTestPoint");
    append(objectAsClass, int32Bytes(1));
    append(objectAsClass, bytesOf({0x02, 0x80})); // index 2 is the object, not the class
    Bytes classAsObject = newClass("CTestPoint");
    append(classAsObject, int32Bytes(1));
    append(classAsObject, bytesOf({0x01, 0x00}));
    const Case cases[] = {
        {"stored schema differs", wrongSchema},
        {"class not registered", unknownClass},
        {"empty class name", emptyName},
        {"class name too long", longName},
        {"schema 1 of a schema-2 class", versionedAsOne},
        {"class index never seen", unknownClassIndex},
        {"class reference to an object", objectAsClass},
        {"object reference to a class", classAsObject},
        {"long tag with index 0", bytesOf({0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Archive in = Archive::forLoading(c.bytes);
        EXPECT_THROW(
            {
                in.readObject();
                in.readObject();
            },
            ArchiveError);
    }
}

TEST(ArchiveTest, ReadAsOtherClassThrows)
{
    Archive ar = Archive::forStoring();
    ar.writeObject(point(1).get());
    Archive in = Archive::forLoading(ar.bytes());
    EXPECT_THROW(in.readObjectAs<TestLine>(), ArchiveError);
}

// Every truncation of a valid archive is an ArchiveError, never a read past the end.
TEST(ArchiveTest, EveryTruncationThrows)
{
    std::vector<std::unique_ptr<TestLine>> lines;
    for (int i = 0; i < 2; ++i) {
        auto line = std::make_unique<TestLine>();
        line->length = i;
        line->points.push_back(point(i));
        lines.push_back(std::move(line));
    }
    Archive ar = Archive::forStoring();
    ar.writeObjectArray(lines);
    ar << std::string(300, 's') << std::wstring(3, L'w') << 3.5;

    const Bytes& full = ar.bytes();
    for (size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        Archive in = Archive::forLoading(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
        std::vector<std::unique_ptr<TestLine>> loaded;
        EXPECT_THROW(
            {
                in.readObjectArray(loaded);
                in.readString();
                in.readWString();
                in.readDouble();
            },
            ArchiveError);
    }
    Archive in = Archive::forLoading(full);
    std::vector<std::unique_ptr<TestLine>> loaded;
    in.readObjectArray(loaded);
    EXPECT_EQ(in.readString(), std::string(300, 's'));
    EXPECT_EQ(in.readWString(), std::wstring(3, L'w'));
    EXPECT_EQ(in.readDouble(), 3.5);
    EXPECT_TRUE(in.atEnd());
}

TEST(ArchiveTest, HugeLengthsAndCountsFailWithoutAllocating)
{
    const Bytes cases[] = {
        bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),             // string of 2 GB
        bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), // wide string of 4 G units
        bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),                   // object array of 4 G elements
    };
    Archive a = Archive::forLoading(cases[0]);
    EXPECT_THROW(a.readString(), ArchiveError);
    Archive b = Archive::forLoading(cases[1]);
    EXPECT_THROW(b.readWString(), ArchiveError);
    Archive c = Archive::forLoading(cases[2]);
    std::vector<std::unique_ptr<TestPoint>> points;
    EXPECT_THROW(c.readObjectArray(points), ArchiveError);
}

TEST(ArchiveTest, FailedArrayReadKeepsOldContents)
{
    std::vector<std::unique_ptr<TestPoint>> points;
    points.push_back(point(42));
    Bytes bytes = bytesOf({0x02, 0x00});
    append(bytes, newClass("CTestPoint"));
    append(bytes, int32Bytes(1)); // the second element is missing
    Archive in = Archive::forLoading(bytes);
    EXPECT_THROW(in.readObjectArray(points), ArchiveError);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->value, 42);
}

TEST(ArchiveTest, DeepNestingIsRefused)
{
    Bytes bytes = newClass("CTestBox");
    for (int i = 0; i < 200; ++i)
        append(bytes, bytesOf({0x01, 0x80}));
    append(bytes, bytesOf({0x00, 0x00}));
    Archive in = Archive::forLoading(bytes);
    EXPECT_THROW(in.readObject(), ArchiveError);

    // Nesting within the limit loads.
    Bytes shallow = newClass("CTestBox");
    for (int i = 0; i < 10; ++i)
        append(shallow, bytesOf({0x01, 0x80}));
    append(shallow, bytesOf({0x00, 0x00}));
    Archive ok = Archive::forLoading(shallow);
    EXPECT_NE(ok.readObject(), nullptr);
    EXPECT_TRUE(ok.atEnd());
}

TEST(ArchiveTest, FileRoundTripAndErrors)
{
    platform::test::TempDir dir;
    std::string path = dir.file("doc.vrl5");
    {
        std::ofstream old(path, std::ios::binary);
        old << "old contents";
    }
    Archive ar = Archive::forStoring();
    ar << int32_t(2000) << std::string("W_abc");
    ar.saveToFile(path);

    Archive in = Archive::fromFile(path);
    int32_t kind;
    std::string text;
    in >> kind >> text;
    EXPECT_EQ(kind, 2000);
    EXPECT_EQ(text, "W_abc");
    EXPECT_TRUE(in.atEnd());

    EXPECT_THROW(Archive::fromFile(dir.file("missing.vrl5")), ArchiveError);
    EXPECT_THROW(ar.saveToFile(dir.file("no/such/folder/doc.vrl5")), ArchiveError);
    // Nothing but the document is left in the folder (no temporary file).
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

// An archive stored straight into its file: the same bytes as one stored in
// memory, also past the pieces it writes out as it goes; given up before
// commit, the old file stays and nothing else is left behind.
TEST(ArchiveTest, StoringIntoAFileWritesAsItGoes)
{
    platform::test::TempDir dir;
    const std::string path = dir.file("doc.vrl5");
    {
        std::ofstream old(path, std::ios::binary);
        old << "old contents";
    }
    auto fill = [](Archive& ar) {
        std::vector<TestPoint> values(300000); // about 2 MB of records
        for (size_t i = 0; i < values.size(); ++i)
            values[i].value = static_cast<int32_t>(i);
        ar.writeValueArray(values);
        ar << std::string("end");
    };
    Archive memory = Archive::forStoring();
    fill(memory);

    {
        Archive given = Archive::forStoringTo(path);
        fill(given);
        EXPECT_EQ(given.size(), memory.bytes().size());
    } // no commit
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old contents");

    Archive ar = Archive::forStoringTo(path);
    fill(ar);
    ar.commit();
    EXPECT_EQ(Archive::fromFile(path).bytes(), memory.bytes());
    EXPECT_THROW(ar.commit(), ArchiveError);

    EXPECT_THROW(Archive::forStoringTo(dir.file("no/such/folder/doc.vrl5")), ArchiveError);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(ArchiveTest, DirectionMismatchThrows)
{
    Archive store = Archive::forStoring();
    EXPECT_THROW(store.readInt32(), ArchiveError);
    Archive load = Archive::forLoading(bytesOf({1, 2, 3, 4}));
    EXPECT_THROW(load.writeInt32(1), ArchiveError);
    EXPECT_THROW(load.saveToFile("/nonexistent"), ArchiveError);
}
