#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
//
// An index may be built on any thread, all at once, and then handed to the map that holds it;
// from then on it belongs to that map's thread.
class AnnotationIndex {
public:
    static constexpr size_t kCellsPerSide = 256;

    struct Placed {
        std::shared_ptr<Annotation> annotation;
        MapPoint point;
    };

    AnnotationIndex();
    // Every annotation of `placed` at its point, as inserting them one after the other would
    // leave them (a repeated one keeps its first place and point, a null one is left out), in
    // one pass: for indexes of many thousands, built away from the map that takes them.
    explicit AnnotationIndex(std::vector<Placed> placed);
    ~AnnotationIndex();
    AnnotationIndex(AnnotationIndex&&) noexcept;
    AnnotationIndex& operator=(AnnotationIndex&&) noexcept;
    AnnotationIndex(const AnnotationIndex&) = delete;
    AnnotationIndex& operator=(const AnnotationIndex&) = delete;

    size_t size() const { return live_; }
    bool contains(const Annotation* annotation) const { return entryOf(annotation) != kNone; }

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
    // The same, as plain pointers that stay good while the annotations stay in the index: for a
    // caller that looks at many and keeps few.
    std::vector<Annotation*> pointersInRect(const MapRect& rect) const;
    // How many annotations annotationsInRect would answer, without listing them.
    size_t countInRect(const MapRect& rect) const;
    // Hands the annotations in `rect` to `visit` one by one, in insertion order, until it answers
    // false: for a caller that looks at the first few that qualify. `visit` must leave the index
    // as it is.
    void visitInRect(const MapRect& rect, const std::function<bool(Annotation&)>& visit) const;

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kNoCell = UINT32_MAX;

    // In insertion order; the annotation is null where one was removed.
    struct Entry {
        std::shared_ptr<Annotation> annotation;
        MapPoint point;
        uint32_t cell = kNoCell;  // kNoCell for a point in no cell
        uint32_t slot = 0;        // where the entry stands in its cell's list
    };
    // A cell's list holds what a query compares and sorts by, so that a query reads the lists
    // alone until it answers.
    struct Slot {
        MapPoint point;
        uint32_t entry;  // its place in entries_, which is also its insertion rank
    };
    using Cells = std::vector<std::vector<Slot>>;
    // The range of cells a rect overlaps, and of those it holds whole.
    struct CellRange {
        size_t west, east, north, south;
        size_t coveredWest, coveredEast, coveredNorth, coveredSouth;  // empty when west > east
        size_t cells() const { return (east - west + 1) * (south - north + 1); }
        bool covers(size_t row, size_t column) const {
            return row >= coveredNorth && row <= coveredSouth && column >= coveredWest &&
                   column <= coveredEast;
        }
    };
    static CellRange cellsOf(const MapRect& rect);
    // Whether a query over `cells` does better to read the entries in order than the cells.
    bool readsEntries(const CellRange& cells) const;

    static uint32_t cellOf(MapPoint point);
    uint32_t entryOf(const Annotation* annotation) const;
    void place(uint32_t entry);
    void unplace(uint32_t entry);
    // The lookup from annotation to entry: open addressing, at most half full.
    size_t homeOf(const Annotation* annotation) const;
    void rebuildLookup();
    void forget(const Annotation* annotation);
    // Closes up the gaps removals left in entries_, keeping the order.
    void compact();
    // The entries whose points lie in `rect`, in insertion order.
    std::vector<uint32_t> entriesInRect(const MapRect& rect) const;
    template <typename Visit>
    void forEachCellIn(const CellRange& cells, Visit visit) const;

    std::vector<Entry> entries_;
    size_t live_ = 0;
    std::vector<uint32_t> lookup_;  // entry + 1; 0 marks a free slot
    Cells cells_;                   // row by row, north to south; made on first use
    // How many each cell holds, side by side, so that counting over cells wholly inside a rect
    // reads a few bytes a cell.
    std::vector<uint32_t> cellCounts_;
};

}  // namespace platform
