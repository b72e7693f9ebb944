// minisign's formats: our signatures, keys and secret key files read back, the
// checks refuse every kind of tampering, and `minisign` itself agrees both ways
// (when it is installed: Debian's minisign is a test dependency).
#include "update/minisign.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_dir.hpp"
#include "update/publication_stamp.hpp"

namespace kestro::update::minisign {
namespace {

namespace fs = std::filesystem;

// Views the characters as bytes without copying; the span is valid only while the text's storage
// lives, and here it is given literals.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Slurp(const fs::path& path) {
  const auto bytes = kestro::test::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// std::system returns 0 only when the command exits successfully, so a missing tool reads as
// absent; the redirection assumes a POSIX shell.
bool HaveMinisign() {
  return std::system("minisign -v >/dev/null 2>&1") == 0;
}

// Both key encodings, and a key line followed by CRLF, must parse back to the same key. Sign's
// output is prehashed, and FormatSignature must reproduce it byte for byte.
TEST(Minisign, SignatureAndPublicKeyReadBackAndVerify) {
  const SecretKey key = GenerateKey();
  const PublicKey pub = key.Public();
  EXPECT_EQ(ParsePublicKey(FormatPublicKey(pub)), pub);
  EXPECT_EQ(ParsePublicKey(PublicKeyLine(pub)), pub);
  EXPECT_EQ(ParsePublicKey(PublicKeyLine(pub) + "\r\n"), pub);

  const std::string text = Sign(Bytes("the data"), key, "timestamp:1\tfile:x\tserial:3");
  const auto signature = ParseSignature(text);
  ASSERT_TRUE(signature);
  EXPECT_TRUE(signature->prehashed);
  EXPECT_EQ(FormatSignature(*signature), text);
  const std::vector<PublicKey> keys = {pub};
  const Verification ok = Verify(Bytes("the data"), text, keys);
  EXPECT_EQ(ok.verdict, Verdict::Valid);
  // The trusted comment comes back verbatim, tabs included.
  EXPECT_EQ(ok.trustedComment, "timestamp:1\tfile:x\tserial:3");
}

// Each case yields one verdict: changed data or an edited trusted comment gives BadSignature, a
// key id not in the list gives UnknownKey, empty text gives Malformed, and an empty key list gives
// UnknownKey.
TEST(Minisign, RefusesTampering) {
  const SecretKey key = GenerateKey();
  const SecretKey other = GenerateKey();
  const std::vector<PublicKey> keys = {key.Public()};
  const std::string text = Sign(Bytes("the data"), key, "serial:3");
  std::string changedComment = text;
  // Eight is the length of "serial:3", so only the digit changes.
  changedComment.replace(changedComment.find("serial:3"), 8, "serial:9");
  // Same key id, different key: the signature does not verify.
  PublicKey impostor = other.Public();
  // Giving the other key the signer's id makes Verify pick it by id and check against the wrong
  // key material, which must fail as a bad signature rather than an unknown key.
  impostor.id = key.id();
  const std::vector<PublicKey> impostorKeys = {impostor};

  EXPECT_EQ(Verify(Bytes("the datA"), text, keys).verdict, Verdict::BadSignature);
  EXPECT_EQ(Verify(Bytes("the data"), changedComment, keys).verdict, Verdict::BadSignature);
  EXPECT_EQ(Verify(Bytes("the data"), Sign(Bytes("the data"), other, "serial:3"), keys).verdict,
            Verdict::UnknownKey);
  EXPECT_EQ(Verify(Bytes("the data"), text, impostorKeys).verdict, Verdict::BadSignature);
  EXPECT_EQ(Verify(Bytes("the data"), "", keys).verdict, Verdict::Malformed);
  EXPECT_EQ(Verify(Bytes("the data"), text, {}).verdict, Verdict::UnknownKey);
}

TEST(Minisign, MalformedTextsGiveNothing) {
  const SecretKey key = GenerateKey();
  const std::string good = Sign(Bytes("x"), key, "c");
  const std::string pub = FormatPublicKey(key.Public());
  // Splits on '\n' and drops anything after the last newline; a signature ends with one, so it
  // gives exactly its four lines.
  const auto lines = [](const std::string& t) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = t.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(t.substr(start, end - start));
    return out;
  };
  const auto sig = lines(good);
  // The indexing below depends on these four lines.
  ASSERT_EQ(sig.size(), 4u);
  // Each variant breaks one rule of the format. The oversized text is one byte over
  // kMaxSignatureFileBytes, and the last one puts bytes that are not base64 where the signature
  // belongs and leaves the global signature empty.
  const std::vector<std::string> badSignatures = {
      sig[0] + "\n" + sig[1] + "\n" + sig[2] + "\n",                            // no global signature
      sig[1] + "\n" + sig[0] + "\n" + sig[2] + "\n" + sig[3] + "\n",            // lines swapped
      sig[0] + "\n" + sig[1].substr(1) + "\n" + sig[2] + "\n" + sig[3] + "\n",  // base64 cut
      sig[0] + "\n" + sig[1] + "=\n" + sig[2] + "\n" + sig[3] + "\n",           // trailing junk
      sig[0] + "\n" + "RX" + sig[1].substr(2) + "\n" + sig[2] + "\n" + sig[3] + "\n",  // unknown algorithm
      good + "another line\n",
      std::string(kMaxSignatureFileBytes + 1, 'a'),
      "untrusted comment: x\n\xff\xfe\ntrusted comment: \n\n",
  };
  for (const auto& text : badSignatures) EXPECT_FALSE(ParseSignature(text)) << text;
  EXPECT_FALSE(ParsePublicKey(""));
  EXPECT_FALSE(ParsePublicKey("untrusted comment: x\n"));
  // Dropping the last five characters truncates the base64 key.
  EXPECT_FALSE(ParsePublicKey(pub.substr(0, pub.size() - 5)));
  EXPECT_FALSE(ParsePublicKey(sig[1]));  // a signature line is not a key
  // A public key file is neither an encrypted secret key nor readable as a secret key.
  EXPECT_FALSE(SecretKeyIsEncrypted(pub));
  EXPECT_FALSE(ReadSecretKey(pub, "").key);
}

TEST(Minisign, SecretKeysEncryptedAndNot) {
  const SecretKey key = GenerateKey();
  // Small KDF limits keep deriving the key from the passphrase quick in a test.
  const KdfLimits cheap{1ULL << 14, 1ULL << 22};
  const std::string plain = WriteSecretKey(key, std::nullopt);
  EXPECT_EQ(SecretKeyIsEncrypted(plain), false);
  const SecretKeyRead readPlain = ReadSecretKey(plain, "");
  ASSERT_TRUE(readPlain.key) << readPlain.error;
  EXPECT_EQ(readPlain.key->Public(), key.Public());

  const std::string locked = WriteSecretKey(key, std::string("pass word"), cheap);
  EXPECT_EQ(SecretKeyIsEncrypted(locked), true);
  const SecretKeyRead right = ReadSecretKey(locked, "pass word");
  ASSERT_TRUE(right.key) << right.error;
  // Compares the whole secret key, not just its public half.
  EXPECT_EQ(right.key->key(), key.key());
  // A passphrase differing in one letter's case must give exactly this error text.
  const SecretKeyRead wrong = ReadSecretKey(locked, "pass Word");
  EXPECT_FALSE(wrong.key);
  EXPECT_EQ(wrong.error, "the passphrase is wrong");
}

// Our signature checks with `minisign -V`; minisign's key files and signatures
// (legacy "Ed" with -l as well as "ED") read here.
TEST(Minisign, InteroperatesWithTheMinisignTool) {
  if (!HaveMinisign()) GTEST_SKIP() << "minisign is not installed";
  kestro::test::TempDir dir;
  const SecretKey key = GenerateKey();
  kestro::test::WriteFile(dir / "ours.pub", FormatPublicKey(key.Public()));
  kestro::test::WriteFile(dir / "ours.key", WriteSecretKey(key, std::nullopt));
  kestro::test::WriteFile(dir / "data.bin", "published bytes\n");
  kestro::test::WriteFile(dir / "data.bin.minisig", Sign(Bytes("published bytes\n"), key, "serial:5"));
  // Every path is single-quoted for the shell, so the temporary folder's name must not contain a
  // quote.
  const std::string d = dir.path().string();
  // An exit status of 0 from -V means minisign accepted our signature and our public key file.
  EXPECT_EQ(std::system(("minisign -Vq -p '" + d + "/ours.pub' -m '" + d + "/data.bin'").c_str()), 0);

  // minisign -G (unencrypted, -W) makes a key; it signs with it, and with ours.
  ASSERT_EQ(std::system(("minisign -GW -p '" + d + "/theirs.pub' -s '" + d + "/theirs.key' >/dev/null").c_str()), 0);
  kestro::test::WriteFile(dir / "other.bin", "their bytes");
  ASSERT_EQ(std::system(("minisign -S -s '" + d + "/theirs.key' -m '" + d + "/other.bin' -t 'their comment' >/dev/null").c_str()), 0);
  const auto theirs = ParsePublicKey(Slurp(dir / "theirs.pub"));
  ASSERT_TRUE(theirs);
  const std::vector<PublicKey> theirKeys = {*theirs};
  const Verification v = VerifyFile(dir / "other.bin", Slurp(dir / "other.bin.minisig"), theirKeys, 1 << 20);
  EXPECT_EQ(v.verdict, Verdict::Valid);
  EXPECT_EQ(v.trustedComment, "their comment");
  // -l makes a legacy signature over the raw data; it must parse as not prehashed and still
  // verify.
  ASSERT_EQ(std::system(("minisign -S -l -s '" + d + "/theirs.key' -m '" + d + "/other.bin' -x '" + d + "/legacy.minisig' >/dev/null").c_str()), 0);
  EXPECT_FALSE(ParseSignature(Slurp(dir / "legacy.minisig"))->prehashed);
  EXPECT_EQ(VerifyFile(dir / "other.bin", Slurp(dir / "legacy.minisig"), theirKeys, 1 << 20).verdict, Verdict::Valid);
  const SecretKeyRead read = ReadSecretKey(Slurp(dir / "theirs.key"), "");
  ASSERT_TRUE(read.key) << read.error;
  EXPECT_EQ(read.key->Public(), *theirs);

  // minisign signing with our key file shows that it reads what WriteSecretKey writes.
  ASSERT_EQ(std::system(("minisign -S -s '" + d + "/ours.key' -m '" + d + "/other.bin' -x '" + d + "/by-ours.minisig' >/dev/null").c_str()), 0);
  const std::vector<PublicKey> ourKeys = {key.Public()};
  EXPECT_EQ(VerifyFile(dir / "other.bin", Slurp(dir / "by-ours.minisig"), ourKeys, 1 << 20).verdict, Verdict::Valid);
}

// The stamp must round-trip with and without an expiry. A file name may contain a space, and a
// trailing "hashed" field does not stop parsing. The refused inputs cover a missing field, a
// non-number, a sign on a number, and a serial too long for 64 bits.
TEST(PublicationStamp, ReadsBackAndRefusesBadNumbers) {
  PublicationStamp stamp{1700000000, "update.txt", 42, 1701209600};
  EXPECT_EQ(ParseStamp(FormatStamp(stamp)), stamp);
  stamp.expires.reset();
  EXPECT_EQ(ParseStamp(FormatStamp(stamp)), stamp);
  EXPECT_EQ(ParseStamp("timestamp:5\tfile:a b\tserial:1\thashed")->file, "a b");
  for (const char* bad : {"", "timestamp:1\tfile:x", "timestamp:1\tserial:2", "timestamp:x\tfile:f\tserial:1",
                          "timestamp:1\tfile:f\tserial:-1", "timestamp:1\tfile:f\tserial:1\texpires:+5",
                          "timestamp:1\tfile:f\tserial:99999999999999999999999"}) {
    EXPECT_FALSE(ParseStamp(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestro::update::minisign
