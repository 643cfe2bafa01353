/*
 * Keeps one set of faults per endpoint behind a mutex and spoils finished reply text. Faults go in
 * and out as whole copies made under the lock, so a reader gets one consistent set even while
 * another thread replaces it. The text function takes no lock and works only on its arguments.
 */
#include "tools/sample-server/faults.h"

namespace sample {

void FaultSettings::set(Endpoint endpoint, Faults faults) {
    const std::lock_guard lock(mutex_);
    faults_[static_cast<size_t>(endpoint)] = std::move(faults);
}

void FaultSettings::setAll(const Faults& faults) {
    const std::lock_guard lock(mutex_);
    faults_.fill(faults);
}

void FaultSettings::clear() {
    setAll(Faults{});
}

Faults FaultSettings::of(Endpoint endpoint) const {
    const std::lock_guard lock(mutex_);
    return faults_[static_cast<size_t>(endpoint)];
}

std::string spoilText(BodyFault fault, std::string body) {
    switch (fault) {
        case BodyFault::MalformedJson:
            if (const size_t colon = body.find(':'); colon != std::string::npos) {
                body[colon] = '=';
            }
            return body;
        case BodyFault::TruncatedJson:
            // Integer division: a 7-byte body keeps 3 bytes, and an empty one stays empty.
            body.resize(body.size() / 2);
            return body;
        case BodyFault::NotAnObject:
            return "[" + body + "]";
        case BodyFault::None:
        case BodyFault::ShortRows:
        case BodyFault::NumbersAsText:
        case BodyFault::MissingMember:
            return body;
    }
    return body;
}

}  // namespace sample
