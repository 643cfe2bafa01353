#include "platform/map/annotation_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "tests/map/pin.h"

namespace platform {
namespace {

using Pins = std::vector<std::shared_ptr<Annotation>>;

constexpr double kW = kMapWorldSize;
constexpr double kCell = kW / AnnotationIndex::kCellsPerSide;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<Annotation> pin() {
    return std::make_shared<kxtest::Pin>();
}

// Which of the points a rect finds: the index holds one pin at each point.
TEST(AnnotationIndex, FindsThePointsInAHalfOpenRectWhereverTheyLie) {
    struct Case {
        const char* what;
        MapPoint point;
        MapRect rect;
        bool found;
    };
    const Case cases[] = {
        {"west edge", {100, 150}, {{100, 100}, {50, 100}}, true},
        {"north edge", {120, 100}, {{100, 100}, {50, 100}}, true},
        {"east edge", {150, 150}, {{100, 100}, {50, 100}}, false},
        {"south edge", {120, 200}, {{100, 100}, {50, 100}}, false},
        {"on a cell line, rect east of it", {kCell, kCell}, {{kCell, kCell}, {1, 1}}, true},
        {"on a cell line, rect west of it",
         {kCell, kCell},
         {{kCell - 1, kCell - 1}, {1, 1}},
         false},
        {"across cells", {3 * kCell + 1, 5}, {{kCell / 2, 0}, {3 * kCell, 10}}, true},
        {"east of the world", {kW + 5, kW / 2}, {{kW, 0}, {10, kW}}, true},
        {"west of the world", {-5, kW / 2}, {{-10, 0}, {10, kW}}, true},
        {"off the world, rect on it", {kW + 5, kW / 2}, MapRect::world(), false},
        {"NaN", {kNaN, 10}, {{-kW, -kW}, {3 * kW, 3 * kW}}, false},
        {"empty rect", {100, 100}, {{100, 100}, {0, 10}}, false},
        {"negative rect", {100, 100}, {{110, 110}, {-20, -20}}, false},
        {"null rect", {100, 100}, MapRect::null(), false},
    };
    for (const auto& c : cases) {
        AnnotationIndex index;
        const auto annotation = pin();
        ASSERT_TRUE(index.insert(annotation, c.point));
        EXPECT_EQ(index.annotationsInRect(c.rect), c.found ? Pins{annotation} : Pins{}) << c.what;
    }
}

// Counting and visiting answer what listing does. The counts of cells a rect holds whole are
// taken without a look at their points, so the rects start and end inside cells, at the world's
// last interior cells and off its edges, where the edge cells also hold what lies beyond.
TEST(AnnotationIndex, CountsAndVisitsWhatItWouldList) {
    AnnotationIndex index;
    const double last = AnnotationIndex::kCellsPerSide - 2;  // the last interior column and row
    for (const double x : {0.25, 1.5, 2.5, last + 0.25, last + 0.75, last + 1.5}) {
        for (const double y : {0.25, 1.5, 2.5, last + 0.25, last + 0.75, last + 1.5})
            index.insert(pin(), {x * kCell, y * kCell});
    }
    index.insert(pin(), {kW + 5, kW + 5});
    index.insert(pin(), {-5, -5});
    index.insert(pin(), {kNaN, 5});
    const MapRect rects[] = {
        MapRect::world(),
        {{-kW, -kW}, {3 * kW, 3 * kW}},
        {{(last + 0.5) * kCell, (last + 0.5) * kCell}, {kW, kW}},
        {{(last + 0.5) * kCell, 0}, {kCell, kW}},
        {{0, 0}, {2 * kCell, 2 * kCell}},
        {{kCell, kCell}, {2 * kCell, 2 * kCell}},
        {{-kW, -kW}, {kW + 2 * kCell, kW + 2 * kCell}},
        {{1.4 * kCell, 0}, {0.2 * kCell, kW}},
        {{kW, kW}, {10, 10}},
        MapRect::null(),
    };
    for (const auto& rect : rects) {
        const Pins listed = index.annotationsInRect(rect);
        EXPECT_EQ(index.countInRect(rect), listed.size()) << rect.minX() << ", " << rect.minY();
        std::vector<const Annotation*> visited, expected;
        index.visitInRect(rect, [&](Annotation& annotation) {
            visited.push_back(&annotation);
            return true;
        });
        for (const auto& annotation : listed)
            expected.push_back(annotation.get());
        EXPECT_EQ(visited, expected) << rect.minX() << ", " << rect.minY();
    }
    // A visit stops at the first false, having seen the first in insertion order.
    for (const MapRect& rect : {MapRect::world(), MapRect{{0, 0}, {3 * kCell, 3 * kCell}}}) {
        const Pins listed = index.annotationsInRect(rect);
        std::vector<const Annotation*> visited;
        index.visitInRect(rect, [&](Annotation& annotation) {
            visited.push_back(&annotation);
            return visited.size() < 3;
        });
        EXPECT_EQ(visited, (std::vector<const Annotation*>{listed[0].get(), listed[1].get(),
                                                           listed[2].get()}));
    }
}

// Built at once from a list, an index holds what inserting the list one by one leaves.
TEST(AnnotationIndex, ABuiltIndexIsTheListInsertedInTurn) {
    const auto a = pin(), b = pin(), c = pin();
    AnnotationIndex built({{c, {500, 500}},
                           {nullptr, {500, 500}},
                           {a, {kW / 2, kW / 2}},
                           {c, {kW / 2, kW / 2}},
                           {b, {510, 510}}});
    EXPECT_EQ(built.size(), 3u);
    EXPECT_EQ(built.annotationsInRect(MapRect::world()), (Pins{c, a, b}));
    EXPECT_EQ(built.annotationsInRect({{0, 0}, {1000, 1000}}), (Pins{c, b}));
    EXPECT_EQ(built.countInRect({{0, 0}, {1000, 1000}}), 2u);
    // It goes on as an index built one by one does.
    built.move(c.get(), {kW / 2 + 1, kW / 2});
    EXPECT_TRUE(built.remove(b.get()));
    EXPECT_TRUE(built.insert(b, {kW / 2, kW / 2 + 1}));
    EXPECT_EQ(built.annotationsInRect({{kW / 2, kW / 2}, {10, 10}}), (Pins{c, a, b}));
    EXPECT_TRUE(built.annotationsInRect({{0, 0}, {1000, 1000}}).empty());
}

TEST(AnnotationIndex, HoldsEachAnnotationOnceAndAnswersInInsertionOrder) {
    AnnotationIndex index;
    const auto a = pin(), b = pin(), c = pin(), d = pin();
    // All at one point, inserted out of address order.
    for (const auto& annotation : {c, a, d, b})
        EXPECT_TRUE(index.insert(annotation, {500, 500}));
    EXPECT_FALSE(index.insert(a, {9000, 9000}));
    EXPECT_FALSE(index.insert(nullptr, {500, 500}));
    EXPECT_EQ(index.size(), 4u);
    const MapRect around{{0, 0}, {1000, 1000}};
    EXPECT_EQ(index.annotationsInRect(around), (Pins{c, a, d, b}));

    EXPECT_TRUE(index.remove(a.get()));
    EXPECT_FALSE(index.remove(a.get()));
    EXPECT_EQ(index.annotationsInRect(around), (Pins{c, d, b}));

    // Moving keeps the order; inserting again puts it last.
    index.move(c.get(), {kW - 1, kW - 1});
    index.move(c.get(), {600, 600});
    index.move(a.get(), {600, 600});  // not held: stays out
    EXPECT_TRUE(index.insert(a, {700, 700}));
    EXPECT_EQ(index.annotationsInRect(around), (Pins{c, d, b, a}));
}

TEST(AnnotationIndex, FollowsMovesBetweenCellsAndOffTheMap) {
    AnnotationIndex index;
    const auto a = pin(), b = pin();
    index.insert(a, {10, 10});
    index.insert(b, {20, 20});
    const MapRect home{{0, 0}, {100, 100}};
    const MapRect away{{kW / 2, kW / 2}, {100, 100}};

    index.move(a.get(), {kW / 2 + 50, kW / 2 + 50});
    EXPECT_EQ(index.annotationsInRect(home), Pins{b});
    EXPECT_EQ(index.annotationsInRect(away), Pins{a});

    index.move(a.get(), {kNaN, kNaN});
    EXPECT_TRUE(index.annotationsInRect(away).empty());
    EXPECT_TRUE(index.contains(a.get()));
    index.move(a.get(), {30, 30});
    EXPECT_EQ(index.annotationsInRect(home), (Pins{a, b}));
}

// Many removals close up the insertion-ordered list; answers read from it and answers sorted from
// the cells must keep the order through that, and so must what is inserted afterwards.
TEST(AnnotationIndex, KeepsTheOrderThroughManyRemovals) {
    AnnotationIndex index;
    const MapRect corner{{0, 0}, {kCell, kCell}};  // one cell of the world's many
    const MapPoint inCorner{kCell / 2, kCell / 2};
    Pins held;
    for (int count = 0; count < 3000; ++count) {
        const auto annotation = pin();
        const MapPoint point = count % 50 == 0 ? inCorner : MapPoint{kW / 2 + count, kW / 2};
        index.insert(annotation, point);
        held.push_back(annotation);
    }
    Pins kept, keptInCorner;
    for (size_t position = 0; position < held.size(); ++position) {
        if (position % 5 == 0) {
            kept.push_back(held[position]);
            if (position % 50 == 0) keptInCorner.push_back(held[position]);
        } else {
            EXPECT_TRUE(index.remove(held[position].get()));
        }
    }
    for (int count = 0; count < 5; ++count) {
        const auto annotation = pin();
        index.insert(annotation, inCorner);
        kept.push_back(annotation);
        keptInCorner.push_back(annotation);
    }
    EXPECT_EQ(index.annotationsInRect(MapRect::world()), kept);
    EXPECT_EQ(index.annotationsInRect(corner), keptInCorner);
    EXPECT_TRUE(index.remove(kept.back().get()));
    keptInCorner.pop_back();
    EXPECT_EQ(index.annotationsInRect(corner), keptInCorner);
}

}  // namespace
}  // namespace platform
