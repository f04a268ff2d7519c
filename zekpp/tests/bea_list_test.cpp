/*
 * Checks the in-memory record list: iterators over empty, single and long lists, stable addresses
 * of added records, deep copies, and filling from a file. Records go in by value and come back as
 * pointers into the list; iterators come from CreateIterator and go back through ReleaseIterator,
 * which IteratorGuard does at scope end. Files are written with the exported writer, opened with
 * BeaOpenRead and poured into the list by FillBeaList, after which the reader can be closed.
 */
#include "zekpp/bea/BeaReader.h"
#include "zekpp/bea/CMyBeaIterator.h"
#include "zekpp/bea/CMyBeaList.h"
#include "zekpp/exports/BeaExports.h"
#include "zekpp/tests/bea_test_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zekpp;

namespace {

// Only the end X is set, so the tests tell records apart by that value.
BeaRecord Rapid(double x)
{
    BeaRecord r;
    r.kind = kBeaRapid;
    r.move.geometry.endX = x;
    return r;
}

BeaRecord Tool(int number)
{
    BeaRecord r;
    r.kind = kBeaKindTool;
    // Numbers wrap at 30000 to fit the int16 field, e.g. 120000 is stored as 0 and 149000 as
    // 29000.
    r.EditTool().toolNumber = static_cast<std::int16_t>(number % 30000);
    return r;
}

// Hands an iterator back to its list at the end of the scope.
struct IteratorGuard {
    CBeaInterface& list;
    CBeaInterface::Iterator* it;
    ~IteratorGuard() { list.ReleaseIterator(it); }
};

}  // namespace

TEST(BeaList, EmptyAndSingleObject)
{
    CMyBeaList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeader(), nullptr);
    {
        IteratorGuard g{list, list.CreateIterator()};
        EXPECT_EQ(g.it->First(), nullptr);
        EXPECT_EQ(g.it->Last(), nullptr);
        EXPECT_EQ(g.it->Next(), nullptr);
        EXPECT_EQ(g.it->Prev(), nullptr);
        EXPECT_EQ(g.it->Current(), nullptr);
    }

    // The returned pointer addresses the list's stored copy; the temporary passed in is gone after
    // this line.
    const BeaRecord* added = list.Add(Rapid(1));
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(list.IsEmpty());
    IteratorGuard g{list, list.CreateIterator()};
    EXPECT_EQ(g.it->First(), added);
    EXPECT_EQ(g.it->Last(), added);
    EXPECT_TRUE(g.it->IsFirst());
    EXPECT_TRUE(g.it->IsLast());
    EXPECT_EQ(g.it->Next(), nullptr);
    EXPECT_EQ(g.it->Prev(), nullptr);
    EXPECT_EQ(g.it->Current(), added);
}

TEST(BeaList, IteratorsMoveIndependently)
{
    CMyBeaList list;
    for (int i = 0; i < 3; ++i)
        list.Add(Rapid(i));
    // A new iterator starts on the first object, as b shows below without calling First.
    IteratorGuard a{list, list.CreateIterator()};
    IteratorGuard b{list, list.CreateIterator()};
    EXPECT_EQ(a.it->Next()->move.geometry.endX, 1.0);
    EXPECT_EQ(a.it->Next()->move.geometry.endX, 2.0);
    EXPECT_EQ(a.it->Next(), nullptr);  // stays on the last object
    EXPECT_EQ(a.it->Current()->move.geometry.endX, 2.0);
    EXPECT_TRUE(a.it->IsLast());
    EXPECT_EQ(b.it->Current()->move.geometry.endX, 0.0);
    EXPECT_EQ(&b.it->Assign(*a.it), b.it);
    EXPECT_EQ(b.it->Current()->move.geometry.endX, 2.0);
    EXPECT_EQ(b.it->Prev()->move.geometry.endX, 1.0);
    EXPECT_EQ(a.it->Current()->move.geometry.endX, 2.0);

    // An iterator of another list does not move this one.
    CMyBeaList other;
    other.Add(Rapid(5));
    IteratorGuard c{other, other.CreateIterator()};
    // b stays on the object Prev left it at, x = 1.
    b.it->Assign(*c.it);
    EXPECT_EQ(b.it->Current()->move.geometry.endX, 1.0);
}

