/*
 * Checks RegistryStore as a set of key trees with typed values, kept in one text file for each
 * root. Where lasting storage matters, a test writes through one store and reads through a second
 * on the same folder, so the answer has to come from the file and not from memory. Other tests
 * keep to one store and look at name folding, listing order, handle rights and status codes. The
 * put and get helpers carry the plain cases; get turns a missing key or value into the text
 * "<status 2>", which is compared like any other data.
 */
#include "platform/registry/expand_strings.h"
#include "platform/registry/key_name.h"
#include "platform/registry/registry_store.h"
#include "registry_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace korvel::registry::testing {
namespace {

using namespace std::string_literals;

// One row of the round-trip table; the label only identifies a failing row in messages.
struct AwkwardText {
    const char* label;
    // A std::string because one row holds a NUL: "a\0b"s is three bytes, which a const char* would
    // cut to one.
    std::string text;
};

// Texts that collide with the file's own syntax, its escapes or its line structure.
const std::vector<AwkwardText> kAwkward = {
    {"plain", "Korvel.mkv"},
    {"spaces inside and around", "  Add To Playlist  "},
    {"equals and brackets", "a=b[c]d"},
    {"key line look-alike", "[Software\\Evil]"},
    {"percent escapes", "%41%%zz%"},
    {"quotes", "say \"hi\""},
    {"backslash escapes", "C:\\new\\x41\\"},
    {"line breaks", "one\ntwo\r\nthree\r"},
    {"tab and control bytes", "\t\x01\x1f\x7f"},
    {"comment look-alikes", "; # not comments"},
    {"at sign", "@"},
    {"UTF-8 text", "Ünïcødé 日本語 🎵 Привет"},
    {"bytes that are not UTF-8", "\xff\xfe\xc3(\xed\xa0\x80"},
    {"NUL inside", "a\0b"s},
};

// Key names cannot hold "\" (it separates them); NULs are left out too, as on Windows.
std::string asKeyName(std::string text) {
    // Keeps each text a single path component: "C:\new\x41\" becomes "C:/new/x41/" instead of a
    // path with a trailing separator, which the store refuses.
    std::replace(text.begin(), text.end(), '\\', '/');
    // remove only moves the kept bytes forward and erase cuts off the rest: "a\0b" becomes "ab".
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

// TEST_F takes the suite name from the fixture class, so an empty subclass names the group and
// inherits SetUp and TearDown.
class RoundTrip : public RegistryTest {};

// Each text serves as key name, value name and data at once, so an escape missing in one of the
// three places fails its row.
TEST_F(RoundTrip, AwkwardKeyNamesValueNamesAndDataSurviveAnotherStore) {
    {
        RegistryStore writer(folder_);
        for (const auto& [label, text] : kAwkward) {
            ASSERT_EQ(put(writer, kCurrentUser, "Awkward\\" + asKeyName(text), text, text), Status::Success)
                << label;
        }
    }
    // This store never saw the writes; what it returns was parsed from the file.
    RegistryStore reader(folder_);
    Key awkward{};
    ASSERT_EQ(reader.openKey(kCurrentUser, "Awkward", Access::Read, awkward), Status::Success);
    std::vector<std::string> listed;
    std::string name;
    // Indexes run from 0 without gaps, and the first one past the end stops the loop.
    for (std::size_t i = 0; reader.enumKey(awkward, i, name) == Status::Success; ++i) listed.push_back(name);
    // The search below would not notice an extra key, but the count does. It relies on the names
    // from asKeyName being distinct even when case is ignored, so a new row must not repeat one.
    EXPECT_EQ(listed.size(), kAwkward.size());

    for (const auto& [label, text] : kAwkward) {
        const std::string keyName = asKeyName(text);
        EXPECT_NE(std::find(listed.begin(), listed.end(), keyName), listed.end()) << label;
        EXPECT_EQ(get(reader, kCurrentUser, "Awkward\\" + keyName, text), text) << label;
    }
}

// All texts go into one key, as value names and as data, and the raw file is then walked one
// character at a time.
TEST_F(RoundTrip, FileIsLineOrientedUtf8WithoutRawControlBytes) {
    RegistryStore store(folder_);
    for (const auto& [label, text] : kAwkward)
        ASSERT_EQ(put(store, kCurrentUser, "Awkward", text, text), Status::Success) << label;

    const std::string file = readBytes(userFile());
    for (std::size_t i = 0; i < file.size();) {
        // Zero means that no valid sequence starts here, so a byte such as 0xff from the table
        // must be in the file as an escape.
        const std::size_t length = utf8SequenceLength(file, i);
        ASSERT_NE(length, 0u) << "byte " << i << " is not UTF-8";
        const unsigned char c = static_cast<unsigned char>(file[i]);
        // Only a one-byte sequence can be one of these control bytes. Line feed is allowed because
        // it ends a line; tab, carriage return and NUL from the table must be escaped.
        ASSERT_FALSE(length == 1 && c != '\n' && (c < 0x20 || c == 0x7f)) << "raw control byte at " << i;
        // Steps over the whole character. The assertion above rules out a length of zero, which
        // would loop forever.
        i += length;
    }
    // One comment, one key line and one line per value.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<long>(kAwkward.size() + 2));
}

// The same path is written under both roots with different data, so a shared tree would show the
// second text for both.
TEST_F(RoundTrip, RootsAreSeparateTreesInSeparateFiles) {
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kClassesRoot, ".mkv", "", "Korvel.mkv"), Status::Success);
    ASSERT_EQ(put(store, kCurrentUser, ".mkv", "", "user's own"), Status::Success);
    EXPECT_EQ(get(store, kClassesRoot, ".mkv", ""), "Korvel.mkv");
    EXPECT_EQ(get(store, kCurrentUser, ".mkv", ""), "user's own");
    // Looks into the files themselves, since get alone could not tell two files from one file
    // holding both trees.
    EXPECT_NE(readBytes(classesFile()).find("Korvel.mkv"), std::string::npos);
    EXPECT_EQ(readBytes(userFile()).find("Korvel.mkv"), std::string::npos);
}

