#include "platform/map/netcdf_reader.h"

#include <H5Epublic.h>
#include <netcdf.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// Never destroyed: the exit hold below keeps it locked while the process ends.
std::mutex& netcdfMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

// Tiles render on threads that the process never joins, so one may be inside libnetcdf while the
// process exits, and HDF5, under it, shuts itself down from an exit handler of its own. Once
// HDF5 has started (and registered that handler), an exit handler of ours, which therefore runs
// first, takes the lock for good: a reader at work finishes its call, and no call starts after.
// Called with the lock held.
void holdTheLockAtExit() {
    static const bool registered = std::atexit([] { netcdfMutex().lock(); }) == 0;
    static_cast<void>(registered);
}

// Held for every call into libnetcdf. HDF5, under it, prints its own errors to stderr, per
// thread, unless each thread asks it not to, and libnetcdf asks only on the thread it starts on;
// so each thread asks here. The failures that matter come back as libnetcdf's status codes.
class NetcdfLock {
public:
    NetcdfLock() : hold_(netcdfMutex()) {
        thread_local bool quiet = false;
        if (!quiet) {
            H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
            quiet = true;
        }
    }

private:
    std::lock_guard<std::mutex> hold_;
};

}  // namespace

NetcdfReader::Result<std::unique_ptr<NetcdfReader>> NetcdfReader::open(
    const std::filesystem::path& path) {
    const NetcdfLock hold;
    int id = 0;
    holdTheLockAtExit();
    if (const int status = nc_open(path.c_str(), NC_NOWRITE, &id); status != NC_NOERR) {
        return path.string() + ": " + nc_strerror(status);
    }
    return std::unique_ptr<NetcdfReader>(new NetcdfReader(path, id));
}

NetcdfReader::NetcdfReader(std::filesystem::path path, int id) : path_(std::move(path)), id_(id) {}

NetcdfReader::~NetcdfReader() {
    const NetcdfLock hold;
    nc_close(id_);
}

std::string NetcdfReader::failure(const char* variable, const std::string& why) const {
    return path_.string() + ": " + variable + ": " + why;
}

// Called with the lock held.
NetcdfReader::Result<int> NetcdfReader::variableId(const char* variable) const {
    int variableId = 0;
    if (const int status = nc_inq_varid(id_, variable, &variableId); status != NC_NOERR) {
        return failure(variable, nc_strerror(status));
    }
    int dimensions = 0;
    if (const int status = nc_inq_varndims(id_, variableId, &dimensions); status != NC_NOERR) {
        return failure(variable, nc_strerror(status));
    }
    if (dimensions != 1) return failure(variable, "not a one-dimensional variable");
    return variableId;
}

NetcdfReader::Result<size_t> NetcdfReader::length(const char* variable) const {
    const NetcdfLock hold;
    const auto found = variableId(variable);
    if (const auto* problem = std::get_if<std::string>(&found)) return *problem;
    int dimension = 0;
    size_t count = 0;
    int status = nc_inq_vardimid(id_, std::get<int>(found), &dimension);
    if (status == NC_NOERR) status = nc_inq_dimlen(id_, dimension, &count);
    if (status != NC_NOERR) return failure(variable, nc_strerror(status));
    return count;
}

NetcdfReader::Result<int64_t> NetcdfReader::scalar(const char* variable) const {
    auto read = values(variable, 0, 1);
    if (auto* problem = std::get_if<std::string>(&read)) return std::move(*problem);
    return int64_t{std::get<std::vector<int32_t>>(read).front()};
}

NetcdfReader::Result<std::vector<int32_t>> NetcdfReader::values(const char* variable, size_t start,
                                                                size_t count) const {
    const auto size = length(variable);
    if (const auto* problem = std::get_if<std::string>(&size)) return *problem;
    if (start > std::get<size_t>(size) || count > std::get<size_t>(size) - start) {
        return failure(variable, "values " + std::to_string(start) + " to " +
                                     std::to_string(start + count) + " lie past its " +
                                     std::to_string(std::get<size_t>(size)));
    }
    std::vector<int32_t> read(count);
    if (count == 0) return read;
    const NetcdfLock hold;
    const auto found = variableId(variable);
    if (const auto* problem = std::get_if<std::string>(&found)) return *problem;
    if (const int status = nc_get_vara_int(id_, std::get<int>(found), &start, &count, read.data());
        status != NC_NOERR) {
        return failure(variable, nc_strerror(status));
    }
    return read;
}

NetcdfReader::Result<std::vector<int32_t>> NetcdfReader::values(const char* variable) const {
    const auto size = length(variable);
    if (const auto* problem = std::get_if<std::string>(&size)) return *problem;
    return values(variable, 0, std::get<size_t>(size));
}

NetcdfReader::Result<std::vector<double>> NetcdfReader::realValues(const char* variable) const {
    const auto size = length(variable);
    if (const auto* problem = std::get_if<std::string>(&size)) return *problem;
    std::vector<double> read(std::get<size_t>(size));
    if (read.empty()) return read;
    const NetcdfLock hold;
    const auto found = variableId(variable);
    if (const auto* problem = std::get_if<std::string>(&found)) return *problem;
    if (const int status = nc_get_var_double(id_, std::get<int>(found), read.data());
        status != NC_NOERR) {
        return failure(variable, nc_strerror(status));
    }
    return read;
}

}  // namespace platform
