// The options dialog on the offscreen platform with a fake player: opening from the settings
// file, Apply, OK and Cancle, the main window told once per close, the pages and their controls,
// the list buttons and the types' icons.

#include "player/options/options_dialog.h"
#include "tests/options/fake_options_host.h"
#include "tests/support/plain_skin.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace korvel::options {
namespace {

namespace slot = ui::chrome::slot;

// Opens a real options dialog against the fake host, works it with simulated clicks and keys, and
// checks the widgets, the host's log of calls and the record the host keeps. The application and
// the skin are made once for the suite, while the host is new for each test and gets its starting
// record in SetUp. A test changes the host before open(), because the dialog reads the record and
// the icons while it opens. After that it finds controls by object name and button faces by their
// place in the dialog's current layout. Edits stay in the dialog until Apply or OK hands them to
// the host.
class OptionsDialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget exists, so this runs ahead of all
    // tests. The skin must be written to the folder before LoadSkinImages reads it back.
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals that end with this function.
        static int argc = 1;
        static char name[] = "options_dialog_test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. An existing one is reused, and the one
        // made here is left alive until the process ends.
        if (!QApplication::instance()) new QApplication(argc, argv);
        static korvel::test::TempFolder program;
        korvel::test::WritePlainSkin(program.path());
        skin = std::make_unique<ui::SkinImages>(ui::LoadSkinImages(program.path().string() + "/"));
    }
    // The first four values show up in controls: the full path title, the left playlist place, the
    // screen saver box and list row 4. Language, SnapshotPrefix and WindowWidth have no control,
    // so a later Apply can show that they pass through unchanged.
    void SetUp() override {
        host.file.TitleDisplay = 1;
        host.file.PlaylistPosition = 0;
        host.file.DisableScreenSaver = 1;
        host.file.AssociationFlags[4] = 1;
        host.file.Language = "English";
        host.file.SnapshotPrefix = "IMG_";
        host.file.WindowWidth = 5820;
    }
    // Waits until the window is exposed, so that visibility, clicks and grabs work on a shown
    // dialog. EXPECT is used because gtest's ASSERT needs a function that returns void. The caller
    // owns the dialog and must let it go before the host, which is called when the dialog closes.
    std::unique_ptr<OptionsDialog> open() {
        auto dialog = std::make_unique<OptionsDialog>(*skin, host);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // The search covers nested children and needs both the type and the object name to match, so
    // asking for a check box under a radio button's name fails too. The failure is recorded with
    // the name, but the test goes on.
    template <typename T>
    static T* child(OptionsDialog& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QListWidget& list(OptionsDialog& dialog) { return *child<QListWidget>(dialog, "LstViewIcons"); }
    // Row numbers are type numbers here. Rows are walked from the top, so the result is ascending
    // and can be compared with a plain list such as {4}.
    static std::vector<int> checkedTypes(OptionsDialog& dialog) {
        std::vector<int> on;
        for (int i = 0; i < list(dialog).count(); ++i)
            if (list(dialog).item(i)->checkState() == Qt::Checked) on.push_back(i);
        return on;
    }
    // Clicks the middle of a face: left 10 and width 40 give x = 30. The rectangle comes from the
    // layout in force now, so a face that the current page does not have is empty and fails here.
    // The ASSERT leaves only this helper, not the calling test.
    static void clickFace(OptionsDialog& dialog, int hit) {
        const Rect r = dialog.mouse().layout().hits[static_cast<std::size_t>(hit)];
        ASSERT_FALSE(r.empty()) << hit;
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(r.left + r.width() / 2, r.top + r.height() / 2));
    }

    // Filled by SetUpTestSuite and shared by all tests, so none of them should change it.
    static inline std::unique_ptr<ui::SkinImages> skin;
    // gtest builds a new fixture for each test, so the log and the record never carry over from
    // one test to the next.
    korvel::test::FakeOptionsHost host;
};

