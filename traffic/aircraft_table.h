#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QUILPlane;

// The aircraft table: one record per aircraft address. The entries lie side by side in one
// vector with a flat open-addressed index over them, because every reply looks up each of
// its tens of thousands of addresses and every full reply walks the whole table. Not
// thread-safe: the live-data manager's serial queue owns it.
class AircraftTable {
public:
    struct Entry {
        std::string address;
        std::shared_ptr<QUILPlane> plane;
        uint64_t listedBy;  // the latest parse whose reply listed the address
        size_t hash;
    };

    Entry* find(std::string_view address);
    const Entry* find(std::string_view address) const;
    // `address` must not be in the table.
    void insert(std::string address, std::shared_ptr<QUILPlane> plane, uint64_t listedBy);
    // Removes every entry for which `remove(entry)` holds, keeping the others in order.
    template <typename Predicate>
    void eraseIf(Predicate remove);

    size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    static size_t hashOf(std::string_view address);
    // The entry's position, or entries_.size() when the address is not in the table.
    size_t positionOf(std::string_view address) const;
    void index(uint32_t entry);
    void rebuildIndex();

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // entry position + 1; 0 marks a free slot
};

template <typename Predicate>
void AircraftTable::eraseIf(Predicate remove) {
    const size_t before = entries_.size();
    std::erase_if(entries_, remove);
    if (entries_.size() != before) rebuildIndex();
}
