/*
 * Classifies the program's arguments, strips the program's own name from a full command line,
 * decides what a second copy does, and decodes the hand-over data such a copy sends to the running
 * one.
 */
#include "app/command_line.hpp"

#include "app/autostart.hpp"

namespace kestro::app {

CommandLineAction ClassifyCommandLine(std::wstring_view commandLine) {
  // This checks only that positions 1 and 2 hold ":\", as in "D:\photos"; the first character
  // itself is not checked.
  if (commandLine.size() >= 3 && commandLine.substr(1, 2) == L":\\") return CommandLineAction::ScanFolder;
  if (commandLine == L"/U") return CommandLineAction::ShowUpdate;
  if (commandLine == kTraySwitch) return CommandLineAction::StartHidden;
  return CommandLineAction::None;
}

std::wstring ArgumentsOf(std::wstring_view fullCommandLine) {
  std::size_t i = 0;
  while (i < fullCommandLine.size() && (fullCommandLine[i] == L' ' || fullCommandLine[i] == L'\t')) ++i;
  if (i < fullCommandLine.size() && fullCommandLine[i] == L'"') {
    const std::size_t close = fullCommandLine.find(L'"', i + 1);
    // A quote that is never closed swallows the rest of the line, so the arguments come out empty.
    i = close == std::wstring_view::npos ? fullCommandLine.size() : close + 1;
  } else {
    while (i < fullCommandLine.size() && fullCommandLine[i] != L' ' && fullCommandLine[i] != L'\t') ++i;
  }
  while (i < fullCommandLine.size() && (fullCommandLine[i] == L' ' || fullCommandLine[i] == L'\t')) ++i;
  // For example, "\"C:\\Prog\\k.exe\"  D:\\my files" gives "D:\\my files", with its inner blank
  // kept.
  return std::wstring(fullCommandLine.substr(i));
}

}  // namespace kestro::app

namespace kestro::app {

SecondInstanceAction DecideSecondInstance(std::wstring_view commandLine) {
  switch (ClassifyCommandLine(commandLine)) {
    case CommandLineAction::None:
      return SecondInstanceAction::ShowAlreadyRunning;
    case CommandLineAction::StartHidden:
      return SecondInstanceAction::EndQuietly;
    default:
      return SecondInstanceAction::HandOver;
  }
}

std::optional<std::wstring> DecodeHandOver(unsigned long tag, const void* data, std::size_t bytes) {
  // The length must be a whole number of 16-bit units, and at most kMaxHandOverChars of them.
  if (tag != kHandOverTag || data == nullptr || bytes == 0 || bytes % 2 != 0 || bytes > kMaxHandOverChars * 2) {
    return std::nullopt;
  }
  // UTF-16 code units, little-endian, as the Windows sender writes them.
  const auto* units = static_cast<const unsigned char*>(data);
  std::wstring text(bytes / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<wchar_t>(units[2 * i] | (units[2 * i + 1] << 8));
  }
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace kestro::app
