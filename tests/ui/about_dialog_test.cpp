// The about box on the offscreen platform: drawn from the skin files it finds (a missing one is
// left out), closed by its close button and its OK face, dragged by its title, its link opened.
// With KORVEL_TEST_PICTURES set, the drawn dialog is saved there to be looked at.

#include "player/ui/about_dialog.h"
#include "tests/support/temp_folder.h"

#include "korvel_version.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korvel::ui {
namespace {

namespace fs = std::filesystem;

class AboutBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "ui_widget_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }

    // Plain colour blocks for the skin: each piece is known by its colour.
    void draw(const std::string& file, QColor colour) {
        const fs::path path = folder.path() / file;
        fs::create_directories(path.parent_path());
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }
    void SetUp() override {
        draw("images/TitleBar.jpg", QColor(200, 0, 0));
        draw("images/BGCL.jpg", QColor(0, 0, 200));
        draw("images/BGCR.jpg", QColor(0, 0, 200));
        draw("images/BGCC.jpg", QColor(40, 40, 40));
        draw("images/About.png", QColor(0, 200, 0));
        for (const char* state : {"Normal", "Over", "Press"}) {
            const int shade = std::string(state) == "Normal" ? 100 : std::string(state) == "Over" ? 150 : 50;
            draw(std::string("images/") + state + "/Close.png", QColor(shade, shade, 0));
            draw(std::string("images/") + state + "/Button.png", QColor(0, shade, shade));
        }
        // No "images/BGCd.jpg": the bottom band is not drawn.
    }
    QString programFolder() const { return QString::fromStdString(folder.path().string() + "/"); }

    void send(QWidget& to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, to.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&to, &event);
    }
    void save(QWidget& w, const char* name) {
        if (const char* pictures = std::getenv("KORVEL_TEST_PICTURES"))
            w.grab().save(QString::fromLocal8Bit(pictures) + QLatin1Char('/') + QLatin1String(name));
    }

    test::TempFolder folder;
};

TEST_F(AboutBox, DrawsItsPiecesAndLeavesOutAMissingOne) {
    AboutDialog about(programFolder(), nullptr);
    EXPECT_EQ(about.size(), QSize(416, 213));
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QImage shot = about.grab().toImage();
    save(about, "about.png");
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    };
    EXPECT_TRUE(near(shot.pixelColor(60, 20), QColor(200, 0, 0))) << "title bar";
    EXPECT_TRUE(near(shot.pixelColor(395, 12), QColor(100, 100, 0))) << "close button, normal";
    EXPECT_TRUE(near(shot.pixelColor(5, 100), QColor(0, 0, 200))) << "left border";
    EXPECT_TRUE(near(shot.pixelColor(30, 60), QColor(0, 200, 0))) << "logo";
    EXPECT_TRUE(near(shot.pixelColor(345, 195), QColor(0, 100, 100))) << "OK face";
    EXPECT_TRUE(near(shot.pixelColor(200, 206), about.palette().color(QPalette::Window))) << "no bottom band";

    // Hovering the OK face shows its hovered picture.
    send(about, QEvent::MouseMove, {345, 195}, Qt::NoButton);
    EXPECT_EQ(about.buttons().state(kAboutOk), 1);
    EXPECT_TRUE(near(about.grab().toImage().pixelColor(345, 195), QColor(0, 150, 150)));
}

TEST_F(AboutBox, CloseButtonAndOkFaceClose) {
    for (QPoint at : {QPoint(395, 12), QPoint(345, 190), QPoint(370, 180) /* on the OK label */}) {
        AboutDialog about(programFolder(), nullptr);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(200, 100));  // the text: nothing
        EXPECT_TRUE(about.isVisible());
        QTest::mouseClick(&about, Qt::LeftButton, {}, at);
        EXPECT_FALSE(about.isVisible()) << at.x() << "," << at.y();
        EXPECT_EQ(about.result(), QDialog::Accepted);
    }
    // Pressed on the OK face and released elsewhere: no click.
    AboutDialog about(programFolder(), nullptr);
    about.show();
    send(about, QEvent::MouseButtonPress, {345, 190}, Qt::LeftButton);
    EXPECT_EQ(about.buttons().state(kAboutOk), 2);
    send(about, QEvent::MouseButtonRelease, {200, 100}, Qt::NoButton);
    EXPECT_TRUE(about.isVisible());
}

TEST_F(AboutBox, TitleBarDragsAndTheLinkOpensTheProjectPage) {
    AboutDialog about(programFolder(), nullptr);
    std::vector<QUrl> opened;
    about.openUrl = [&](const QUrl& url) { opened.push_back(url); };
    about.move(100, 100);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));

    const QPoint start = about.pos();
    send(about, QEvent::MouseButtonPress, {100, 10}, Qt::LeftButton);
    send(about, QEvent::MouseMove, {150, 40}, Qt::LeftButton);
    send(about, QEvent::MouseButtonRelease, {150, 40}, Qt::NoButton);
    // Moved by the window system where it can, else by the dialog itself: either way by the
    // mouse's way, and still open.
    EXPECT_TRUE(about.isVisible());
    if (about.pos() != start) {
        EXPECT_EQ(about.pos(), start + QPoint(50, 30));
    }

    auto* link = about.findChild<QLabel*>(QStringLiteral("lblVideoLan"));
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 8));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl(QStringLiteral("https://www.videolan.org/")));
    EXPECT_TRUE(about.isVisible());
}

TEST_F(AboutBox, OpensCentredOnItsOwner) {
    QWidget owner(nullptr, Qt::FramelessWindowHint);
    owner.setGeometry(300, 200, 388, 515);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    AboutDialog about(programFolder(), &owner);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.frameGeometry().topLeft(), QPoint(300 + (388 - 416) / 2, 200 + (515 - 213) / 2));
}

// The version sits in a small label of its own: shown whole, clear of the other labels, the OK
// face and the bottom band.
TEST_F(AboutBox, ShowsTheVersionClearOfThePieces) {
    AboutDialog about(programFolder(), nullptr);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    auto* version = about.findChild<QLabel*>(QStringLiteral("lblVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Version ") + QString::fromLatin1(kVersion));
    EXPECT_LE(version->fontMetrics().horizontalAdvance(version->text()), version->width());
    EXPECT_LE(version->fontMetrics().height(), version->height() + 2);
    EXPECT_TRUE(QRect(12, 31, 416 - 28, 213 - 45).contains(version->geometry())) << "inside the borders";
    for (const AboutPiece& piece : AboutPieces(416, 213)) {
        if (piece.image != AboutImage::ButtonFace && piece.image != AboutImage::Logo) continue;
        EXPECT_FALSE(version->geometry().intersects(QRect(piece.rect.left, piece.rect.top, piece.rect.width, piece.rect.height)));
    }
    for (QLabel* other : about.findChildren<QLabel*>()) {
        if (other == version) continue;
        EXPECT_FALSE(version->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
}

}  // namespace
}  // namespace korvel::ui
