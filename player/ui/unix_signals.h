#pragma once
// SIGTERM and SIGINT close the main window the normal way (settings saved), as a desktop
// session expects when it logs out. A signal the event loop cannot take up within a second
// (start-up still busy before the loop runs) ends the process at once, as SIGTERM's default
// would: a signal is never left waiting.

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
