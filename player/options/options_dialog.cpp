/*
 * Builds and runs the options window: a frameless dialog that paints its face from skin pieces and
 * lays real Qt controls and text labels over them. Mouse events go to mouse_, which tracks hover
 * and press, names the faces to repaint and turns a click into an Action for run(). loaded_ holds
 * the settings as last loaded or applied: fillControls() shows them, and applyOptions() combines
 * them with the controls' values and hands the result to the host. Both pages must be built before
 * values() or setValues() runs, since these touch the controls of both.
 */
#include "player/options/options_dialog.h"

#include "filetypes/file_types.h"
#include "player/ui/native_position.h"
#include "player/ui/skin_style.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace korvel::options {

namespace {


// The size is fractional because fitTexts() steps it down by quarters of a point.
QFont tahoma(double points, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Passes width and height because a QRect made from two corners counts the right and bottom ones
// as inside.
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
// The length goes along because a string_view need not end in a null character.
QString name(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// A label drawn over the skin; the mouse goes through it to the piece under it unless it takes
// clicks itself.
QLabel* makeLabel(QWidget* parent, std::string_view objectName, const QString& text, bool takesClicks = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name(objectName));
    label->setAttribute(Qt::WA_TransparentForMouseEvents, !takesClicks);
    // Fits the font in force at this moment, so the dialog's font has to be set before its labels
    // are made.
    label->adjustSize();
    return label;
}

// The playlist position frame's picture: a window with its five places for the list (left,
// right, top, bottom and the whole client area), each under its option button.
class PlaylistPositionFrame : public QFrame {
public:
    explicit PlaylistPositionFrame(QWidget* parent) : QFrame(parent) {}

protected:
    // The panes scale with the widget. At 104 by 54, side is 22.88, band is 16.2 and inner is 99
    // by 49, so the top and bottom panes are 99 - 45.76 - 4 = 49.24 wide and the centre is 49 -
    // 32.4 - 4 = 12.6 high. The option buttons do not scale: buildPlayerPage() gives them fixed
    // spots, which have to move if the frame's size changes.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in, so the one-pixel outline runs along pixel centres and stays sharp under
        // antialiasing.
        const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QColor(0x8a, 0x94, 0xa6));
        painter.setBrush(QColor(0x2a, 0x30, 0x3a));
        painter.drawRoundedRect(outer, 3, 3);
        const qreal side = width() * 0.22, band = height() * 0.3;
        const QColor pane(0x3c, 0x5a, 0x7e), centre(0x24, 0x28, 0x30);
        // No outline from here on: it would eat into the two-pixel gaps between the panes.
        painter.setPen(Qt::NoPen);
        painter.setBrush(pane);
        const QRectF inner = outer.adjusted(2, 2, -2, -2);
        painter.drawRect(QRectF(inner.left(), inner.top(), side, inner.height()));                   // left
        painter.drawRect(QRectF(inner.right() - side, inner.top(), side, inner.height()));           // right
        painter.drawRect(QRectF(inner.left() + side + 2, inner.top(), inner.width() - 2 * side - 4, band));  // top
        painter.drawRect(QRectF(inner.left() + side + 2, inner.bottom() - band, inner.width() - 2 * side - 4, band));  // bottom
        painter.setBrush(centre);
        painter.drawRect(QRectF(inner.left() + side + 2, inner.top() + band + 2, inner.width() - 2 * side - 4,
                                inner.height() - 2 * band - 4));  // the video, which "fill" covers
    }
};

}  // namespace