TEST_F(RoundTrip, EmptyKeysPersist) {
    {
        RegistryStore store(folder_);
        Key key{};
        // No value is ever set here, so the key itself has to leave a trace in the file; its
        // parents are created on the way.
        ASSERT_EQ(store.createKey(kClassesRoot, "Korvel.wav\\shell\\open", key), Status::Success);
    }
    RegistryStore again(folder_);
    Key key{};
    EXPECT_EQ(again.openKey(kClassesRoot, "Korvel.wav\\shell\\open", Access::Read, key), Status::Success);
}

class Lookup : public RegistryTest {};

TEST_F(Lookup, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kCurrentUser, "Software\\Lindqvar\\Korvel", "RecentCount", "1"), Status::Success);

    struct Case {
        const char* written;
        const char* lookedUp;
    };
    // The accented Latin, Greek and Cyrillic letters take two bytes each in UTF-8, so folding only
    // ASCII letters would leave "Ä" and "ä" as different names.
    const Case cases[] = {
        {"Software\\Lindqvar\\Korvel", "SOFTWARE\\lindqvar\\kOrVeL"},
        {"Ärger\\Çà", "äRGER\\çÀ"},
        {"ΣΟΦΊΑ", "σοφία"},
        {"Привет\\Ёж", "пРИВЕТ\\ёЖ"},
        {"Łódź", "łÓDŹ"},
    };
    for (const auto& [written, lookedUp] : cases) {
        Key created{};
        Disposition disposition{};
        // In the first row put has already created the key, so the disposition is checked only
        // after the second createKey, when the key exists in every row.
        ASSERT_EQ(store.createKey(kCurrentUser, written, created, &disposition), Status::Success) << written;
        Key again{};
        ASSERT_EQ(store.createKey(kCurrentUser, lookedUp, again, &disposition), Status::Success) << lookedUp;
        EXPECT_EQ(disposition, Disposition::OpenedExistingKey) << lookedUp;
        Key opened{};
        EXPECT_EQ(store.openKey(kCurrentUser, lookedUp, Access::Read, opened), Status::Success) << lookedUp;
    }

    // The name first written stays: enumeration shows it, not the later spelling.
    std::vector<std::string> top;
    std::string name;
    for (std::size_t i = 0; store.enumKey(kCurrentUser, i, name) == Status::Success; ++i) top.push_back(name);
    // Sorted by bytes here, so the expectation does not depend on how the store orders names
    // outside ASCII. The first bytes run 0x53, 0xc3, 0xc5, 0xce, 0xd0.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"Software", "Ärger", "Łódź", "ΣΟΦΊΑ", "Привет"}));

    Key korvel{};
    ASSERT_EQ(store.openKey(kCurrentUser, "software\\LINDQVAR\\korvel", Access::ReadWrite, korvel), Status::Success);
    // Finds the value in spite of the spelling and replaces its data; the stored name stays as
    // first written.
    ASSERT_EQ(store.setValue(korvel, "RECENTCOUNT", ValueType::String, "2"), Status::Success);
    Value value;
    std::string valueName;
    ASSERT_EQ(store.enumValue(korvel, 0, valueName, value), Status::Success);
    EXPECT_EQ(valueName, "RecentCount");
    EXPECT_EQ(value.data, "2");
    // Index 1 is past the end, so the second write did not add a value beside the first.
    EXPECT_EQ(store.enumValue(korvel, 1, valueName, value), Status::NoMoreItems);
}

