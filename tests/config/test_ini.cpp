// The INI reader: line forms, comments, separators, sections, long lines and the handler protocol.
#include <string>
#include <vector>
#include "support/fixture.h"
#include "config/ini.h"

namespace {

// Runs the INI reader on small texts and compares the handler calls and the result with what is
// expected. parse_text puts a text into a temporary file and passes it to ini_parse_file with
// record as the handler; record notes each call in a Recorder and answers as that Recorder tells
// it to. The result is 0 for a clean text, otherwise the number of the first faulty line, counted
// from 1. The last tests cover the file wrappers, the string helpers and the save that goes
// through a temporary file.
struct Recorder {
    std::vector<std::string> pairs;     // "section|name|value" per handler call
    // The default is a name that no text here uses, so nothing is refused until a test sets one.
    // An empty default would not do, as the line "= b" has an empty name.
    std::string reject = "\x01";       // a name the handler answers 0 for
    std::string stop = "\x01";         // a name the handler answers -1 for
};

// The pair is noted before the answer is chosen, so refused and stopping lines show up in pairs
// too.
int record(void *user, const char *section, const char *name, const char *value)
{
    Recorder *r = static_cast<Recorder *>(user);
    r->pairs.push_back(std::string(section) + "|" + name + "|" + value);
    if (r->stop == name)
        return -1;
    if (r->reject == name)
        return 0;
    return 1;
}

int parse_text(const std::string &text, Recorder &r)
{
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    // Writing leaves the position at the end of the file; without going back, the reader would
    // find no lines at all.
    rewind(f);
    int res = ini_parse_file(f, record, &r);
    fclose(f);
    return res;
}

struct IniCase {
    const char *what;
    std::string text;
    // 0, or the number of the first faulty line.
    int result;
    std::vector<std::string> pairs;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IniCase. Failures then show the description instead of a dump of the struct.
void PrintTo(const IniCase &c, std::ostream *os) { *os << c.what; }

class IniLines : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniLines, ParsesAsSpecified)
{
    const IniCase &c = GetParam();
    Recorder r;
    EXPECT_EQ(c.result, parse_text(c.text, r)) << c.what;
    EXPECT_EQ(c.pairs, r.pairs) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, IniLines, ::testing::Values(
    IniCase{"pair before any section has section \"\"", "a=1\n", 0, {"|a|1"}},
    IniCase{"white space around name and value is dropped", "  name  =  value  \r\n", 0, {"|name|value"}},
    IniCase{"empty value and empty name reach the handler", "a=\n= b\n", 0, {"|a|", "||b"}},
    IniCase{"section with a comment after it", "[radio] ; note\nk=v\n", 0, {"radio|k|v"}},
    IniCase{"unclosed section is faulty and keeps the section", "[one]\n[radio\nk=v\n", 2, {"one|k|v"}},
    IniCase{"section keeps inner spaces and case", "[ My Sect ]\nk=v\n", 0, {" My Sect |k|v"}},
    IniCase{"';' inside section brackets after space is a comment", "[a ;b]\n", 1, {}},
    IniCase{"section name cut to 49 characters", "[" + std::string(60, 's') + "]\nk=v\n", 0,
            {std::string(49, 's') + "|k|v"}},
    IniCase{"inline comment after white space ends the value", "name = My Model ; comment\n", 0,
            {"|name|My Model"}},
    IniCase{"';' without white space before it stays", "name = My;Model\n", 0, {"|name|My;Model"}},
    IniCase{"value starting with ';' keeps it", "name = ;x\n", 0, {"|name|;x"}},
    IniCase{"tab before ';' also starts a comment", "name = a\t;c\n", 0, {"|name|a"}},
    IniCase{"':' separates like '='", "key: value\n", 0, {"|key|value"}},
    IniCase{"'=' is searched first, so the name may hold ':'", "a:b = c\n", 0, {"|a:b|c"}},
    IniCase{"':' used when there is no '='", "a:b:c\n", 0, {"|a|b:c"}},
    IniCase{"no separator is faulty", "x\nok=1\njunk\n", 1, {"|ok|1"}},
    IniCase{"separator after a comment is not found", "a ;b=c\n", 1, {}},
    IniCase{"comment lines and blank lines are skipped", "; c\n# d\n\n   \n\t; e\nk=v\n", 0, {"|k|v"}},
    IniCase{"no quoting or escaping", "k = \"a ; b\"\\\n", 0, {"|k|\"a"}},
    IniCase{"byte order mark on the first line is skipped", "\xEF\xBB\xBFk=v\n", 0, {"|k|v"}},
    IniCase{"byte order mark later is part of the text", "a=1\n\xEF\xBB\xBFk=v\n", 0,
            {"|a|1", "|\xEF\xBB\xBFk|v"}},
    IniCase{"last line without a newline", "a=1\nb=2", 0, {"|a|1", "|b|2"}},
    IniCase{"250-character line is two lines (199 characters and the rest), each counted",
            std::string(150, 'k') + "=" + std::string(48, 'v') + "rest=" + std::string(46, 't') + "\nbad\n", 3,
            {"|" + std::string(150, 'k') + "|" + std::string(48, 'v'), "|rest|" + std::string(46, 't')}},
    IniCase{"199 characters then the newline: the newline is a line of its own",
            std::string(197, 'k') + "=1\nbad\n", 3, {"|" + std::string(197, 'k') + "|1"}},
    IniCase{"empty file", "", 0, {}}),
    [](const ::testing::TestParamInfo<IniCase> &info) { return "case" + std::to_string(info.index); });

} // namespace

