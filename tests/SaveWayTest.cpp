// The way a save writes its file, chosen from what the system said about the
// name: a table of cases, one fact changed at a time from a plain file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "os/SaveWay.h"
#include "support/CaseName.h"

namespace {
// A regular file of one link that a new file can take the place of.
SaveFacts PlainFile() {
  // The braces zero the rest: no look, read or write error, no mount point, not the standard
  // output. The four flags below must be true, as the table expects InPlace instead of Replace
  // when any one of them is false.
  SaveFacts f{};
  f.Kind = FileKind::Regular;
  f.Mode = 0644;
  f.Links = 1;
  f.Size = 2645;
  f.FolderTakesFiles = true;
  f.FolderKeepsName = true;
  f.OwnerKept = true;
  f.AttributesKept = true;
  return f;
}

// A row states only what differs from PlainFile. Error and Number are compared for Refuse alone,
// so the other rows fill them with 0.
struct WayCase {
  const char* Name;
  void (*Change)(SaveFacts&);
  SaveWay Way;
  int Error;   // Refuse: the errno
  // 0 means that no other number is given: a read-only file system expects EROFS with 0, a busy
  // program file ETXTBSY with 5.
  int Number;  // Refuse: the number given instead of the errno's
};

// Rows that begin with an empty SaveFacts drop the plain file's facts first, since the standard
// output or a name that cannot be looked up has none. Size and readability count only when the
// file is written in place: with two links, SaveCopyLimit + 1 bytes are refused with EFBIG, while
// a file of one link is replaced even at four times the limit. The paired rows at the end hold
// that difference.
const WayCase WayCases[] = {
    {"a_plain_file", [](SaveFacts&) {}, SaveWay::Replace, 0, 0},
    {"the_standard_output", [](SaveFacts& f) { f = SaveFacts{}, f.StandardOutput = true; },
     SaveWay::Stream, 0, 0},
    {"no_file_of_that_name", [](SaveFacts& f) { f = SaveFacts{}, f.LookError = ENOENT; },
     SaveWay::Replace, 0, 0},
    {"a_missing_folder_on_the_way", [](SaveFacts& f) { f = SaveFacts{}, f.LookError = ENOTDIR; },
     SaveWay::Refuse, ENOTDIR, 0},
    {"a_folder", [](SaveFacts& f) { f.Kind = FileKind::Folder, f.Mode = 0755; }, SaveWay::Refuse,
     EISDIR, 0},
    {"a_device", [](SaveFacts& f) { f.Kind = FileKind::CharacterDevice, f.Mode = 0666; },
     SaveWay::Stream, 0, 0},
    {"a_fifo", [](SaveFacts& f) { f.Kind = FileKind::Fifo, f.Mode = 0644; }, SaveWay::Stream, 0, 0},
    {"no_write_permission_at_all", [](SaveFacts& f) { f.Mode = 0444; }, SaveWay::Refuse, EACCES, 5},
    {"access_refused", [](SaveFacts& f) { f.WriteError = EACCES; }, SaveWay::Refuse, EACCES, 0},
    {"a_read_only_file_system", [](SaveFacts& f) { f.WriteError = EROFS; }, SaveWay::Refuse, EROFS,
     0},
    {"a_busy_program_file", [](SaveFacts& f) { f.WriteError = ETXTBSY; }, SaveWay::Refuse, ETXTBSY,
     5},
    {"two_hard_links", [](SaveFacts& f) { f.Links = 2; }, SaveWay::InPlace, 0, 0},
    {"a_bind_mount", [](SaveFacts& f) { f.MountPoint = true; }, SaveWay::InPlace, 0, 0},
    {"a_folder_that_takes_no_file", [](SaveFacts& f) { f.FolderTakesFiles = false; },
     SaveWay::InPlace, 0, 0},
    {"a_sticky_folder_of_another_user", [](SaveFacts& f) { f.FolderKeepsName = false; },
     SaveWay::InPlace, 0, 0},
    {"an_owner_a_new_file_cannot_have", [](SaveFacts& f) { f.OwnerKept = false; }, SaveWay::InPlace,
     0, 0},
    {"attributes_a_new_file_cannot_have", [](SaveFacts& f) { f.AttributesKept = false; },
     SaveWay::InPlace, 0, 0},
    {"in_place_but_too_big_to_write_back",
     [](SaveFacts& f) { f.Links = 2, f.Size = SaveCopyLimit + 1; }, SaveWay::Refuse, EFBIG, 0},
    {"in_place_but_not_readable_to_be_written_back",
     [](SaveFacts& f) { f.Links = 2, f.ReadError = EACCES; }, SaveWay::Refuse, EACCES, 5},
    {"in_place_but_the_read_check_fails", [](SaveFacts& f) { f.Links = 2, f.ReadError = EIO; },
     SaveWay::Refuse, EIO, 0},
    {"not_readable_but_replaced", [](SaveFacts& f) { f.ReadError = EACCES; }, SaveWay::Replace, 0,
     0},
    {"big_but_replaced", [](SaveFacts& f) { f.Size = SaveCopyLimit * 4; }, SaveWay::Replace, 0, 0},
};

void PrintTo(const WayCase& c, std::ostream* out) {
  *out << c.Name;
}

class SaveWayTest : public testing::TestWithParam<WayCase> {};

TEST_P(SaveWayTest, ChoosesTheWayFromTheFacts) {
  const WayCase& c = GetParam();
  SaveFacts facts = PlainFile();
  // Works on this test's own copy, so no row sees another's change.
  c.Change(facts);
  SaveChoice choice = ChooseSaveWay(facts);
  EXPECT_EQ(choice.Way, c.Way);
  // Error and Number are not checked for the other ways, so a choice that leaves something in them
  // still passes.
  if (c.Way == SaveWay::Refuse) {
    EXPECT_EQ(choice.Error, c.Error) << std::strerror(choice.Error);
    EXPECT_EQ(choice.Number, c.Number);
  }
}

// Each row becomes a test of its own, so one wrong choice is reported by its row's name and the
// other rows still run.
INSTANTIATE_TEST_SUITE_P(Files, SaveWayTest, testing::ValuesIn(WayCases),
                         [](const testing::TestParamInfo<WayCase>& info) {
                           return TestCaseName(info.param.Name);
                         });
}  // namespace
