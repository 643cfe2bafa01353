#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QUILPlane;

// The aircraft table: one record per aircraft address. The entries lie side by side in one
// vector with a flat open-addressed index over them, because every reply looks up each of
// its tens of thousands of addresses and every full reply walks the whole table. Addresses are
// hashed with the process's keyed text hash (textHash), which a reply's rows carry already. Not
// thread-safe: the live-data manager's serial queue owns it.
class AircraftTable {
public:
    struct Entry {
        std::shared_ptr<QUILPlane> plane;  // its adsHex is the entry's address
        uint64_t hash;                     // textHash of the address
        uint64_t listedBy;                 // the latest parse whose reply listed the address
    };

    static uint64_t hashOf(std::string_view address);

    // `hash`: hashOf(address).
    Entry* find(std::string_view address, uint64_t hash);
    const Entry* find(std::string_view address, uint64_t hash) const;
    Entry* find(std::string_view address) { return find(address, hashOf(address)); }
    const Entry* find(std::string_view address) const { return find(address, hashOf(address)); }
    // Fetches ahead the entry for `hash` and the parts of its record that an update touches, so
    // that a pass over many addresses waits for memory once for a batch of them, not for each.
    void prefetch(uint64_t hash) const;
    // The record's address must not be in the table; `hash` is hashOf its address.
    void insert(std::shared_ptr<QUILPlane> plane, uint64_t hash, uint64_t listedBy);
    // Removes every entry for which `remove(entry)` holds, keeping the others in order.
    template <typename Predicate>
    void eraseIf(Predicate remove);

    size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    // The entry's position, or entries_.size() when the address is not in the table.
    size_t positionOf(std::string_view address, uint64_t hash) const;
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
