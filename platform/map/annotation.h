#pragma once

#include <string>
#include <vector>

#include "platform/map/geometry.h"

namespace platform {

// An object shown on a map: a coordinate with a title and a subtitle for its callout. Map views
// observe their annotations, on the main thread, to move markers and refresh callouts.
class Annotation {
public:
    class Observer {
    public:
        virtual void annotationCoordinateDidChange(Annotation& annotation) = 0;
        virtual void annotationTitlesDidChange(Annotation& annotation) = 0;

    protected:
        ~Observer() = default;
    };

    virtual ~Annotation() = default;

    virtual Coordinate coordinate() const = 0;
    virtual std::string title() const { return {}; }
    virtual std::string subtitle() const { return {}; }

    // Main thread only. An observer removes itself before it goes away.
    void addObserver(Observer* observer);
    void removeObserver(Observer* observer);

protected:
    // Main thread only.
    void notifyCoordinateDidChange();
    void notifyTitlesDidChange();

private:
    std::vector<Observer*> observers_;
};

}  // namespace platform
