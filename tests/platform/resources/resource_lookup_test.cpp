// FindResourceA, LoadResource, LockResource and SizeofResource over an installed resource table.
#include <gtest/gtest.h>

#include "platform/portable/resources/resource_table.h"
#include "platform/win32.h"

namespace {

// Looks up embedded data through the Win32 resource calls, with three small entries installed as
// the program's own table. A found handle goes on to LoadResource, LockResource and
// SizeofResource, and the address and size that come back are compared with the entry. The
// installed table is shared by the whole process, so the fixture puts it in before each test and
// takes it out afterwards.
const unsigned char firstBytes[] = {1, 2, 3};
const unsigned char secondBytes[] = {9, 8, 7, 6, 5};
// Id 112 appears under two types, so a lookup must match both keys. The last entry gives 2 bytes
// of a five-byte array, so its size must come from the entry and not from the array.
const portable::DataResource dataEntries[] = {
    {"JPGDATA", 112, firstBytes, sizeof firstBytes},
    {"JPGDATA", 115, secondBytes, sizeof secondBytes},
    {"OTHER", 112, secondBytes, 2},
};

class ResourceLookup : public ::testing::Test {
protected:
    void SetUp() override {
        table.data = dataEntries;
        table.dataCount = std::size(dataEntries);
        portable::installResourceTable(&table);
    }
    // The table is a member of the fixture and is installed by address, so it must be removed
    // before the fixture is destroyed.
    void TearDown() override { portable::installResourceTable(nullptr); }
    portable::ResourceTable table{};
};

TEST_F(ResourceLookup, FindsDataByIntegerIdAndExactTypeName) {
    struct Case {
        int id;
        const char* type;
        const unsigned char* data;
        DWORD size;
    };
    const Case cases[] = {
        {112, "JPGDATA", firstBytes, 3},
        {115, "JPGDATA", secondBytes, 5},
        {112, "OTHER", secondBytes, 2},
    };
    for (const auto& c : cases) {
        HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(c.id), c.type);
        ASSERT_NE(found, nullptr) << c.id << " " << c.type;
        HGLOBAL loaded = LoadResource(nullptr, found);
        // Pointers are compared, not contents: the caller must get the table's own bytes, not a
        // copy.
        EXPECT_EQ(LockResource(loaded), c.data);
        EXPECT_EQ(SizeofResource(nullptr, found), c.size);
    }
}

TEST_F(ResourceLookup, MissesWhatTheTableDoesNotHold) {
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(113), "JPGDATA"), nullptr);
    // Both 115 and "OTHER" occur in the table, but not in the same entry.
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(115), "OTHER"), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(112), "jpgdata"), nullptr);  // type names are exact
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(112), "JPGDATA2"), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(112), MAKEINTRESOURCEA(10)), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(112), nullptr), nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "JPG", "JPGDATA"), nullptr);
    // 99999 is above 65535, the largest integer id, so the text form must not be cut down to 16
    // bits and matched.
    EXPECT_EQ(FindResourceA(nullptr, "#99999", "JPGDATA"), nullptr);
    // Another module's resources are not the program's.
    EXPECT_EQ(FindResourceA(reinterpret_cast<HMODULE>(0x1000), MAKEINTRESOURCEA(112), "JPGDATA"), nullptr);
}

TEST_F(ResourceLookup, FindsADecimalTextId) {
    // A # followed by decimal digits is the text spelling of an integer id, so both calls must
    // give the same handle.
    EXPECT_EQ(FindResourceA(nullptr, "#115", "JPGDATA"), FindResourceA(nullptr, MAKEINTRESOURCEA(115), "JPGDATA"));
}

TEST_F(ResourceLookup, NullHandlesGiveNothing) {
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(ResourceLookupEmpty, AnEmptyTableHoldsNothing) {
    // This test has no fixture, so it sets the empty state itself rather than count on what ran
    // before it.
    portable::installResourceTable(nullptr);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(112), "JPGDATA"), nullptr);
}

}  // namespace
