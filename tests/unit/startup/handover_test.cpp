// The hand-over line: the scrambler, the flag files and the seal that lets a line log its user in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/procs.h"
#include "main_fixture.h"
#include "runtime/expr/expr.h"
#include "runtime/sys/paths.h"
#include "runtime/value/strings.h"
#include "startup/handover.h"
#include "startup/procs.h"

namespace {

using namespace maintest;

// Exercises the hand-over of a line between programs through flag files. The kx scrambler
// (ENCRPSTR, DECRPSTR and the one-block CONV0 under kHandKey) changes bytes in blocks of ten and
// keeps the length. writeFlagFile puts a CRLF and then the line into a per-program file: plain in
// the utilities file, ENCRPSTR form in the reports file. readHandOver takes the first existing
// file in a given order, erases only that file, and sets h.trusted only when checkSeal accepts the
// line for the reading program. sealedLine signs with an HMAC-SHA256 over the installation secret,
// and the tests expect a seal to be accepted just once.
TEST(Scrambler, RoundTripsEveryLengthAndKeepsTheLength) {
    std::string plain;
    // Lengths 0 to 25 cover the empty string, a part block, two full blocks of ten and a tail;
    // plain gains one letter per pass, so in pass n it has n characters.
    for (int n = 0; n <= 25; ++n) {
        const std::string s = kx::ENCRPSTR(plain);
        EXPECT_EQ(s.size(), plain.size()) << n;
        EXPECT_EQ(kx::DECRPSTR(s), plain) << n;
        // An empty string can only come back empty, so the changed-text check starts at length
        // one.
        if (n > 0) {
            EXPECT_NE(s, plain) << n;
        }
        plain += char('a' + n % 26);
    }
    // Every byte value round-trips too.
    std::string all;
    // The string holds all 256 byte values, including zero and those from 128 up, which makes 25
    // full blocks and six bytes left over.
    for (int c = 0; c < 256; ++c) all += char(c);
    EXPECT_EQ(kx::DECRPSTR(kx::ENCRPSTR(all)), all);
}

TEST(Scrambler, PositionRestartsInEveryBlockOfTen) {
    // With 23 equal bytes, blocks start at 0, 10 and 20, so equal positions in different blocks
    // must scramble alike while neighbours differ; the tail 20..22 must match the first three
    // bytes of the first block.
    const std::string s = kx::ENCRPSTR(std::string(23, 'A'));
    ASSERT_EQ(s.size(), 23u);
    EXPECT_EQ(s[0], s[10]);
    EXPECT_EQ(s[0], s[20]);
    EXPECT_NE(s[0], s[1]);
    EXPECT_EQ(s.substr(0, 3), s.substr(20, 3));  // the last block of three
    // Mode "0" scrambles one block and "1" unscrambles it; ENCRPSTR's first ten bytes must equal a
    // single CONV0 call on ten 'A's.
    EXPECT_EQ(kx::CONV0("0", "AAAAAAAAAA", kx::kHandKey), s.substr(0, 10));
    EXPECT_EQ(kx::CONV0("1", s.substr(0, 10), kx::kHandKey), "AAAAAAAAAA");
}

TEST(Scrambler, NoPrintableByteBecomesWhiteSpaceOrAByteTrimmingTakes) {
    // Each printable character 32..126 at each of the ten positions must map into 128..254, so no
    // scrambled byte is a space or control byte and none is 255.
    for (int p = 0; p < 10; ++p)
        for (int c = 32; c <= 126; ++c) {
            std::string block(10, 'x');
            block[size_t(p)] = char(c);
            const unsigned char out = static_cast<unsigned char>(kx::CONV0("0", block, kx::kHandKey)[size_t(p)]);
            EXPECT_GE(out, 128) << "char " << c << " at " << p + 1;
            EXPECT_LT(out, 255) << "char " << c << " at " << p + 1;
        }
}

TEST(Scrambler, RegisteredUnderItsNames) {
    // The procedures are looked up by name at run time, so the runtime must be started and
    // kHandOverProcs registered before callProc; the key goes in as the second argument.
    xb::initRuntime();
    xb::registerProcs(kx::kHandOverProcs);
    const Value s = xb::callProc("ENCRPSTR", {Value::str("cA~u1"), Value::num(kx::kHandKey)});
    EXPECT_EQ(s.s(), kx::ENCRPSTR("cA~u1"));
    EXPECT_EQ(xb::callProc("DECRPSTR", {s, Value::num(kx::kHandKey)}).s(), "cA~u1");
}

// C:\KX paths land in the fixture's home folder, as readFile(home / ...) below shows.
class HandOverFiles : public MainTree {};

TEST_F(HandOverFiles, FileHoldsALineBreakAndTheLineWithNoBreakAfterIt) {
    const std::string line = "cA~u1~s01C~ ~0~~0~f_salimp~0~0";
    // On disk the names are lower case even for the letter "A", while flagFileName upper-cases the
    // letter it is given, as the "a" call shows; both files start with CRLF and end without one.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Utilities, line));
    EXPECT_EQ(readFile(home / "autilyes.flg"), "\r\n" + line);
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Reports, line));
    EXPECT_EQ(readFile(home / "aexitno2.flg"), "\r\n" + kx::ENCRPSTR(line));
    EXPECT_EQ(kx::flagFileName("a", kx::FlagFile::BackOffice), "Aexitno1.flg");
}

