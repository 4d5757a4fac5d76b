// One image of any kind as the listing reads it: the header, then the
// directory that the header leads to.
#pragma once

#include "base/byte_source.h"
#include "image/directory.h"
#include "image/disk_header.h"
#include "image/image_kind.h"

#include <memory>

namespace tvx {

class ImageReader {
public:
  virtual ~ImageReader() = default;

  /// The kind that is listed: an X64 reads as the kind of its sectors.
  virtual const ImageKind &kind() const = 0;

  /// Reads the header whole, so that nothing of it is shown before every
  /// read it needs has been made. Called once, before directory().
  virtual DiskHeader readHeader() = 0;

  /// The directory from where the header leads.
  virtual Directory &directory() = 0;

  /// Closes what the image is read from, once; a later read of its bytes
  /// throws RunFailure.
  virtual void close() = 0;
};

/// A reader of `bytes` as an image of `kind`, which is no container: an
/// X64's sectors after its header by their length, a G64's decoded from its
/// tracks, a tape's slots, or sectors as they stand.
std::unique_ptr<ImageReader> readImage(const ImageKind &kind,
                                       std::unique_ptr<ByteSource> bytes);

} // namespace tvx
