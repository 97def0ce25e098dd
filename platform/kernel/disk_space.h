// Drives whose free space machine.ini limits, for the file functions and GetDiskFreeSpaceEx.
#pragma once

#include <cstdint>
#include <string>

namespace winhost {

// The drive letter ('c'..'y') of a host path on a drive that has a free-space limit, else 0.
char LimitedDriveOfHost(const std::string& hostPath);
// Takes `bytes` of the drive's free space for growth of a file; false (nothing taken) when the
// drive has less left. Always true for a drive without a limit.
bool TakeDriveSpace(char drive, uint64_t bytes);
// Gives back space freed by shrinking or deleting a file.
void GiveBackDriveSpace(char drive, uint64_t bytes);
// Size and free space of a limited drive; false when the drive has no limit.
bool LimitedDriveSpace(char drive, uint64_t& total, uint64_t& free);
void ResetDriveSpaceForTests();

}  // namespace winhost
