/*
 * Checks how the text after the program name is sorted into a start action, how that text is cut
 * from a full command line, and how a second copy decides whether to pass its request to the copy
 * already running. DecodeHandOver is the receiving side of that hand-over. It takes a tag, a
 * UTF-16 buffer and a byte count, and it gives back text only when all three are acceptable.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

namespace kestro::app {
namespace {

TEST(CommandLine, Classification) {
  struct Case {
    const wchar_t* text;
    CommandLineAction action;
  };
  // Matching is exact. A trailing space, a lower-case switch, a bare "C:", a UNC share and forward
  // slashes all give None. Only a drive letter, a colon and a backslash start a folder scan.
  const Case cases[] = {
      {L"C:\\data", CommandLineAction::ScanFolder},
      {L"D:\\", CommandLineAction::ScanFolder},
      {L"x:\\My Folder\\sub", CommandLineAction::ScanFolder},
      {L"/U", CommandLineAction::ShowUpdate},
      {L"/u", CommandLineAction::None},  // the switch is case-sensitive
      {L"/U ", CommandLineAction::None},
      {L"", CommandLineAction::None},
      {L"C:", CommandLineAction::None},
      {L"\\\\server\\share", CommandLineAction::None},
      {L"C:/data", CommandLineAction::None},
      {L"/tray", CommandLineAction::StartHidden},
      {L"/TRAY", CommandLineAction::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyCommandLine(c.text), c.action) << c.text;
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
  EXPECT_EQ(ArgumentsOf(L"\"C:\\Program Files\\KESTRO\\KESTRO Antivirus.exe\" C:\\My Folder"), L"C:\\My Folder");
  EXPECT_EQ(ArgumentsOf(L"kestro.exe /U"), L"/U");
  // Leading spaces are skipped, and the quoted program name may hold spaces. The spaces before the
  // arguments are dropped. With an unterminated quote there are no arguments.
  EXPECT_EQ(ArgumentsOf(L"  \"a b.exe\"   /u"), L"/u");
  EXPECT_EQ(ArgumentsOf(L"\"C:\\KESTRO Antivirus.exe\""), L"");
  EXPECT_EQ(ArgumentsOf(L"\"unterminated"), L"");
  EXPECT_EQ(ArgumentsOf(L""), L"");
}

}  // namespace
}  // namespace kestro::app

namespace kestro::app {
namespace {

TEST(SecondInstance, HandsOverAFolderOrTheUpdateSwitchAndOtherwiseSaysItRuns) {
  EXPECT_EQ(DecideSecondInstance(L"C:\\data"), SecondInstanceAction::HandOver);
  EXPECT_EQ(DecideSecondInstance(L"/U"), SecondInstanceAction::HandOver);
  // The lower-case "/u" is not the update switch, so it is treated like an empty command line.
  EXPECT_EQ(DecideSecondInstance(L"/u"), SecondInstanceAction::ShowAlreadyRunning);
  EXPECT_EQ(DecideSecondInstance(L""), SecondInstanceAction::ShowAlreadyRunning);
  // A copy started at sign-in while one already runs says nothing.
  EXPECT_EQ(DecideSecondInstance(L"/tray"), SecondInstanceAction::EndQuietly);
}

TEST(SecondInstance, HandOverMessages) {
  const std::u16string path = u"D:\\My Files \u00E9";
  const std::wstring expected = L"D:\\My Files \u00E9";
  // The byte count is twice the character count. A count that includes the terminating NUL gives
  // the same text, so that NUL is dropped.
  EXPECT_EQ(DecodeHandOver(kHandOverTag, path.c_str(), path.size() * 2), expected);
  EXPECT_EQ(DecodeHandOver(kHandOverTag, path.c_str(), (path.size() + 1) * 2), expected);  // with its NUL
  EXPECT_FALSE(DecodeHandOver(kHandOverTag + 1, path.c_str(), path.size() * 2));
  EXPECT_FALSE(DecodeHandOver(kHandOverTag, path.c_str(), 3));  // half a character
  EXPECT_FALSE(DecodeHandOver(kHandOverTag, nullptr, 4));
  EXPECT_FALSE(DecodeHandOver(kHandOverTag, path.c_str(), 0));
  const std::u16string nul(1, u'\0');
  EXPECT_FALSE(DecodeHandOver(kHandOverTag, nul.c_str(), 2));
  // kMaxHandOverChars is an inclusive limit: one character more is refused, and exactly that many
  // characters, checked next, pass.
  const std::u16string huge(kMaxHandOverChars + 1, u'a');
  EXPECT_FALSE(DecodeHandOver(kHandOverTag, huge.c_str(), huge.size() * 2));
  EXPECT_TRUE(DecodeHandOver(kHandOverTag, huge.c_str(), (huge.size() - 1) * 2));
}

}  // namespace
}  // namespace kestro::app