TEST_F(Lookup, DifferentNamesStayApart) {
    RegistryStore store(folder_);
    // Names that only a careless fold would merge.
    ASSERT_EQ(put(store, kCurrentUser, "K", "mkv", "1"), Status::Success);
    // A trailing space belongs to the name and must not be trimmed.
    ASSERT_EQ(put(store, kCurrentUser, "K", "mkv ", "2"), Status::Success);
    ASSERT_EQ(put(store, kCurrentUser, "K", "m\xc3\xa4v", "3"), Status::Success);  // "mäv"
    ASSERT_EQ(put(store, kCurrentUser, "K", "m\xc3\xa5v", "4"), Status::Success);  // "måv"
    // Asked in upper case, so each name has to be folded and still reach its own value: "Ä" (c3
    // 84) goes to "ä" (c3 a4) and "Å" (c3 85) to "å" (c3 a5).
    EXPECT_EQ(get(store, kCurrentUser, "K", "MKV"), "1");
    EXPECT_EQ(get(store, kCurrentUser, "K", "MKV "), "2");
    EXPECT_EQ(get(store, kCurrentUser, "K", "M\xc3\x84V"), "3");
    EXPECT_EQ(get(store, kCurrentUser, "K", "M\xc3\x85V"), "4");
}

TEST_F(Lookup, SubkeysListInNameOrderValuesInWritingOrder) {
    RegistryStore store(folder_);
    for (const char* name : {"shell", "DefaultIcon", "Add", "b"}) {
        Key key{};
        ASSERT_EQ(store.createKey(kClassesRoot, "Korvel.mkv\\"s + name, key), Status::Success);
    }
    for (const char* name : {"zeta", "", "alpha"})
        ASSERT_EQ(put(store, kClassesRoot, "Korvel.mkv", name, name), Status::Success);

    Key key{};
    ASSERT_EQ(store.openKey(kClassesRoot, "Korvel.mkv", Access::Read, key), Status::Success);
    std::vector<std::string> keys, values;
    std::string name;
    Value value;
    for (std::size_t i = 0; store.enumKey(key, i, name) == Status::Success; ++i) keys.push_back(name);
    for (std::size_t i = 0; store.enumValue(key, i, name, value) == Status::Success; ++i) values.push_back(name);
    // Sorted without regard to case; plain byte order would give Add, DefaultIcon, b, shell.
    EXPECT_EQ(keys, (std::vector<std::string>{"Add", "b", "DefaultIcon", "shell"}));
    // Values keep the order in which they were first written, and the default value with its empty
    // name gets no special place.
    EXPECT_EQ(values, (std::vector<std::string>{"zeta", "", "alpha"}));
    // Four subkeys have the indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(store.enumKey(key, 4, name), Status::NoMoreItems);
}

class Values : public RegistryTest {};

