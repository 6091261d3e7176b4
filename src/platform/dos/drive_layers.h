// Drive C: as two host folders: the user's own, where everything is written, and under it,
// read-only, the program's shipped files (an installed data file and songs), which show through
// wherever the user's folder has no entry of that name. Without a shipped folder the drive is
// the user's folder alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_names.h"

namespace platform {

class DriveLayers {
 public:
  // own: the drive's root; shipped: the read-only folder under it, or empty for none.
  DriveLayers(const std::filesystem::path& own, const std::filesystem::path& shipped);

  // Where a DOS path (its components after the drive, see SplitDosPath) lies on the host.
  struct Place {
    std::filesystem::path host;  // empty: the path would leave the drive or is malformed
    bool shipped = false;        // in the read-only folder: nothing may be written there
  };
  // The user's folder holds every name it has; a name only the shipped folder has lies there.
  // A new name (the last component need not exist) lies in the user's folder, unless only the
  // shipped folder has its directory: then it lies there, so that creating it is refused.
  Place Locate(const std::vector<std::string>& parts) const;

  // The entries of a DOS directory, both layers merged and sorted by DOS name (the user's entry
  // wins a name both have; shipped entries are read-only); nullopt when neither has it.
  struct Listing {
    std::vector<dosnames::Entry> entries;
    bool root = false;  // the drive's root, which has no "." and ".."
  };
  std::optional<Listing> List(const std::vector<std::string>& parts) const;

  const std::filesystem::path& own() const { return own_; }

 private:
  std::filesystem::path own_;
  std::filesystem::path shipped_;
};

// Splits a DOS path into its components after the drive; nullopt for a drive other than C:.
std::optional<std::vector<std::string>> SplitDosPath(std::string_view path);

}  // namespace platform
