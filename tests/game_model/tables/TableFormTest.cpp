/*
 * Pins the key rules that the tables rely on and the container that stores their rows. JoinKey
 * builds a row's full key from parts, KeyPrefix builds the prefix for a group, and KeyIsUnder
 * decides whether a key belongs to that group. OrderedTable is then checked with a tiny row type:
 * it keeps insertion order, finds rows by exact key, lists groups by the same prefix rule and
 * refuses duplicate keys.
 */
#include "game_model/tables/TableForm.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace game_model {
namespace {

TEST(TableKeyTest, JoinsTextAndIntegerPartsWithColons) {
    EXPECT_EQ(JoinKey("1001"), "1001");
    EXPECT_EQ(JoinKey(1001), "1001");
    EXPECT_EQ(JoinKey("1001", 3), "1001:3");
    EXPECT_EQ(JoinKey(std::string("Hat"), std::string_view("1001")), "Hat:1001");
    // Covers a sign and a value beyond 32 bits, which a narrower conversion would cut off.
    EXPECT_EQ(JoinKey(-7, std::int64_t{12345678901}), "-7:12345678901");
    EXPECT_EQ(JoinKey(std::uint16_t{65535}), "65535");
}

TEST(TableKeyTest, PrefixEndsEveryPartWithAColon) {
    // With no parts the prefix is empty, and an empty prefix matches every key, so asking without
    // parts lists the whole table.
    EXPECT_EQ(KeyPrefix(), "");
    EXPECT_EQ(KeyPrefix("Hat"), "Hat:");
    EXPECT_EQ(KeyPrefix("1001", 3), "1001:3:");
}

TEST(TableKeyTest, PrefixMatchesWholeKeyPartsOnly) {
    struct Case {
        const char* key;
        const char* prefix;
        bool under;
    };
    // A key counts as if it ended in a colon too. That puts "1001:2" under "1001:2:" and "1001"
    // under "1001:", while "1001:20" stays out because a 0 stands where the colon should be.
    const Case cases[] = {
        {"1001:1", "", true},          {"1001:1", "1001:", true},  {"1001", "1001:", true},
        {"10011:1", "1001:", false},   {"1001:1", "100:", false},  {"1001:2", "1001:2:", true},
        {"1001:20", "1001:2:", false}, {"1001", "1001:1:", false}, {"Hat:1001", "Hat:", true},
        {"Hat", "Hat:1001:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " under " + c.prefix);
        EXPECT_EQ(KeyIsUnder(c.key, c.prefix), c.under);
    }
}

// The least a table row needs here is its key; value records the position at which the row was
// added.
struct Row {
    std::string key;
    int value = 0;
};

class OrderedTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys out of alphabetical order, so insertion order and index order differ.
        for (const char* key : {"b:2", "a", "b:1", "c", "a:1"}) {
            // The size is read before the row goes in, so the values run from 0 for "b:2" to 4 for
            // "a:1".
            table.Add({.key = key, .value = static_cast<int>(table.size())});
        }
    }

    static std::vector<std::string> Keys(const std::vector<const Row*>& rows) {
        std::vector<std::string> keys;
        for (const Row* row : rows) keys.push_back(row->key);
        return keys;
    }

    OrderedTable<Row> table;
};

TEST_F(OrderedTableTest, IteratesInInsertionOrder) {
    std::vector<std::string> keys;
    for (const Row& row : table) keys.push_back(row.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b:2", "a", "b:1", "c", "a:1"}));
    EXPECT_EQ(table.front().key, "b:2");
    EXPECT_EQ(table.back().key, "a:1");
}

TEST_F(OrderedTableTest, FindsEveryRowAsTheStoredObject) {
    for (const Row& row : table) {
        SCOPED_TRACE(row.key);
        // The result must be the stored row itself, not an equal copy.
        EXPECT_EQ(table.Find(row.key), &row);
    }
    // "b" only begins the keys "b:2" and "b:1"; an exact lookup does not accept a prefix.
    EXPECT_EQ(table.Find("b"), nullptr);
    EXPECT_EQ(table.Find("A"), nullptr);  // keys are case-sensitive
    EXPECT_EQ(table.Find(""), nullptr);
    EXPECT_FALSE(table.Contains("d"));
}

TEST_F(OrderedTableTest, ListsRowsUnderAPrefixInInsertionOrder) {
    EXPECT_EQ(Keys(table.Under("b:")), (std::vector<std::string>{"b:2", "b:1"}));
    // The row "a" belongs to its own group, and "c", added between the two, is left out.
    EXPECT_EQ(Keys(table.Under("a:")), (std::vector<std::string>{"a", "a:1"}));
    EXPECT_EQ(table.Under("").size(), table.size());
    EXPECT_TRUE(table.Under("d:").empty());
}

TEST_F(OrderedTableTest, RefusesASecondRowUnderOneKey) {
    // The refused row must leave no trace: the size stays 5 and "b:1" keeps its value 2 instead of
    // 99.
    EXPECT_THROW(table.Add({.key = "b:1", .value = 99}), std::logic_error);
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.Find("b:1")->value, 2);
}

}  // namespace
}  // namespace game_model
