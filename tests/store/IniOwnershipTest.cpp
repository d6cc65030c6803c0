// SPDX-FileCopyrightText: 2026 The Velmora developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as an ordinary user meets it: folders that take no new file, files of
// another owner or shared by a group, hard and symbolic links, extended attributes and ACLs.
// Every write here is made by uid 65534 (AsUser); the folders and files are laid out, and the
// result is inspected, by the suite's own user.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "store/files/IniFile.h"
#include "support/AsUser.h"
#include "support/ErrorOf.h"

namespace velmora::store {
namespace {

using velmora::test::ActingGroup;
using velmora::test::ActingUser;
using velmora::test::AsUser;
using velmora::test::ErrorOf;
using velmora::test::SecondAccount;
using velmora::test::UserFolder;

constexpr uid_t kRoot = 0;
constexpr gid_t kShared = 50;  // a group the writer is made a member of where a case says so
constexpr const char* kBefore = "; mine\r\n[options]\r\nDelay=10\r\n";
// After Delay=20 and font name=Arial: one value replaced in place, one section appended.
constexpr const char* kAfter = "; mine\r\n[options]\r\nDelay=20\r\n[font]\r\nname=Arial\r\n";

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Get(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every extended attribute of a file, by name, as the suite's user sees them.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::string names(65536, '\0');
  const ssize_t size = ::listxattr(path.c_str(), names.data(), names.size());
  if (size <= 0) return attributes;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t pos = 0; pos < names.size();) {
    const std::string name = names.c_str() + pos;
    pos += name.size() + 1;
    std::string value(65536, '\0');
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    attributes[name] = value;
  }
  return attributes;
}

// A POSIX ACL in the form the system keeps it in its attribute: a version, then entries of a
// tag, permissions and an id.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}
constexpr std::uint32_t kUserObj = 0x01, kNamedUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xFFFFFFFF;

// Sets an attribute, or says why the file system does not take it.
std::optional<std::string> SetAttribute(const std::string& path, const char* name,
                                        const std::string& value) {
  if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return std::nullopt;
  return std::string("the file system here keeps no ") + name + ": " + std::strerror(errno);
}

// The pages of the file that the cache holds unwritten, or nothing where the system cannot
// tell. A write flushed before it counts as done leaves none: the cache writes pages back only
// after minutes by itself.
std::optional<std::uint64_t> DirtyPages(const std::string& path) {
#ifdef __NR_cachestat
  const long number = __NR_cachestat;
#elif defined(__x86_64__) || defined(__aarch64__)
  const long number = 451;
#else
  const long number = -1;
#endif
  struct {
    std::uint64_t offset, length;
  } range{0, 0};
  struct {
    std::uint64_t cached, dirty, writeback, evicted, recentlyEvicted;
  } stat{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || number < 0) return std::nullopt;
  const long result = ::syscall(number, fd, &range, &stat, 0);
  ::close(fd);
  if (result != 0) return std::nullopt;
  return stat.dirty;
}

// The folder of the cases, "prog" in a folder of the user's reach, with the file under test.
struct Scene {
  const UserFolder& root;
  std::string Folder() const { return root.Path("prog"); }
  std::string File(const std::string& name = "Config.ini") const { return Folder() + "/" + name; }
};

enum class Way { kRename, kInPlace };
enum class Owner { kKept, kWriter };

struct IdentityCase {
  const char* name;
  bool needsSecondAccount;
  // Lays out the folder and the file, as the suite's user; returns why the case cannot run
  // here, or nothing.
  std::optional<std::string> (*prepare)(const Scene&);
  std::vector<gid_t> groups;
  Way way;
  Owner owner;
  // The file written, in the case's folder: Config.ini itself, or the file its link names.
  const char* written = "Config.ini";
  // The path the program uses, in the user's folder: the file or a link to it.
  const char* path = "prog/Config.ini";
};

void PrintTo(const IdentityCase& c, std::ostream* os) {
  *os << c.name;
}

// A user's own folder and file, with `mode` on the file.
void UserFile(const Scene& s, mode_t mode, const std::string& name = "Config.ini") {
  Put(s.File(name), kBefore);
  Own(s.File(name), ActingUser(), ActingGroup(), mode);
}

void UserFolderOnly(const Scene& s) {
  std::filesystem::create_directory(s.Folder());
  Own(s.Folder(), ActingUser(), ActingGroup(), 0755);
}

void RootFolder(const Scene& s, gid_t group, mode_t mode) {
  std::filesystem::create_directory(s.Folder());
  Own(s.Folder(), kRoot, group, mode);
}

const IdentityCase kIdentityCases[] = {
    {"OwnFileInOwnFolder",
     false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0640);
       return std::optional<std::string>();
     },
     {},
     Way::kRename,
     Owner::kKept},
    // A program folder the user may not add to, holding a settings file everyone may write.
    {"WritableFileInRootFolder",
     true,
     [](const Scene& s) {
       RootFolder(s, kRoot, 0755);
       Put(s.File(), kBefore);
       Own(s.File(), kRoot, kRoot, 0666);
       return std::optional<std::string>();
     },
     {},
     Way::kInPlace,
     Owner::kKept},
    // Anyone may add files to a sticky folder, but replace only their own: the new file could
    // keep the group, but the rename over root's file is refused.
    {"GroupSharedFileInStickyFolder",
     true,
     [](const Scene& s) {
       RootFolder(s, kRoot, 01777);
       Put(s.File(), kBefore);
       Own(s.File(), kRoot, kShared, 0664);
       return std::optional<std::string>();
     },
     {kShared},
     Way::kInPlace,
     Owner::kKept},
    // A folder and file shared by a group: the new file cannot be root's, but stays the group's.
    {"GroupSharedFile",
     true,
     [](const Scene& s) {
       RootFolder(s, kShared, 0775);
       Put(s.File(), kBefore);
       Own(s.File(), kRoot, kShared, 0664);
       return std::optional<std::string>();
     },
     {kShared},
     Way::kRename,
     Owner::kWriter},
    // Neither owner nor group could be given to a new file: it would be taken over.
    {"OthersFileInOpenFolder",
     true,
     [](const Scene& s) {
       RootFolder(s, kRoot, 0777);
       Put(s.File(), kBefore);
       Own(s.File(), kRoot, kRoot, 0666);
       return std::optional<std::string>();
     },
     {},
     Way::kInPlace,
     Owner::kKept},
    {"HardLinkedFile",
     false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0644);
       std::filesystem::create_hard_link(s.File(), s.File("other.ini"));
       return std::optional<std::string>();
     },
     {},
     Way::kInPlace,
     Owner::kKept},
    {"UserAttribute",
     false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0644);
       return SetAttribute(s.File(), "user.velmora.note", "kept");
     },
     {},
     Way::kRename,
     Owner::kKept},
    {"AccessAcl",
     false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0640);
       return SetAttribute(s.File(), "system.posix_acl_access",
                           Acl({{kUserObj, 6, kNoId},
                                {kNamedUser, 6, 1234},
                                {kGroupObj, 4, kNoId},
                                {kMask, 6, kNoId},
                                {kOther, 0, kNoId}}));
     },
     {},
     Way::kRename,
     Owner::kKept},
    // The folder's default ACL would give a new file an access ACL the file never had.
    {"DefaultAclOfTheFolderNotTaken",
     false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0644);
       return SetAttribute(s.Folder(), "system.posix_acl_default",
                           Acl({{kUserObj, 7, kNoId},
                                {kNamedUser, 7, 1234},
                                {kGroupObj, 5, kNoId},
                                {kMask, 7, kNoId},
                                {kOther, 5, kNoId}}));
     },
     {},
     Way::kRename,
     Owner::kKept},
    // Only a privileged user may set a security attribute, so a new file could not carry it.
    {"AttributeTheUserCannotSet",
     true,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0644);
       return SetAttribute(s.File(), "security.velmora", "kept");
     },
     {},
     Way::kInPlace,
     Owner::kKept},
    {"SymbolicLinkToFile",
     false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0644, "real.ini");
       std::filesystem::create_symlink("real.ini", s.File());
       return std::optional<std::string>();
     },
     {},
     Way::kRename,
     Owner::kKept,
     "real.ini"},
    // A link into a program folder the user may not add to.
    {"SymbolicLinkIntoRootFolder",
     true,
     [](const Scene& s) {
       RootFolder(s, kRoot, 0755);
       Put(s.File("real.ini"), kBefore);
       Own(s.File("real.ini"), kRoot, kRoot, 0666);
       std::filesystem::create_symlink(s.File("real.ini"), s.root.Path("Config.ini"));
       return std::optional<std::string>();
     },
     {},
     Way::kInPlace,
     Owner::kKept,
     "real.ini",
     "Config.ini"},
};

