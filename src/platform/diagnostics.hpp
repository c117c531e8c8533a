#pragma once

#include <string>

namespace pebblewick::platform {

// Standard error, one whole line per call, so lines from several threads never interleave.
class Diagnostics {
  public:
    virtual ~Diagnostics() = default;
    virtual void write_line(std::string line) = 0;
};

} // namespace pebblewick::platform