TEST_F(HandOverFiles, ReaderTakesTheFilesInOrderAndErasesOnlyTheOneRead) {
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Reports, "two"));
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Utilities, "three"));
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::BackOffice, "one~x"));
    // The order is read front to back, so the back-office file comes first although it was written
    // last.
    const std::vector<kx::FlagFile> order = {kx::FlagFile::BackOffice, kx::FlagFile::Reports, kx::FlagFile::Utilities};
    struct Want {
        const char* line;
        kx::FlagFile file;
    };
    for (const Want& w : {Want{"one~x", kx::FlagFile::BackOffice}, Want{"two", kx::FlagFile::Reports},
                          Want{"three", kx::FlagFile::Utilities}}) {
        const kx::HandOverLine h = kx::readHandOver("C:\\KX", "A", order, "A");
        ASSERT_TRUE(h.found);
        EXPECT_EQ(h.line, w.line);
        EXPECT_EQ(h.file, w.file);
        EXPECT_FALSE(h.trusted) << "an unsealed line never logs anyone in";
    }
    // After three reads every file is erased, so a fourth call finds nothing.
    EXPECT_FALSE(kx::readHandOver("C:\\KX", "A", order, "A").found);
    // A subroutine program looks for its own file only.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::BackOffice, "one"));
    // With only the reports file in the order, the back-office file is neither read nor erased.
    EXPECT_FALSE(kx::readHandOver("C:\\KX", "A", {kx::FlagFile::Reports}, "Y").found);
    EXPECT_TRUE(fs::exists(home / "aexitno1.flg"));
}

// The fields of a plain line.
std::vector<std::string> splitLine(const std::string& l) {
    std::vector<std::string> f;
    size_t s = 0;
    for (;;) {
        // Each pass takes the text up to the next tilde, keeping empty fields, so "a~~b" gives
        // three fields; the pass that finds no tilde takes the rest and stops.
        size_t at = l.find('~', s);
        f.push_back(l.substr(s, at == std::string::npos ? std::string::npos : at - s));
        if (at == std::string::npos) break;
        s = at + 1;
    }
    return f;
}

TEST_F(HandOverFiles, SealedLineIsTrustedOnceByTheReaderItIsMeantFor) {
    const std::vector<std::string> base = {"cA", "u1", "s01C", " ", "", "", "", "f_salimp", "", ""};
    // field() counts from one, so fields 1, 3 and 8 read back base[0], base[2] and base[7].
    const std::string line = kx::sealedLine(base, "Y");
    const std::vector<kx::FlagFile> two = {kx::FlagFile::Reports};
    // kx_a writes it for the reports program, which reads it, runs the row and hands the same
    // fields back sealed for kx_a, which reads them.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Reports, line));
    kx::HandOverLine h = kx::readHandOver("C:\\KX", "A", two, "Y");
    ASSERT_TRUE(h.found);
    EXPECT_TRUE(h.trusted);
    ASSERT_EQ(h.fields.size(), 10u);
    EXPECT_EQ(h.field(1), "cA");
    EXPECT_EQ(h.field(3), "s01C");
    EXPECT_EQ(h.field(8), "f_salimp");
    // The reader hands the same fields back sealed for "A", and that new seal holds once for A.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Reports, kx::sealedLine(h.fields, "A")));
    h = kx::readHandOver("C:\\KX", "A", two, "A");
    EXPECT_TRUE(h.trusted);
    EXPECT_EQ(h.field(1), "cA");
    EXPECT_EQ(h.field(3), "s01C");
    // The same line again: replayed.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Reports, line));
    h = kx::readHandOver("C:\\KX", "A", two, "Y");
    EXPECT_TRUE(h.found);
    EXPECT_FALSE(h.trusted);
}

