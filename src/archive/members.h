// What a container yields: its members one at a time, each a stored name
// and its bytes, under the bounds of one run.
#pragma once

#include "archive/inflate.h"
#include "base/byte_source.h"

#include <memory>
#include <optional>
#include <string>

namespace tvx {

struct Member {
  std::string name; // as the archive stores it
  /// Its content: in place in the archive, or held in memory where it had
  /// to be inflated or read as it arrived.
  std::unique_ptr<ByteSource> bytes;
};

/// What every container of one run reads with: one inflater, the run's
/// budget of inflated bytes, and how long a member may be by its first
/// bytes (a member past its limit is passed over).
struct ArchiveRun {
  Inflater &inflater;
  InflateBudget &budget;
  ContentLimits limits;
};

/// A container's members in its order.
class MemberWalk {
public:
  virtual ~MemberWalk() = default;
  /// The next member within its limit; none once there are no more or a
  /// bound of the run is reached. Folders, encrypted members, other
  /// methods and members past their limits are passed over.
  virtual std::optional<Member> next() = 0;
};

} // namespace tvx