class IniIdentityTest : public testing::TestWithParam<IdentityCase> {};

// The file after two writes as uid 65534: the new values, on the way the case says, with its
// owner, group, mode, attributes and links as they were, flushed to the disc.
TEST_P(IniIdentityTest, WriteKeepsTheFileAsItWas) {
  const IdentityCase& c = GetParam();
  if (c.needsSecondAccount && !SecondAccount()) GTEST_SKIP() << velmora::test::kNoSecondAccount;
  UserFolder root;
  const Scene scene{root};
  if (const auto problem = c.prepare(scene)) GTEST_SKIP() << *problem;
  const std::string path = root.Path(c.path);
  const std::string written = scene.File(c.written);
  struct stat before {};
  ASSERT_EQ(::stat(written.c_str(), &before), 0);
  // Held open, the old file keeps its inode number from going to a file made later.
  const int held = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const auto attributesBefore = Attributes(written);
  const std::set<std::string> namesBefore = Names(scene.Folder());

  AsUser(
      [&] {
        IniFile ini(path);
        EXPECT_EQ(ErrorOf([&] {
                    ini.WriteInteger("options", "Delay", 20);
                    ini.WriteString("font", "name", "Arial");
                  }),
                  "(no error)");
      },
      c.groups);

  EXPECT_EQ(Get(path), kAfter);
  struct stat after {};
  ASSERT_EQ(::stat(written.c_str(), &after), 0);
  ::close(held);
  if (c.way == Way::kInPlace) {
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  } else {
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  }
  EXPECT_EQ(after.st_uid, c.owner == Owner::kKept ? before.st_uid : ActingUser());
  EXPECT_EQ(after.st_gid, before.st_gid) << "the group stays";
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  EXPECT_EQ(after.st_nlink, before.st_nlink);
  EXPECT_EQ(Attributes(written), attributesBefore);
  if (std::string(c.written) != "Config.ini") {
    struct stat link {};
    ASSERT_EQ(::lstat(path.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
  }
  if (before.st_nlink > 1) {
    EXPECT_EQ(Get(scene.File("other.ini")), kAfter) << "the other name";
  }
  EXPECT_EQ(Names(scene.Folder()), namesBefore) << "no temporary file left";
  if (const auto dirty = DirtyPages(written)) {
    EXPECT_EQ(*dirty, 0u) << "flushed to the disc";
  }
}

INSTANTIATE_TEST_SUITE_P(Ini, IniIdentityTest, testing::ValuesIn(kIdentityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link to a missing file: the file is made where the link points, and the link stays.
TEST(IniLinkTest, DanglingLinkGetsItsTargetAndStaysALink) {
  UserFolder root;
  const Scene scene{root};
  UserFolderOnly(scene);
  std::filesystem::create_symlink("sub/../real.ini", scene.File());
  std::filesystem::create_directory(scene.File("sub"));
  Own(scene.File("sub"), ActingUser(), ActingGroup(), 0755);
  AsUser([&] {
    IniFile ini(scene.File());
    EXPECT_EQ(ErrorOf([&] { ini.WriteInteger("options", "Delay", 20); }), "(no error)");
  });
  struct stat link {};
  ASSERT_EQ(::lstat(scene.File().c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(Get(scene.File("real.ini")), "[options]\r\nDelay=20\r\n");
  struct stat made {};
  ASSERT_EQ(::stat(scene.File("real.ini").c_str(), &made), 0);
  EXPECT_EQ(made.st_uid, ActingUser());
}

// ---- Writes the system refuses ----------------------------------------------------------------

struct UserRefusalCase {
  const char* name;
  bool needsSecondAccount;
  void (*prepare)(const Scene&);
  std::int32_t delayRead;  // what a read with the default 99 gives after the refusal
};

void PrintTo(const UserRefusalCase& c, std::ostream* os) {
  *os << c.name;
}

const UserRefusalCase kUserRefusalCases[] = {
    // Writing on top of a file that cannot be read would lose all else in it.
    {"UnreadableFile", false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0200);
     },
     99},
    {"ReadOnlyFile", false,
     [](const Scene& s) {
       UserFolderOnly(s);
       UserFile(s, 0444);
     },
     10},
    {"RootsFileInRootFolder", true,
     [](const Scene& s) {
       RootFolder(s, kRoot, 0755);
       Put(s.File(), kBefore);
       Own(s.File(), kRoot, kRoot, 0644);
     },
     10},
    {"NoFileInRootFolder", true, [](const Scene& s) { RootFolder(s, kRoot, 0755); }, 99},
    {"LinkIntoMissingFolder", false,
     [](const Scene& s) {
       UserFolderOnly(s);
       std::filesystem::create_symlink("missing/real.ini", s.File());
     },
     99},
    {"LinksInALoop", false,
     [](const Scene& s) {
       UserFolderOnly(s);
       std::filesystem::create_symlink("b.ini", s.File());
       std::filesystem::create_symlink("Config.ini", s.File("b.ini"));
     },
     99},
};

class IniUserRefusalTest : public testing::TestWithParam<UserRefusalCase> {};

TEST_P(IniUserRefusalTest, RaisesAndLeavesTheFolderAsItWas) {
  const UserRefusalCase& c = GetParam();
  if (c.needsSecondAccount && !SecondAccount()) GTEST_SKIP() << velmora::test::kNoSecondAccount;
  UserFolder root;
  const Scene scene{root};
  c.prepare(scene);
  const std::string bytesBefore = Get(scene.File());
  const std::set<std::string> namesBefore = Names(scene.Folder());
  AsUser([&] {
    IniFile ini(scene.File());
    EXPECT_EQ(ErrorOf([&] { ini.WriteInteger("options", "Delay", 20); }),
              "Unable to write to " + scene.File());
    EXPECT_EQ(ini.ReadInteger("options", "Delay", 99), c.delayRead);
  });
  EXPECT_EQ(Names(scene.Folder()), namesBefore);
  EXPECT_EQ(Get(scene.File()), bytesBefore);
}

INSTANTIATE_TEST_SUITE_P(Ini, IniUserRefusalTest, testing::ValuesIn(kUserRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The superuser may give a file to anyone, so a file of another owner stays theirs when root
// saves it, and it is still replaced at once.
TEST(IniRootWriterTest, KeepsTheOwnerOfAnotherUsersFile) {
  if (!SecondAccount()) GTEST_SKIP() << velmora::test::kNoSecondAccount;
  UserFolder root;
  const Scene scene{root};
  RootFolder(scene, kRoot, 0755);
  Put(scene.File(), kBefore);
  Own(scene.File(), velmora::test::kUserId, kShared, 0640);
  struct stat before {};
  ASSERT_EQ(::stat(scene.File().c_str(), &before), 0);
  const int held = ::open(scene.File().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  IniFile ini(scene.File());
  ini.WriteInteger("options", "Delay", 20);
  ini.WriteString("font", "name", "Arial");
  struct stat after {};
  ASSERT_EQ(::stat(scene.File().c_str(), &after), 0);
  ::close(held);
  EXPECT_EQ(Get(scene.File()), kAfter);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, velmora::test::kUserId);
  EXPECT_EQ(after.st_gid, kShared);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace velmora::store