TEST_F(HandOverFiles, LineSealedForOneProgramIsRefusedByTheOthers) {
    const std::vector<std::string> base = {"cA", "u1", "s01C", " ", "", "", "", "f_salimp", "", ""};
    const char* const readers[] = {"A", "B", "Y"};
    for (const char* target : readers) {
        // Each line is fresh for every reader: a refusal takes no one-time value, so the last
        // check (by the target) must still hold.
        const auto f = splitLine(kx::sealedLine(base, target));
        ASSERT_EQ(f.size(), 10u);
        // Field 4 carries the write time as a decimal number; checking one unit later keeps it
        // inside the lifetime.
        const int64_t written = std::stoll(f[4]);
        for (const char* other : readers) {
            if (std::string(other) == target) continue;
            EXPECT_FALSE(kx::checkSeal(f, other, written + 1)) << "sealed for " << target << ", read by " << other;
        }
        EXPECT_TRUE(kx::checkSeal(f, target, written + 1)) << target;
    }
    // The line kx_a writes for a menu row is sealed for the program of the row's flag file.
    EXPECT_EQ(kx::readerOf(kx::FlagFile::BackOffice), "B");
    EXPECT_EQ(kx::readerOf(kx::FlagFile::Reports), "Y");
    EXPECT_EQ(kx::readerOf(kx::FlagFile::Utilities), "U");
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::BackOffice, kx::sealedLine(base, "B")));
    // A line sealed for B in the back-office file gets no h.trusted from A.
    EXPECT_FALSE(kx::readHandOver("C:\\KX", "A", {kx::FlagFile::BackOffice}, "A").trusted);
    // A line without a reader carries no seal.
    EXPECT_NE(kx::sealedLine(base, "").find("~0~~0~f_salimp~0~0"), std::string::npos);
}

TEST_F(HandOverFiles, ForgedStaleOrUtilitiesLinesAreNotTrusted) {
    const std::vector<std::string> base = {"cA", "u1", "s01C", " ", "", "", "", "f_salimp", "", ""};
    const std::string good = kx::sealedLine(base, "A");
    const auto g = splitLine(good);
    ASSERT_EQ(g.size(), 10u);
    const int64_t written = std::stoll(g[4]);

    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> change;
        int64_t now;
    };
    // Each case alters one field of a copy of the good line (0 firm, 1 user, 4 time, 8 hash, or 8
    // and 9 zeroed) or moves the clock one step past kSealLifetime or before kSealSkew.
    const std::vector<Case> cases = {
        {"another user", [](auto& f) { f[1] = "u0"; }, written},
        {"another firm", [](auto& f) { f[0] = "cB"; }, written},
        {"time moved", [](auto& f) { f[4] = std::to_string(std::stoll(f[4]) + 1); }, written},
        {"hash of another key", [](auto& f) { f[8] = kx::hmacSha256Hex("not the secret", "x"); }, written},
        {"seal missing",
         [](auto& f) {
             f[8] = "0";
             f[9] = "0";
         },
         written},
        {"too old", [](auto&) {}, written + kx::kSealLifetime + 1},
        {"from the future", [](auto&) {}, written - kx::kSealSkew - 1},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so g stays as sealed for the final check.
        auto f = g;
        c.change(f);
        EXPECT_FALSE(kx::checkSeal(f, "A", c.now)) << c.what;
    }
    // The untouched line holds (once) ...
    EXPECT_TRUE(kx::checkSeal(g, "A", written + 60));
    // ... and from the utilities file only as the utilities program hands it back, sealed for kx_a;
    // the line kx_a wrote for the utilities program, or a plain one, logs nobody in.
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Utilities, kx::sealedLine(base, "U")));
    EXPECT_FALSE(kx::readHandOver("C:\\KX", "A", {kx::FlagFile::Utilities}, "A").trusted);
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Utilities, kx::plainLine(base)));
    EXPECT_FALSE(kx::readHandOver("C:\\KX", "A", {kx::FlagFile::Utilities}, "A").trusted);
    ASSERT_TRUE(kx::writeFlagFile("C:\\KX", "A", kx::FlagFile::Utilities, kx::sealedLine(base, "A")));
    EXPECT_TRUE(kx::readHandOver("C:\\KX", "A", {kx::FlagFile::Utilities}, "A").trusted);
}

