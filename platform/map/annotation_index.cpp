#include "platform/map/annotation_index.h"

#include <algorithm>
#include <cmath>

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

// The column or row holding `value`, the edge ones holding everything beyond the world.
size_t cellStep(double value) {
    const double step = std::clamp(std::floor(value / kCellSize), 0.0,
                                   static_cast<double>(AnnotationIndex::kCellsPerSide - 1));
    return static_cast<size_t>(step);
}

bool hasNaN(MapPoint point) {
    return std::isnan(point.x) || std::isnan(point.y);
}

}  // namespace

AnnotationIndex::AnnotationIndex() = default;
AnnotationIndex::~AnnotationIndex() = default;

size_t AnnotationIndex::cellOf(MapPoint point) {
    if (hasNaN(point)) return kNoCell;
    return cellStep(point.y) * kCellsPerSide + cellStep(point.x);
}

bool AnnotationIndex::insert(std::shared_ptr<Annotation> annotation, MapPoint point) {
    if (!annotation) return false;
    const Annotation* key = annotation.get();
    auto [position, inserted] = entries_.try_emplace(key);
    if (!inserted) return false;
    Entry& entry = position->second;
    entry.annotation = std::move(annotation);
    entry.point = point;
    entry.rank = ordered_.size();
    ordered_.push_back(&entry);
    place(entry);
    return true;
}

std::optional<AnnotationIndex::Held> AnnotationIndex::find(const Annotation* annotation) const {
    const auto found = entries_.find(annotation);
    if (found == entries_.end()) return std::nullopt;
    return Held{found->second.annotation, found->second.point};
}

bool AnnotationIndex::remove(const Annotation* annotation) {
    const auto found = entries_.find(annotation);
    if (found == entries_.end()) return false;
    unplace(found->second);
    ordered_[found->second.rank] = nullptr;
    entries_.erase(found);
    if (ordered_.size() > 2 * entries_.size() + kGapsBeforeCompacting) compact();
    return true;
}

void AnnotationIndex::move(const Annotation* annotation, MapPoint point) {
    const auto found = entries_.find(annotation);
    if (found == entries_.end()) return;
    Entry& entry = found->second;
    entry.point = point;
    if (entry.cell != kNoCell && entry.cell == cellOf(point)) {
        cells_[entry.cell][entry.slot].point = point;
        return;
    }
    unplace(entry);
    place(entry);
}

void AnnotationIndex::place(Entry& entry) {
    entry.cell = cellOf(entry.point);
    if (entry.cell == kNoCell) return;
    if (cells_.empty()) cells_.resize(kCellsPerSide * kCellsPerSide);
    auto& cell = cells_[entry.cell];
    entry.slot = cell.size();
    cell.push_back({entry.point, entry.rank, &entry});
}

void AnnotationIndex::unplace(Entry& entry) {
    if (entry.cell == kNoCell) return;
    // The cell's last entry takes this one's slot.
    auto& cell = cells_[entry.cell];
    cell[entry.slot] = cell.back();
    cell[entry.slot].entry->slot = entry.slot;
    cell.pop_back();
    entry.cell = kNoCell;
}

void AnnotationIndex::compact() {
    size_t rank = 0;
    for (Entry* entry : ordered_) {
        if (!entry) continue;
        entry->rank = rank;
        if (entry->cell != kNoCell) cells_[entry->cell][entry->slot].rank = rank;
        ordered_[rank++] = entry;
    }
    ordered_.resize(rank);
}

template <typename Visit>
void AnnotationIndex::forEachCellIn(const MapRect& rect, Visit visit) const {
    const size_t west = cellStep(rect.minX()), east = cellStep(rect.maxX());
    const size_t north = cellStep(rect.minY()), south = cellStep(rect.maxY());
    for (size_t row = north; row <= south; ++row) {
        for (size_t column = west; column <= east; ++column)
            visit(cells_[row * kCellsPerSide + column]);
    }
}

std::vector<std::shared_ptr<Annotation>> AnnotationIndex::annotationsInRect(
    const MapRect& rect) const {
    std::vector<std::shared_ptr<Annotation>> result;
    const bool empty = !(rect.size.width > 0.0) || !(rect.size.height > 0.0);
    if (cells_.empty() || rect.isNull() || empty || hasNaN(rect.origin)) return result;

    size_t candidates = 0;
    forEachCellIn(rect, [&](const std::vector<Slot>& cell) { candidates += cell.size(); });
    if (candidates * kListShare > entries_.size()) {
        for (const Entry* entry : ordered_) {
            if (entry && rect.contains(entry->point)) result.push_back(entry->annotation);
        }
        return result;
    }

    std::vector<Slot> found;
    forEachCellIn(rect, [&](const std::vector<Slot>& cell) {
        for (const Slot& slot : cell) {
            if (rect.contains(slot.point)) found.push_back(slot);
        }
    });
    std::sort(found.begin(), found.end(),
              [](const Slot& a, const Slot& b) { return a.rank < b.rank; });
    result.reserve(found.size());
    for (const Slot& slot : found)
        result.push_back(slot.entry->annotation);
    return result;
}

}  // namespace platform
