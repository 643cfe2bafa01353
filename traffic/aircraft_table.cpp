/*
 * Finds aircraft records by address through linear probing over slots that hold entry positions.
 * Inserting appends an entry and indexes it, or rebuilds the index when it would be over half
 * full. Erasing shifts positions, so it rebuilds too. Either can invalidate pointers returned by
 * find.
 */
#include "traffic/aircraft_table.h"

#include "platform/foundation/text_hash.h"
#include "traffic/QUILPlane.h"

namespace {

// A power of two, kept so by doubling, because the probes use size minus one as a mask.
constexpr size_t kMinimumSlots = 64;

}  // namespace

// Addresses come from the data server's replies: the hash is keyed for this process, so no
// reply can choose addresses that crowd one stretch of the index.
uint64_t AircraftTable::hashOf(std::string_view address) {
    return platform::textHash(address);
}

size_t AircraftTable::positionOf(std::string_view address, uint64_t hash) const {
    if (slots_.empty()) return entries_.size();
    const size_t mask = slots_.size() - 1;
    // Hash 130 in 64 slots starts at slot 2 and wraps after 63. Free slots are guaranteed, so the
    // loop ends.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t held = slots_[slot];
        if (held == 0) return entries_.size();
        const Entry& entry = entries_[held - 1];
        // Comparing hashes first avoids touching the record for most mismatches.
        if (entry.hash == hash && entry.plane->adsHex() == address) return held - 1;
    }
}

void AircraftTable::prefetch(uint64_t hash) const {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint32_t held = slots_[slot];
        if (held == 0) return;
        const Entry& entry = entries_[held - 1];
        // The hash alone is enough here: a wrong match merely fetches memory that is not needed.
        if (entry.hash == hash) {
            entry.plane->prefetchForUpdate();
            return;
        }
    }
}

AircraftTable::Entry* AircraftTable::find(std::string_view address, uint64_t hash) {
    const size_t position = positionOf(address, hash);
    return position < entries_.size() ? &entries_[position] : nullptr;
}

const AircraftTable::Entry* AircraftTable::find(std::string_view address, uint64_t hash) const {
    const size_t position = positionOf(address, hash);
    return position < entries_.size() ? &entries_[position] : nullptr;
}

void AircraftTable::insert(std::shared_ptr<QUILPlane> plane, uint64_t hash, uint64_t listedBy) {
    entries_.push_back({std::move(plane), hash, listedBy});
    // At most half full, so probes stay short.
    if (entries_.size() * 2 > slots_.size()) {
        rebuildIndex();
    } else {
        index(static_cast<uint32_t>(entries_.size() - 1));
    }
}

void AircraftTable::index(uint32_t entry) {
    const size_t mask = slots_.size() - 1;
    size_t slot = entries_[entry].hash & mask;
    while (slots_[slot] != 0)
        slot = (slot + 1) & mask;
    slots_[slot] = entry + 1;
}

void AircraftTable::rebuildIndex() {
    // Starting from the minimum lets the index shrink after removals. Stored hashes are reused, so
    // no address is hashed again.
    size_t slots = kMinimumSlots;
    while (slots < entries_.size() * 2)
        slots *= 2;
    slots_.assign(slots, 0);
    for (uint32_t i = 0; i < entries_.size(); ++i)
        index(i);
}