TEST_F(HandOverFiles, SecretReadableByOthersOrMissingSealsNothing) {
    const fs::path secret = secretDir / "secret";
    // installationSecret returns empty when the secret file is readable by others; sealedLine then
    // writes the seal-less form.
    ASSERT_FALSE(kx::installationSecret().empty());
    ::chmod(secret.c_str(), 0644);
    EXPECT_TRUE(kx::installationSecret().empty());
    const std::string line = kx::sealedLine({"cA", "u1", "s01C", " ", "", "", "", "f_salimp", "", ""}, "Y");
    EXPECT_NE(line.find("~0~~0~f_salimp~0~0"), std::string::npos) << line;
    ::chmod(secret.c_str(), 0600);
    fs::remove(secret);
    EXPECT_TRUE(kx::installationSecret().empty());
}

// Flag files are written owner-only (one left 0644 by an earlier run included) and no stored text
// reads them, in the program folder or the node's work folder, nor the new file being written;
// the other files of those folders stay readable.
TEST_F(HandOverFiles, FlagFilesAreOwnerOnlyAndOutOfStoredTextsReach) {
    // YDI names C:\KX\N1 as the node's work folder, giving a second folder where flag files are
    // written.
    plainState();
    fs::create_directories(home / "n1");
    set("YDI", "C:\\KX\\N1");
    // The leftover file at 0644 checks that writing resets the mode, and .new1 checks that a file
    // still being written is hidden too.
    std::ofstream(home / "aexitno2.flg") << "old";
    ::chmod((home / "aexitno2.flg").c_str(), 0644);
    std::ofstream(home / "aexitno2.flg.new1") << "being written";
    std::ofstream(home / "other.txt") << "readable";
    std::ofstream(home / "n1" / "work.txt") << "readable";
    struct Case {
        const char* folder;
        kx::FlagFile file;
    };
    for (const Case& c : {Case{"C:\\KX", kx::FlagFile::BackOffice}, Case{"C:\\KX", kx::FlagFile::Reports},
                          Case{"C:\\KX", kx::FlagFile::Utilities}, Case{"C:\\KX\\N1", kx::FlagFile::Reports},
                          Case{"C:\\KX\\N1", kx::FlagFile::Utilities}}) {
        const std::string name = std::string(c.folder) + "\\" + kx::flagFileName("A", c.file);
        SCOPED_TRACE(name);
        ASSERT_TRUE(kx::writeFlagFile(c.folder, "A", c.file, "cA~u1~s01C~ ~0~~0~f_salimp~0~0"));
        struct stat sb {};
        // hostPath maps the DOS name to the disk path; only the low nine mode bits are compared,
        // and they must be exactly 0600.
        ASSERT_EQ(::stat(xb::hostPath(name).c_str(), &sb), 0);
        EXPECT_EQ(sb.st_mode & 0777, 0600u);
        // MEMOREAD must return nothing and FILE must report false, even for the lower-case name.
        EXPECT_EQ(xb::evalText("LEN(MEMOREAD(\"" + name + "\"))").n(), 0);
        EXPECT_FALSE(xb::evalText("FILE(\"" + xb::lower(name) + "\")").l());
    }
    EXPECT_EQ(xb::evalText("MEMOREAD(\"C:\\KX\\AEXITNO2.FLG.NEW1\")").s(), "");
    EXPECT_EQ(xb::evalText("MEMOREAD(\"C:\\KX\\OTHER.TXT\")").s(), "readable");
    EXPECT_EQ(xb::evalText("MEMOREAD(\"C:\\KX\\N1\\WORK.TXT\")").s(), "readable");
}

TEST(Seal, HmacMatchesTheStandardVectors) {
    // Digests come back as lower-case hex; the plain hash is checked on "abc" and on the empty
    // string before the keyed one.
    EXPECT_EQ(kx::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(kx::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // RFC 4231 test case 2.
    EXPECT_EQ(kx::hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

}  // namespace