// The order of the steps counts: the font before the labels that measure it, both pages before the
// loop that sizes their controls, the sizes before fitTexts() compares captions with them, and the
// type list before fillControls() ticks its rows.
OptionsDialog::OptionsDialog(const ui::SkinImages& skin, OptionsHost& host, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), host_(host), skin_(skin) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Options"));
    // Without an owner there is no window to be modal to, so the whole application is blocked
    // instead.
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // Without tracking, move events come only while a button is held, and the faces could not
    // follow a hovering pointer.
    setMouseTracking(true);
    setFont(tahoma(8.25));
    // The skin's colours for the labels and the controls alike, also where the application has
    // not taken them (a dialog opened on its own).
    setPalette(ui::skin::SkinPalette());

    // The empty label over the client area first, so every control lies above it.
    lblLabel1_ = makeLabel(this, "lblLabel1", QString());
    lblCaption_ = makeLabel(this, "lblCaption", QStringLiteral("Options"));
    lblCaption_->setFont(tahoma(9, true));
    QPalette white = lblCaption_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblCaption_->setPalette(white);
    // Measured again because makeLabel() fitted it to the smaller, lighter font; placeTexts()
    // centres by this width.
    lblCaption_->adjustSize();
    const std::array<QString, 3> tabCaptions = {QStringLiteral("Player"), QStringLiteral("Assocciations"),
                                                QStringLiteral("SnapShot")};
    const std::array<TextPlace, 3> tabs = TabTexts();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // Unlike the button texts, these take the mouse themselves; eventFilter() turns their
        // clicks into page changes.
        tabTexts_[i] = makeLabel(this, tabs[i].name, tabCaptions[i], true);
        tabTexts_[i]->move(tabs[i].at.x, tabs[i].at.y);
        tabTexts_[i]->setCursor(Qt::PointingHandCursor);
        tabTexts_[i]->installEventFilter(this);
    }
    const std::array<QString, 3> buttonCaptions = {QStringLiteral("Cancle"), QStringLiteral("OK"), QStringLiteral("Apply")};
    const std::array<TextPlace, 3> buttons = ButtonTexts(kDesignWidth, kDesignHeight);
    // Only the names are used here; placeTexts() sets the positions from the window's actual size.
    for (std::size_t i = 0; i < buttons.size(); ++i) buttonTexts_[i] = makeLabel(this, buttons[i].name, buttonCaptions[i]);

    buildPlayerPage();
    buildAssociationsPage();
    // Walks the whole Control enumeration, so each value must have had its widget stored by one of
    // the two build methods.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Size size = ControlSize(static_cast<Control>(i));
        controls_[i]->resize(size.width, size.height);
    }

    fitTexts();
    resize(kDesignWidth, kDesignHeight);
    // Qt holds back the resize event of a window not yet shown, so what resizeEvent() would do is
    // done here by hand.
    mouse_.setSize(kDesignWidth, kDesignHeight);
    placeTexts();

    // Opening: the type list, the first page, the controls from the settings file.
    fillTypeList();
    choosePage(kPlayerPage);
    fillControls();
}