// Compares the freshly opened dialog with the record from SetUp, then goes through names,
// captions, parents and positions. The misspelt names and captions are what the dialog really uses
// and must match letter by letter.
TEST_F(OptionsDialogTest, OpensFramelessOnTopOnThePlayerPageFilledFromTheFile) {
    auto dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("frmSettings"));
    EXPECT_EQ(dialog->size(), QSize(kDesignWidth, kDesignHeight));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(dialog->isModal());
    // The whole log is compared, so opening may load once but must neither apply anything nor
    // report a close.
    EXPECT_EQ(host.calls, std::vector<std::string>{"load"});
    EXPECT_EQ(dialog->page(), kPlayerPage);
    // SetUp leaves UseNewInstance alone, so this choice comes from the record's default.
    EXPECT_TRUE(child<QRadioButton>(*dialog, "SSOUseSame")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*dialog, "SSODisplayFull")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*dialog, "SSOptLeft")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*dialog, "SSCDisableScreenSaver")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*dialog, "SSCShowIn")->isChecked());
    EXPECT_EQ(checkedTypes(*dialog), std::vector<int>{4});
    // Covers the controls not looked at one by one: what the dialog reads back from its widgets
    // must equal what FillControls makes of the record.
    EXPECT_EQ(dialog->values(), FillControls(host.file));

    // Every control under its name with its caption.
    const std::pair<const char*, const char*> captions[] = {
        {"lblCaption", "Options"}, {"lblPlayerSettings", "Player"}, {"lblAssocciations", "Assocciations"},
        {"lblSnapShot", "SnapShot"}, {"lblApply", "Apply"}, {"lblOK", "OK"}, {"lblCancle", "Cancle"},
        {"lblPlaypos", "Choose The Playlist position"}, {"lblOther", "Other:"}, {"lblFileExtensions", "File Extensions:"},
        {"lblSelectAll", "Select All"}, {"lblDeselectAll", "Deselect All"}, {"lblAudioFiles", "Audio Files"},
        {"lblVideoFiles", "Video Files"}, {"lblLabel1", ""},
    };
    for (const auto& [name, caption] : captions) EXPECT_EQ(child<QLabel>(*dialog, name)->text(), QString::fromLatin1(caption)) << name;
    const std::pair<const char*, const char*> frames[] = {
        {"SSFrame1", "Open Options:"}, {"SSFrame2", "Title Bar:"}, {"SSFrPlayList", "PlayList Options"}};
    for (const auto& [name, caption] : frames) EXPECT_EQ(child<QGroupBox>(*dialog, name)->title(), QString::fromLatin1(caption));
    const std::pair<const char*, const char*> buttons[] = {
        {"SSOUseSame", "Use same player for each media file."}, {"SSOUseNew", "Use new player for each media file played."},
        {"SSCLaunchFiles", "Launch Files in Fullscreen."}, {"SSODisplayFile", "Display File Name Only"},
        {"SSODisplayFull", "Display Full Path."}, {"SSODonT", "Don't include the File Name."},
        {"SSOptLeft", ""}, {"SSOptRIGHT", ""}, {"SSOptTop", ""}, {"SSOptBottom", ""}, {"SSOptFill", ""},
        {"SSCAlwaysOnTop", "Always OnTop"}, {"SSCShowIn", "Show in Tray."},
        {"SSCRememberLastPos", "Remember Last Window Position"}, {"SSCRememberLastSize", "Remember Last Window Size."},
        {"SSCKeepHistory", "Keep History of recently Opened files."},
        {"SSCDisableScreenSaver", "Disable ScreenSaver while playing."},
    };
    // Check boxes and radio buttons share the base QAbstractButton, so one table serves both
    // kinds.
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QAbstractButton>(*dialog, name)->text(), QString::fromLatin1(caption)) << name;
    // The playlist's places lie in the picture frame of the playlist options.
    auto* positions = child<QFrame>(*dialog, "SSFraPlayListPos");
    EXPECT_EQ(positions->parent(), child<QGroupBox>(*dialog, "SSFrPlayList"));
    // Qt makes radio buttons with the same parent exclude each other, so the parent also decides
    // which choices form one group.
    EXPECT_EQ(child<QRadioButton>(*dialog, "SSOptFill")->parent(), positions);
    // The tab texts and the title where they belong.
    EXPECT_EQ(child<QLabel>(*dialog, "lblAssocciations")->pos(), QPoint(135, 52));
    auto* caption = child<QLabel>(*dialog, "lblCaption");
    EXPECT_EQ(caption->y(), 8);
    // Centring in whole pixels can be off by one when the widths differ in parity, hence the
    // tolerance.
    EXPECT_LE(std::abs(caption->geometry().center().x() - kDesignWidth / 2), 1);
    // Written as distances from the right and bottom edges, since this text belongs to a button in
    // that corner.
    EXPECT_EQ(child<QLabel>(*dialog, "lblCancle")->pos(), QPoint(kDesignWidth - 65, kDesignHeight - 37));
}