// A machining file of a few hundred texts has far more than 100,000 records; every one is kept,
// and a record handed out stays where it is while the list grows.
TEST(BeaList, HoldsEveryRecordAndKeepsThemInPlace)
{
    constexpr int kCount = 150000;
    CMyBeaList list;
    std::vector<const BeaRecord*> added;
    for (int i = 0; i < kCount; ++i) {
        added.push_back(list.Add(i % 1000 == 0 ? Tool(i) : Rapid(i)));
        ASSERT_NE(added.back(), nullptr) << i;
    }
    EXPECT_EQ(list.Count(), kCount);
    IteratorGuard g{list, list.CreateIterator()};
    EXPECT_EQ(g.it->Last(), added.back());
    // Last is record 149999, so Prev gives 149998.
    EXPECT_EQ(g.it->Prev()->move.geometry.endX, kCount - 2.0);
    // Stride 997 spreads the samples over the whole list; below 150000 only 0 is a multiple of
    // both 997 and 1000 (their least common multiple is 997000), so the tool branch checks record
    // 0.
    for (int i = 0; i < kCount; i += 997) {
        ASSERT_EQ(list.At(i), added[static_cast<std::size_t>(i)]) << i;
        if (i % 1000 == 0)
            EXPECT_EQ(list.At(i)->Tool().toolNumber, i % 30000) << i;
        else
            EXPECT_EQ(list.At(i)->move.geometry.endX, i) << i;
    }
}

// The list keeps its own copies: changing or dropping the added record leaves the copy alone,
// and a set the record does not hold reads zero.
TEST(BeaList, CopiesAreDeepAndOtherSetsReadZero)
{
    CMyBeaList list;
    BeaRecord tool = Tool(7);
    tool.EditTool().name = std::string("T7");
    const BeaRecord* copy = list.Add(tool);
    const BeaRecord* move = list.Add(Rapid(3));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(move, nullptr);
    // Editing and clearing the caller's record after Add shows the list holds no reference to it.
    tool.EditTool().name = std::string("changed");
    tool.Clear();
    EXPECT_EQ(copy->Tool().name, "T7");
    EXPECT_EQ(copy->Tool().toolNumber, 7);
    EXPECT_EQ(copy->Text().textKind, 0);
    EXPECT_EQ(move->Tool().toolNumber, 0);
    EXPECT_FALSE(move->Tool().name);
    EXPECT_TRUE(move->Text().points.empty());
}

TEST(BeaList, FilledFromAFileWithItsHeaderAndOwnedCopies)
{
    const std::string path = beatest::TempPath("list.bea");
    ASSERT_EQ(CreateBeaFileExt(path.c_str(), "NAME", "TEXT", 1, 2, 3, 4, 5, 6, 0), 0);
    WriteBeaText("Q");
    WriteBeaToolText("Tool text");
    WriteBeaFastTravel(1, 2, 3);
    WriteBeaLine(4, 5, 6);
    ASSERT_EQ(CloseBeaFile(), 0);

    int code = -1;
    auto reader = BeaOpenRead(path.c_str(), code);
    ASSERT_TRUE(reader);
    // Built from the reader, the list takes its header; the header is still queried after the
    // reader is closed below, so the list keeps it past the reader's close.
    auto list = std::make_unique<CMyBeaList>(reader.get());
    ASSERT_EQ(FillBeaList(*list, *reader, false), kBeaFillOk);
    BeaCloseRead(std::move(reader));
    std::remove(path.c_str());

    const CBeaInterface& base = *list;
    ASSERT_NE(base.GetHeader(), nullptr);
    EXPECT_EQ(base.GetHeader()->programName, "NAME");
    EXPECT_EQ(base.GetHeader()->values[5], 6.0);
    // Three records: the text "Q" becomes a tool record carrying the name and the tool text, then
    // the rapid and the line.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->At(0)->Tool().name, "Q");
    EXPECT_EQ(list->At(0)->Tool().toolText, "Tool text");
    // sqrt(18) is the XY distance from the rapid's end (1, 2) to the line's end (4, 5); with Z the
    // distance would be sqrt(27).
    EXPECT_EQ(list->At(2)->move.geometry.lengthOrRadius, std::sqrt(18.0));
    EXPECT_EQ(list->At(3), nullptr);

    // A list released through its interface releases everything it owns.
    std::unique_ptr<CBeaInterface> owner(list.release());
    owner.reset();
}

TEST(BeaList, BrokenFileIsReported)
{
    const std::string path = beatest::TempPath("broken.bea");
    ASSERT_EQ(CreateBeaFile(path.c_str()), 0);
    WriteBeaFastTravel(1, 2, 3);
    ASSERT_EQ(CloseBeaFile(), 0);
    std::string bytes = beatest::ReadFile(path);
    // Dropping the last 3 bytes leaves the header whole, so the open succeeds and only the fill
    // meets the cut rapid.
    bytes.resize(bytes.size() - 3);
    beatest::WriteFile(path, bytes);

    int code = -1;
    auto reader = BeaOpenRead(path.c_str(), code);
    ASSERT_TRUE(reader);
    CMyBeaList list;
    EXPECT_EQ(FillBeaList(list, *reader, false), kBeaFillBroken);
    std::remove(path.c_str());
}
