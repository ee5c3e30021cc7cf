#pragma once
// The options dialog "frmSettings": frameless and drawn from the skin like the main window, with
// three pages chosen by its tabs ("Player", "Assocciations", "SnapShot"). It fills its controls
// from the settings file when it opens, hands the edited record to the player on "Apply" and
// "OK", and lets the main window take its settings whenever it closes. Its rules live in
// options_layout.h and options_form.h; this widget only draws them and feeds them events.

#include "player/options/options_form.h"
#include "player/options/options_host.h"
#include "player/options/options_layout.h"
#include "player/ui/skin_images.h"

#include <QDialog>
#include <QPoint>

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;

namespace korvel::options {

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on the "Player" page with the controls filled from host.LoadConfigurations() and the
    // type list's icons from host.typeIcon(). Modal to its owner and kept above other windows;
    // one dialog per opening (exec() it, then let it go).
    OptionsDialog(const ui::SkinImages& skin, OptionsHost& host, QWidget* owner = nullptr);

    int page() const { return mouse_.page(); }
    const OptionsMouse& mouse() const { return mouse_; }
    // What the controls hold now.
    FormValues values() const;
    // Shows a page and hides the two others, as its tab does.
    void choosePage(int page);

public Q_SLOTS:
    // Every way of closing ends here: the main window takes its settings once per close.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void buildPlayerPage();
    void buildAssociationsPage();
    void fitTexts();
    void fillTypeList();
    void fillControls();
    void setValues(const FormValues& values);
    void applyOptions();
    void run(Action action);
    void repaintFaces(const std::vector<int>& changed);
    // The window system moves the dialog where it can; elsewhere it follows the pointer.
    void beginWindowDrag(QPoint pointer);
    void placeTexts();
    void setCheckMarks(const CheckMarks& checked);

    OptionsHost& host_;
    ui::ScaledSkin skin_;
    OptionsMouse mouse_;
    core::Settings loaded_;          // the record the controls were filled from, as last applied
    bool closeTold_ = false;         // SetLoadedOptions ran for this close
    int pressedHit_ = -1;            // the piece a left press went down on: a click if released on it
    std::optional<QPoint> ownMove_;  // the dialog follows the pointer where the system cannot move it

    std::array<QWidget*, kControlCount> controls_{};
    QLabel* lblCaption_ = nullptr;
    QLabel* lblLabel1_ = nullptr;
    std::array<QLabel*, 3> tabTexts_{};
    std::array<QLabel*, 3> buttonTexts_{};
    QButtonGroup* openGroup_ = nullptr;
    QButtonGroup* titleGroup_ = nullptr;
    QButtonGroup* playlistGroup_ = nullptr;
    QCheckBox* SSCLaunchFiles_ = nullptr;
    QCheckBox* resume_ = nullptr;
    QListWidget* LstViewIcons_ = nullptr;
};

}  // namespace korvel::options