// Makes the first page's controls and stores them by Control in controls_, through which the
// constructor sizes them and choosePage() moves and shows them. Whatever sits inside a group box
// has the box as parent, so its coordinates are relative to the box and it moves and hides with
// it.
void OptionsDialog::buildPlayerPage() {
    const auto add = [&](Control control, QWidget* widget) {
        widget->setObjectName(name(ControlName(control)));
        controls_[static_cast<std::size_t>(control)] = widget;
    };
    const auto radio = [](QWidget* parent, const char* objectName, const QString& text, QRect place) {
        auto* button = new QRadioButton(text, parent);
        button->setObjectName(QString::fromLatin1(objectName));
        button->setGeometry(place);
        return button;
    };
    // Numbers the buttons from 0 in the order given. These ids are the option values that values()
    // and setValues() exchange, so reordering the buttons changes what a setting means: here 0 is
    // the same player, 1 a new one.
    const auto group = [&](std::initializer_list<QRadioButton*> members) {
        auto* buttons = new QButtonGroup(this);
        int id = 0;
        for (QRadioButton* member : members) buttons->addButton(member, id++);
        return buttons;
    };

    auto* SSFrame1 = new QGroupBox(QStringLiteral("Open Options:"), this);
    add(Control::SSFrame1, SSFrame1);
    openGroup_ = group({radio(SSFrame1, "SSOUseSame", QStringLiteral("Use same player for each media file."), {12, 18, 410, 20}),
                        radio(SSFrame1, "SSOUseNew", QStringLiteral("Use new player for each media file played."), {12, 40, 410, 20})});
    SSCLaunchFiles_ = new QCheckBox(QStringLiteral("Launch Files in Fullscreen."), SSFrame1);
    SSCLaunchFiles_->setObjectName(QStringLiteral("SSCLaunchFiles"));
    SSCLaunchFiles_->setGeometry(12, 62, 210, 20);
    // Beside it, in the frame's free right half.
    resume_ = new QCheckBox(QStringLiteral("Resume where I left off."), SSFrame1);
    resume_->setObjectName(QStringLiteral("resumeFiles"));
    resume_->setGeometry(232, 62, 225, 20);

    auto* SSFrame2 = new QGroupBox(QStringLiteral("Title Bar:"), this);
    add(Control::SSFrame2, SSFrame2);
    // The ids are 0 for the file name, 1 for the full path and 2 for no name.
    titleGroup_ = group({radio(SSFrame2, "SSODisplayFile", QStringLiteral("Display File Name Only"), {12, 20, 204, 20}),
                         radio(SSFrame2, "SSODisplayFull", QStringLiteral("Display Full Path."), {12, 44, 204, 20}),
                         radio(SSFrame2, "SSODonT", QStringLiteral("Don't include the File Name."), {12, 68, 204, 20})});

    auto* SSFrPlayList = new QGroupBox(QStringLiteral("PlayList Options"), this);
    add(Control::SSFrPlayList, SSFrPlayList);
    auto* lblPlaypos = new QLabel(QStringLiteral("Choose The Playlist position"), SSFrPlayList);
    lblPlaypos->setObjectName(QStringLiteral("lblPlaypos"));
    lblPlaypos->setGeometry(10, 17, 220, 16);
    auto* SSFraPlayListPos = new PlaylistPositionFrame(SSFrPlayList);
    SSFraPlayListPos->setObjectName(QStringLiteral("SSFraPlayListPos"));
    SSFraPlayListPos->setGeometry(68, 35, 104, 54);
    // Each button over its place in the picture; they have no captions, so they say where.
    struct Spot { const char* name; const char* tip; QPoint centre; };
    // The order gives the ids behind playlistOption: left 0, right 1, top 2, bottom 3, fill 4. The
    // centres are in the frame's own coordinates.
    const Spot spots[] = {
        {"SSOptLeft", "Left", {12, 27}}, {"SSOptRIGHT", "Right", {92, 27}}, {"SSOptTop", "Top", {52, 9}},
        {"SSOptBottom", "Bottom", {52, 45}}, {"SSOptFill", "Fill", {52, 27}},
    };
    std::vector<QRadioButton*> positions;
    for (const Spot& spot : spots) {
        // Gets no place yet, because that depends on the size the style gives a bare button.
        QRadioButton* button = radio(SSFraPlayListPos, spot.name, QString(), {});
        const QSize size = button->sizeHint();
        // Centres the button on its spot: with a 16 by 16 hint, the centre (12, 27) puts its
        // corner at (4, 19).
        button->setGeometry(QRect(QPoint(), size).translated(spot.centre - QPoint(size.width() / 2, size.height() / 2)));
        button->setToolTip(QString::fromLatin1(spot.tip));
        button->setAccessibleName(QString::fromLatin1(spot.tip));
        positions.push_back(button);
    }
    // Done by hand because group() takes an initializer list, which cannot be made from a vector.
    playlistGroup_ = new QButtonGroup(this);
    for (int id = 0; id < static_cast<int>(positions.size()); ++id) playlistGroup_->addButton(positions[static_cast<std::size_t>(id)], id);

    // These are children of the dialog itself and get their places from choosePage().
    add(Control::lblOther, new QLabel(QStringLiteral("Other:"), this));
    const auto check = [&](Control control, const QString& text) { add(control, new QCheckBox(text, this)); };
    check(Control::SSCAlwaysOnTop, QStringLiteral("Always OnTop"));
    check(Control::SSCShowIn, QStringLiteral("Show in Tray."));
    check(Control::SSCRememberLastPos, QStringLiteral("Remember Last Window Position"));
    check(Control::SSCRememberLastSize, QStringLiteral("Remember Last Window Size."));
    check(Control::SSCKeepHistory, QStringLiteral("Keep History of recently Opened files."));
    check(Control::SSCDisableScreenSaver, QStringLiteral("Disable ScreenSaver while playing."));
}