TEST_F(Values, DefaultValueIsTheEmptyNameAndDistinctFromAValueCalledAt) {
    RegistryStore store(folder_);
    Key key{};
    ASSERT_EQ(store.createKey(kClassesRoot, ".mkv", key), Status::Success);
    Value value;
    // A new key has no default value at all, which is different from having an empty one.
    EXPECT_EQ(store.queryValue(key, "", value), Status::NotFound);

    ASSERT_EQ(store.setValue(key, "", ValueType::String, "Korvel.mkv"), Status::Success);
    // In the file a bare @ stands for the default value, so a value really named "@" needs another
    // written form to stay apart from it.
    ASSERT_EQ(store.setValue(key, "@", ValueType::String, "at sign"), Status::Success);
    ASSERT_EQ(store.setValue(key, "OldAss", ValueType::String, ""), Status::Success);

    // The first store is still open, so each setValue must have reached the file by the time it
    // returned.
    RegistryStore again(folder_);
    EXPECT_EQ(get(again, kClassesRoot, ".mkv", ""), "Korvel.mkv");
    EXPECT_EQ(get(again, kClassesRoot, ".mkv", "@"), "at sign");
    // An empty value exists: it is not the same as a missing one.
    EXPECT_EQ(get(again, kClassesRoot, ".mkv", "OldAss"), "");
    EXPECT_EQ(get(again, kClassesRoot, ".mkv", "OldProgID"), "<status 2>");
}

TEST_F(Values, DeleteValueRemovesOnlyThatValueAndReportsMissingOnes) {
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kClassesRoot, ".mp3", "", "Korvel.mp3"), Status::Success);
    ASSERT_EQ(put(store, kClassesRoot, ".mp3", "OldAss", "Other.mp3"), Status::Success);
    Key key{};
    // Deleting a value needs a handle opened for writing; a Read handle would get AccessDenied.
    ASSERT_EQ(store.openKey(kClassesRoot, ".MP3", Access::ReadWrite, key), Status::Success);

    EXPECT_EQ(store.deleteValue(key, "oldass"), Status::Success);
    // The call above already removed it under another spelling.
    EXPECT_EQ(store.deleteValue(key, "OldAss"), Status::NotFound);
    EXPECT_EQ(store.deleteValue(key, "never there"), Status::NotFound);

    RegistryStore again(folder_);
    EXPECT_EQ(get(again, kClassesRoot, ".mp3", "OldAss"), "<status 2>");
    EXPECT_EQ(get(again, kClassesRoot, ".mp3", ""), "Korvel.mp3");
}

// Every value after a deleted one moves up a place: each must still be found by its own name.
TEST_F(Values, ValuesAfterADeletedOneAreStillFoundInTheirOrder) {
    RegistryStore store(folder_);
    Key key{};
    ASSERT_EQ(store.createKey(kCurrentUser, "Software\\Many", key), Status::Success);
    for (const char* name : {"a", "B", "c", "D", "e"})
        ASSERT_EQ(store.setValue(key, name, ValueType::String, std::string("data ") + name), Status::Success);
    // Trace: a, B, c, D, e loses B and then e, which leaves a, c, D. Setting "C" changes c in
    // place and keeps its lower-case name. "b" is a new value again, so it goes to the end with
    // the spelling used now.
    ASSERT_EQ(store.deleteValue(key, "b"), Status::Success);
    ASSERT_EQ(store.deleteValue(key, "E"), Status::Success);
    ASSERT_EQ(store.setValue(key, "C", ValueType::String, "changed"), Status::Success);
    ASSERT_EQ(store.setValue(key, "b", ValueType::String, "back"), Status::Success);

    std::vector<std::string> listed;
    std::string name;
    Value value;
    for (std::size_t i = 0; store.enumValue(key, i, name, value) == Status::Success; ++i)
        listed.push_back(name + "=" + value.data);
    EXPECT_EQ(listed, (std::vector<std::string>{"a=data a", "c=changed", "D=data D", "b=back"}));
    // Lookup by name must agree with the listing above. The first element spells out std::pair
    // because the list's type is deduced from it; the others are converted to that type.
    for (const auto& [asked, data] : {std::pair{"A", "data a"}, {"c", "changed"}, {"d", "data D"}, {"B", "back"}})
        EXPECT_EQ(get(store, kCurrentUser, "Software\\Many", asked), data) << asked;
    EXPECT_EQ(get(store, kCurrentUser, "Software\\Many", "e"), "<status 2>");
}

