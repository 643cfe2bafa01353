#include "platform/map/annotation_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>

#include "platform/map/annotation.h"

namespace platform {
namespace {

constexpr double kCellSize = kMapWorldSize / static_cast<double>(AnnotationIndex::kCellsPerSide);

// A query whose cells hold more than this share of all the annotations reads the ordered list:
// sorting k candidates costs more than reading n entries in order once k log k passes a few n.
constexpr size_t kListShare = 4;

// Removals leave this many gaps in the ordered list, beyond its live entries, before it is
// closed up.
constexpr size_t kGapsBeforeCompacting = 1024;

constexpr size_t kSmallestLookup = 16;

// The last column and row of the cells that hold no more than their square.
constexpr double kLastInterior = AnnotationIndex::kCellsPerSide - 2;

// A query over more cells than this many times the entries reads the entries instead.
constexpr size_t kCellsPerEntryRead = 4;

// The column or row holding `value`, the edge ones holding everything beyond the world.
size_t cellStep(double value) {
    const double step = std::clamp(std::floor(value / kCellSize), 0.0,
                                   static_cast<double>(AnnotationIndex::kCellsPerSide - 1));
    return static_cast<size_t>(step);
}

bool hasNaN(MapPoint point) {
    return std::isnan(point.x) || std::isnan(point.y);
}

bool findsNothing(const MapRect& rect) {
    const bool empty = !(rect.size.width > 0.0) || !(rect.size.height > 0.0);
    return rect.isNull() || empty || hasNaN(rect.origin);
}

}  // namespace

AnnotationIndex::AnnotationIndex() = default;
AnnotationIndex::~AnnotationIndex() = default;
AnnotationIndex::AnnotationIndex(AnnotationIndex&&) noexcept = default;
AnnotationIndex& AnnotationIndex::operator=(AnnotationIndex&&) noexcept = default;

AnnotationIndex::AnnotationIndex(std::vector<Placed> placed) {
    entries_.reserve(placed.size());
    lookup_.assign(std::max(kSmallestLookup, std::bit_ceil(placed.size() * 2)), 0);
    for (Placed& one : placed) {
        if (!one.annotation || contains(one.annotation.get())) continue;
        const auto entry = static_cast<uint32_t>(entries_.size());
        entries_.push_back({std::move(one.annotation), one.point});
        size_t slot = homeOf(entries_.back().annotation.get());
        while (lookup_[slot] != 0)
            slot = (slot + 1) & (lookup_.size() - 1);
        lookup_[slot] = entry + 1;
        entries_.back().cell = cellOf(one.point);
    }
    live_ = entries_.size();
    // The cells' lists are sized before they are filled, so each is allocated once.
    cellCounts_.assign(kCellsPerSide * kCellsPerSide, 0);
    for (const Entry& entry : entries_) {
        if (entry.cell != kNoCell) ++cellCounts_[entry.cell];
    }
    cells_.resize(kCellsPerSide * kCellsPerSide);
    for (size_t cell = 0; cell < cells_.size(); ++cell)
        cells_[cell].reserve(cellCounts_[cell]);
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.cell == kNoCell) continue;
        auto& list = cells_[entry.cell];
        entry.slot = static_cast<uint32_t>(list.size());
        list.push_back({entry.point, i});
    }
}

uint32_t AnnotationIndex::cellOf(MapPoint point) {
    if (hasNaN(point)) return kNoCell;
    return static_cast<uint32_t>(cellStep(point.y) * kCellsPerSide + cellStep(point.x));
}

size_t AnnotationIndex::homeOf(const Annotation* annotation) const {
    // Fibonacci hashing: the high bits of the product mix every bit of the address.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(annotation));
    const int shift = 64 - std::countr_zero(lookup_.size());
    return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift);
}

uint32_t AnnotationIndex::entryOf(const Annotation* annotation) const {
    if (!annotation || lookup_.empty()) return kNone;
    const size_t mask = lookup_.size() - 1;
    for (size_t slot = homeOf(annotation);; slot = (slot + 1) & mask) {
        const uint32_t held = lookup_[slot];
        if (held == 0) return kNone;
        if (entries_[held - 1].annotation.get() == annotation) return held - 1;
    }
}

void AnnotationIndex::rebuildLookup() {
    lookup_.assign(std::max(kSmallestLookup, std::bit_ceil(live_ * 2 + 2)), 0);
    const size_t mask = lookup_.size() - 1;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].annotation) continue;
        size_t slot = homeOf(entries_[i].annotation.get());
        while (lookup_[slot] != 0)
            slot = (slot + 1) & mask;
        lookup_[slot] = i + 1;
    }
}

