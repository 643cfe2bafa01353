#include "platform/map/netcdf_reader.h"

#include <netcdf.h>

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex& netcdfLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

NetcdfReader::Result<std::unique_ptr<NetcdfReader>> NetcdfReader::open(
    const std::filesystem::path& path) {
    const std::lock_guard hold(netcdfLock());
    int id = 0;
    if (const int status = nc_open(path.c_str(), NC_NOWRITE, &id); status != NC_NOERR) {
        return path.string() + ": " + nc_strerror(status);
    }
    return std::unique_ptr<NetcdfReader>(new NetcdfReader(path, id));
}

NetcdfReader::NetcdfReader(std::filesystem::path path, int id) : path_(std::move(path)), id_(id) {}

NetcdfReader::~NetcdfReader() {
    const std::lock_guard hold(netcdfLock());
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
    const std::lock_guard hold(netcdfLock());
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
    const std::lock_guard hold(netcdfLock());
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

}  // namespace platform