void OptionsDialog::fitTexts() {
    // Tahoma is seldom installed and the fonts that stand in for it run wider: the controls share
    // the largest size, up to the one designed for, at which every caption fits its place.
    const auto fits = [this] {
        // Looks through the group boxes as well. The playlist position buttons have no caption and
        // took their size from their own hint, so they are passed over.
        for (QAbstractButton* button : findChildren<QAbstractButton*>())
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width()) return false;
        // The caption keeps its own 9 point font whatever the dialog's font is, so shrinking would
        // never make it fit. The empty label measures 0 and passes.
        for (QLabel* label : findChildren<QLabel*>())
            if (label != lblCaption_ && label->fontMetrics().horizontalAdvance(label->text()) > label->width()) return false;
        return true;
    };
    // Children without a size of their own inherit each new font, so fits() measures afresh on
    // every turn. From 8.25 the steps are 8.0, 7.75 and so on; the last possible one sets 6.0, and
    // the loop then ends whether or not everything fits.
    for (double points = font().pointSizeF(); points > 6 && !fits(); points -= 0.25) setFont(tahoma(points - 0.25));
}

// Makes the second page's controls. The tick handler is connected before the list has rows, so it
// already runs while fillTypeList() adds them; it calls values(), which needs the first page's
// controls, so that page is built first.
void OptionsDialog::buildAssociationsPage() {
    const auto add = [&](Control control, QWidget* widget) {
        widget->setObjectName(name(ControlName(control)));
        controls_[static_cast<std::size_t>(control)] = widget;
    };
    add(Control::lblFileExtensions, new QLabel(QStringLiteral("File Extensions:"), this));
    LstViewIcons_ = new QListWidget(this);
    add(Control::LstViewIcons, LstViewIcons_);
    // The list style: small icons in columns that flow from top to bottom.
    LstViewIcons_->setViewMode(QListView::ListMode);
    LstViewIcons_->setFlow(QListView::TopToBottom);
    LstViewIcons_->setWrapping(true);
    LstViewIcons_->setResizeMode(QListView::Adjust);
    LstViewIcons_->setIconSize(QSize(24, 24));
    LstViewIcons_->setSpacing(1);
    LstViewIcons_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Types sharing a MIME type are one choice on the desktop: a tick or untick takes them all.
    connect(LstViewIcons_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int row = LstViewIcons_->row(item);
        // A row is used as an index into the file types; row() gives -1 for an item the list does
        // not hold.
        if (row < 0 || row >= static_cast<int>(filetypes::kTypeCount)) return;
        // itemChanged comes after the change, so these marks already include the new tick.
        const CheckMarks now = values().checked;
        const CheckMarks together = TickType(now, static_cast<std::size_t>(row), item->checkState() == Qt::Checked);
        // The type has no partner left to change.
        if (together == now) return;
        // setCheckMarks() changes items, and each change would call this handler again.
        const QSignalBlocker quiet(LstViewIcons_);
        setCheckMarks(together);
    });
    // The list buttons' texts lie on their faces: the mouse goes through to the face.
    const auto text = [&](Control control, const QString& caption) {
        add(control, makeLabel(this, ControlName(control), caption));
    };
    text(Control::lblSelectAll, QStringLiteral("Select All"));
    text(Control::lblDeselectAll, QStringLiteral("Deselect All"));
    text(Control::lblAudioFiles, QStringLiteral("Audio Files"));
    text(Control::lblVideoFiles, QStringLiteral("Video Files"));
}

