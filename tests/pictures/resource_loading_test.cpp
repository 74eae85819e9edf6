// findResourceData and loadScrambledResource over an installed resource table.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "pictures/resource_loading.h"
#include "platform/portable/resources/resource_table.h"

namespace {

const unsigned char payload[] = {0x11, 0x22, 0x33, 0x44, 0x55};
// The size comes from the array itself, 5 bytes, so the entry stays right if the payload changes.
const portable::DataResource entries[] = {{"JPGDATA", 115, payload, sizeof payload}};

class ResourceLoading : public ::testing::Test {
protected:
    void SetUp() override {
        table.data = entries;
        table.dataCount = 1;
        portable::installResourceTable(&table);
    }
    // The installed table is a member of the fixture, so it is uninstalled before the fixture is
    // destroyed; otherwise the installed pointer would dangle.
    void TearDown() override { portable::installResourceTable(nullptr); }
    portable::ResourceTable table{};
};

TEST_F(ResourceLoading, FindResourceDataHandsBackTheModulesBytes) {
    const std::uint8_t* data = nullptr;
    std::int32_t size = 0;
    ASSERT_TRUE(findResourceData(115, "JPGDATA", data, size));
    // Comparing addresses, not contents, shows that the lookup makes no copy; the caller must not
    // free or write to these bytes.
    EXPECT_EQ(data, payload);
    EXPECT_EQ(size, 5);
}

TEST_F(ResourceLoading, FindResourceDataForAMissingResourceGivesNullAndZero) {
    struct Case {
        std::int32_t id;
        const char* type;
    };
    // The first case misses on the id alone and the second on the type alone, so both must match.
    // The nonzero starting values prove that a miss overwrites both outputs.
    for (const Case c : {Case{112, "JPGDATA"}, Case{115, "RCDATA"}}) {
        const std::uint8_t sentinel = 0;
        const std::uint8_t* data = &sentinel;
        std::int32_t size = 77;
        EXPECT_FALSE(findResourceData(c.id, c.type, data, size));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST_F(ResourceLoading, LoadScrambledResourceCopiesIntoAnOwnedBuffer) {
    std::uint8_t* buffer = nullptr;
    std::int32_t size = 0;
    ASSERT_TRUE(loadScrambledResource(115, "JPGDATA", buffer, size));
    // The caller owns the new buffer and must release it with delete[], which this array form of
    // unique_ptr does.
    const std::unique_ptr<std::uint8_t[]> owned(buffer);
    ASSERT_EQ(size, 5);
    EXPECT_NE(buffer, payload);
    EXPECT_TRUE(std::equal(payload, payload + 5, buffer));
    buffer[0] = 0;  // writable, and the module's bytes stay as they were
    EXPECT_EQ(payload[0], 0x11);
}

// Unlike findResourceData, a miss here leaves the pointer as it was and resets only the size, so
// callers must go by the return value.
TEST_F(ResourceLoading, LoadScrambledResourceLeavesTheBufferWhenMissing) {
    std::uint8_t sentinel = 0;
    std::uint8_t* buffer = &sentinel;
    std::int32_t size = 9;
    EXPECT_FALSE(loadScrambledResource(112, "JPGDATA", buffer, size));
    EXPECT_EQ(buffer, &sentinel);
    EXPECT_EQ(size, 0);
}

}  // namespace
