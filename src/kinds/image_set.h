// The disk images that one file holds: the file itself, the content of a
// gzip file, or each image member of a zip or tar archive, in its order,
// found by one walk over the records of the kinds.
#pragma once

#include "archive/inflate.h"
#include "archive/members.h"
#include "kinds/kind.h"

#include <memory>
#include <optional>
#include <string>

namespace tvx {

class ImageSet {
public:
  /// The images of `file`, opened as `name`: a kind whose type is told by
  /// the name reads it (a gzip file's content by its name less ".GZ").
  explicit ImageSet(std::unique_ptr<ByteSource> file, std::string name = {});
  ImageSet(ImageSet &&) noexcept;
  ~ImageSet();

  struct Image {
    std::unique_ptr<ImageReader> reader;
    /// The kind that is listed: an X64 is the kind of its sectors.
    const Kind *kind = nullptr;
    /// The archive member's name as the archive stores it; none for a file
    /// that is an image itself or a gzip file's content.
    std::optional<std::string> member;
  };

  /// The next image, read, decoded or inflated as far as it takes to find
  /// it; none once there are no more. Members that are no image (folders,
  /// encrypted ones, other methods, nested containers, texts and programs,
  /// contents past the bounds) are passed over. One run inflates at most
  /// RunInflateLimit bytes, and reads of a zip's members no more bytes in
  /// all than the file holds. What an image before held is let go first.
  /// Throws RunFailure when the file cannot be read.
  std::optional<Image> next();

  /// Closes the file once, throwing RunFailure when that fails.
  void close();

private:
  std::optional<Image> first();
  std::optional<Image> nextMember();
  /// The one inflater and budget of the run, made where first needed.
  ArchiveRun &run();

  std::unique_ptr<ByteSource> file_;
  std::string name_;
  std::unique_ptr<Inflater> inflater_;
  InflateBudget budget_;
  std::unique_ptr<ArchiveRun> run_;
  std::unique_ptr<ByteSource> content_; // a gzip file's
  std::unique_ptr<MemberWalk> members_;
  bool started_ = false;
  bool closed_ = false;
};

} // namespace tvx
