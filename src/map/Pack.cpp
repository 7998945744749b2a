/*
 * Turns a folder into an ordered list of levels: the names are listed, filtered, sorted by
 * NameBefore, and then those the pack file names are moved to the front. The same ordering serves
 * the sort and the search for each pack name, so the two must not drift apart. The other functions
 * read one level within a size limit, write the pack file, and find an unused level name.
 */
#include "map/Pack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "map/SortStably.h"
#include "os/FileFacts.h"
#include "os/FolderListing.h"
#include "os/SafeWrite.h"
#include "os/WholeFileRead.h"

namespace {
constexpr long LevelFileLimit = 1 << 20;

// Runs of digits compare by their value, so that level100.txt follows
// level99.txt; the rest byte by byte, and names equal so are in byte order.
bool NameBefore(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Leading zeros are skipped but one digit is kept, so 007 compares as 7 and 000 as 0.
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Without leading zeros the longer run is the larger number: 100 has three digits, 99 two.
      // Nothing is converted, so a run of any length cannot overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      int order = a.compare(si, ei - si, b, sj, ej - sj);
      if (order != 0) return order < 0;
      i = ei, j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i, ++j;
  }
  // One name is the start of the other; the shorter goes first.
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Reached by names such as level01.txt and level1.txt, equal by value. Only identical names are
  // left unordered, which the search in PackLevels needs.
  return a < b;
}

bool IsLevelName(const std::string& name) {
  return name.size() > 4 && name.ends_with(".txt") && name != PackFileName;
}

// The pack file's names, each line ended by LF or CR LF; blank lines and
// names with a "/" (not in the folder) are passed over.
std::vector<std::string> PackFileNames(const std::string& folder) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> names;
  if (ReadLevelFile(InFolder(folder, PackFileName).c_str(), bytes) != 0) return names;
  std::string line;
  // Ends a last line that has no LF of its own, so that its name is not lost.
  bytes.push_back('\n');
  for (uint8_t b : bytes) {
    if (b != '\n') {
      line += static_cast<char>(b);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.find('/') == std::string::npos) names.push_back(line);
    line.clear();
  }
  return names;
}
}  // namespace

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

int ReadLevelFile(const char* path, std::vector<uint8_t>& bytes) {
  WholeFileRead read = ReadWholeFileAt(path, true, LevelFileLimit, bytes);
  int err = read.Error ? read.Error : read.NotRegular ? EISDIR : read.TooLarge ? EFBIG : 0;
  // After a failure the caller gets no partial contents.
  if (err) bytes.clear();
  return err;
}

int PackLevels(const char* folder, std::vector<LevelEntry>& levels) {
  std::vector<std::string> all;
  levels.clear();
  if (int err = ListFolder(folder, all)) return err;
  std::vector<LevelEntry> found;
  for (std::string& name : all) {
    if (!IsLevelName(name)) continue;
    std::string path = InFolder(folder, name);
    FileIdentity id;
    if (IdentityOfPath(path.c_str(), id)) {
      // A folder or device whose name ends in .txt is no level.
      if (id.Kind == FileKind::Regular) found.push_back({std::move(name), ""});
    } else if (int err = errno; IsSymbolicLink(path.c_str())) {
      found.push_back({std::move(name),
                       err == ENOENT
                           ? "a link to no file"
                           : std::string("a link that cannot be followed: ") + std::strerror(err)});
    }
  }
  SortStably(found,
             [](const LevelEntry& a, const LevelEntry& b) { return NameBefore(a.Name, b.Name); });
  std::vector<bool> placed(found.size());
  for (const std::string& name : PackFileNames(folder)) {
    // The names are in order and distinct: the pack's name is found by halving.
    std::size_t low = 0, high = found.size();
    while (low < high) {
      // With level1, level2, level10 and the name level10, middle 1 moves low to 2, then middle 2
      // moves high to 2, and the search ends at index 2.
      std::size_t middle = low + (high - low) / 2;
      if (NameBefore(found[middle].Name, name))
        low = middle + 1;
      else
        high = middle;
    }
    // A pack name that is not in the folder is passed over, and one listed twice counts only the
    // first time.
    if (low < found.size() && found[low].Name == name && !placed[low]) {
      placed[low] = true;
      // Copied, not moved: later searches still compare the names in found. The loop after them
      // can move.
      levels.push_back(found[low]);
    }
  }
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!placed[i]) levels.push_back(std::move(found[i]));
  return 0;
}

std::string PackFileText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

int WritePackOrder(const char* folder, const std::vector<std::string>& names) {
  std::string path = InFolder(folder, PackFileName), text = PackFileText(names);
  return WriteWholeFile(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<long>(text.size()), WholeFile{});
}

std::string NextFreeLevelName(const char* folder) {
  std::vector<std::string> all;
  ListFolder(folder, all);
  // Gaps are filled: with level01.txt and level03.txt present the result is level02.txt.
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.txt", n);
    FileStamp stamp;
    // A folder or link of that name is taken too.
    if (std::find(all.begin(), all.end(), name) == all.end() &&
        StampOf(InFolder(folder, name).c_str(), stamp) == ENOENT)
      return name;
  }
}