TEST_F(Values, SeveralValuesAreReadAtOnce) {
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kCurrentUser, "Software\\Recent", "0", "first"), Status::Success);
    ASSERT_EQ(put(store, kCurrentUser, "Software\\Recent", "2", ""), Status::Success);
    Key key{};
    ASSERT_EQ(store.openKey(kCurrentUser, "software\\recent", Access::Read, key), Status::Success);
    std::vector<std::optional<Value>> values;
    // The answers come in the order asked, one for each name. A missing name leaves an empty
    // optional and does not fail the call.
    ASSERT_EQ(store.queryValues(key, {"0", "1", "2"}, values), Status::Success);
    ASSERT_EQ(values.size(), 3u);
    // ASSERT and not EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(values[0]);
    EXPECT_EQ(values[0]->data, "first");
    EXPECT_FALSE(values[1]);
    ASSERT_TRUE(values[2]);  // empty, not missing
    EXPECT_EQ(values[2]->data, "");
}

// A store keeps what it parsed only for the very bytes it parsed: an edit that keeps the
// file's size and modification time is still seen.
TEST_F(Values, AnEditKeepingSizeAndTimeIsSeenByAStoreThatReadTheFileBefore) {
    RegistryStore store(folder_);
    ASSERT_EQ(put(store, kCurrentUser, "Software\\Korvel", "Name", "before"), Status::Success);
    // Makes the store read the file, so that it holds parsed contents which could go stale.
    EXPECT_EQ(get(store, kCurrentUser, "Software\\Korvel", "Name"), "before");
    const auto file = userFile();
    const auto modified = std::filesystem::last_write_time(file);
    std::string text = readBytes(file);
    // Both words have six bytes, so the size of the file stays the same.
    text.replace(text.find("before"), 6, "after!");
    {
        // in | out opens without truncating and overwrites from the start. The enclosing block
        // closes the stream before the time is restored; a flush after that would change the time
        // again.
        std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out << text;
    }
    // Puts back the modification time that the edit has just changed.
    std::filesystem::last_write_time(file, modified);
    EXPECT_EQ(get(store, kCurrentUser, "Software\\Korvel", "Name"), "after!");
}

TEST_F(Values, ExpandableStringsKeepTheirTypeAndExpandOnRequest) {
    ::setenv("KORVEL_TEST_ICONS", "/opt/korvel/icons", 1);
    {
        RegistryStore store(folder_);
        ASSERT_EQ(put(store, kClassesRoot, "Korvel.wav\\DefaultIcon", "", "%KORVEL_TEST_ICONS%/wav.ico",
                      ValueType::ExpandString),
                  Status::Success);
        ASSERT_EQ(put(store, kClassesRoot, "Korvel.wav\\DefaultIcon", "Plain", "%KORVEL_TEST_ICONS%"),
                  Status::Success);
    }
    // A fresh store, so the value's type has to come from the file as well as its text.
    RegistryStore store(folder_);
    Key key{};
    ASSERT_EQ(store.openKey(kClassesRoot, "Korvel.wav\\DefaultIcon", Access::Read, key), Status::Success);
    Value value;
    ASSERT_EQ(store.queryValue(key, "", value), Status::Success);
    EXPECT_EQ(value.type, ValueType::ExpandString);
    // queryValue returns the text as stored; replacing the variables is a separate call that the
    // reader makes.
    EXPECT_EQ(value.data, "%KORVEL_TEST_ICONS%/wav.ico");
    EXPECT_EQ(expandEnvironmentStrings(value.data), "/opt/korvel/icons/wav.ico");

    ASSERT_EQ(store.queryValue(key, "Plain", value), Status::Success);
    // The type is the one written and is not guessed from the percent signs in the text.
    EXPECT_EQ(value.type, ValueType::String);

    // Rewriting a value as a plain string changes its type.
    Key writable{};
    // The first handle is for reading only, so writing takes a second one; createKey on an
    // existing key opens it.
    ASSERT_EQ(store.createKey(kClassesRoot, "Korvel.wav\\DefaultIcon", writable), Status::Success);
    ASSERT_EQ(store.setValue(writable, "", ValueType::String, "x"), Status::Success);
    // Read through the older handle, which follows the key's current state and not its state when
    // opened.
    ASSERT_EQ(store.queryValue(key, "", value), Status::Success);
    EXPECT_EQ(value.type, ValueType::String);
}