// Row i stands for file type i. setCheckMarks(), values() and the tick handler all rely on that,
// so the list must not be sorted or given other rows.
void OptionsDialog::fillTypeList() {
    LstViewIcons_->clear();
    const auto& types = filetypes::FileTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const QImage icon = host_.typeIcon(static_cast<int>(i));
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(icon)), name(types[i].caption), LstViewIcons_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state; the flag alone is not enough.
        item->setCheckState(Qt::Unchecked);
    }
}

// Takes the settings from the host and keeps them in loaded_, the base that applyOptions() builds
// on.
void OptionsDialog::fillControls() {
    loaded_ = host_.LoadConfigurations();
    setValues(FillControls(loaded_));
    // The resume choice is part of neither loaded_ nor FormValues; it goes directly between its
    // check box and the host, here and in applyOptions().
    resume_->setChecked(host_.resumeEnabled());
}

namespace {
void select(QButtonGroup& group, std::optional<int> id) {
    // An exclusive group keeps one button checked: none is selected with the rule lifted.
    group.setExclusive(false);
    // An id that no button has leaves the group empty, just as no id does.
    for (QAbstractButton* button : group.buttons()) button->setChecked(id && group.id(button) == *id);
    group.setExclusive(true);
}
std::optional<int> selected(const QButtonGroup& group) {
    // checkedId() is -1 when no button is checked, which becomes "no choice" and not an option
    // value.
    const int id = group.checkedId();
    return id >= 0 ? std::optional<int>(id) : std::nullopt;
}
// The cast is unchecked: pass only controls that buildPlayerPage() made with its check helper,
// since the array also holds group boxes, labels and the list.
QCheckBox& box(const std::array<QWidget*, kControlCount>& controls, Control control) {
    return *static_cast<QCheckBox*>(controls[static_cast<std::size_t>(control)]);
}
}  // namespace

// The reverse of values(): a field added to FormValues has to be handled in both, or it is lost
// between loading and applying.
void OptionsDialog::setValues(const FormValues& v) {
    select(*openGroup_, v.openOption);
    SSCLaunchFiles_->setChecked(v.launchFiles);
    select(*titleGroup_, v.titleOption);
    box(controls_, Control::SSCAlwaysOnTop).setChecked(v.alwaysOnTop);
    box(controls_, Control::SSCShowIn).setChecked(v.showIn);
    box(controls_, Control::SSCRememberLastPos).setChecked(v.rememberLastPos);
    box(controls_, Control::SSCRememberLastSize).setChecked(v.rememberLastSize);
    box(controls_, Control::SSCKeepHistory).setChecked(v.keepHistory);
    box(controls_, Control::SSCDisableScreenSaver).setChecked(v.disableScreenSaver);
    setCheckMarks(v.checked);
    select(*playlistGroup_, v.playlistOption);
}