TEST_F(OptionsDialogTest, ControlsReadFullyInTheirPlaces) {
    auto dialog = open();
    // Every text of page 1 fits its control, and no control runs over another or the frame lines.
    std::vector<QWidget*> placed;
    // Goes through the dialog's own control table, so a control added there is checked without a
    // change here. Controls of the other page are hidden and skipped, which is why the dialog has
    // to be shown first.
    for (int i = 0; i < kControlCount; ++i) {
        // The name is copied into a std::string to get a terminated C string; the temporary lives
        // until the call has returned.
        auto* w = child<QWidget>(*dialog, std::string(ControlName(static_cast<Control>(i))).c_str());
        if (!w->isVisible()) continue;
        placed.push_back(w);
        // The area starts at (23, 70) and its last row is 70 + 311 - 1 = 380. A control may touch
        // these edges but not cross them.
        EXPECT_TRUE(QRect(23, 70, kDesignWidth - 25 - 23, 381 - 70).contains(w->geometry())) << w->objectName().toStdString();
    }
    // Starting j at i + 1 compares each pair once and keeps a control from being compared with
    // itself.
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i]->geometry().intersects(placed[j]->geometry()))
                << placed[i]->objectName().toStdString() << " " << placed[j]->objectName().toStdString();
    // This search also reaches the buttons inside the frames. The playlist places have no caption,
    // so they have no text that could be cut off.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->text().isEmpty()) continue;
        // The size hint is the width Qt wants for the caption, so a hint wider than the button
        // means cut text. It depends on the font in use.
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->objectName().toStdString();
        // A button's geometry is relative to its parent, so it is held against the parent's size
        // from (0, 0) and not against the dialog.
        EXPECT_TRUE(QRect(QPoint(), button->parentWidget()->size()).contains(button->geometry()))
            << button->objectName().toStdString();
    }
}

// Follows one edit through the whole round: into the controls, over to the host by Apply, past a
// later cancel, and back into a second dialog.
TEST_F(OptionsDialogTest, ApplyHandsTheEditedValuesOverAndCancleKeepsThem) {
    auto dialog = open();
    child<QCheckBox>(*dialog, "SSCShowIn")->setChecked(true);
    child<QRadioButton>(*dialog, "SSODonT")->setChecked(true);
    child<QRadioButton>(*dialog, "SSOptBottom")->setChecked(true);
    // .mpeg shares its MIME type with .mpg and .mpe: the three are one choice on the desktop.
    list(*dialog).item(7)->setCheckState(Qt::Checked);
    // Row 4 was ticked by the record; ticking row 7 brought 5 and 6 along.
    EXPECT_EQ(checkedTypes(*dialog), (std::vector<int>{4, 5, 6, 7}));
    clickFace(*dialog, kHitApply);
    // ASSERT, because front() on an empty vector would be undefined.
    ASSERT_EQ(host.applied.size(), 1u);
    const core::Settings& applied = host.applied.front();
    EXPECT_EQ(applied.ShowIn, 1);
    // SSODonT is the third title choice and SSOptBottom the fourth place. Both count from 0, so
    // they are stored as 2 and 3.
    EXPECT_EQ(applied.TitleDisplay, 2);
    EXPECT_EQ(applied.PlaylistPosition, 3);
    for (const std::size_t type : {4, 5, 6, 7}) EXPECT_EQ(applied.AssociationFlags[type], 1) << type;
    // What the dialog does not show comes back as it was loaded.
    EXPECT_EQ(applied.Language, "English");
    EXPECT_EQ(applied.SnapshotPrefix, "IMG_");
    EXPECT_EQ(applied.WindowWidth, 5820);
    // Apply leaves the dialog open, so the main window must not have been told of a close yet.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(host.count("setLoaded"), 0);

    // Edits after the apply are dropped by "Cancle"; the applied values stay.
    child<QCheckBox>(*dialog, "SSCShowIn")->setChecked(false);
    // Unticks a row as well as a box, so both kinds of control have a pending edit that the cancel
    // has to drop.
    list(*dialog).item(4)->setCheckState(Qt::Unchecked);
    clickFace(*dialog, kHitCancel);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(host.applied.size(), 1u);
    // Must be checked before the next open(), which adds another "load" to the same log.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"load", "apply", "setLoaded"}));
    // The next opening shows the applied values.
    auto again = open();
    // The fake host stored the applied record as its file, so the second load returns it.
    EXPECT_TRUE(child<QCheckBox>(*again, "SSCShowIn")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(*again, "SSODonT")->isChecked());
    EXPECT_EQ(checkedTypes(*again), (std::vector<int>{4, 5, 6, 7}));
    // Unticking works on the group as well: clearing row 5 clears 6 and 7, and only row 4 is left.
    list(*again).item(5)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(checkedTypes(*again), (std::vector<int>{4}));
}

