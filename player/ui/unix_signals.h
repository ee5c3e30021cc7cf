#pragma once
// SIGTERM and SIGINT close the main window the normal way (settings saved), as a desktop
// session expects when it logs out.

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace korvel::ui {

class CloseOnSignals : public QObject {
    Q_OBJECT
public:
    explicit CloseOnSignals(QWidget* window);
    ~CloseOnSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace korvel::ui
