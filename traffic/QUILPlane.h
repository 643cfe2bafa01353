#pragma once

#include <memory>
#include <string>

#include "platform/foundation/guarded.h"
#include "platform/foundation/json_value.h"
#include "platform/foundation/seqlock.h"
#include "platform/map/annotation.h"
#include "traffic/dead_reckoning.h"

// The values of one aircraft's last report: a row of the data server's reply, kept as the reply
// gives them (texts stay texts, numbers stay numbers). Immutable; a record swaps it whole, so a
// reader on any thread sees one report, never a mix of two.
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
    // `row` must be usable (see isUsable).
    explicit PlaneRow(platform::Json row) : row_(std::move(row)) {}

    // An array of at least kFieldCount values.
    static bool isUsable(const platform::Json& row) {
        return row.isArray() && row.size() >= kFieldCount;
    }

    platform::Json planeType() const { return row_[kPlaneType]; }
    platform::Json planeRoute() const { return row_[kPlaneRoute]; }
    platform::Json planeReg() const { return row_[kPlaneReg]; }
    platform::Json planeFlightNo() const { return row_[kPlaneFlightNo]; }
    platform::Json lat() const { return row_[kLat]; }
    platform::Json lon() const { return row_[kLon]; }
    platform::Json altitude() const { return row_[kAltitude]; }
    platform::Json heading() const { return row_[kHeading]; }
    platform::Json speed() const { return row_[kSpeed]; }
    platform::Json mtime() const { return row_[kMtime]; }
    platform::Json squawk() const { return row_[kSquawk]; }
    platform::Json dataType() const { return row_[kDataType]; }
    platform::Json planeActualFlightNo() const { return row_[kPlaneActualFlightNo]; }

    platform::Coordinate position() const { return {lat().doubleValue(), lon().doubleValue()}; }
    PlaneReport forDeadReckoning() const;

private:
    platform::Json row_;
};

// The record of one aircraft and its annotation on the maps: the last report, where its marker
// stands (`coordinate`, main thread only), the latest known position for any thread
// (`threadedCoordinate`, with its projection `mapPoint` kept beside it), the callout texts and
// whether it is on the visible map.
//
// The live-data parse creates records and swaps their reports on its serial queue; the map screen
// moves them on the main thread. The position pair and the report are each read and written as a
// unit, so no reader sees half of an update.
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
    const platform::Json& timestamp() const { return timestamp_; }

    PlaneRow report() const { return report_.get(); }
    void setReport(PlaneRow report) { report_.set(std::move(report)); }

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

    // Rebuilds the title from the report and the display setting (registration with flight
    // number, or with the actual flight number when it has more than two characters). A display
    // setting outside 0 to 2 leaves the title as it is. Any thread; the map views hear of the
    // change on the main thread.
    void updateTitles();

    // While registered, every "com.quillane.dataupdate" rebuilds the title on the posting thread.
    void addUpdate();
    void removeUpdate();

    platform::Coordinate coordinate() const override { return coordinate_; }
    std::string title() const override { return threadedTitle_.get(); }
    std::string subtitle() const override { return threadedSubtitle_.get(); }

    platform::Coordinate threadedCoordinate() const { return position_.load().coordinate; }
    platform::MapPoint mapPoint() const { return position_.load().mapPoint; }

    // The threaded position, where the aircraft was last known to be.
    platform::Coordinate actualCoord() const { return threadedCoordinate(); }

    // Where the aircraft should be now, dead-reckoned from the report with the server clock
    // offset; stationary aircraft keep their reported position. Main thread.
    platform::Coordinate estimateCoord() const;

    bool addedAsAnnotation() const { return addedAsAnnotation_; }
    void setAddedAsAnnotation(bool added) { addedAsAnnotation_ = added; }

private:
    struct Position {
        platform::Coordinate coordinate;
        platform::MapPoint mapPoint;
    };
    static Position projected(platform::Coordinate coordinate);
    void setThreadedCoordinate(platform::Coordinate coordinate);

    const std::string adsHex_;
    const platform::Json timestamp_;
    platform::Guarded<PlaneRow> report_;
    platform::SeqLock<Position> position_;
    platform::Coordinate coordinate_;  // main thread only
    platform::Guarded<std::string> threadedTitle_;
    platform::Guarded<std::string> threadedSubtitle_;
    bool addedAsAnnotation_ = false;  // main thread only
};