TEST_F(OptionsDialogTest, OkAppliesThenCloses) {
    auto dialog = open();
    child<QCheckBox>(*dialog, "SSCKeepHistory")->setChecked(true);
    clickFace(*dialog, kHitOk);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The order matters here: the values are handed over before the main window hears of the
    // close.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"load", "apply", "setLoaded"}));
    EXPECT_EQ(host.file.KeepHistory, 1);
}

TEST_F(OptionsDialogTest, EveryWayOfClosingTellsTheMainWindowOnceAndAppliesNothing) {
    using Close = void (*)(OptionsDialog&);
    // The lambdas capture nothing and so convert to plain function pointers. The last entry closes
    // an already closed dialog again, which must not add a second "setLoaded".
    const std::pair<const char*, Close> ways[] = {
        {"close button", [](OptionsDialog& d) { clickFace(d, kHitClose); }},
        {"Cancle", [](OptionsDialog& d) { clickFace(d, kHitCancel); }},
        {"Esc", [](OptionsDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window manager", [](OptionsDialog& d) { d.close(); }},
        {"twice", [](OptionsDialog& d) {
             d.reject();
             d.close();
             d.reject();
         }},
    };
    for (const auto& [what, close] : ways) {
        // All rounds share one host, so the log is emptied before each dialog opens.
        host.calls.clear();
        auto dialog = open();
        // Leaves an edit pending; without it, a close that wrongly applied could not be told from
        // one that did not.
        child<QCheckBox>(*dialog, "SSCAlwaysOnTop")->setChecked(true);
        close(*dialog);
        EXPECT_FALSE(dialog->isVisible()) << what;
        EXPECT_EQ(host.calls, (std::vector<std::string>{"load", "setLoaded"})) << what;
        EXPECT_EQ(host.file.AlwaysOnTop, 0) << what;
    }
    // Shown again, the same dialog tells again at its next close.
    host.calls.clear();
    auto dialog = open();
    dialog->reject();
    dialog->show();
    dialog->reject();
    // Only "setLoaded" is counted, so the test does not depend on what else a second show puts in
    // the log. One close per showing gives 2.
    EXPECT_EQ(host.count("setLoaded"), 2);
}

// Walks through the pages by tab faces and tab texts, checking after each step which controls are
// visible and where the line under the tabs is drawn.
TEST_F(OptionsDialogTest, PagesShowTheirControlsAndTheirTabLine) {
    auto dialog = open();
    const auto visible = [&](const char* name) { return child<QWidget>(*dialog, name)->isVisible(); };
    const auto chooseByText = [&](const char* text) {
        QLabel* label = child<QLabel>(*dialog, text);
        // The click goes to the label itself, so it also tests that a text passes its click on to
        // the tab.
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
    };
    // The tab line's colour under the gap of page 1 and at the right end.
    const auto lineAt = [&](int x) {
        // Draws the dialog into a picture and reads one pixel of row 69, just above the area where
        // the controls begin.
        const QColor pixel = dialog->grab().toImage().pixelColor(x, 69);
        const QImage* line = skin->image(slot::HLine, 1);
        const QColor want = line->pixelColor(line->width() / 2, line->height() / 2);
        // Each colour channel may differ by up to 9 from the middle of the skin's line picture, so
        // small drawing differences do not count.
        return std::abs(pixel.red() - want.red()) < 10 && std::abs(pixel.green() - want.green()) < 10 &&
               std::abs(pixel.blue() - want.blue()) < 10;
    };
    struct Step {
        const char* how;
        std::function<void()> choose;
        int page;
    };
    // The order matters: each step picks a page other than the one before it, so a click that does
    // nothing is noticed.
    const Step steps[] = {
        {"second tab", [&] { clickFace(*dialog, kHitSecondTab); }, kAssociationsPage},
        {"SnapShot text", [&] { chooseByText("lblSnapShot"); }, kSnapShotPage},
        {"Player text", [&] { chooseByText("lblPlayerSettings"); }, kPlayerPage},
        {"Assocciations text", [&] { chooseByText("lblAssocciations"); }, kAssociationsPage},
        {"first tab", [&] { clickFace(*dialog, kHitFirstTab); }, kPlayerPage},
    };
    for (const Step& step : steps) {
        step.choose();
        EXPECT_EQ(dialog->page(), step.page) << step.how;
        EXPECT_EQ(visible("SSFrame1"), step.page == kPlayerPage) << step.how;
        EXPECT_EQ(visible("SSCDisableScreenSaver"), step.page == kPlayerPage) << step.how;
        EXPECT_EQ(visible("LstViewIcons"), step.page == kAssociationsPage) << step.how;
        EXPECT_EQ(visible("lblVideoFiles"), step.page == kAssociationsPage) << step.how;
        // The list is not only hidden on the other pages but also moved out of the dialog, to
        // (-400, -400).
        EXPECT_EQ(child<QWidget>(*dialog, "LstViewIcons")->pos(),
                  step.page == kAssociationsPage ? QPoint(30, 90) : QPoint(-400, -400)) << step.how;
        // The tab texts, title and button texts stay on every page.
        EXPECT_TRUE(visible("lblSnapShot") && visible("lblCaption") && visible("lblApply")) << step.how;
        // At x = 300 the line is there on the first two pages and missing on SnapShot. At x = 100
        // it shows only on the associations page, since page 1 has its gap there.
        EXPECT_EQ(lineAt(300), step.page != kSnapShotPage) << step.how;
        EXPECT_EQ(lineAt(100), step.page == kAssociationsPage) << step.how;  // the first tab's gap
    }
    // The SnapShot page: no control of any page.
    chooseByText("lblSnapShot");
    for (int i = 0; i < kControlCount; ++i) EXPECT_FALSE(visible(std::string(ControlName(static_cast<Control>(i))).c_str()));
}

// The list buttons change only the ticks in the dialog; the host's record stays as it is until
// Apply.
TEST_F(OptionsDialogTest, ListButtonsSetTheMarksWhichOnlyApplyTakes) {
    auto dialog = open();
    clickFace(*dialog, kHitSecondTab);
    clickFace(*dialog, kHitSelectAll);
    EXPECT_EQ(checkedTypes(*dialog).size(), 24u);
    clickFace(*dialog, kHitAudioFiles);
    // Coming straight after Select All, this shows that the button replaces the ticks and does not
    // add to them: 24 become these six.
    EXPECT_EQ(checkedTypes(*dialog), (std::vector<int>{0, 2, 3, 8, 12, 20}));
    clickFace(*dialog, kHitVideoFiles);
    // All 24 types but six. Type 3 counts as both audio and video, so the two selections are not
    // complements.
    EXPECT_EQ(checkedTypes(*dialog).size(), 18u);
    clickFace(*dialog, kHitDeselectAll);
    EXPECT_TRUE(checkedTypes(*dialog).empty());
    // A click on a button's text is a click on its face.
    QTest::mouseClick(child<QLabel>(*dialog, "lblAudioFiles"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(checkedTypes(*dialog).size(), 6u);
    EXPECT_TRUE(host.applied.empty());
    // Row 0 is ticked in the list by now, yet the record still holds 0 for it.
    EXPECT_EQ(host.file.AssociationFlags[0], 0);

    // Back on page 1, where the list buttons were, a click does nothing.
    const Rect selectAll = LayOut(kAssociationsPage, kDesignWidth, kDesignHeight).hits[kHitSelectAll];
    clickFace(*dialog, kHitFirstTab);
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(selectAll.left + 5, selectAll.top + 5));
    // Had the click still reached Select All, there would be 24 ticks.
    EXPECT_EQ(checkedTypes(*dialog).size(), 6u);

    clickFace(*dialog, kHitApply);
    ASSERT_EQ(host.applied.size(), 1u);
    // The comparison yields 1 or 0, which is what the flags hold. Type 4, set in the record at the
    // start, must be 0 now, since the audio selection replaced it.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(host.applied[0].AssociationFlags[i], i == 0 || i == 2 || i == 3 || i == 8 || i == 12 || i == 20) << i;
}

TEST_F(OptionsDialogTest, EachTypeShowsItsCaptionAndTheHostsIcon) {
    std::vector<int> asked;
    // Set before open(), because the icons are fetched while the dialog opens. The lambda refers
    // to the local list above, which is declared before the dialog and so outlives it.
    host.icon = [&](int index) {
        asked.push_back(index);
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(korvel::test::FakeOptionsHost::IconColour(index));
        return image;
    };
    auto dialog = open();
    ASSERT_EQ(list(*dialog).count(), 24);
    // One request per type; asking twice for an icon would raise the count above 24.
    EXPECT_EQ(asked.size(), 24u);
    EXPECT_EQ(list(*dialog).viewMode(), QListView::ListMode);
    // The first row, one further down and the last. Their hues are 0, 75 and 345, so an icon on
    // the wrong row is noticed.
    for (int i : {0, 5, 23}) {
        QListWidgetItem* item = list(*dialog).item(i);
        EXPECT_EQ(item->text().toStdString(), filetypes::FileTypes()[static_cast<std::size_t>(i)].caption);
        EXPECT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
        // The 32-pixel picture is asked for at 16 pixels, and the pixel at (8, 8) is read because
        // it lies away from edges that scaling might blend.
        const QImage shown = item->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(shown.pixelColor(8, 8).rgb(), korvel::test::FakeOptionsHost::IconColour(i).rgb()) << i;
    }
}

// Checks the states a face goes through under the mouse, then moves the dialog by its title from
// two starting points.
TEST_F(OptionsDialogTest, FacesFollowTheMouseAndTheTitleDragsTheDialog) {
    auto dialog = open();
    dialog->move(100, 100);
    const Rect apply = dialog->mouse().layout().hits[kHitApply];
    QTest::mouseMove(dialog.get(), QPoint(apply.left + 5, apply.top + 5));
    EXPECT_EQ(dialog->mouse().state(kHitApply), ButtonState::Hovered);
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, QPoint(apply.left + 5, apply.top + 5));
    EXPECT_EQ(dialog->mouse().state(kHitApply), ButtonState::Pressed);
    // Released elsewhere: no click.
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, QPoint(200, 300));
    EXPECT_TRUE(host.applied.empty());
    EXPECT_EQ(dialog->mouse().state(kHitApply), ButtonState::Normal);

    // The offscreen platform has no system move: the dialog follows the pointer itself, from the
    // title bar and from the title text alike.
    for (QPoint from : {QPoint(120, 12), child<QLabel>(*dialog, "lblCaption")->geometry().center()}) {
        // Read anew in each round, since the second drag starts where the first one left the
        // dialog.
        const QPoint start = dialog->pos();
        QTest::mousePress(dialog.get(), Qt::LeftButton, {}, from);
        // Built by hand because the event must say that the left button is held during the move.
        // The global point is worked out before the dialog moves; afterwards mapToGlobal would
        // already include the shift.
        QMouseEvent drag(QEvent::MouseMove, QPointF(from + QPoint(30, 20)), QPointF(dialog->mapToGlobal(from) + QPoint(30, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
        // here.
        QApplication::sendEvent(dialog.get(), &drag);
        QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, from + QPoint(30, 20));
        // The dialog moves exactly as far as the pointer did, and the release at the end point
        // must not add to it: from (100, 100) it goes to (130, 120).
        EXPECT_EQ(dialog->pos(), start + QPoint(30, 20));
        EXPECT_TRUE(dialog->isVisible());
    }
}

}  // namespace
}  // namespace korvel::options
