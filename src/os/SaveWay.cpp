#include "os/SaveWay.h"

#include <cerrno>

SaveChoice ChooseSaveWay(const SaveFacts& f) {
  if (f.StandardOutput) return {SaveWay::Stream, 0, 0, nullptr};
  if (f.LookError == ENOENT) return {SaveWay::Replace, 0, 0, nullptr};
  if (f.LookError != 0) return {SaveWay::Refuse, f.LookError, 0, nullptr};
  if (f.Kind == FileKind::Folder) return {SaveWay::Refuse, EISDIR, 0, nullptr};
  if (f.Kind != FileKind::Regular) return {SaveWay::Stream, 0, 0, nullptr};
  // A file without any write permission is read-only, even to root.
  if ((f.Mode & 0222) == 0) return {SaveWay::Refuse, EACCES, 5, "the file is read-only"};
  // A busy program file, a file marked immutable: access denied.
  if (f.WriteError != 0)
    return {SaveWay::Refuse, f.WriteError, f.WriteError == ETXTBSY ? 5 : 0, nullptr};
  // Another name of the same file, a file mounted on its own, a folder that
  // takes no new file or no rename, an owner or attributes a new file could
  // not keep: a rename would part the names, be refused, or change the file.
  bool inPlace = f.Links > 1 || f.MountPoint || !f.FolderTakesFiles || !f.FolderKeepsName ||
                 !f.OwnerKept || !f.AttributesKept;
  if (!inPlace) return {SaveWay::Replace, 0, 0, nullptr};
  // Earlier bytes that could not be written back if the new ones fail part
  // way: the file is left as it is.
  if (f.ReadError == EACCES)
    return {SaveWay::Refuse, EACCES, 5, "the file cannot be read to be kept whole"};
  if (f.ReadError != 0) return {SaveWay::Refuse, f.ReadError, 0, nullptr};
  if (f.Size > SaveCopyLimit) return {SaveWay::Refuse, EFBIG, 0, nullptr};
  return {SaveWay::InPlace, 0, 0, nullptr};
}
