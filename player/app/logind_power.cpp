/*
 * Talks to logind over D-Bus in two ways: questions block for the reply, while orders are only
 * queued for sending. A question that cannot be answered yields an empty string, which mayShutDown
 * treats as a refusal.
 */
#include "player/app/logind_power.h"

#include <QDBusMessage>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPower, "korvel.power", QtInfoMsg)

namespace korvel::app {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
// The limit for one question; mayShutDown asks two in a row, so it can hold its caller for about 4
// seconds.
constexpr int kAnswerMs = 2000;
}  // namespace

LogindPower::LogindPower(QDBusConnection bus) : bus_(std::move(bus)) {}

QString LogindPower::ask(const char* method) {
    if (!bus_.isConnected()) return {};
    const QDBusMessage reply =
        bus_.call(QDBusMessage::createMethodCall(kService, kPath, kManager, QString::fromLatin1(method)),
                  QDBus::Block, kAnswerMs);
    // A timeout comes back as an error message, so it ends here too, like a reply without
    // arguments.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toString();
}

bool LogindPower::mayShutDown() {
    const QString reboot = ask("CanReboot");
    const QString powerOff = ask("CanPowerOff");
    qCDebug(lcPower).noquote() << "may reboot:" << reboot << "may power off:" << powerOff;
    // Both must be allowed: "yes" for reboot and "challenge" for power off gives false.
    return reboot == QLatin1String("yes") && powerOff == QLatin1String("yes");
}

void LogindPower::request(const char* method) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QString::fromLatin1(method));
    call << false;  // interactive: never ask the user for a password
    // The answer is not waited for: the system closes the programs, this one among them.
    if (!bus_.send(call)) qCInfo(lcPower) << "could not ask logind to" << method;
}

void LogindPower::reboot() { request("Reboot"); }
void LogindPower::powerOff() { request("PowerOff"); }

}  // namespace korvel::app