void AnnotationIndex::forget(const Annotation* annotation) {
    // Linear probing without tombstones: the entries after the freed slot that belong before it
    // move up, so that every probe still finds its entry before a free slot.
    const size_t mask = lookup_.size() - 1;
    size_t hole = homeOf(annotation);
    while (entries_[lookup_[hole] - 1].annotation.get() != annotation)
        hole = (hole + 1) & mask;
    for (size_t next = (hole + 1) & mask; lookup_[next] != 0; next = (next + 1) & mask) {
        const size_t home = homeOf(entries_[lookup_[next] - 1].annotation.get());
        // Whether `home` lies cyclically in (hole, next]: then the entry stays where it is.
        const bool staysPut =
            hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (staysPut) continue;
        lookup_[hole] = lookup_[next];
        hole = next;
    }
    lookup_[hole] = 0;
}

bool AnnotationIndex::insert(std::shared_ptr<Annotation> annotation, MapPoint point) {
    if (!annotation || contains(annotation.get())) return false;
    const auto entry = static_cast<uint32_t>(entries_.size());
    entries_.push_back({std::move(annotation), point});
    ++live_;
    if ((live_ + 1) * 2 > lookup_.size()) {
        rebuildLookup();
    } else {
        size_t slot = homeOf(entries_.back().annotation.get());
        while (lookup_[slot] != 0)
            slot = (slot + 1) & (lookup_.size() - 1);
        lookup_[slot] = entry + 1;
    }
    place(entry);
    return true;
}

std::optional<AnnotationIndex::Held> AnnotationIndex::find(const Annotation* annotation) const {
    const uint32_t entry = entryOf(annotation);
    if (entry == kNone) return std::nullopt;
    return Held{entries_[entry].annotation, entries_[entry].point};
}

bool AnnotationIndex::remove(const Annotation* annotation) {
    const uint32_t entry = entryOf(annotation);
    if (entry == kNone) return false;
    unplace(entry);
    forget(annotation);
    // The annotation is let go last: the index may hold the only reference to it.
    const std::shared_ptr<Annotation> removed = std::move(entries_[entry].annotation);
    --live_;
    if (entries_.size() > 2 * live_ + kGapsBeforeCompacting) compact();
    return true;
}

void AnnotationIndex::move(const Annotation* annotation, MapPoint point) {
    const uint32_t entry = entryOf(annotation);
    if (entry == kNone) return;
    Entry& held = entries_[entry];
    held.point = point;
    if (held.cell != kNoCell && held.cell == cellOf(point)) {
        cells_[held.cell][held.slot].point = point;
        return;
    }
    unplace(entry);
    place(entry);
}

void AnnotationIndex::place(uint32_t entry) {
    Entry& held = entries_[entry];
    held.cell = cellOf(held.point);
    if (held.cell == kNoCell) return;
    if (cells_.empty()) {
        cells_.resize(kCellsPerSide * kCellsPerSide);
        cellCounts_.assign(kCellsPerSide * kCellsPerSide, 0);
    }
    auto& cell = cells_[held.cell];
    held.slot = static_cast<uint32_t>(cell.size());
    cell.push_back({held.point, entry});
    ++cellCounts_[held.cell];
}

void AnnotationIndex::unplace(uint32_t entry) {
    Entry& held = entries_[entry];
    if (held.cell == kNoCell) return;
    // The cell's last entry takes this one's slot.
    auto& cell = cells_[held.cell];
    cell[held.slot] = cell.back();
    entries_[cell[held.slot].entry].slot = held.slot;
    cell.pop_back();
    --cellCounts_[held.cell];
    held.cell = kNoCell;
}

void AnnotationIndex::compact() {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].annotation) continue;
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        const Entry& moved = entries_[kept];
        if (moved.cell != kNoCell) cells_[moved.cell][moved.slot].entry = kept;
        ++kept;
    }
    entries_.resize(kept);
    rebuildLookup();
}

AnnotationIndex::CellRange AnnotationIndex::cellsOf(const MapRect& rect) {
    CellRange range{cellStep(rect.minX()),
                    cellStep(rect.maxX()),
                    cellStep(rect.minY()),
                    cellStep(rect.maxY()),
                    1,
                    0,
                    1,
                    0};
    // Interior cells whose whole square lies in the rect; the edge cells also hold what lies
    // beyond the world, so no rect holds them whole. The cell size is a power of two, so these
    // divisions are exact.
    // Each bound is limited on its own side only: limiting the first past the last interior cell
    // would take in a cell that the rect starts inside.
    const auto first = [](double edge) { return std::max(std::ceil(edge / kCellSize), 1.0); };
    const auto last = [](double edge) {
        return std::min(std::floor(edge / kCellSize) - 1.0, kLastInterior);
    };
    const double coveredWest = first(rect.minX()), coveredEast = last(rect.maxX());
    const double coveredNorth = first(rect.minY()), coveredSouth = last(rect.maxY());
    if (coveredWest <= coveredEast && coveredNorth <= coveredSouth) {
        range.coveredWest = static_cast<size_t>(coveredWest);
        range.coveredEast = static_cast<size_t>(coveredEast);
        range.coveredNorth = static_cast<size_t>(coveredNorth);
        range.coveredSouth = static_cast<size_t>(coveredSouth);
    }
    return range;
}

