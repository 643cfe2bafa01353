#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/json_row.h"
#include "platform/foundation/json_rows.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/seqlock.h"
#include "platform/map/annotation.h"
#include "traffic/dead_reckoning.h"

// The values of one aircraft's last report: a row of the data server's reply, kept as the reply
// gives them (texts stay texts, numbers stay numbers), packed in a few bytes with no allocation
// of its own for an ordinary row. A record copies it whole, so a reader on any thread sees one
// report, never a mix of two.
class PlaneRow {
public:
    // Values a row must hold; any after these are ignored.
    static constexpr size_t kFieldCount = 13;

    // Positions of the values in a row.
    enum Field : size_t {
        kPlaneType,
        kPlaneRoute,
        kPlaneReg,
        kPlaneFlightNo,
        kLat,
        kLon,
        kAltitude,
        kHeading,
        kSpeed,
        kMtime,
        kSquawk,
        kDataType,
        kPlaneActualFlightNo,
    };

    PlaneRow() = default;
    // The first kFieldCount values of a reply's row; the row must be usable (see isUsable).
    explicit PlaneRow(const platform::JsonRowView& values) : values_(values) {}
    // The same from an array value.
    explicit PlaneRow(const platform::Json& row) : values_(row, kFieldCount) {}

    // An array of at least kFieldCount values.
    static bool isUsable(const platform::JsonRows::Row& row) {
        return row.isArray && row.length >= kFieldCount;
    }

    platform::Json planeType() const { return values_[kPlaneType]; }
    platform::Json planeRoute() const { return values_[kPlaneRoute]; }
    platform::Json planeReg() const { return values_[kPlaneReg]; }
    platform::Json planeFlightNo() const { return values_[kPlaneFlightNo]; }
    platform::Json lat() const { return values_[kLat]; }
    platform::Json lon() const { return values_[kLon]; }
    platform::Json altitude() const { return values_[kAltitude]; }
    platform::Json heading() const { return values_[kHeading]; }
    platform::Json speed() const { return values_[kSpeed]; }
    platform::Json mtime() const { return values_[kMtime]; }
    platform::Json squawk() const { return values_[kSquawk]; }
    platform::Json dataType() const { return values_[kDataType]; }
    platform::Json planeActualFlightNo() const { return values_[kPlaneActualFlightNo]; }

    platform::Coordinate position() const { return positionOf(values_.view()); }
    PlaneReport forDeadReckoning() const;

    // The position in the values of a row.
    static platform::Coordinate positionOf(const platform::JsonRowView& values);

private:
    friend class QUILPlane;
    platform::JsonRow values_;
};

// The record of one aircraft and its annotation on the maps: the last report, where its marker
// stands (`coordinate`, main thread only), the latest known position for any thread
// (`threadedCoordinate`, whose projection is `mapPoint`), the callout title and whether it is on
// the visible map.
//
// The live-data parse creates records and swaps their reports on its serial queue; the map screen
// moves them on the main thread. The report and the title share one lock; the threaded position
// is read without one. Each is read and written as a unit, so no reader sees half of an update.
class QUILPlane final : public platform::Annotation,
                        public std::enable_shared_from_this<QUILPlane> {
public:
    QUILPlane(std::string adsHex, PlaneRow report, platform::Json timestamp = {});
    ~QUILPlane() override;
    QUILPlane(const QUILPlane&) = delete;
    QUILPlane& operator=(const QUILPlane&) = delete;

    // A new record stands at its report position, with no title. Whoever makes one runs this
    // once on the main thread: it places the marker at the report position, telling the map
    // views, and builds the title.
    void setUp();

    const std::string& adsHex() const { return adsHex_; }
    // Null when the record was made without one (as the parse makes them).
    platform::Json timestamp() const { return timestamp_ ? *timestamp_ : platform::Json(); }

    PlaneRow report() const;
    void setReport(PlaneRow report);
    // The parse's update of a known record: setReport with the values of a reply's row, then
    // updateThreadedCoord, in one step.
    void updateReport(const platform::JsonRowView& values);

    platform::Json planeType() const { return report().planeType(); }
    platform::Json planeReg() const { return report().planeReg(); }
    platform::Json planeFlightNo() const { return report().planeFlightNo(); }
    platform::Json planeActualFlightNo() const { return report().planeActualFlightNo(); }
    platform::Json dataType() const { return report().dataType(); }
    platform::Json heading() const { return report().heading(); }

    // Moves `threadedCoordinate` and `mapPoint` to the report position; the marker stays put.
    void updateThreadedCoord();

    // Moves the marker (and the threaded position) to `location`, telling the map views. Nothing
    // happens when the marker already stands exactly there. Main thread.
    void updateLocation(platform::Coordinate location);
    // The same without telling the map views: for a record that no visible map shows, whose new
    // place a map holding it was given with its whole set of annotations. Main thread.
    void updateLocationUnseen(platform::Coordinate location);

    // Rebuilds the title from the report and the display setting (registration with flight
    // number, or with the actual flight number when it has more than two characters). A display
    // setting outside 0 to 2 leaves the title as it is. Any thread; the map views hear of the
    // change on the main thread.
    void updateTitles();

    // While registered, every "com.quillane.dataupdate" rebuilds the title on the posting thread.
    void addUpdate();
    void removeUpdate();

    platform::Coordinate coordinate() const override { return coordinate_; }
    std::string title() const override;
    // Nothing sets a subtitle.
    std::string subtitle() const override { return {}; }

    platform::Coordinate threadedCoordinate() const { return threadedCoordinate_.load(); }
    // The projection of the threaded position, worked out where it is read.
    platform::MapPoint mapPoint() const {
        return platform::mapPointForCoordinate(threadedCoordinate());
    }

    // The threaded position, where the aircraft was last known to be.
    platform::Coordinate actualCoord() const { return threadedCoordinate(); }

    // Where the aircraft should be now, dead-reckoned from the report with the server clock
    // offset; stationary aircraft keep their reported position. Main thread.
    platform::Coordinate estimateCoord() const;
    // The same for a moment and a clock offset given (see deadReckonedCoordinate). Any thread.
    platform::Coordinate estimateCoord(double now, double serverClockOffset) const;

    bool addedAsAnnotation() const { return addedAsAnnotation_; }
    void setAddedAsAnnotation(bool added) { addedAsAnnotation_ = added; }

    // Asks the processor to fetch what the parse's update reads and writes, ahead of it.
    void prefetchForUpdate() const;

private:
    // Exactly, as doubles: the marker stands there already.
    bool standsAt(platform::Coordinate location) const;

    // What the parse's update touches comes first and together: the address it compares, the
    // lock, the report and the threaded position.
    const std::string adsHex_;
    mutable std::mutex lock_;
    PlaneRow report_;  // guarded by lock_
    platform::SeqLock<platform::Coordinate> threadedCoordinate_;
    std::string title_;                                      // guarded by lock_
    const std::unique_ptr<const platform::Json> timestamp_;  // none without one
    platform::Coordinate coordinate_;                        // main thread only
    bool addedAsAnnotation_ = false;                         // main thread only
};
