/*
 * Holds the fixed strings and small text builders of the update page, so each message the user
 * sees comes from one place. The builders join a fixed text with a number, a program name or a
 * reason. Lines are separated by kLineEnd (CR LF), and kRule is a divider of 25 dashes.
 */
#pragma once
// The texts of the update page, exactly as the user sees them.

#include <string>
#include <string_view>

namespace kestro::update {

inline constexpr std::string_view kLineEnd = "\r\n";
inline const std::string kRule(25, '-');

inline constexpr std::string_view kErrorTitle = "Error !";
inline constexpr std::string_view kNotConnectedLine = "Your computer is not connected to Internet.";
inline constexpr std::string_view kCheckForUpdate = "Check for update";
inline constexpr std::string_view kUpdateFound = "Update found !";
// Appended after a step's progress line, such as kDownloadingProgram, when the step succeeds;
// Failed gives the text for when it does not.
inline constexpr std::string_view kSuccess = " SUCCESS";
inline constexpr std::string_view kDatabasesUpdated =
    "Update complete, please restart the program to take effect !";
inline constexpr std::string_view kDatabasesUpToDate = "Your all KESTRO database already up to date !";
inline constexpr std::string_view kDownloadingProgram = "Downloading program update ... ";
inline constexpr std::string_view kServerError = "Server error !";
inline constexpr std::string_view kErrorDownload = "Error Download ...";
inline constexpr std::string_view kProgramDownloaded = "Update complete !!";
inline constexpr std::string_view kAskInstall = "Are you sure want to install new update ?";
// A title and a line joined by CR LF in one string, unlike kNotConnectedLine, which is the line
// alone.
inline constexpr std::string_view kNotConnectedMessage =
    "Not Connected\r\nYour computer is not connected to Internet";

// "Downloading database update N ... " for N = 1, 2, 3.
inline std::string DownloadingDatabase(int number) {
  // For example, 2 gives "Downloading database update 2 ... ", which ends in a space so that
  // kSuccess or Failed can follow on the same line.
  return "Downloading database update " + std::to_string(number) + " ... ";
}

inline std::string LatestVersionLine(std::string_view programName) {
  return "You already have the latest version of " + std::string(programName) + " program !";
}

// Where " SUCCESS" would stand when a step fails.
inline std::string Failed(std::string_view reason) {
  // For example, the reason "timeout" gives " FAILED: timeout", which starts with a space like
  // kSuccess.
  return " FAILED: " + std::string(reason);
}

inline constexpr std::string_view kDatabasesNotChanged = "Update failed, your databases were not changed !";
inline constexpr std::string_view kReplacingDatabases = "Replacing the databases ... ";
inline constexpr std::string_view kVersionNotChecked = "Could not check for a newer program version: ";

}  // namespace kestro::update

namespace kestro::update {

// Refusals of a publication.
inline constexpr std::string_view kNotSignedByKestro = "the update is not signed by KESTRO";
// Each refusal is a lower-case clause, so it reads well after Failed or after a text ending in ":
// " such as kVersionNotChecked.
inline constexpr std::string_view kUpdateIsOlder = "the update is older than the one installed";
inline constexpr std::string_view kUpdateExpired = "the update has expired: the server may be blocked or out of date";
inline constexpr std::string_view kNoPublisherKey = "this build holds no publisher key: it cannot update";
// The name the index's signature names in its trusted comment.
inline constexpr std::string_view kIndexSignedName = "update.txt";

}  // namespace kestro::update