bool AnnotationIndex::readsEntries(const CellRange& cells) const {
    return live_ * kCellsPerEntryRead < cells.cells();
}

template <typename Visit>
void AnnotationIndex::forEachCellIn(const CellRange& cells, Visit visit) const {
    for (size_t row = cells.north; row <= cells.south; ++row) {
        for (size_t column = cells.west; column <= cells.east; ++column) {
            if (!visit(cells_[row * kCellsPerSide + column], row, column)) return;
        }
    }
}

std::vector<uint32_t> AnnotationIndex::entriesInRect(const MapRect& rect) const {
    std::vector<uint32_t> found;
    if (cells_.empty() || findsNothing(rect)) return found;
    const CellRange cells = cellsOf(rect);

    size_t candidates = 0;
    if (!readsEntries(cells)) {
        for (size_t row = cells.north; row <= cells.south; ++row) {
            const auto* counts = cellCounts_.data() + row * kCellsPerSide;
            candidates += std::accumulate(counts + cells.west, counts + cells.east + 1, size_t{0});
        }
    }
    if (readsEntries(cells) || candidates * kListShare > live_) {
        for (uint32_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].annotation && rect.contains(entries_[i].point)) found.push_back(i);
        }
        return found;
    }
    forEachCellIn(cells, [&](const std::vector<Slot>& cell, size_t, size_t) {
        for (const Slot& slot : cell) {
            if (rect.contains(slot.point)) found.push_back(slot.entry);
        }
        return true;
    });
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::shared_ptr<Annotation>> AnnotationIndex::annotationsInRect(
    const MapRect& rect) const {
    const std::vector<uint32_t> found = entriesInRect(rect);
    std::vector<std::shared_ptr<Annotation>> result;
    result.reserve(found.size());
    for (const uint32_t entry : found)
        result.push_back(entries_[entry].annotation);
    return result;
}

std::vector<Annotation*> AnnotationIndex::pointersInRect(const MapRect& rect) const {
    const std::vector<uint32_t> found = entriesInRect(rect);
    std::vector<Annotation*> result;
    result.reserve(found.size());
    for (const uint32_t entry : found)
        result.push_back(entries_[entry].annotation.get());
    return result;
}

size_t AnnotationIndex::countInRect(const MapRect& rect) const {
    if (cells_.empty() || findsNothing(rect)) return 0;
    const CellRange cells = cellsOf(rect);
    size_t count = 0;
    if (readsEntries(cells)) {
        for (const Entry& entry : entries_)
            count += entry.annotation && rect.contains(entry.point);
        return count;
    }
    const auto countPoints = [&](size_t row, size_t column) {
        for (const Slot& slot : cells_[row * kCellsPerSide + column])
            count += rect.contains(slot.point);
    };
    for (size_t row = cells.north; row <= cells.south; ++row) {
        if (row < cells.coveredNorth || row > cells.coveredSouth) {
            for (size_t column = cells.west; column <= cells.east; ++column)
                countPoints(row, column);
            continue;
        }
        // The cells wholly inside the rect count whole, without a look at their points.
        for (size_t column = cells.west; column < cells.coveredWest; ++column)
            countPoints(row, column);
        const auto* counts = cellCounts_.data() + row * kCellsPerSide;
        count +=
            std::accumulate(counts + cells.coveredWest, counts + cells.coveredEast + 1, size_t{0});
        for (size_t column = cells.coveredEast + 1; column <= cells.east; ++column)
            countPoints(row, column);
    }
    return count;
}

void AnnotationIndex::visitInRect(const MapRect& rect,
                                  const std::function<bool(Annotation&)>& visit) const {
    if (cells_.empty() || findsNothing(rect)) return;
    const CellRange cells = cellsOf(rect);
    if (readsEntries(cells)) {
        for (const Entry& entry : entries_) {
            if (entry.annotation && rect.contains(entry.point) && !visit(*entry.annotation)) return;
        }
        return;
    }
    // The candidates leave a heap in insertion order, one at a time: a visit that stops early
    // orders only what it saw, not everything the cells hold.
    std::vector<uint32_t> candidates;
    forEachCellIn(cells, [&](const std::vector<Slot>& cell, size_t, size_t) {
        for (const Slot& slot : cell) {
            if (rect.contains(slot.point)) candidates.push_back(slot.entry);
        }
        return true;
    });
    std::ranges::make_heap(candidates, std::greater<>{});
    while (!candidates.empty()) {
        std::ranges::pop_heap(candidates, std::greater<>{});
        if (!visit(*entries_[candidates.back()].annotation)) return;
        candidates.pop_back();
    }
}

}  // namespace platform