TEST(ExpandEnvironmentStrings, ReplacesSetNamesAndKeepsTheRest) {
    // Takes the place of the real environment. nullopt means that the name is not set, an empty
    // string that it is set to nothing.
    const EnvironmentLookup lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return "/home/ada";
        if (name == "EMPTY") return "";
        return std::nullopt;
    };
    struct Case {
        const char* text;
        const char* expanded;
    };
    // A set name is replaced even when its value is empty, so "a%EMPTY%b" gives "ab". An unset
    // name, a lone percent sign and the empty name in "%%" stay as written. In "%HOME%%HOME%" the
    // second sign closes the first name and the third opens the next.
    const Case cases[] = {
        {"%HOME%/Music", "/home/ada/Music"},
        {"%HOME%%HOME%", "/home/ada/home/ada"},
        {"a%EMPTY%b", "ab"},
        {"%UNSET%/x", "%UNSET%/x"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"%home%", "%home%"},  // the environment's names are case-sensitive here
        {"", ""},
        {"no variables", "no variables"},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(expandEnvironmentStrings(text, lookup), expanded) << text;
}

class Keys : public RegistryTest {};

TEST_F(Keys, DeleteKeyIsRefusedWhileSubkeysExist) {
    RegistryStore store(folder_);
    // Creates four nested keys, of which only the last holds a value.
    ASSERT_EQ(put(store, kClassesRoot, "Korvel.mkv\\shell\\open\\command", "", "korvel %1"), Status::Success);

    EXPECT_EQ(store.deleteKey(kClassesRoot, "Korvel.mkv\\shell"), Status::AccessDenied);
    // The refused delete must not have removed part of the tree.
    EXPECT_EQ(get(store, kClassesRoot, "Korvel.mkv\\shell\\open\\command", ""), "korvel %1");

    // Values do not protect a key: this one has data but no subkeys, so it goes.
    EXPECT_EQ(store.deleteKey(kClassesRoot, "korvel.MKV\\Shell\\OPEN\\command"), Status::Success);
    EXPECT_EQ(store.deleteKey(kClassesRoot, "Korvel.mkv\\shell\\open\\command"), Status::NotFound);
    // With command gone, open has no subkeys left and can be deleted.
    EXPECT_EQ(store.deleteKey(kClassesRoot, "Korvel.mkv\\shell\\open"), Status::Success);
    EXPECT_EQ(store.deleteKey(kClassesRoot, "Korvel.mkv\\nowhere\\open"), Status::NotFound);

    Key key{};
    EXPECT_EQ(store.openKey(kClassesRoot, "Korvel.mkv\\shell\\open", Access::Read, key), Status::NotFound);
    // Deleting a key leaves its parent in place, even when the parent is now empty.
    EXPECT_EQ(store.openKey(kClassesRoot, "Korvel.mkv\\shell", Access::Read, key), Status::Success);
}

TEST_F(Keys, HandleOfADeletedKeyReportsItAndDoesNotBringItBack) {
    RegistryStore store(folder_);
    Key handle{};
    ASSERT_EQ(store.createKey(kCurrentUser, "Software\\Gone", handle), Status::Success);
    RegistryStore other(folder_);  // another player removes the key meanwhile
    // The first store is not told of this; it has to notice the change in the calls below.
    ASSERT_EQ(other.deleteKey(kCurrentUser, "Software\\Gone"), Status::Success);

    Value value;
    std::string name;
    // Writing must fail here, since creating the key anew would undo the other store's delete.
    // KeyDeleted tells a handle whose key has gone from one that was never valid.
    EXPECT_EQ(store.setValue(handle, "x", ValueType::String, "y"), Status::KeyDeleted);
    EXPECT_EQ(store.queryValue(handle, "x", value), Status::KeyDeleted);
    EXPECT_EQ(store.enumKey(handle, 0, name), Status::KeyDeleted);
    Key child{};
    EXPECT_EQ(store.createKey(handle, "child", child), Status::KeyDeleted);
    // Neither setValue nor createKey above has put the key back; asked for by path it is simply
    // not found.
    EXPECT_EQ(store.openKey(kCurrentUser, "Software\\Gone", Access::Read, child), Status::NotFound);
}

