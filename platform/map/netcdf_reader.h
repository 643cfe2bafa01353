#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// One netCDF file open for reading its one-dimensional integer variables. libnetcdf (and the HDF5
// library under it) may not be called from two threads at once, so every call on any file holds
// one lock of the process; a reader may be shared by any number of threads. Failures are values:
// the text says which file, which variable and why.
class NetcdfReader {
public:
    template <typename Value>
    using Result = std::variant<Value, std::string>;

    static Result<std::unique_ptr<NetcdfReader>> open(const std::filesystem::path& path);
    ~NetcdfReader();
    NetcdfReader(const NetcdfReader&) = delete;
    NetcdfReader& operator=(const NetcdfReader&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The number of values of a one-dimensional variable.
    Result<size_t> length(const char* variable) const;
    // The first value of a variable, as an integer.
    Result<int64_t> scalar(const char* variable) const;
    // `count` values from `start` on, converted to 32-bit integers; a range reaching past the
    // variable's end fails. Byte and short variables are read as signed, as the file stores them.
    Result<std::vector<int32_t>> values(const char* variable, size_t start, size_t count) const;
    // Every value of a one-dimensional variable.
    Result<std::vector<int32_t>> values(const char* variable) const;
    // Every value of a one-dimensional variable, as real numbers.
    Result<std::vector<double>> realValues(const char* variable) const;

private:
    NetcdfReader(std::filesystem::path path, int id);
    Result<int> variableId(const char* variable) const;
    std::string failure(const char* variable, const std::string& why) const;

    std::filesystem::path path_;
    int id_;
};

}  // namespace platform
