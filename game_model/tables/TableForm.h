#pragma once
// The one form every data table shares: rows kept in the order the table adds them, found by
// their text key, and listed by a prefix of whole key parts. Composite keys join their parts
// with ":" ("1001:3", "Hat:1001", "Common:button").
#include <algorithm>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace game_model {

// A key part is a text, or an integer that stands for its plain decimal text.
template <class T>
concept TableKeyPart = std::convertible_to<const T&, std::string_view> ||
    (std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>);

template <TableKeyPart T>
void AppendKeyPart(std::string& out, const T& part) {
    if constexpr (std::integral<T>) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, part).ptr;
        out.append(buf, end);
    } else {
        out.append(std::string_view(part));
    }
}

// "1001", 3 -> "1001:3".
template <TableKeyPart First, TableKeyPart... Rest>
std::string JoinKey(const First& first, const Rest&... rest) {
    std::string key;
    AppendKeyPart(key, first);
    ((key += ':', AppendKeyPart(key, rest)), ...);
    return key;
}

// Every part followed by ":" ("Hat" -> "Hat:"); no parts give the empty prefix.
template <TableKeyPart... Parts>
std::string KeyPrefix(const Parts&... parts) {
    std::string prefix;
    ((AppendKeyPart(prefix, parts), prefix += ':'), ...);
    return prefix;
}

// True when key + ":" begins with the prefix, so a prefix matches whole key parts only:
// "1001:" covers "1001" and "1001:7" but "100:" covers neither.
inline bool KeyIsUnder(std::string_view key, std::string_view prefix) {
    if (prefix.size() <= key.size()) return key.starts_with(prefix);
    return prefix.size() == key.size() + 1 && prefix.back() == ':' && prefix.starts_with(key);
}

// Rows in insertion order with a sorted index over their keys. Rows are added only while the
// table is built; after that their addresses never change, so callers may keep row pointers.
template <class Row>
class OrderedTable {
public:
    using const_iterator = typename std::vector<Row>::const_iterator;

    constexpr OrderedTable() = default;

    // A second row under one key is a fault in the table's own code.
    void Add(Row row) {
        const auto at = LowerBound(row.key);
        if (at != mIndex.end() && mRows[*at].key == row.key) {
            throw std::logic_error("duplicate table key: " + row.key);
        }
        mIndex.insert(at, static_cast<std::uint32_t>(mRows.size()));
        mRows.push_back(std::move(row));
    }

    const Row* Find(std::string_view key) const {
        const auto at = LowerBound(key);
        if (at == mIndex.end() || mRows[*at].key != key) return nullptr;
        return &mRows[*at];
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    std::vector<const Row*> Under(std::string_view prefix) const {
        std::vector<const Row*> rows;
        for (const Row& row : mRows) {
            if (KeyIsUnder(row.key, prefix)) rows.push_back(&row);
        }
        return rows;
    }

    const_iterator begin() const { return mRows.begin(); }
    const_iterator end() const { return mRows.end(); }
    std::size_t size() const { return mRows.size(); }
    bool empty() const { return mRows.empty(); }
    const Row& front() const { return mRows.front(); }
    const Row& back() const { return mRows.back(); }

private:
    std::vector<std::uint32_t>::const_iterator LowerBound(std::string_view key) const {
        return std::lower_bound(
            mIndex.begin(), mIndex.end(), key,
            [this](std::uint32_t i, std::string_view k) { return mRows[i].key < k; });
    }

    std::vector<Row> mRows;
    std::vector<std::uint32_t> mIndex;  // positions in mRows, sorted by key
};

}  // namespace game_model