TEST_F(Keys, HandlesAreCheckedForValidityAndAccess) {
    RegistryStore store(folder_);
    Key writable{};
    ASSERT_EQ(store.createKey(kCurrentUser, "Software\\Korvel", writable), Status::Success);
    Key readOnly{};
    ASSERT_EQ(store.openKey(kCurrentUser, "Software\\Korvel", Access::Read, readOnly), Status::Success);
    // Two handles to one key differ, because the right to write belongs to the handle and not to
    // the key.
    EXPECT_NE(readOnly, writable);

    EXPECT_EQ(store.setValue(readOnly, "x", ValueType::String, "y"), Status::AccessDenied);
    // No value "x" exists, yet the answer is AccessDenied and not NotFound: the handle's rights
    // count first.
    EXPECT_EQ(store.deleteValue(readOnly, "x"), Status::AccessDenied);
    Key child{};
    EXPECT_EQ(store.createKey(readOnly, "child", child), Status::AccessDenied);

    // A subkey path relative to an open key.
    ASSERT_EQ(store.createKey(writable, "Child\\Grandchild", child), Status::Success);
    Key grandchild{};
    EXPECT_EQ(store.openKey(kCurrentUser, "software\\korvel\\child\\grandchild", Access::Read, grandchild),
              Status::Success);

    EXPECT_EQ(store.closeKey(writable), Status::Success);
    // Once closed, a handle can neither be closed again nor written through.
    EXPECT_EQ(store.closeKey(writable), Status::InvalidHandle);
    EXPECT_EQ(store.setValue(writable, "x", ValueType::String, "y"), Status::InvalidHandle);
    EXPECT_EQ(store.closeKey(Key{12345}), Status::InvalidHandle);
    EXPECT_EQ(store.closeKey(kCurrentUser), Status::Success);  // the roots stay open
    // A root needs no opening before use and can hold values itself.
    EXPECT_EQ(store.setValue(kCurrentUser, "at the root", ValueType::String, "ok"), Status::Success);
    // An empty path opens the root key.
    EXPECT_EQ(get(store, kCurrentUser, "", "at the root"), "ok");
}

TEST_F(Keys, MalformedPathsAndTypesAreRejectedWithoutWriting) {
    RegistryStore store(folder_);
    const std::string tooLong(kMaxKeyNameBytes + 1, 'k');
    std::string tooDeep;
    // Runs kMaxKeyDepth + 1 times and a last "d" follows, which makes kMaxKeyDepth + 2 components.
    // A limit of 3 would give d\d\d\d\d.
    for (std::size_t i = 0; i <= kMaxKeyDepth; ++i) tooDeep += "d\\";
    tooDeep += "d";
    // An empty component in the middle, at the start and at the end, then a name one byte too long
    // and a path too deep.
    for (const std::string& path : {"a\\\\b"s, "\\leading"s, "trailing\\"s, tooLong, tooDeep}) {
        Key key{};
        EXPECT_EQ(store.createKey(kCurrentUser, path, key), Status::InvalidParameter) << path.substr(0, 20);
        EXPECT_EQ(store.openKey(kCurrentUser, path, Access::Read, key), Status::InvalidParameter);
    }
    // An empty path means the root itself, which cannot be deleted.
    EXPECT_EQ(store.deleteKey(kCurrentUser, ""), Status::InvalidParameter);
    EXPECT_EQ(store.setValue(kCurrentUser, "n", static_cast<ValueType>(4), "1"), Status::InvalidParameter);
    // None of the refused calls may leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(userFile()));
}

// The variables can stay changed afterwards, because SetUp sets both again for each test on this
// fixture.
TEST_F(RegistryTest, DefaultFolderFollowsXdgConfigHomeThenHome) {
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    EXPECT_EQ(RegistryStore::defaultFolder(), root_ / "config" / "korvel" / "registry");
    EXPECT_EQ(RegistryStore().folder(), root_ / "config" / "korvel" / "registry");

    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // A relative path counts as not set, so the folder is built from HOME, which SetUp pointed at
    // root_/home.
    EXPECT_EQ(RegistryStore::defaultFolder(), root_ / "home" / ".config" / "korvel" / "registry");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStore::defaultFolder(), root_ / "home" / ".config" / "korvel" / "registry");
}

}  // namespace
}  // namespace korvel::registry::testing
