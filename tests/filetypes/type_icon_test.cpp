// The options list's icon of a type, from the icons the build draws into the program folder.

#include "filetypes/associations.h"
#include "filetypes/file_types.h"
#include "filetypes/type_icon.h"
#include "tests/registry/registry_test_support.h"

#include <gtest/gtest.h>

#include <QImageReader>

namespace korvel::filetypes {
namespace {

// Checks which picture TypeIcon gives for a class: the one its DefaultIcon value names, or the
// stock picture when that cannot be used. The fixture points Associations at the real program
// folder, so the icon paths it writes into the temporary store lead to drawn files. Tests write a
// DefaultIcon entry, ask for the icon and compare it with unknown().
class TypeIconTest : public registry::testing::RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        store_.emplace(folder_);
        associations_.emplace(*store_, "/opt/korvel/korvel", KORVEL_PROGRAM_DIR "/");
    }
    // QImage's comparison takes size and format into account, so the stock picture is scaled to 32
    // by 32 and converted before it can serve as the expected result.
    QImage unknown() const {
        QImageReader reader(QString::fromStdString(UnknownIconFile(KORVEL_PROGRAM_DIR "/")));
        reader.setScaledSize(QSize(32, 32));
        return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    void setIcon(const std::string& progID, const std::string& entry) {
        ASSERT_EQ(registry::testing::put(*store_, registry::kClassesRoot, progID + "\\DefaultIcon", "", entry),
                  registry::Status::Success);
    }
    std::optional<registry::RegistryStore> store_;
    std::optional<Associations> associations_;
};

TEST_F(TypeIconTest, TheClassIconOrTheStockPicture) {
    associations_->AssociateType(3);
    const QImage mkv = TypeIcon(*associations_, associations_->ExtensionProgID("mkv"));
    EXPECT_EQ(mkv.size(), QSize(32, 32));
    // Without this check an unreadable stock picture would be a null image, and the next
    // comparison would pass for the wrong reason.
    ASSERT_FALSE(unknown().isNull());
    EXPECT_NE(mkv, unknown());

    const std::string mkvIcon = IconFile(KORVEL_PROGRAM_DIR "/", 3);
    const struct {
        const char* name;
        std::string entry;
        bool stock;
    } cases[] = {
        {"quoted with an index", "\"" + mkvIcon + "\",3", false},
        {"a program: no icon resources here", "\"/usr/bin/other.exe\",0", true},
        {"a file that is not there", "/nowhere/x.ico", true},
        {"not a picture", std::string(KORVEL_PROGRAM_DIR) + "/korvel-missing.ico", true},
    };
    for (const auto& c : cases) {
        // The same class gets a new entry on each pass, so TypeIcon has to read the store every
        // time: an icon kept from the first case would fail the second.
        setIcon("Other.Class", c.entry);
        const QImage icon = TypeIcon(*associations_, "Other.Class");
        EXPECT_EQ(icon.size(), QSize(32, 32)) << c.name;
        EXPECT_EQ(icon == unknown(), c.stock) << c.name;
    }
    EXPECT_EQ(TypeIcon(*associations_, "-1"), unknown()) << "an extension without a class";
}

}  // namespace
}  // namespace korvel::filetypes
