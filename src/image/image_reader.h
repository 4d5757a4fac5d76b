// One image of any kind as the listing reads it: the header, then the
// directory that the header leads to.
#pragma once

#include "base/byte_source.h"
#include "image/directory.h"
#include "image/disk_header.h"
#include "image/disk_layout.h"

#include <memory>

namespace tvx {

class ImageReader {
public:
  virtual ~ImageReader() = default;

  /// Reads the header whole, so that nothing of it is shown before every
  /// read it needs has been made. Called once, before directory().
  virtual DiskHeader readHeader() = 0;

  /// The directory from where the header leads.
  virtual Directory &directory() = 0;

  /// Closes what the image is read from, once; a later read of its bytes
  /// throws RunFailure.
  virtual void close() = 0;
};

/// A disk of sectors one after another by `layout`: the header sector and
/// the chain of directory sectors.
std::unique_ptr<ImageReader> readDisk(const DiskLayout &layout,
                                      std::unique_ptr<ByteSource> sectors);

/// A 1541 disk's GCR tracks, decoded into its sectors a track at a time as
/// they are asked for.
std::unique_ptr<ImageReader> readG64(std::unique_ptr<ByteSource> file);

/// A T64 tape's slots.
std::unique_ptr<ImageReader> readT64(std::unique_ptr<ByteSource> file);

} // namespace tvx
