#pragma once

#include <sys/stat.h>

// What makes a replaced quote the file it was, besides its contents.
namespace FileSave {

// Gives the copy the earlier file's owner, group, mode and extended attributes (its
// ACL among them, and none that the copy's folder gave it), and says whether they
// really took: only fstat tells, since a root-squashed or vfat mount refuses or
// ignores a change of owner.
bool takeIdentity(int copy, int earlier, const struct stat &was);

// On a share: the earlier file's owner, group and mode, where the server lets a client
// set them, and nothing more. Extended attributes are left to the server (its ACLs
// are its own), and asking for them is not even tried: smbnetfs answers after seconds
// with an error, then fails every call to the share for seconds more.
void keepOwnerAndMode(int copy, const struct stat &was);

} // namespace FileSave