namespace {

TEST(IniHandler, ZeroMarksTheFirstFaultyLineAndReadingGoesOn)
{
    Recorder r;
    r.reject = "b";
    EXPECT_EQ(2, parse_text("a=1\nb=2\nb=3\nc=4\n", r));
    EXPECT_EQ(4u, r.pairs.size());
}

TEST(IniHandler, MinusOneStopsAfterThatLineWhichCountsAsFaulty)
{
    Recorder r;
    r.stop = "b";
    EXPECT_EQ(2, parse_text("a=1\nb=2\nc=3\n", r));
    EXPECT_EQ((std::vector<std::string>{"|a|1", "|b|2"}), r.pairs);
    Recorder r2;
    r2.stop = "c";
    EXPECT_EQ(1, parse_text("junk\nc=3\nd=4\n", r2)) << "an earlier fault stays the result";
}

TEST(IniFile, MissingFileGivesMinusOneWithoutCallingTheHandler)
{
    TempRoot root;
    Recorder r;
    // -1 sets a missing file apart from a clean one (0) and from a faulty line (1 or more).
    EXPECT_EQ(-1, ini_parse("nothing.ini", record, &r));
    EXPECT_EQ(-1, CONFIG_IniParse("nothing.ini", record, &r));
    EXPECT_TRUE(r.pairs.empty());
    root.write("x.ini", "[s]\nk = v\n");
    EXPECT_EQ(0, CONFIG_IniParse("x.ini", record, &r));
    EXPECT_EQ((std::vector<std::string>{"s|k|v"}), r.pairs);
}

TEST(IniHelpers, FindCharOrComment)
{
    char s[] = "ab ;c=d";
    // The search ends at whichever comes first, the wanted character or a ';' that follows white
    // space: here the ';' at index 3, before the '=' at 5.
    EXPECT_EQ(s + 3, find_char_or_comment(s, '='));
    char t[] = ";a=b";
    // The ';' at index 0 has no white space before it and so starts no comment; the '=' is found
    // at 2.
    EXPECT_EQ(t + 2, find_char_or_comment(t, '='));
    char u[] = "abc";
    // With neither present the result points at the terminating zero, not to null, so a caller has
    // to look at the character it gets.
    EXPECT_EQ(u + 3, find_char_or_comment(u, 'x'));
    char v[] = " \t\v\f\r\nx \r\n";
    EXPECT_STREQ("x", rstrip(lskip(v)));
}

TEST(SafeSave, RenamesTheTemporaryFileOverTheOldOne)
{
    TempRoot root;
    root.write("models/m.ini", "old\n");
    char tmp[40];
    // The extension is replaced, not added to, and the directory stays the same.
    CONFIG_SaveTempName(tmp, sizeof(tmp), "models/m.ini");
    EXPECT_STREQ("models/m.tmp", tmp);
    // The order is begin, write, end. The text goes to the temporary file, and the old file keeps
    // its content until CONFIG_SaveEnd renames the new one over it.
    FILE *f = CONFIG_SaveBegin("models/m.ini");
    ASSERT_NE(nullptr, f);
    fputs("new\n", f);
    EXPECT_EQ(1, CONFIG_SaveEnd(f, "models/m.ini"));
    EXPECT_EQ("new\n", root.read("models/m.ini"));
    EXPECT_FALSE(root.exists("models/m.tmp"));
}

TEST(SafeSave, InterruptedSaveLeavesTheOldFile)
{
    TempRoot root;
    root.write("m.ini", "old\n");
    CONFIG_SetSaveInterrupt(1);
    FILE *f = CONFIG_SaveBegin("m.ini");
    ASSERT_NE(nullptr, f);
    fputs("new\n", f);
    EXPECT_EQ(0, CONFIG_SaveEnd(f, "m.ini"));
    // The setting is global and would make saves in later tests fail as well.
    CONFIG_SetSaveInterrupt(0);
    EXPECT_EQ("old\n", root.read("m.ini"));
    // The new text is complete in the temporary file; what did not happen is the rename.
    EXPECT_EQ("new\n", root.read("m.tmp"));
}

TEST(SafeSave, UnwritableDirectoryFailsCleanly)
{
    TempRoot root;
    // Missing directories are not created, and the null result has to be checked before anything
    // is written.
    EXPECT_EQ(nullptr, CONFIG_SaveBegin("no/such/dir/m.ini"));
}

} // namespace