// Stops at the shorter of the list and the marks, so a list not yet filled is left as it is.
void OptionsDialog::setCheckMarks(const CheckMarks& checked) {
    for (int i = 0; i < LstViewIcons_->count() && i < static_cast<int>(checked.size()); ++i)
        LstViewIcons_->item(i)->setCheckState(checked[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

// Reads the form as it stands, applied or not. While the type list is still being filled, the rows
// to come keep the default mark of a new FormValues.
FormValues OptionsDialog::values() const {
    FormValues v;
    v.openOption = selected(*openGroup_);
    v.launchFiles = SSCLaunchFiles_->isChecked();
    v.titleOption = selected(*titleGroup_);
    v.alwaysOnTop = box(controls_, Control::SSCAlwaysOnTop).isChecked();
    v.showIn = box(controls_, Control::SSCShowIn).isChecked();
    v.rememberLastPos = box(controls_, Control::SSCRememberLastPos).isChecked();
    v.rememberLastSize = box(controls_, Control::SSCRememberLastSize).isChecked();
    v.keepHistory = box(controls_, Control::SSCKeepHistory).isChecked();
    v.disableScreenSaver = box(controls_, Control::SSCDisableScreenSaver).isChecked();
    for (int i = 0; i < LstViewIcons_->count() && i < static_cast<int>(v.checked.size()); ++i)
        v.checked[static_cast<std::size_t>(i)] = LstViewIcons_->item(i)->checkState() == Qt::Checked;
    v.playlistOption = selected(*playlistGroup_);
    return v;
}

// The result becomes the new loaded_, so a second Apply starts from what the first one set and not
// from what was read at opening.
void OptionsDialog::applyOptions() {
    loaded_ = ApplyControls(values(), loaded_);
    host_.ApplyOptions(loaded_);
    host_.setResumeEnabled(resume_->isChecked());
}

// Switches the skin's layout and the controls together: mouse_ gets the page for painting and hit
// tests, then the steps are carried out in the order given.
void OptionsDialog::choosePage(int page) {
    mouse_.setPage(page);
    update();
    for (const Placement& step : ChoosePage(page)) {
        QWidget* control = controls_[static_cast<std::size_t>(step.control)];
        // A step may set a place, a visibility or both; what it does not name stays as it was.
        if (step.position) control->move(step.position->x, step.position->y);
        if (step.visible) control->setVisible(*step.visible);
    }
}

// Carries out what a click on a skin piece means. Close leaves without applying, though done()
// still tells the host.
void OptionsDialog::run(Action action) {
    switch (action) {
        case Action::None: break;
        case Action::Close: reject(); break;
        case Action::ShowPlayerPage: choosePage(kPlayerPage); break;
        case Action::ShowAssociationsPage: choosePage(kAssociationsPage); break;
        case Action::Apply: applyOptions(); break;
        case Action::ApplyAndClose:
            // Applied before accept(), because closing makes done() call the host's
            // SetLoadedOptions(), which has to come after the new options.
            applyOptions();
            accept();
            break;
        // The list buttons work out new marks from the present ones and change only the form;
        // nothing reaches the host before Apply or OK.
        case Action::SelectAll: setCheckMarks(PressListButton(ListButton::SelectAll, values().checked)); break;
        case Action::DeselectAll: setCheckMarks(PressListButton(ListButton::DeselectAll, values().checked)); break;
        case Action::AudioFiles: setCheckMarks(PressListButton(ListButton::AudioFiles, values().checked)); break;
        case Action::VideoFiles: setCheckMarks(PressListButton(ListButton::VideoFiles, values().checked)); break;
    }
}

// accept(), reject() and the window's own close all end here. The flag lets the host be told once
// for each showing, even if done() is called again.
void OptionsDialog::done(int result) {
    QDialog::done(result);
    if (std::exchange(closeTold_, true)) return;
    host_.SetLoadedOptions();
}

void OptionsDialog::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as a restore after minimizing, and is
    // not a new opening; only a show by the program rearms the message in done().
    if (!event->spontaneous()) closeTold_ = false;
    QDialog::showEvent(event);
}

// Moves what depends on the window's size. The tab texts are missing because the constructor gave
// them fixed places. The caption is centred by its own width: 60 wide in a 500 wide window, it
// starts at 220.
void OptionsDialog::placeTexts() {
    const std::array<TextPlace, 3> buttons = ButtonTexts(width(), height());
    for (std::size_t i = 0; i < buttons.size(); ++i) buttonTexts_[i]->move(buttons[i].at.x, buttons[i].at.y);
    lblLabel1_->setGeometry(toQRect(Label1Rect(width(), height())));
    lblCaption_->move((width() - lblCaption_->width()) / 2, kCaptionTop);
}

void OptionsDialog::resizeEvent(QResizeEvent* event) {
    // Painting and hit tests both use mouse_'s layout, so it has to follow the window's size.
    mouse_.setSize(width(), height());
    placeTexts();
    QDialog::resizeEvent(event);
}

// Fills the background, then draws the pieces in layout order, so a later piece covers an earlier
// one. Each piece's image is picked by the state mouse_ holds for its hit area; the child widgets
// are painted on top by Qt.
void OptionsDialog::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    for (const Piece& piece : mouse_.layout().pieces) {
        const QRect rect = toQRect(piece.rect);
        if (rect.isEmpty() || !event->region().intersects(rect)) continue;
        ui::DrawSkinImage(painter, skin_, PieceSlot(piece, mouse_.state(piece.hit)), rect.x(), rect.y(), rect.width(),
                          rect.height());
    }
}

// The numbers index the layout's hit areas, not its pieces. update() only marks the areas;
// paintEvent() then redraws the pieces that touch them.
void OptionsDialog::repaintFaces(const std::vector<int>& changed) {
    for (int hit : changed) update(toQRect(mouse_.layout().hits[static_cast<std::size_t>(hit)]));
}

// Gives the tab texts their clicks, since a QLabel has no click signal. Events of other objects go
// on to QDialog.
bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    const auto tab = std::find(tabTexts_.begin(), tabTexts_.end(), watched);
    if (tab == tabTexts_.end()) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The label keeps the mouse while the button is down, so a release may lie outside it:
        // that one changes no page, but it is still consumed.
        if (mouse->button() == Qt::LeftButton && (*tab)->rect().contains(mouse->position().toPoint()))
            choosePage(TabTextPage((*tab)->objectName().toStdString()));
        return true;
    }
    // A press on a tab text belongs to it, not to the piece under it.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

