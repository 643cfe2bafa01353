#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/map/geometry.h"

namespace platform {

class Annotation;

// A map's annotations by where they stand, so that the ones inside a map rect are found without
// looking at the others. Each annotation is held once, told apart by identity, at the map point
// its holder gives; answers come in the order the annotations were inserted.
//
// The world is cut into a fixed grid of kCellsPerSide x kCellsPerSide cells (about 1.4 degrees
// of longitude across) and a query looks only at the cells its rect overlaps. A point off the
// world (a longitude past the 180th meridian) is kept in the nearest edge cell, where a query
// reaching off the world finds it; a point with a NaN in it lies in no rect and in no cell.
// Beside the grid the annotations are listed in insertion order: a query whose cells hold a
// large share of them reads the list instead of sorting what the cells hold.
// Main thread only, like the map views that hold it.
class AnnotationIndex {
public:
    static constexpr size_t kCellsPerSide = 256;

    AnnotationIndex();
    ~AnnotationIndex();
    AnnotationIndex(const AnnotationIndex&) = delete;
    AnnotationIndex& operator=(const AnnotationIndex&) = delete;

    size_t size() const { return entries_.size(); }
    bool contains(const Annotation* annotation) const { return entries_.contains(annotation); }

    // False, and nothing changes, when the annotation is held already (or is null).
    bool insert(std::shared_ptr<Annotation> annotation, MapPoint point);
    // False when the annotation is not held.
    bool remove(const Annotation* annotation);
    // Moves a held annotation; one that is not held stays out.
    void move(const Annotation* annotation, MapPoint point);
    // A held annotation and the point it is kept at; nullopt for one not held.
    struct Held {
        std::shared_ptr<Annotation> annotation;
        MapPoint point;
    };
    std::optional<Held> find(const Annotation* annotation) const;

    // The annotations whose points lie in `rect` (west and north edges in, east and south edges
    // out, as MapRect::contains has it), in insertion order.
    std::vector<std::shared_ptr<Annotation>> annotationsInRect(const MapRect& rect) const;

private:
    static constexpr size_t kNoCell = static_cast<size_t>(-1);

    struct Entry {
        std::shared_ptr<Annotation> annotation;
        MapPoint point;
        size_t rank = 0;        // where the entry stands in ordered_
        size_t cell = kNoCell;  // kNoCell for a point in no cell
        size_t slot = 0;        // where the entry stands in its cell's list
    };
    // A cell's list holds what a query compares and sorts by, so that a query reads the lists
    // alone until it answers.
    struct Slot {
        MapPoint point;
        size_t rank = 0;
        Entry* entry = nullptr;
    };

    static size_t cellOf(MapPoint point);
    void place(Entry& entry);
    void unplace(Entry& entry);
    // Closes up the gaps removals left in ordered_, keeping the order.
    void compact();

    using Cells = std::vector<std::vector<Slot>>;
    template <typename Visit>
    void forEachCellIn(const MapRect& rect, Visit visit) const;

    // Node-based, so pointers to entries stay good as entries come and go.
    std::unordered_map<const Annotation*, Entry> entries_;
    std::vector<Entry*> ordered_;  // insertion order; null where an entry was removed
    Cells cells_;                  // row by row, north to south; made on first use
};

}  // namespace platform