// Leaves the drag to the window system if it will take it, and otherwise moves the window from
// mouseMoveEvent().
void OptionsDialog::beginWindowDrag(QPoint pointer) {
    // A drag is no click: the release that ends it must not find a pressed piece.
    pressedHit_ = -1;
    ui::TellNativePosition(*this);
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window system has the mouse until the button is released: no face stays pressed.
        repaintFaces(mouse_.leave().changed);
        return;
    }
    // Keeps the pointer's distance from the window's corner: pressed at (500, 300) with the window
    // at (400, 280), it is (100, 20), so a pointer at (510, 305) puts the window at (410, 285).
    ownMove_ = pointer - frameGeometry().topLeft();
}

void OptionsDialog::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const Outcome out = mouse_.press(at.x(), at.y());
    repaintFaces(out.changed);
    // Remembers the piece for mouseReleaseEvent(). A press of another button sets -1 and so also
    // calls off a left click under way.
    pressedHit_ = event->button() == Qt::LeftButton ? HitTest(mouse_.layout(), at.x(), at.y()) : -1;
    // Comes last, because beginWindowDrag() clears the pressed piece just stored.
    if (out.beginDrag && event->button() == Qt::LeftButton) beginWindowDrag(event->globalPosition().toPoint());
}

void OptionsDialog::mouseMoveEvent(QMouseEvent* event) {
    // While the dialog moves itself, the pointer stays over the same spot of it, so the faces need
    // no update.
    if (ownMove_) {
        move(event->globalPosition().toPoint() - *ownMove_);
        return;
    }
    const QPoint at = event->position().toPoint();
    repaintFaces(mouse_.move(at.x(), at.y(), event->buttons() != Qt::NoButton).changed);
}

void OptionsDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the dialog's own move, whichever button was released.
    ownMove_.reset();
    const QPoint at = event->position().toPoint();
    repaintFaces(mouse_.release(at.x(), at.y()).changed);
    // A click is a left press and release on the same piece.
    const int pressed = std::exchange(pressedHit_, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || pressed != HitTest(mouse_.layout(), at.x(), at.y())) return;
    // The faces this click changed are not repainted one by one; the full update() below covers
    // them and whatever the action altered.
    const Outcome click = mouse_.click(at.x(), at.y());
    run(click.action);
    update();
}

void OptionsDialog::leaveEvent(QEvent* event) {
    // No move event comes from outside the window, so without this a face would stay lit after the
    // pointer has gone.
    repaintFaces(mouse_.leave().changed);
    QDialog::leaveEvent(event);
}

}  // namespace korvel::options
